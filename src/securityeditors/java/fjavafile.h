#pragma once

#include "securityeditors/java/javaddl.h"
#include "tableeditors/editor/objecteditor.h"

#include <optional>

// What the Java class and resource editors share: a file of a server directory, picked by the directory's name and
// the file's, that the editor loads into the database, and the object's grants. The dictionary does not keep where
// an object was loaded from: the editor remembers the directory and file of each object it loaded, per database,
// and opening one of them shows them; another object shows the file it names.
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

    // Whether the directory and the file of a stored object are known (this program loaded it, or the user gave
    // them); the source page shows what is known and says what is not when they are not.
    bool SourceKnown() const;
    QStringList UnknownSource(const QString& kindWord) const;
    // The directory's name as the server knows it: as listed when picked from the list, else upper case.
    QString DirectoryName() const;

    bool ReadDefinition() override;
    // Remembers the directory and the file the definition page loaded the object from.
    bool AfterRun() override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    bool CheckInput() override;
    QWidget* PageOfMode(TOpenMode mode) const override;
    QString DeleteStatement() const override;
    void AfterDelete() override;

private:
    // The settings key of the object's remembered file.
    QString LoadedFromKey() const;
    // When the object was last changed, as the dictionary gives it; remembered with its file, so that a file the
    // object no longer comes from (loaded again elsewhere) is forgotten.
    QString ChangeStamp() const;
    void Remember(const QString& directory, const QString& file);
    void Forget();
};
