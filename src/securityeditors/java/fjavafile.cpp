#include "securityeditors/java/fjavafile.h"

#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "schemaeditors/schemanames.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"

#include <QFormLayout>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {
namespace fjavafilemsg {
const QString DirectoryLabel = QStringLiteral("ディレクトリ");
const QString FileLabel = QStringLiteral("ファイル名");
const QString DirectoryMissing = QStringLiteral("ディレクトリ名を入力して下さい。");
const QString FileMissing = QStringLiteral("外部ファイル名を入力して下さい。");
const QString SourceUnknown
    = QStringLiteral("-- 読み込み元のディレクトリとファイルは、このプログラムで読み込んだものでないため分かりません。");
const QString SourceHow
    = QStringLiteral("-- 定義タブでディレクトリとファイル名を指定すると、作成し直す文がここに表示されます。");
} // namespace fjavafilemsg

namespace fjavafilesql {
const QString ChangeStamp = QStringLiteral(
    "SELECT TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD HH24:MI:SS') FROM ALL_OBJECTS WHERE OWNER = NVL(:OWNER, "
    "USER) AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
} // namespace fjavafilesql

const QString kDirectoryValue = QStringLiteral("Directory");
const QString kFileValue = QStringLiteral("FileName");
const QString kStampValue = QStringLiteral("Changed");

// The directory and file of a USING BFILE clause in a statement; none without one.
std::optional<std::pair<QString, QString>> BfileOf(const QString& statement)
{
    static const QRegularExpression clause(
        QStringLiteral(R"re(USING\s+BFILE\s*\(\s*(?:"([^"]+)"|(\w+))\s*,\s*'((?:[^']|'')*)'\s*\))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = clause.match(statement);
    if (!match.hasMatch())
        return std::nullopt;
    const QString directory = match.hasCaptured(1) ? match.captured(1) : match.captured(2).toUpper();
    return std::pair { directory, match.captured(3).replace(QStringLiteral("''"), QStringLiteral("'")) };
}
} // namespace

TfrmJavaFile::TfrmJavaFile(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args)
    : TObjectEditor(AOwner, kind, args)
{
    // Java names keep their case: "demo/Hello", "app.properties"
    FNewNameKeepsCase = true;
    auto* form = new QFormLayout(tabDefine);
    // a directory picked from the list keeps its case ("JavaDir"); a typed one is upper-cased as it goes out
    cmbDirectory = new TklComboBox(tabDefine);
    cmbDirectory->setObjectName(QStringLiteral("cmbDirectory"));
    cmbDirectory->setEditable(true);
    cmbDirectory->OnDropDown = [this] {
        QStringList directories;
        Connection().GetDirectory(directories, TfrmObject::TDirectoryUse::Read);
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
    // the dictionary keeps neither the directory nor the file an object was loaded from: only what this program
    // loaded is known
    QString directory;
    QString file;
    TklRegistry reg;
    if (reg.keyExists(LoadedFromKey()) && reg.openKey(LoadedFromKey(), false)) {
        const bool current = reg.GetString(kStampValue, QString()) == ChangeStamp();
        directory = reg.GetString(kDirectoryValue, QString());
        file = reg.GetString(kFileValue, file);
        reg.closeKey();
        if (!current) {
            Forget();
            directory.clear();
            file.clear();
        }
    }
    cmbDirectory->setCurrentText(directory);
    txtFileName->setText(file);
    cmbDirectory->Save();
    txtFileName->Save();
    return true;
}

bool TfrmJavaFile::AfterRun()
{
    if (ActivePage() == tabDefine) {
        Remember(DirectoryName(), txtFileName->text());
    } else if (ActivePage() == tabSource) {
        // the text the user ran names the file the object now comes from, or none that is known
        if (const auto bfile = BfileOf(txtSQL->Lines().join(u'\n')))
            Remember(bfile->first, bfile->second);
        else
            Forget();
    } else if (SourceKnown()) {
        // a grant changes the object as well, not its file
        Remember(DirectoryName(), txtFileName->text());
    }
    return true;
}

void TfrmJavaFile::AfterDelete()
{
    Forget();
}

QString TfrmJavaFile::ChangeStamp() const
{
    platform::db::Query& query
        = Connection().OpenSQL(fjavafilesql::ChangeStamp, { SchemaText(), NameText(), EditorKind().KindWord });
    const auto closer = qScopeGuard([&] { query.close(); });
    return query.eof() ? QString() : query.field(0).asString();
}

void TfrmJavaFile::Remember(const QString& directory, const QString& file)
{
    TklRegistry reg;
    if (reg.openKey(LoadedFromKey(), true)) {
        reg.writeString(kDirectoryValue, directory);
        reg.writeString(kFileValue, file);
        reg.writeString(kStampValue, ChangeStamp());
    }
}

void TfrmJavaFile::Forget()
{
    TklRegistry reg;
    reg.deleteKey(LoadedFromKey());
}

bool TfrmJavaFile::SourceKnown() const
{
    return IsNew() || (!DirectoryName().isEmpty() && !txtFileName->text().trimmed().isEmpty());
}

QStringList TfrmJavaFile::UnknownSource(const QString& kindWord) const
{
    return { QStringLiteral("-- ") + kindWord + u' ' + QuoteObjectName(SchemaText(), NameText()),
        fjavafilemsg::SourceUnknown, fjavafilemsg::SourceHow };
}

QString TfrmJavaFile::DirectoryName() const
{
    const QString text = cmbDirectory->currentText().trimmed();
    return cmbDirectory->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0 ? text : text.toUpper();
}

QString TfrmJavaFile::LoadedFromKey() const
{
    const QString schema = SchemaText().isEmpty() ? Connection().LoginUserName() : SchemaText();
    return FormSettingsKey(EditorKind().SettingsKey) + QStringLiteral("\\LoadedFrom\\")
        + Connection().dbsMain.params().database() + QStringLiteral("\\") + schema + u'.' + NameText();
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
