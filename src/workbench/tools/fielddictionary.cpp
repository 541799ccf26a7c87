#include "workbench/tools/fielddictionary.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/kldict.h"
#include "shell/settings/klappvalues.h"
#include "shell/sqlquoting.h"

namespace fielddictionarysql {
const QString Objects = QStringLiteral(
    "SELECT A.OBJECT_NAME, A.OBJECT_TYPE, B.COMMENTS FROM ALL_OBJECTS A, ALL_TAB_COMMENTS B WHERE A.OBJECT_TYPE IN "
    "(%1) AND A.OWNER = :OWNER AND A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME");
const QString Synonyms = QStringLiteral("SELECT A.OBJECT_NAME, A.OBJECT_TYPE, '' FROM ALL_OBJECTS A "
                                        "WHERE A.OBJECT_TYPE IN ('SYNONYM') AND A.OWNER = :OWNER");
const QString Synonym
    = QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND SYNONYM_NAME = :NAME");
const QString SynonymLiteral
    = QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = %1 AND SYNONYM_NAME = %2");
const QString PrimaryKey = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
    "AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND A.CONSTRAINT_NAME = B.INDEX_NAME");
const QString PrimaryKeyLiteral = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = %1 AND A.TABLE_NAME = %2 "
    "AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND A.CONSTRAINT_NAME = B.INDEX_NAME");
} // namespace fielddictionarysql

namespace fielddictionaryconst {
constexpr qint64 WideBindClientVersion = 900000000;
constexpr int LiteralFormVersion = 120100;
} // namespace fielddictionaryconst

TFieldDictionary::TFieldDictionary(TfrmObject& owner)
    : FOwner(owner)
    , FQuery(std::make_unique<platform::db::Query>(&owner.dbsMain))
{
    FQuery->setBindMode(OciVersion < fielddictionaryconst::WideBindClientVersion ? platform::db::BindMode::Ansi
                                                                                 : platform::db::BindMode::Wide);
}

TFieldDictionary::~TFieldDictionary() = default;

QString TFieldDictionary::ObjectListSQL(const TObjectKinds& kinds)
{
    QStringList types;
    if (kinds.Tables)
        types.append(QStringLiteral("'TABLE'"));
    if (kinds.Views)
        types.append(QStringLiteral("'VIEW'"));
    QString sql = types.isEmpty() ? QString() : fielddictionarysql::Objects.arg(types.join(u','));
    if (kinds.Synonyms)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ")) + fielddictionarysql::Synonyms;
    return sql;
}

std::vector<TFieldDictionary::TObjectEntry> TFieldDictionary::ReadObjects(
    const QString& owner, const TObjectKinds& kinds)
{
    platform::db::Query& query = OpenNamed(ObjectListSQL(kinds), owner, QString(), false);
    std::vector<TObjectEntry> entries;
    for (; !query.eof(); query.next())
        entries.push_back({ query.field(0).asString(), query.field(1).asString() });
    query.close();
    return entries;
}

QString TFieldDictionary::ColumnSQL() const
{
    return QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ")
        + FOwner.VerStr(90000, QStringLiteral("A.CHAR_LENGTH, "), QStringLiteral("A.DATA_LENGTH, "))
        + FOwner.VerStr(90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, "))
        + FOwner.VerStr(110000, QStringLiteral("A.VIRTUAL_COLUMN, "), QStringLiteral("'NO' VIRTUAL_COLUMN, "))
        + QStringLiteral("B.COMMENTS FROM ")
        + FOwner.VerStr(110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, "))
        + QStringLiteral("ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME ")
        + FOwner.VerStr(110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString())
        + QStringLiteral("AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
                         "ORDER BY A.COLUMN_ID");
}

platform::db::Query& TFieldDictionary::OpenNamed(
    const QString& sql, const QString& owner, const QString& name, bool literalForm)
{
    FQuery->close();
    FQuery->setSql(sql);
    if (!literalForm) {
        FQuery->paramByName(QStringLiteral("OWNER")).setAsString(owner);
        if (!name.isNull())
            FQuery->paramByName(QStringLiteral("NAME")).setAsString(name);
    }
    FQuery->open();
    return *FQuery;
}

QList<TFieldDictionary::TColumnEntry> TFieldDictionary::ReadColumns(
    const QString& owner, const QString& name, bool synonym)
{
    // from 12.1 on, a newer client sends the synonym and key queries with the values written into them
    const bool literalForm = OciVersion >= fielddictionaryconst::WideBindClientVersion
        && FOwner.DBVer >= fielddictionaryconst::LiteralFormVersion;
    const auto named = [&](const QString& boundSql, const QString& literalSql, const QString& o,
                           const QString& n) -> platform::db::Query& {
        return literalForm ? OpenNamed(literalSql.arg(QuoteLiteral(o), QuoteLiteral(n)), o, n, true)
                           : OpenNamed(boundSql, o, n, false);
    };
    QString columnOwner = owner;
    QString columnTable = name;
    if (synonym) {
        platform::db::Query& query
            = named(fielddictionarysql::Synonym, fielddictionarysql::SynonymLiteral, owner, name);
        columnOwner = query.eof() ? QString() : query.field(0).asString();
        columnTable = query.eof() ? QString() : query.field(1).asString();
    }
    QStringList keys;
    for (platform::db::Query& query
         = named(fielddictionarysql::PrimaryKey, fielddictionarysql::PrimaryKeyLiteral, columnOwner, columnTable);
         !query.eof(); query.next())
        keys.append(query.field(0).asString());
    if (!FLengthSemanticsRead) {
        platform::db::Query semantics(&FOwner.dbsMain);
        FLengthSemantics = GetNlsLengthSemantics(semantics);
        FLengthSemanticsRead = true;
    }
    QList<TColumnEntry> columns;
    platform::db::Query& query = OpenNamed(ColumnSQL(), columnOwner, columnTable, false);
    for (; !query.eof(); query.next()) {
        TColumnEntry column;
        column.Name = query.field(0).asString();
        if (query.field(7).asString() == u"YES") {
            column.TypeText = QStringLiteral("VIRTUAL");
        } else {
            const QString type = query.field(1).asString();
            const QString size = ColumnSizeText(type,
                { query.field(2).value(), query.field(3).value(), query.field(4).value(), query.field(5).value(),
                    query.field(6).asString() },
                FLengthSemantics);
            column.TypeText = size.isEmpty() ? type : type + u'(' + size + u')';
        }
        column.Key = keys.contains(column.Name);
        column.Comment = query.field(8).asString();
        columns.append(column);
    }
    query.close();
    return columns;
}

QStringList FieldColumnEntries(const QStringList& captions, const QList<TFieldTable>& tables)
{
    QStringList entries;
    for (const QString& caption : captions) {
        const qsizetype point = caption.indexOf(u'.');
        const QString table = point < 0 ? QString() : caption.left(point);
        const auto found = std::find_if(
            tables.cbegin(), tables.cend(), [&](const TFieldTable& t) { return point >= 0 && t.Name == table; });
        if (found == tables.cend()) {
            entries.append(QuoteIdentifier(caption));
            continue;
        }
        const QString prefix = found->Alias.isEmpty() ? QString() : found->Alias + u'.';
        entries.append(prefix + QuoteIdentifier(caption.mid(point + 1)));
    }
    return entries;
}

QString SelectSkeleton(const QString& ownerPrefix, const QList<TFieldTable>& tables, const QStringList& columns)
{
    QStringList from;
    for (const TFieldTable& table : tables) {
        const QString name = ownerPrefix + QuoteIdentifier(table.Name);
        from.append(tables.size() > 1 ? name + u' ' + table.Alias : name);
    }
    return QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(u','))
        + QStringLiteral(" FROM ") + from.join(u',');
}

QString InsertSkeleton(const QString& ownerPrefix, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(QuoteIdentifier(column));
    const QString list = quoted.isEmpty() ? QString() : QStringLiteral(" (") + quoted.join(u',') + u')';
    return QStringLiteral("INSERT INTO ") + ownerPrefix + QuoteIdentifier(table) + list + QStringLiteral(" VALUES()");
}

QString UpdateSkeleton(const QString& ownerPrefix, const QString& table, const QStringList& columns)
{
    QStringList entries;
    for (const QString& column : columns)
        entries.append(QuoteIdentifier(column) + QStringLiteral("= "));
    return QStringLiteral("UPDATE ") + ownerPrefix + QuoteIdentifier(table) + QStringLiteral(" SET\n")
        + entries.join(QStringLiteral(",\n"));
}
