#include "securityeditors/library/flibrary.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "schemaeditors/dictionaryreading.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "tableeditors/editor/editortexts.h"

#include <QFormLayout>
#include <QScopeGuard>

#include <optional>

namespace {

namespace flibrarysql {
const QString Library
    = QStringLiteral("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = :OWNER AND LIBRARY_NAME = :NAME");
// From 12.1 the owner and name go into the text as literals.
QString LibraryWithLiterals(const QString& owner, const QString& name)
{
    return QStringLiteral("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = ") + QuoteLiteral(owner)
        + QStringLiteral(" AND LIBRARY_NAME = ") + QuoteLiteral(name);
}
} // namespace flibrarysql

namespace flibrarymsg {
const QString FileLabel = QStringLiteral("外部ファイル名");
const QString FileMissing = QStringLiteral("外部ファイル名を入力して下さい。");
} // namespace flibrarymsg

std::optional<QString> readFileSpec(TfrmObject& connection, const QString& owner, const QString& name)
{
    platform::db::Query& query = UsesLiteralNames(connection)
        ? connection.OpenSQL(flibrarysql::LibraryWithLiterals(owner, name))
        : connection.OpenSQL(flibrarysql::Library, { owner, name });
    const auto closer = qScopeGuard([&] { query.close(); });
    if (query.eof())
        return std::nullopt;
    return query.field(0).asString();
}

} // namespace

const TEditorKind& TfrmLibrary::Kind()
{
    static const TEditorKind kind { QStringLiteral("LIBRARY"), 65, QStringLiteral("LIBRARY"), true };
    return kind;
}

QWidget* TfrmLibrary::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmLibrary>(AOwner, args);
}

QStringList TfrmLibrary::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    const std::optional<QString> fileSpec = readFileSpec(AOwner, Schema, ObjectName);
    if (!fileSpec)
        return {};
    const QString prefix = SchemaPrefix(Schema, Schema, smText, GlobalScriptOption.Owner, AOwner.LoginUserName());
    QStringList lines = LibraryCreateScript(prefix, ObjectName, *fileSpec, true);
    RemoveEmptyLines(lines);
    return lines;
}

TfrmLibrary::TfrmLibrary(QWidget* AOwner, const TOpenArgs& args)
    : TObjectEditor(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmLibrary"));
    setupUi();
}

void TfrmLibrary::setupUi()
{
    auto* form = new QFormLayout(tabDefine);
    txtFileName = new TklStrEdit(tabDefine);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    form->addRow(flibrarymsg::FileLabel, txtFileName);
    WatchChanges({ txtFileName });
    AddGrantPage(nullptr);
}

QWidget* TfrmLibrary::PageOfMode(TOpenMode mode) const
{
    return mode == omSource ? tabSource : tabDefine;
}

// The grant page stays shown for a new library.
QList<QWidget*> TfrmLibrary::ExistingObjectPages() const
{
    return { tabSource };
}

bool TfrmLibrary::ReadDefinition()
{
    const std::optional<QString> fileSpec = readFileSpec(Connection(), SchemaText(), NameText());
    if (!fileSpec)
        return false;
    txtFileName->setText(*fileSpec);
    txtFileName->Save();
    return true;
}

QStringList TfrmLibrary::BuildCreateScript() const
{
    return LibraryCreateScript(GetSchemaPrefix(SchemaText()), NameText(), txtFileName->text(), !IsNew());
}

QStringList TfrmLibrary::BuildDropScript() const
{
    return { LibraryDropStatement(SchemaText(), NameText()), kSlash };
}

QStringList TfrmLibrary::DefinitionScript() const
{
    return BuildCreateScript();
}

QString TfrmLibrary::DeleteStatement() const
{
    return LibraryDropStatement(SchemaText(), NameText());
}

bool TfrmLibrary::CheckInput()
{
    if (!TObjectEditor::CheckInput())
        return false;
    if (ActivePage() == tabDefine && txtFileName->text().trimmed().isEmpty()) {
        ShowMessageBox(flibrarymsg::FileMissing, MB_OK | MB_ICONWARNING);
        txtFileName->setFocus();
        return false;
    }
    return true;
}
