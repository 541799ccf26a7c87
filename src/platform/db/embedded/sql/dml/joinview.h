#pragma once

#include "platform/db/embedded/catalog/catalog.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::db::embedded {

struct Expr;
struct SelectCore;

// A view whose query joins tables, as DML through it sees it: the tables it joins, the table each of its columns
// reads, and which tables are key-preserved (each of their rows is at most one row of the view, because every other
// table is reached from them by equalities on all columns of a unique key).
class JoinView
{
public:
    struct Table
    {
        ObjectRef object;
        QString alias;
        bool keyPreserved = false;
    };
    // One column of the view: the table it reads (-1 for an expression) and that table's column with its type, and
    // the item of the query's select list it is (-1 for one of the columns a "*" stands for).
    struct Column
    {
        int table = -1;
        QString name;
        QString type;
        int item = -1;
    };

    // The view's query and the names of its columns, its names read as its owner reads them. ORA-01732 for a join of
    // anything but tables, ORA-03001 for outer joins.
    JoinView(
        const Catalog& catalog, const SessionIdentity& owner, const SelectCore& query, const QStringList& columnNames);

    const std::vector<Table>& tables() const { return m_tables; }
    const std::vector<Column>& columns() const { return m_columns; }

    // The table whose rows a DML statement writing these columns of the view (by name) changes: ORA-01733 for a
    // column that is an expression, ORA-01776 for columns of more than one table, ORA-01779 for a table that is not
    // key-preserved. A DELETE (no columns) needs exactly one key-preserved table (ORA-01752).
    int tableWritten(const QStringList& written, bool deleting) const;

private:
    int tableOf(const QStringList& parts) const;
    void addColumns(const Expr& item, int index);
    void findKeyPreserved(const Catalog& catalog, const SelectCore& query);

    std::vector<Table> m_tables;
    std::vector<std::vector<ColumnDef>> m_tableColumns;
    std::vector<Column> m_columns;
    QStringList m_columnNames;
};

} // namespace platform::db::embedded
