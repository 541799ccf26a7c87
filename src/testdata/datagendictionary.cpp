#include "testdata/datagendictionary.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/kldict.h"
#include "testdata/datagensql.h"

namespace {

QString text(platform::db::Query& query, int field)
{
    return query.field(field).asString();
}

} // namespace

TDataGenDictionary::TDataGenDictionary(platform::db::Connection& connection)
    : m_connection(connection)
{
}

QList<TColumnEntry> TDataGenDictionary::Columns(const QString& schema, const QString& name)
{
    platform::db::Query semanticsQuery(&m_connection);
    const QString semantics = GetNlsLengthSemantics(semanticsQuery);
    platform::db::Query query(&m_connection);
    query.setSql(datagensql::ColumnQuery());
    query.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    query.paramByName(QStringLiteral("TABLENAME")).setAsWideString(name);
    query.open();
    QList<TColumnEntry> columns;
    for (; !query.eof(); query.next()) {
        TColumnEntry entry;
        TColParams& rule = entry.Rule;
        rule.ColumnName = text(query, 0);
        const QString type = text(query, 1);
        const bool isVirtual = text(query, 11) == QLatin1String("YES");
        rule.DataType = isVirtual ? QStringLiteral("VIRTUAL") : type;
        if (IsCharColumnType(type)) {
            rule.Length = query.field(9).value().toInt();
            rule.CharUsed = text(query, 10) == QLatin1String("C");
        } else if (IsNumberColumnType(type)) {
            rule.Length = query.field(4).isNull() ? 0 : query.field(4).value().toInt();
            rule.Scale = query.field(4).isNull() || query.field(5).isNull() ? 0 : query.field(5).value().toInt();
        } else {
            rule.Length = query.field(3).value().toInt();
        }
        rule.NotNull = text(query, 6) == QLatin1String("1");
        rule.Default = text(query, 7);
        if (isVirtual) {
            entry.TypeText = rule.DataType;
        } else {
            const QString size = ColumnSizeText(type,
                { query.field(3).value(), query.field(4).value(), query.field(5).value(), query.field(9).value(),
                    text(query, 10) },
                semantics);
            entry.TypeText = size.isEmpty() ? type : type + u'(' + size + u')';
        }
        columns << entry;
    }
    return columns;
}

QStringList TDataGenDictionary::ConstraintColumns(const QString& schema, const QString& name, const QString& constraint)
{
    platform::db::Query query(&m_connection);
    query.setSql(datagensql::ConstraintColumns());
    query.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    query.paramByName(QStringLiteral("NAME")).setAsWideString(name);
    query.paramByName(QStringLiteral("CONST")).setAsWideString(constraint);
    query.open();
    QStringList columns;
    for (; !query.eof(); query.next())
        columns << text(query, 0);
    return columns;
}

TTableKeys TDataGenDictionary::Keys(const QString& schema, const QString& name, bool detectParent)
{
    TTableKeys keys;
    platform::db::Query query(&m_connection);
    query.setSql(datagensql::ConstraintQuery());
    query.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    query.paramByName(QStringLiteral("TABLENAME")).setAsWideString(name);
    query.open();
    for (; !query.eof(); query.next()) {
        const QString constraint = text(query, 0);
        const QString type = text(query, 1);
        if (type == QLatin1String("P")) {
            keys.Primary = ConstraintColumns(schema, name, constraint);
        } else if (type == QLatin1String("U")) {
            keys.Unique = ConstraintColumns(schema, name, constraint);
        } else if (type == QLatin1String("R") && detectParent) {
            keys.Foreign1 = ConstraintColumns(schema, name, constraint);
            keys.Foreign2.clear();
            platform::db::Query referenced(&m_connection);
            referenced.setSql(datagensql::ReferencedColumns());
            referenced.paramByName(QStringLiteral("OWNER")).setAsWideString(text(query, 3));
            referenced.paramByName(QStringLiteral("NAME")).setAsWideString(text(query, 4));
            referenced.open();
            if (!referenced.eof()) {
                keys.MasterOwner = text(referenced, 0);
                keys.MasterTable = text(referenced, 1);
            }
            for (; !referenced.eof(); referenced.next())
                keys.Foreign2 << text(referenced, 2);
            if (keys.Foreign1.size() == keys.Foreign2.size() && !keys.Foreign1.isEmpty()) {
                detectParent = false;
            } else {
                keys.Foreign1.clear();
                keys.Foreign2.clear();
            }
        }
    }
    return keys;
}

QStringList TDataGenDictionary::ColumnNames(const QString& schema, const QString& name)
{
    QStringList names;
    for (const TColumnEntry& column : Columns(schema, name))
        names << column.Rule.ColumnName;
    return names;
}

bool TDataGenDictionary::IsSJIS()
{
    try {
        platform::db::Query query(&m_connection);
        query.setSql(datagensql::CharacterSet());
        query.open();
        return !query.eof() && text(query, 1).indexOf(QLatin1String("SJIS")) >= 1;
    } catch (const platform::db::DatabaseError&) {
        return false;
    }
}

bool TDataGenDictionary::FixedValueValid(const QString& fixedText)
{
    platform::db::Query query(&m_connection);
    query.setParamCreation(false);
    query.setSql(datagensql::Savepoint);
    query.execSql();
    bool valid = true;
    try {
        platform::db::Query check(&m_connection);
        // A plain value goes in as a bind value, as the run sends it.
        const std::optional<QString> literal = FixedLiteralValue(fixedText);
        check.setParamCreation(literal.has_value());
        check.setSql(datagensql::FixedValueCheck(literal ? QStringLiteral(":V") : fixedText));
        if (literal)
            check.paramByName(QStringLiteral("V")).setAsWideString(*literal);
        check.open();
    } catch (const platform::db::DatabaseError&) {
        valid = false;
    }
    query.setSql(datagensql::RollbackToSavepoint);
    query.execSql();
    return valid;
}
