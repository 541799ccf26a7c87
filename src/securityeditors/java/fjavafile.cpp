#include "securityeditors/java/fjavafile.h"

#include "controls/klstdctl.h"
#include "schemaeditors/editorcontrols.h"
#include "shell/forms/klmessage.h"

#include <QFormLayout>

namespace {
namespace fjavafilemsg {
const QString DirectoryLabel = QStringLiteral("ディレクトリ");
const QString FileLabel = QStringLiteral("ファイル名");
const QString DirectoryMissing = QStringLiteral("ディレクトリ名を入力して下さい。");
const QString FileMissing = QStringLiteral("外部ファイル名を入力して下さい。");
} // namespace fjavafilemsg
} // namespace

TfrmJavaFile::TfrmJavaFile(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args)
    : TObjectEditor(AOwner, kind, args)
{
    auto* form = new QFormLayout(tabDefine);
    cmbDirectory = NewUpperCaseCombo(tabDefine, "cmbDirectory");
    cmbDirectory->OnDropDown = [this] {
        QStringList directories;
        Connection().GetDirectory(directories);
        SetComboItems(*cmbDirectory, directories);
    };
    form->addRow(fjavafilemsg::DirectoryLabel, cmbDirectory);
    txtFileName = new TklStrEdit(tabDefine);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    form->addRow(fjavafilemsg::FileLabel, txtFileName);
    WatchChanges({ cmbDirectory, txtFileName });
    AddGrantPage(nullptr);
}

bool TfrmJavaFile::ReadDefinition()
{
    const std::optional<QString> fileName = ReadFileName();
    if (!fileName)
        return false;
    txtFileName->setText(*fileName);
    txtFileName->Save();
    return true;
}

QStringList TfrmJavaFile::BuildDropScript() const
{
    return { DeleteStatement(), kSlash };
}

QStringList TfrmJavaFile::DefinitionScript() const
{
    return BuildCreateScript();
}

QString TfrmJavaFile::DeleteStatement() const
{
    return JavaDropStatement(EditorKind().KindWord, SchemaText(), NameText());
}

QWidget* TfrmJavaFile::PageOfMode(TOpenMode mode) const
{
    return mode == omSource ? tabSource : tabDefine;
}

bool TfrmJavaFile::CheckInput()
{
    if (!TObjectEditor::CheckInput())
        return false;
    if (ActivePage() != tabDefine)
        return true;
    if (cmbDirectory->currentText().trimmed().isEmpty()) {
        ShowMessageBox(fjavafilemsg::DirectoryMissing, MB_OK | MB_ICONWARNING);
        cmbDirectory->setFocus();
        return false;
    }
    if (txtFileName->text().trimmed().isEmpty()) {
        ShowMessageBox(fjavafilemsg::FileMissing, MB_OK | MB_ICONWARNING);
        txtFileName->setFocus();
        return false;
    }
    return true;
}
