#pragma once

#include "securityeditors/directory/directoryddl.h"
#include "tableeditors/editor/objecteditor.h"

class QLabel;

// The directory editor: the server path of one directory object and its READ, WRITE and EXECUTE grants; creates,
// replaces and drops it. On an Amazon RDS access point the server chooses the path: a new directory is created
// through the RDS package and the path of an existing one cannot be changed.
class TfrmDir : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmDir(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored directory for the script output; nothing when there is no such directory.
    static QStringList GetScript(TfrmObject& AOwner, const QString& ObjectName);

    QLabel* libDir = nullptr;
    TklStrEdit* txtDir = nullptr;

    void ChangedIsNew() override;

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    QStringList SourceSuffix() const override;
    bool CheckInput() override;
    QWidget* PageOfMode(TOpenMode mode) const override;
    QString GrantOwner() const override;

private:
    void setupUi();
    TDirectoryRoute Route() const;
};
