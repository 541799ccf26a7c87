#include "schemaeditors/view/viewdictionary.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "schemaeditors/dictionaryreading.h"
#include "shell/sqlquoting.h"
#include "tableeditors/table/tabledictionary.h"

namespace {

namespace viewdictionarysql {
const QString Text = QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME");
const QString Comment
    = QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
const QString Triggers
    = QStringLiteral("SELECT OWNER, TRIGGER_NAME FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME");
} // namespace viewdictionarysql

constexpr int kViewTriggerKind = 57;

} // namespace

TViewDictionary::TViewDictionary(TfrmObject& connection, TSourceMode mode)
    : FConnection(connection)
    , FMode(mode)
{
}

QString TViewDictionary::TextSQL(const QString& schema, const QString& name) const
{
    if (UsesLiteralNames(FConnection)) {
        return QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = ") + QuoteLiteral(schema)
            + QStringLiteral(" AND VIEW_NAME = ") + QuoteLiteral(name);
    }
    return viewdictionarysql::Text;
}

std::optional<QString> TViewDictionary::ReadText(const QString& schema, const QString& name)
{
    const QString sql = TextSQL(schema, name);
    platform::db::Query& query
        = sql == viewdictionarysql::Text ? FConnection.OpenSQL(sql, { schema, name }) : FConnection.OpenSQL(sql);
    std::optional<QString> text;
    if (!query.eof())
        text = LongDictionaryText(query.field(0));
    query.close();
    return text;
}

QString TViewDictionary::ReadComment(const QString& schema, const QString& name)
{
    platform::db::Query& query = FConnection.OpenSQL(viewdictionarysql::Comment, { schema, name });
    const QString comment = query.eof() || query.field(0).isNull() ? QString() : query.field(0).asString();
    query.close();
    return comment;
}

QList<TTableColumn> TViewDictionary::ReadColumns(const QString& schema, const QString& name)
{
    TTableDefinition view;
    view.Schema = schema;
    view.Name = name;
    TTableDictionary(FConnection, FMode).ReadColumns(view);
    return view.Columns;
}

QList<TDependent> TViewDictionary::ReadTriggers(const QString& schema, const QString& name)
{
    QList<TDependent> triggers;
    platform::db::Query& query = FConnection.OpenSQL(viewdictionarysql::Triggers, { schema, name });
    for (; !query.eof(); query.next())
        triggers.append({ kViewTriggerKind, query.field(0).asString(), query.field(1).asString() });
    query.close();
    return triggers;
}
