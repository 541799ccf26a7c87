#pragma once

#include "sqleditor/klparser.h"

#include <QString>
#include <QStringList>

#include <vector>

// The SQL builder's design held apart from its widgets: the table boxes, the joins between their columns and
// the rows of the column grid, with the conversions between the design and SQL text.

// The comparison of a join line: =, >, >=, <, <=, !=.
enum TklSQLBuildConnectType { ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE };
// jtLeftOuter keeps every row of the from-table (the to-column gets the outer marker), jtRightOuter every row
// of the to-table.
enum TklSQLBuildJoinType { jtInner, jtLeftOuter, jtRightOuter };

// The cells of a column grid row.
enum TSqlBuildCell { bcItem, bcAlias, bcDisplay, bcSort, bcSortOrder, bcGrouping, bcCondition, bcCellCount };

namespace sqlbuild {
extern const QString Ascending; // "昇順"
extern const QString Descending; // "降順"
extern const QString GroupBy; // "GROUP BY"
extern const QString Having; // "HAVING"
// The groupings offered in the grid: an empty entry, GROUP BY, HAVING and the aggregate functions.
const QStringList& GroupingChoices();
// The sorts offered in the grid: an empty entry, ascending and descending.
const QStringList& SortChoices();
// Whether a grid cell takes input for a kind of statement.
bool CellInUse(TklSQLType kind, int cell);
// The alias after a given one in the order a, b, ..., z, aa, ab, ..., az, aaa, ...
QString NextAliasCandidate(const QString& alias);
} // namespace sqlbuild

// One table box: the table (or a query in parentheses, read as an inline view), the alias typed in its edit
// and the items of its column list.
struct TSqlBuildTable
{
    int Id = 0;
    QString TableSchema;
    QString TableName;
    QString Alias; // the alias edit's text
    QStringList Items; // "*" first for SELECT and CREATE VIEW, then the columns
    QStringList KeyColumns;

    // The alias, or the table name when no alias is typed.
    QString AliasName() const { return Alias.isEmpty() ? TableName : Alias; }
    bool HasItem(const QString& column) const { return Items.contains(column, Qt::CaseInsensitive); }
    bool IsInlineView() const { return TableName.startsWith(u'(') && TableName.endsWith(u')'); }
};

// One join line from a column of one box to a column of another (or the same) box.
struct TSqlBuildJoin
{
    int FromTable = 0;
    int ToTable = 0;
    QString FromColumn;
    QString ToColumn;
    TklSQLBuildConnectType ConnectType = ctEQ;
    TklSQLBuildJoinType JoinType = jtInner;
};

// One row of the column grid.
struct TSqlBuildRow
{
    QString Item; // a column reference or any expression
    QString Alias; // the alias (SELECT, CREATE VIEW) or the value (INSERT, UPDATE)
    bool Display = false;
    QString Sort; // empty, "昇順" or "降順"
    QString SortOrder;
    QString Grouping; // empty, "GROUP BY", "HAVING" or an aggregate name
    QString Condition; // an operator and its operand, such as "= 10"

    QString Cell(int cell) const;
    void SetCell(int cell, const QString& text);
    bool IsEmpty() const;
};

// Where a box's columns come from: the dictionary of the window's connection.
class TSqlBuildColumnSource
{
public:
    virtual ~TSqlBuildColumnSource() = default;
    // The columns of owner.table (following a private, then a public synonym when the name is no table),
    // with the names of its primary-key columns; database errors reach the caller.
    virtual void ReadTable(const QString& owner, const QString& table, QStringList& columns, QStringList& keys) = 0;
    // The result column names of a query; empty when it cannot be run.
    virtual QStringList ReadQueryColumns(const QString& query) = 0;
};

// The design of one statement.
class TSqlBuildDesign
{
public:
    TklSQLType SQLType = sqltSelect;
    QString ViewName;
    QString UserName; // the login user: its tables are written without owner
    std::vector<TSqlBuildTable> Tables; // in design order
    std::vector<TSqlBuildJoin> Joins; // in creation order
    std::vector<TSqlBuildRow> Rows; // the grid's data rows; the last is always the empty row for new entries

    TSqlBuildDesign();

    bool IsSelectKind() const { return SQLType == sqltSelect || SQLType == sqltCreateView; }
    TSqlBuildTable* Table(int id);
    const TSqlBuildTable* Table(int id) const;

    // The first alias from "a" on that no box uses as its alias name (case counts).
    QString NextTableAlias() const;
    // The last box whose alias name is the qualifier (any case; an empty qualifier matches every box) and
    // which lists the column (any case); 0 when none does.
    int FindColumnTable(const QString& qualifier, const QString& column) const;
    // The quoted owner and "." when the owner is not the login user, else empty.
    QString GetSchema(const TSqlBuildTable& table) const;
    // The qualifier the box's columns are written with: the alias name and "." for SELECT and CREATE VIEW,
    // otherwise only when an alias is typed.
    QString GetRefName(const TSqlBuildTable& table) const;
    // An item of the box as the grid holds it: the qualifier and the quoted column, "*" never quoted.
    QString ColumnReference(const TSqlBuildTable& table, const QString& item) const;
    // The box as the FROM clause names it.
    QString TableReference(const TSqlBuildTable& table) const;

    // A new box: a name with a "." is owner.table, any other the login user's table, a name in parentheses a
    // query; for SELECT and CREATE VIEW it lists "*" first and gets the next free alias unless alias is given.
    // The box stays in the design also when reading its columns fails. Returns the box's id.
    int AddTable(const QString& name, TSqlBuildColumnSource* source);
    int AddTable(const QString& name, const QString& alias, TSqlBuildColumnSource* source);
    // Removes a box with its joins and the rows of its columns.
    void RemoveTable(int id);
    // After the alias of a box changed from oldName: its column references in the items and conditions follow.
    void RenameAlias(const QString& oldName, const QString& newName);
    // A new row for each item of a box, filled as a double click on the items fills it.
    void AddColumnRows(const TSqlBuildTable& table, const QStringList& items);
    void AppendEmptyRow();
    // Removes every box and join; the rows stay.
    void Clear();
    // Changing the kind of statement starts a new design unless keepDesign is set.
    void SetSQLType(TklSQLType kind, bool keepDesign);

private:
    int m_nextId = 1;
};

// The statement of the design as lines before formatting. Rows that sort are renumbered in ORDER BY order.
QStringList DesignToSQLLines(TSqlBuildDesign& design);
// The statement of the design as the editor shows it (formatted).
QString DesignToSQL(TSqlBuildDesign& design);
// The design of a statement text. A statement the builder cannot show raises ESQLParseError with the
// builder's refusal; the design is then empty. Errors of the column source reach the caller.
void SQLToDesign(const QString& text, TSqlBuildDesign& design, TSqlBuildColumnSource* source);
// The refusal of a statement the builder cannot show.
QString SQLBuilderRefusal();
