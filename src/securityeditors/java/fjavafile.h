#pragma once

#include "securityeditors/java/javaddl.h"
#include "tableeditors/editor/objecteditor.h"

#include <optional>

// What the Java class and resource editors share: a file of a server directory, picked by the directory's name and
// the file's, that the editor loads into the database, and the object's grants. Opening an existing object shows
// the file it names; the directory is not kept by the dictionary.
class TfrmJavaFile : public TObjectEditor
{
    Q_OBJECT

public:
    TklComboBox* cmbDirectory = nullptr;
    TklStrEdit* txtFileName = nullptr;

protected:
    TfrmJavaFile(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args);

    // The object's file name as the dictionary gives it for the window's schema and name; none when the object is
    // not there.
    virtual std::optional<QString> ReadFileName() = 0;

    bool ReadDefinition() override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    bool CheckInput() override;
    QWidget* PageOfMode(TOpenMode mode) const override;
    QString DeleteStatement() const override;
};
