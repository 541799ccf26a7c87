#pragma once

#include "tableeditors/storage/storageddl.h"

#include <QString>
#include <QStringList>

// The kinds of the index editor, in the order of its kind box.
enum TIndexKind { ikTable = 0, ikCluster = 1, ikFunction = 2 };

// What an index editor holds: the index as its controls describe it.
struct TIndexDefinition
{
    QString Schema;
    QString Name;
    TIndexKind Kind = ikTable;
    bool Unique = false;
    bool Bitmap = false;
    bool Reverse = false;
    bool Visible = true;
    // A domain index, whose creation this editor cannot write.
    bool Domain = false;
    // The table, or the cluster of a cluster index.
    QString TableOwner;
    QString TableName;
    // The indexed columns of a table index, and the lines of a function-based index's expression editor.
    QStringList Columns;
    QStringList Expressions;
    // The storage page: the segment, and the partitions of a global or local partitioned index.
    TStorageState Storage;

    bool operator==(const TIndexDefinition&) const = default;
};

// How the statements are written: the prefixes before the index and table names (by the script options in a
// script), whether the database knows VISIBLE and INVISIBLE, and which storage clauses appear (none without
// StorageClauses; the partition statements of an ALTER are written all the same).
struct TIndexScriptContext
{
    QString SchemaPrefix;
    QString TablePrefix;
    bool Visibility = true;
    bool StorageClauses = true;
    TStorageContext Storage { soIndex };
};

// The column list of a function-based index: the lines trimmed, empty ones left out, joined by ", " unless the text
// so far ends with ",".
QString IndexExpressionList(const QStringList& lines);

QStringList IndexCreateScript(const TIndexDefinition& index, const TIndexScriptContext& context);
QStringList IndexDropScript(const QString& schema, const QString& name);
// Whether the change from the loaded index can only be made by dropping and creating it again.
bool IndexNeedsRebuild(const TIndexDefinition& index, const TIndexDefinition& loaded);
// The statements that change a loaded index in place: its segment's changed attributes, then its visibility when
// that changed (a statement of its own, since ALTER INDEX takes it alone), then the partition statements; nothing
// when nothing changed.
QStringList IndexAlterScript(
    const TIndexDefinition& index, const TIndexDefinition& loaded, const TIndexScriptContext& context);
