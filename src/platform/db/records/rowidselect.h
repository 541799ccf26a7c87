#pragma once

#include <QString>

namespace platform::db {

namespace embedded {
struct Token;
}

// A word that ends the FROM clause of a query (WHERE, ORDER, FOR, CONNECT, START) or the end of the statement.
bool endsFromClause(const embedded::Token& token);
// A word that makes a query's rows no longer one for one with the rows of its table (DISTINCT, grouping, set
// operators).
bool mergesRows(const embedded::Token& token);

// A query of all columns of one table, "SELECT * FROM [owner.]table [alias] ...", with the table's ROWID added as
// its last column ("SELECT alias.*, ROWID FROM ..."), so that its rows can be written back; an empty text for any
// other statement (joins, inline views, grouping, set operators, database links, text that does not parse).
QString selectWithRowId(const QString& sql);

} // namespace platform::db
