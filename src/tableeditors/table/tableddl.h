#pragma once

#include "tableeditors/table/tabledefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// How the table DDL builders write the text, beside the table itself: the schema prefixes, the database, whether
// it is script output, the pages and options that decide which clauses appear, and what the other frames and
// editors give (storage clauses, the storage lines of each key's index, LOB and nested-table storage).
struct TTableDdlOptions
{
    // The schema prefixes the CREATE and COMMENT statements put before the table and an object table's type.
    QString TablePrefix;
    QString TypePrefix;
    int DBVer = 0;
    int DBVerEx = 0;
    // Script output (hidden) rather than an interactive window.
    bool ScriptMode = false;
    bool SourcePageActive = false;
    bool ShowStorageSource = false;
    // A copy under another name (the definition's schema and name are the copy's): only the primary key is kept,
    // and only with CopyIndex.
    bool CopyMode = false;
    bool CopyIndex = false;
    // The storage clauses of the CREATE and of the ALTER, and whether a storage change needs the re-creation.
    QStringList StorageCreateClauses;
    QStringList StorageAlterClauses;
    // The partition statements that follow the ALTER TABLE, each ending with "/".
    QStringList StoragePartitionStatements;
    bool StorageForcesRebuild = false;
    // The lines after USING INDEX of each primary or unique key, by constraint name, already indented and ending
    // with the key's ENABLE or DISABLE line; a key without lines is written without USING INDEX.
    QHash<QString, QStringList> KeyStorage;
    QList<TLobStorage> Lobs;
    QList<TNestedTableStorage> Nested;
    // The In-Memory clauses of the CREATE, and the In-Memory statements that follow the ALTER statements.
    QStringList InMemoryClauses;
    QStringList InMemoryStatements;
};

// "VIRTUAL" in the type cell: a virtual column's expression stands in the default cell.
bool IsVirtualColumnType(const QString& type);
// Whether a default reads as ON NULL followed by a value: for "ON" that word followed by a blank, a full-width
// blank or a tab; for "NULL" such a blank followed by that word at the third character or later.
bool HasOnNullKeyword(const QString& text, const QString& word);

// True when the change can only be made by dropping and creating the table again: a new table, script output,
// the source page, a storage change no ALTER makes, a moved, deleted or inserted column, a new column that is
// not the last, or a rename before 9.0.2.
// Columns without a name are passed over; the loaded definition is the snapshot of the last load, in which the
// column with LoadPosition p stands at p - 1.
bool TableNeedsRebuild(
    const TTableDefinition& table, const TTableDefinition& loaded, const TTableDdlOptions& options, bool isNew);
QStringList TableCreateScript(const TTableDefinition& table, const TTableDdlOptions& options);
QStringList TableAlterScript(
    const TTableDefinition& table, const TTableDefinition& loaded, const TTableDdlOptions& options);
QStringList TableDropScript(const QString& schema, const QString& name, bool cascadeConstraints, bool purge);

// The default of a column as the automatic quoting leaves it: a plain text the user typed becomes a string
// literal; numbers, quoted texts, ON NULL defaults (from 12c), functions, pseudo-columns such as SYSDATE and USER,
// and sequence calls stay as typed.
QString AutoQuotedDefault(const QString& text, int dbVer);
// The automatic quoting of the defaults: only the default cells the user changed against the loaded ones.
void AutoQuoteChangedDefaults(QList<TTableColumn>& columns, const QList<TTableColumn>& loaded, int dbVer);
