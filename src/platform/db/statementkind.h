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

} // namespace platform::db
