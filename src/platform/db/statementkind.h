#pragma once

#include <QString>

namespace platform::db {

enum class StatementKind {
    Unknown,
    Query, // SELECT, WITH
    Dml, // INSERT, UPDATE, DELETE, MERGE, LOCK TABLE, EXPLAIN PLAN
    Ddl, // CREATE, ALTER (not SESSION/SYSTEM), DROP, TRUNCATE, GRANT, REVOKE, COMMENT, RENAME, ...
    PlSqlBlock, // BEGIN, DECLARE, CALL
    Session, // ALTER SESSION, ALTER SYSTEM, SET ROLE
    Transaction, // COMMIT, ROLLBACK, SAVEPOINT, SET TRANSACTION
};

// Classifies a statement by its leading words; comments, blanks and opening parentheses are skipped.
StatementKind classifyStatement(const QString& sql);

// The finer command kind the data layer gives a prepared statement, as the SQL window and the script
// runner tell statements apart.
enum class CommandKind {
    Unknown, // nothing to classify
    Select,
    SelectForLock, // SELECT ... FOR UPDATE
    Delete,
    Insert,
    Merge,
    Update,
    Create,
    Alter,
    Drop,
    StoredProc, // CALL, EXEC
    Execute, // an anonymous PL/SQL block
    StartTransaction, // SET TRANSACTION
    Commit,
    Rollback,
    Set, // ALTER SESSION, ALTER SYSTEM, SET ROLE
    SetSchema, // ALTER SESSION SET CURRENT_SCHEMA
    Other,
};

CommandKind commandKind(const QString& sql);

// True when a CREATE statement makes a stored program unit (procedure, function, package, trigger, type,
// library or Java source), whose text ends with its own ";".
bool createsProgramUnit(const QString& sql);

} // namespace platform::db
