#include "tableeditors/inmemory/inmemorydictionary.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/serverfeatures.h"

#include <stdexcept>

namespace {

namespace inmemorydictionarysql {
const QString TableLevel = QStringLiteral(
    "SELECT INMEMORY, INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, INMEMORY_DUPLICATE FROM "
    "ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
const QString TablespaceLevel
    = QStringLiteral("SELECT DEF_INMEMORY, DEF_INMEMORY_COMPRESSION, DEF_INMEMORY_PRIORITY, DEF_INMEMORY_DISTRIBUTE, "
                     "DEF_INMEMORY_DUPLICATE FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :NAME");
const QString ColumnLevel = QStringLiteral("SELECT COLUMN_NAME, INMEMORY_COMPRESSION FROM V$IM_COLUMN_LEVEL WHERE "
                                           "OWNER = :OWNER AND TABLE_NAME = :NAME");
} // namespace inmemorydictionarysql

const QString kExcludedColumn = QStringLiteral("NO INMEMORY");

void bindObject(platform::db::Query& query, const QString& schema, const QString& name)
{
    if (!schema.isEmpty())
        query.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    query.paramByName(QStringLiteral("NAME")).setAsWideString(name);
}

QString specifiedOrNot(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? InMemoryNotSpecified : trimmed;
}

} // namespace

std::optional<TInMemorySettings> ReadInMemoryObjectLevel(
    TfrmObject& connection, TInMemoryKind kind, const QString& schema, const QString& name)
{
    const bool tablespace = kind == TInMemoryKind::Tablespace;
    platform::db::Query query(&connection.dbsMain);
    query.setSql(tablespace ? inmemorydictionarysql::TablespaceLevel : inmemorydictionarysql::TableLevel);
    bindObject(query, tablespace ? QString() : schema, name);
    query.open();
    if (query.eof())
        return std::nullopt;
    TInMemorySettings settings;
    settings.Used = query.field(0).asString() == u"ENABLED";
    settings.Comp = specifiedOrNot(query.field(1).asString());
    settings.Pri = specifiedOrNot(query.field(2).asString());
    settings.Dis = specifiedOrNot(query.field(3).asString());
    settings.Dup = specifiedOrNot(query.field(4).asString());
    return settings;
}

QList<std::pair<QString, QString>> ReadInMemoryColumnLevel(
    TfrmObject& connection, const QString& schema, const QString& name)
{
    platform::db::Query query(&connection.dbsMain);
    query.setSql(inmemorydictionarysql::ColumnLevel);
    bindObject(query, schema, name);
    query.open();
    QList<std::pair<QString, QString>> columns;
    for (; !query.eof(); query.next())
        columns.append({ query.field(0).asString(), query.field(1).asString().trimmed() });
    return columns;
}

QStringList InMemoryCreateClauses(
    TfrmObject& connection, TInMemoryKind kind, const QString& schema, const QString& name)
{
    if (connection.DBVerEx < kInMemoryVersion)
        return {};
    const std::optional<TInMemorySettings> object = ReadInMemoryObjectLevel(connection, kind, schema, name);
    if (!object || !object->Used)
        return {};
    TInMemoryState state;
    state.Object = *object;
    if (kind == TInMemoryKind::Table || kind == TInMemoryKind::MView) {
        // Without the right to read the column settings the object level is written alone.
        try {
            for (const auto& [column, compression] : ReadInMemoryColumnLevel(connection, schema, name)) {
                const bool used = compression != kExcludedColumn;
                state.Columns.append({ used, column, used ? compression : kExcludedColumn });
                state.ColumnsUsed = state.ColumnsUsed || compression != u"DEFAULT";
            }
        } catch (const std::exception&) {
            state.Columns.clear();
            state.ColumnsUsed = false;
        }
    }
    const TInMemoryContext context { kind, schema, name, true, true, false };
    return InMemorySource(state, TInMemoryState {}, context);
}
