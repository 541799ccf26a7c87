#pragma once

#include "tableeditors/storage/storageddl.h"

#include <QList>
#include <QString>
#include <QStringList>

// The kinds of the constraint editor, in the order of its type box.
enum TConstraintType { ctPrimary = 0, ctUnique = 1, ctForeign = 2, ctCheck = 3 };
// What a foreign key does when its parent row is deleted, in the order of the editor's choice.
enum TDeleteAction { daCascade = 0, daSetNull = 1, daNoAction = 2 };

// One row of a foreign key's column pairs: the parent's column and the child's.
struct TForeignColumn
{
    QString Parent;
    QString Child;

    bool operator==(const TForeignColumn&) const = default;
};

// A table constraint as the constraint editor's controls describe it.
struct TConstraintDefinition
{
    QString Schema;
    QString Name;
    QString Table;
    TConstraintType Type = ctPrimary;
    bool Enabled = true;
    // The key columns of a primary or unique key.
    QStringList Columns;
    QString Condition;
    QString RefSchema;
    QString RefTable;
    QString RefIndex;
    TDeleteAction DeleteAction = daCascade;
    QList<TForeignColumn> Foreign;
    // The storage of a key's index, its partitions included.
    TStorageState Storage;
};

// How the statements are written: the schema prefixes before the table and the parent table, and whether (and
// which groups of) a key's index storage clauses are written.
struct TConstraintScriptContext
{
    QString TablePrefix;
    QString RefPrefix;
    bool StorageClauses = false;
    TStorageContext Storage { soConstraint };
};

// A check condition as the statements carry it: on one line, each line break turned into a blank.
QString CheckConditionText(QString condition);
// The ALTER TABLE ... ADD CONSTRAINT statement, its enabled state as its last clause, followed by "/".
QStringList ConstraintCreateScript(const TConstraintDefinition& constraint, const TConstraintScriptContext& context);
QStringList ConstraintDropScript(const QString& schema, const QString& table, const QString& name);
// The lines of a key's ADD statement after its "USING INDEX" line up to its "/", each indented by eight blanks:
// the index storage and the ENABLE or DISABLE line, as the table's CREATE writes them. Nothing without that line.
QStringList ConstraintStorageLines(const QStringList& createScript);
