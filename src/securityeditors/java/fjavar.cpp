#include "securityeditors/java/fjavar.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"

#include <QScopeGuard>

namespace {
namespace fjavarsql {
// A resource is named after the file it was loaded from.
const QString JavaResource
    = QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = "
                     ":NAME AND OBJECT_TYPE = 'JAVA RESOURCE'");
} // namespace fjavarsql
} // namespace

const TEditorKind& TfrmJavaR::Kind()
{
    static const TEditorKind kind { QStringLiteral("JAVA RESOURCE"), 50, QStringLiteral("JAVAR"), true };
    return kind;
}

QWidget* TfrmJavaR::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmJavaR>(AOwner, args);
}

TfrmJavaR::TfrmJavaR(QWidget* AOwner, const TOpenArgs& args)
    : TfrmJavaFile(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmJavaR"));
}

std::optional<QString> TfrmJavaR::ReadFileName()
{
    platform::db::Query& query = Connection().OpenSQL(fjavarsql::JavaResource, { SchemaText(), NameText() });
    const auto closer = qScopeGuard([&] { query.close(); });
    if (query.eof())
        return std::nullopt;
    return query.field(0).asString();
}

QStringList TfrmJavaR::BuildCreateScript() const
{
    if (!SourceKnown())
        return UnknownSource(QStringLiteral("JAVA RESOURCE"));
    return JavaResourceCreateScript(
        GetSchemaPrefix(SchemaText()), NameText(), DirectoryName(), txtFileName->text(), !IsNew());
}
