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

QString TableDdlWithout(const QString& ddl, const ExcludedConstraints& excluded)
{
    // The list as the export writes it: " \n   (\t" item ", \n\t" item ... "\n   ) ".
    static const QString open = QStringLiteral(" \n   (\t");
    static const QString separator = QStringLiteral(", \n\t");
    static const QString close = QStringLiteral("\n   ) ");
    static const QRegularExpression constraint(
        QStringLiteral(R"(^(?: CONSTRAINT "(?:[^"]|"")*")? (PRIMARY KEY|UNIQUE|CHECK|FOREIGN KEY) \()"));
    const qsizetype start = ddl.indexOf(open);
    const qsizetype end = ddl.lastIndexOf(close);
    if (!excluded.any() || start < 0 || end < start)
        return ddl;
    const qsizetype listStart = start + open.size();
    QStringList kept;
    for (const QString& item : ddl.mid(listStart, end - listStart).split(separator)) {
        const QRegularExpressionMatch m = constraint.match(item);
        const bool foreignKey = m.hasMatch() && m.captured(1) == u"FOREIGN KEY";
        if (m.hasMatch() && (foreignKey ? excluded.foreignKeys : excluded.keysAndChecks))
            continue;
        kept.append(item);
    }
    return ddl.left(listStart) + kept.join(separator) + ddl.mid(end);
}
