#include "tools/datapump/tableconstraints.h"

#include "platform/db/query.h"

#include <QRegularExpression>
#include <QStringList>

ExcludedConstraints ExcludedConstraints::of(const QSet<QString>& excludedKinds)
{
    ExcludedConstraints e;
    e.keysAndChecks = excludedKinds.contains(QStringLiteral("CONSTRAINT"));
    e.foreignKeys = e.keysAndChecks || excludedKinds.contains(QStringLiteral("REF_CONSTRAINT"));
    return e;
}

void LeaveOutOfTableDdl(platform::db::Connection& connection, const ExcludedConstraints& excluded)
{
    platform::db::Query q(&connection);
    q.setSql(QStringLiteral("BEGIN DBMS_METADATA.SET_TRANSFORM_PARAM(DBMS_METADATA.SESSION_TRANSFORM, 'CONSTRAINTS', "
                            ":KEYS = 0); DBMS_METADATA.SET_TRANSFORM_PARAM(DBMS_METADATA.SESSION_TRANSFORM, "
                            "'REF_CONSTRAINTS', :REFS = 0); END;"));
    q.paramByName(QStringLiteral("KEYS")).setValue(excluded.keysAndChecks ? 1 : 0);
    q.paramByName(QStringLiteral("REFS")).setValue(excluded.foreignKeys ? 1 : 0);
    q.execSql();
}

namespace {

// The list of columns and constraints of a CREATE TABLE as the export writes it: " \n   (\t" item ", \n\t" item ...
// "\n   ) ".
const QString kListOpen = QStringLiteral(" \n   (\t");
const QString kListSeparator = QStringLiteral(", \n\t");
const QString kListClose = QStringLiteral("\n   ) ");

struct TableItems
{
    qsizetype start = -1;
    qsizetype end = -1;
    QStringList items;
};

TableItems tableItems(const QString& ddl)
{
    TableItems list;
    const qsizetype open = ddl.indexOf(kListOpen);
    const qsizetype end = ddl.lastIndexOf(kListClose);
    if (open < 0 || end < open)
        return list;
    list.start = open + kListOpen.size();
    list.end = end;
    list.items = ddl.mid(list.start, end - list.start).split(kListSeparator);
    return list;
}

// The kind of constraint an item of the list is (PRIMARY KEY, UNIQUE, CHECK, FOREIGN KEY); empty for a column.
QString constraintKind(const QString& item)
{
    static const QRegularExpression constraint(
        QStringLiteral(R"(^(?: CONSTRAINT "(?:[^"]|"")*")? (PRIMARY KEY|UNIQUE|CHECK|FOREIGN KEY) \()"));
    return constraint.match(item).captured(1);
}

} // namespace

QString TableDdlWithout(const QString& ddl, const ExcludedConstraints& excluded)
{
    const TableItems list = tableItems(ddl);
    if (!excluded.any() || list.start < 0)
        return ddl;
    QStringList kept;
    for (const QString& item : list.items) {
        const QString kind = constraintKind(item);
        if (!kind.isEmpty() && (kind == u"FOREIGN KEY" ? excluded.foreignKeys : excluded.keysAndChecks))
            continue;
        kept.append(item);
    }
    return ddl.left(list.start) + kept.join(kListSeparator) + ddl.mid(list.end);
}

QStringList TableForeignKeys(const QString& ddl)
{
    QStringList keys;
    for (const QString& item : tableItems(ddl).items) {
        if (constraintKind(item) == u"FOREIGN KEY")
            keys.append(item.trimmed());
    }
    return keys;
}
