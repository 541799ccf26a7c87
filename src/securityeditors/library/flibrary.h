#pragma once

#include "securityeditors/library/libraryddl.h"
#include "tableeditors/editor/objecteditor.h"

// The library editor: the operating-system file an external procedure library names, and its grants; creates,
// replaces and drops the library.
class TfrmLibrary : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmLibrary(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored library for the script output; nothing when there is no such library.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklStrEdit* txtFileName = nullptr;

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    bool CheckInput() override;
    QWidget* PageOfMode(TOpenMode mode) const override;
    QList<QWidget*> ExistingObjectPages() const override;
    QString DeleteStatement() const override;

private:
    void setupUi();
};
