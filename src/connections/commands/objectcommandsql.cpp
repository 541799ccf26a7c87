#include "connections/commands/objectcommandsql.h"

#include "shell/klobjtype.h"
#include "shell/sqlquoting.h"

namespace objectcommandsql {

namespace {

QString qualified(const QString& owner, const QString& name)
{
    return QuoteIdentifier(owner) + u'.' + QuoteIdentifier(name);
}

// "table.partition" split at its first point.
QString partitionDrop(const char* head, const QString& owner, const QString& caption, const char* what)
{
    const auto point = caption.indexOf(u'.');
    const QString outer = point < 0 ? caption : caption.left(point);
    const QString inner = point < 0 ? QString() : caption.mid(point + 1);
    return QLatin1String(head) + qualified(owner, outer) + QLatin1String(what) + QuoteIdentifier(inner);
}

const QStringList kGoneErrors = { QStringLiteral("ORA-00942"), QStringLiteral("ORA-01418"), QStringLiteral("ORA-04043"),
    QStringLiteral("ORA-04080"), QStringLiteral("ORA-02289"), QStringLiteral("ORA-00943"), QStringLiteral("ORA-01432"),
    QStringLiteral("ORA-01434"), QStringLiteral("ORA-12003"), QStringLiteral("ORA-12002"),
    QStringLiteral("ORA-02024") };

} // namespace

QString DropStatement(
    int kind, const QString& owner, const QString& name, const TDropClauses& clauses, const QString& table)
{
    const bool publicOwner = owner == QLatin1String("PUBLIC");
    switch (kind) {
    case 45: {
        QString sql = QStringLiteral("DROP TABLE ") + qualified(owner, name);
        if (clauses.CascadeConstraints)
            sql += QStringLiteral(" CASCADE CONSTRAINTS");
        if (clauses.Purge)
            sql += QStringLiteral(" PURGE");
        return sql;
    }
    case 55:
        return QStringLiteral("DROP TYPE ") + qualified(owner, name) + (clauses.Force ? QStringLiteral(" FORCE") : "");
    case 59: {
        QString sql = QStringLiteral("DROP CLUSTER ") + qualified(owner, name);
        if (clauses.IncludingTables) {
            sql += QStringLiteral(" INCLUDING TABLES");
            if (clauses.CascadeConstraints)
                sql += QStringLiteral(" CASCADE CONSTRAINTS");
        }
        return sql;
    }
    case 60:
        return publicOwner ? QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteIdentifier(name)
                           : QStringLiteral("DROP SYNONYM ") + qualified(owner, name);
    case 62:
        return QStringLiteral("DROP MATERIALIZED VIEW LOG ON ") + qualified(owner, name);
    case 64:
        return publicOwner ? QStringLiteral("DROP PUBLIC DATABASE LINK ") + QuoteIdentifier(name)
                           : QStringLiteral("DROP DATABASE LINK ") + QuoteIdentifier(name);
    case 66:
        return QStringLiteral("ALTER TABLE ") + qualified(owner, table) + QStringLiteral(" DROP CONSTRAINT ")
            + QuoteIdentifier(name);
    case 72:
        return QStringLiteral("DROP DIRECTORY ") + QuoteIdentifier(name);
    case 73:
        return partitionDrop("ALTER TABLE ", owner, name, " DROP PARTITION ");
    case 74:
        return partitionDrop("ALTER INDEX ", owner, name, " DROP PARTITION ");
    case 129:
        return partitionDrop("ALTER TABLE ", owner, name, " DROP SUBPARTITION ");
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 56:
    case 57:
    case 58:
    case 61:
    case 65:
        return QStringLiteral("DROP ") + ObjectTypeName(kind) + u' ' + qualified(owner, name);
    default:
        return QString();
    }
}

bool ObjectAlreadyGone(const QString& errorMessage)
{
    for (const QString& code : kGoneErrors) {
        if (errorMessage.contains(code))
            return true;
    }
    return false;
}

QString CompileStatement(int kind, const QString& owner, const QString& name, int DBVer)
{
    const QString object = qualified(owner, name);
    switch (kind) {
    case 47:
    case 48:
    case 51:
    case 52:
    case 60:
    case 61:
        return QStringLiteral("ALTER ") + ObjectTypeName(kind) + u' ' + object + QStringLiteral(" COMPILE");
    case 49:
        return QStringLiteral("ALTER JAVA CLASS  ") + object + QStringLiteral(" COMPILE");
    case 53:
        return QStringLiteral("ALTER PACKAGE ") + object + QStringLiteral(" COMPILE PACKAGE");
    case 54:
        return QStringLiteral("ALTER PACKAGE ") + object + QStringLiteral(" COMPILE BODY");
    case 55:
        return QStringLiteral("ALTER TYPE ") + object + QStringLiteral(" COMPILE SPECIFICATION");
    case 56:
        return QStringLiteral("ALTER TYPE ") + object + QStringLiteral(" COMPILE BODY");
    case 57:
        return DBVer >= 70300 ? QStringLiteral("ALTER TRIGGER ") + object + QStringLiteral(" COMPILE") : QString();
    default:
        return QString();
    }
}

QString RenameStatement(const QString& oldName, const QString& newName)
{
    return QStringLiteral("RENAME ") + QuoteIdentifier(oldName) + QStringLiteral(" TO ") + QuoteIdentifier(newName);
}

QString MonitoringStatement(const QString& owner, const QString& index, bool on)
{
    return QStringLiteral("ALTER INDEX ") + qualified(owner, index)
        + (on ? QStringLiteral(" MONITORING USAGE") : QStringLiteral(" NOMONITORING USAGE"));
}

QString ConstraintStatement(
    const QString& owner, const QString& table, const QString& constraint, bool enable, bool option)
{
    const QString head = QStringLiteral("ALTER TABLE ") + qualified(owner, table);
    if (enable) {
        return head + QStringLiteral(" ENABLE") + (option ? QStringLiteral(" NOVALIDATE") : QString())
            + QStringLiteral(" CONSTRAINT ") + QuoteIdentifier(constraint);
    }
    return head + QStringLiteral(" DISABLE CONSTRAINT ") + QuoteIdentifier(constraint)
        + (option ? QStringLiteral(" CASCADE") : QString());
}

QStringList RebuildStatements(const QString& owner, const QString& index, int partitionKind,
    const QStringList& partitions, const QStringList& subpartitions, bool online)
{
    const QString head = QStringLiteral("ALTER INDEX ") + qualified(owner, index);
    const QString suffix = online ? QStringLiteral(" ONLINE") : QString();
    QStringList script;
    const auto rebuildEach = [&](const QStringList& parts, const QString& what) {
        for (const QString& part : parts) {
            if (!part.isEmpty())
                script << head + what + QuoteIdentifier(part) + suffix << QStringLiteral("/");
        }
    };
    if (partitionKind == 0)
        script << head + QStringLiteral(" REBUILD ") + suffix << QStringLiteral("/");
    else if (partitionKind <= 3)
        rebuildEach(partitions, QStringLiteral(" REBUILD PARTITION "));
    else
        rebuildEach(subpartitions, QStringLiteral(" REBUILD SUBPARTITION "));
    return script;
}

int TablePartitionKind(const QString& partitioning, const QString& subpartitioning)
{
    const QString p = partitioning.trimmed().toUpper();
    const QString s = subpartitioning.trimmed().toUpper();
    const auto sub = [&s](int range, int list, int hash, int other) {
        return s == u"RANGE" ? range : s == u"LIST" ? list : s == u"HASH" ? hash : other;
    };
    if (p == u"RANGE")
        return sub(4, 5, 6, 1);
    if (p == u"LIST")
        return sub(7, 8, 9, 2);
    if (p == u"HASH")
        return 3;
    return 0;
}

} // namespace objectcommandsql
