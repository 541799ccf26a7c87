#pragma once

#include "sqleditor/klparselist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

// The kind of statement the parser found.
enum TklSQLType { sqltNone, sqltSelect, sqltInsert, sqltUpdate, sqltDelete, sqltCreateView };

// Raised by ParseStatement with the caller's message (empty in tolerant mode).
class ESQLParseError : public std::exception
{
public:
    explicit ESQLParseError(const QString& message);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Reads one SQL statement and reports its kind and pieces, appending to the given lists (they are never
// cleared):
// - columns: select items (expression, alias), UPDATE assignments (column, value), INSERT columns
//   (column, value);
// - tables: tables and views as written (name, alias);
// - orders: ORDER BY items (expression, direction);
// - conditions: the WHERE and ON terms, one per token; groups: GROUP BY items; havings: HAVING terms;
// - viewName: the view of a CREATE VIEW (cleared on entry).
// A non-empty errorMessage selects strict mode: every ESQLParseError carries it. An empty one selects
// tolerant mode, which also reads subqueries and further statements and raises an empty message.
TklSQLType ParseStatement(const QString& text, TklParseList& columns, TklParseList& tables, TklParseList& orders,
    QStringList& conditions, QStringList& groups, QStringList& havings, const QString& errorMessage, QString& viewName);
