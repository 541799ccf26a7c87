#pragma once

#include <QString>
#include <QStringList>

// The statements of the test-data generator.
namespace datagensql {

// The columns of a table or view: name, type, type owner, length, precision, scale, the NOT NULL flag ("1"),
// default, comment, character length, length semantics and the virtual flag, in column order (:OWNER,
// :TABLENAME).
QString ColumnQuery();
// The constraints of a table in name order (:OWNER, :TABLENAME).
QString ConstraintQuery();
// The columns of a constraint in key order (:OWNER, :NAME, :CONST).
QString ConstraintColumns();
// The table and columns a foreign key references (:OWNER, :NAME).
QString ReferencedColumns();
QString CharacterSet();
// The commit of a run's batches: it makes them visible and permanent at once and leaves the sync of the log to
// the run's last commit.
inline const QString BatchCommit = QStringLiteral("COMMIT WRITE BATCH NOWAIT");
// Checks a fixed value as an expression; the savepoint keeps the session's transaction as it was.
inline const QString Savepoint = QStringLiteral("SAVEPOINT SV1");
inline const QString RollbackToSavepoint = QStringLiteral("ROLLBACK WORK TO SV1");
QString FixedValueCheck(const QString& fixedText);
// The parent rows of a run driven by a parent table.
QString ParentRows(const QString& schema, const QString& table);
// The keys of the rows an update run changes: the primary-key columns from the target, with the user's
// condition on its own line.
QString UpdateKeys(const QStringList& primary, const QString& target, const QString& where);
// The WHERE line of an update: each key column equal to its bind variable (:KEY0, :KEY1, ...).
QString KeyCondition(const QStringList& primary);
// The test's temporary copy of a table and its removal.
QString CreateTestCopy(const QString& name, const QString& source, bool temporaryTable);
QString TruncateTable(const QString& name);
QString DropTable(const QString& name);
// Makes a column of a table NOT NULL.
QString NotNullColumn(const QString& table, const QString& column);
QString CopyRowsForUpdateTest(const QString& name, const QString& schema, const QString& object);
QString SelectAll(const QString& name);

} // namespace datagensql
