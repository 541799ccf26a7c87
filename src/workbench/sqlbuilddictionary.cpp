/*
 * Looks up in the Oracle data dictionary what the SQL builder offers: the columns and primary-key
 * columns of a table, the result columns of a free query, and the objects an owner has. Dictionary
 * lookups go through NameQuery, which binds owner and name rather than writing them into the text,
 * while a free query runs as given. Database errors leave the code to the caller, except when
 * reading a free query's columns.
 */
#include "workbench/sqlbuilddictionary.h"

#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/settings/klappvalues.h"

namespace {

namespace sqlbuilddictionarysql {
const QString Columns = QStringLiteral(
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
const QString Synonym
    = QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND SYNONYM_NAME = :NAME");
// Key columns are read from the index that has the constraint's own name and owner.
const QString PrimaryKey = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
    "AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND A.CONSTRAINT_NAME = B.INDEX_NAME");
const QString Objects
    = QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN (%1) AND OWNER = :OWNER");
const QString NotInDBARecycleBin = QStringLiteral("\r\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)");
const QString NotInUserRecycleBin
    = QStringLiteral("\r\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
} // namespace sqlbuilddictionarysql

constexpr qint64 kWideBindClientVersion = 900000000;

// A query on the connection with owner and name bound as the client takes text.
class NameQuery
{
public:
    NameQuery(platform::db::Connection& connection, const QString& text)
        : m_query(&connection)
    {
        m_query.setBindMode(
            OciVersion < kWideBindClientVersion ? platform::db::BindMode::Ansi : platform::db::BindMode::Wide);
        m_query.setSql(text);
    }

    // The returned reference is the member query itself, so the next Open replaces its rows and it
    // must not outlive this object.
    platform::db::Query& Open(const QString& owner, const QString& name)
    {
        m_query.close();
        m_query.paramByName(QStringLiteral("OWNER")).setAsString(owner);
        // A null name means the statement has no :NAME parameter, as in ReadObjects; an empty but
        // non-null string is still bound.
        if (!name.isNull())
            m_query.paramByName(QStringLiteral("NAME")).setAsString(name);
        m_query.open();
        return m_query;
    }

private:
    platform::db::Query m_query;
};

// The first column of every row.
QStringList FirstColumn(platform::db::Query& query)
{
    QStringList values;
    for (; !query.eof(); query.next())
        values.append(query.field(0).asString());
    query.close();
    return values;
}

} // namespace

TSqlBuildDictionary::TSqlBuildDictionary(platform::db::Connection& connection)
    : m_connection(connection)
{
}

// The first run of the column query only tests whether owner.table has columns; the final run uses
// the resolved names. If no synonym matches either, the names stay as given and both lists come
// back empty.
void TSqlBuildDictionary::ReadTable(const QString& owner, const QString& table, QStringList& columns, QStringList& keys)
{
    NameQuery columnQuery(m_connection, sqlbuilddictionarysql::Columns);
    QString columnOwner = owner, columnTable = table;
    if (columnQuery.Open(owner, table).eof()) {
        NameQuery synonymQuery(m_connection, sqlbuilddictionarysql::Synonym);
        // The owner's private synonym is tried before the public one, and the first hit wins. Only
        // one step is followed: the target is not looked up as a synonym again.
        for (const QString& synonymOwner : { owner, QStringLiteral("PUBLIC") }) {
            platform::db::Query& synonym = synonymQuery.Open(synonymOwner, table);
            if (!synonym.eof()) {
                columnOwner = synonym.field(0).asString();
                columnTable = synonym.field(1).asString();
                break;
            }
        }
    }
    NameQuery keyQuery(m_connection, sqlbuilddictionarysql::PrimaryKey);
    keys = FirstColumn(keyQuery.Open(columnOwner, columnTable));
    columns = FirstColumn(columnQuery.Open(columnOwner, columnTable));
}

QStringList TSqlBuildDictionary::ReadQueryColumns(const QString& query)
{
    platform::db::Query inlineView(&m_connection);
    // Must come before setSql, so that a colon inside the query text does not become a parameter
    // nobody binds.
    inlineView.setParamCreation(false);
    inlineView.setSql(query);
    QStringList columns;
    try {
        inlineView.open();
        for (int i = 0; i < inlineView.fieldCount(); ++i)
            columns.append(inlineView.field(i).name());
    } catch (const platform::db::DatabaseError&) {
        // A query that cannot run leaves the box without columns.
    }
    inlineView.close();
    return columns;
}

// With Tables and Views set, dbVer 100000 and dbaMode false, the list becomes IN ('TABLE','VIEW')
// and the USER_RECYCLEBIN condition is appended; at dbVer 99999 there is no recycle bin condition.
QString TSqlBuildDictionary::ObjectListSQL(const TObjectKinds& kinds, int dbVer, bool dbaMode)
{
    QStringList types;
    if (kinds.Tables)
        types.append(QStringLiteral("'TABLE'"));
    if (kinds.Views)
        types.append(QStringLiteral("'VIEW'"));
    if (kinds.Synonyms)
        types.append(QStringLiteral("'SYNONYM'"));
    QString text = sqlbuilddictionarysql::Objects.arg(types.join(u','));
    if (dbVer > 99999)
        text += dbaMode ? sqlbuilddictionarysql::NotInDBARecycleBin : sqlbuilddictionarysql::NotInUserRecycleBin;
    return text;
}

std::vector<TSqlBuildDictionary::TObjectEntry> TSqlBuildDictionary::ReadObjects(
    const QString& owner, const TObjectKinds& kinds, int dbVer, bool dbaMode)
{
    NameQuery objects(m_connection, ObjectListSQL(kinds, dbVer, dbaMode));
    platform::db::Query& query = objects.Open(owner, QString());
    std::vector<TObjectEntry> entries;
    for (; !query.eof(); query.next())
        entries.push_back({ query.field(0).asString(), query.field(1).asString() });
    query.close();
    return entries;
}
