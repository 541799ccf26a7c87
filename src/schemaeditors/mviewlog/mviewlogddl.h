#pragma once

#include <QString>
#include <QStringList>

// What a log records, in the order of the key box; mkNone for a log that records neither.
enum TMViewLogKey { mkNone = -1, mkPrimaryKey = 0, mkRowid, mkBoth };

// The key a log records by the dictionary's ROWIDS and PRIMARY_KEY flags.
TMViewLogKey MViewLogKey(const QString& rowids, const QString& primaryKey);

// The CREATE on the master table (its name as it stands in the statement), the storage clauses and the WITH line of
// the key (none without a key or below 8.0), then "/".
QStringList MViewLogCreateScript(
    const QString& qualifiedTable, const QStringList& storage, TMViewLogKey key, int DBVer);
// The ALTER of the changed storage clauses, then "/"; nothing without a clause.
QStringList MViewLogAlterScript(const QString& owner, const QString& table, const QStringList& storage);
QStringList MViewLogDropScript(const QString& owner, const QString& table);

// The log page's statement: the log table's rows with the master table's columns of their rows; and the plain
// statement on the log table, used when the first one fails. The log table is named as the dictionary names it.
QString MViewLogRowsSQL(const QString& logOwner, const QString& logTable, const QString& owner, const QString& table);
QString MViewLogTableSQL(const QString& logOwner, const QString& logTable);
