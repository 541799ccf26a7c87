#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Cells of a row of a data page's condition grid.
enum TConditionCell { cdColumn = 0, cdEqual, cdNotEqual, cdLower, cdUpper, cdLike, cdSort, cdCellCount };

// What the SELECT of a data page is built from.
struct TDataPageInput
{
    QString Schema;
    // The table, view or materialized view.
    QString Table;
    // The shown columns, in their order.
    QStringList ShownColumns;
    // The type the column grid shows for each column name.
    QHash<QString, QString> ColumnTypes;
    // The rows of the condition grid, each with its cdCellCount cells (column name, the five conditions as typed,
    // the sort position).
    QList<QStringList> Conditions;
    // The free condition, appended as typed.
    QString FreeCondition;
    // The rows of a table: ROWID last and TIMESTAMP columns as text (CLOB columns through TO_CHAR when asked). The
    // rows of a view or a materialized view are selected as they are, without ROWID.
    bool TableRows = true;
    // The statement for the clipboard: no ROWID.
    bool ForClipboard = false;
    // The date format option and whether CLOB columns are read through TO_CHAR.
    QString DateFormat;
    bool ClobToChar = false;
};

struct TDataPageSelect
{
    // One line of text.
    QString Sql;
    // The sort cell of each condition row afterwards: the positions used, 1, 2, 3 ... (with " DESC"), empty for
    // rows that do not sort.
    QStringList SortCells;
};

// The format of TIMESTAMP columns on the data page: the date format in upper case and the time with fractions, as
// a string literal ('YYYY/MM/DD HH24:MI:SS.FF' with the default format), followed by the zone's region or offset
// for a value that keeps a zone of its own.
QString TimestampFormatLiteral(const QString& dateFormat, bool zoned = false);

// A data page's SELECT: the shown columns (for a table's rows TIMESTAMP columns as text in the page's format, CLOB
// columns through TO_CHAR when asked, and ROWID last so that changed rows are found again), the grid's conditions
// joined by AND, the free condition and the sort positions of the grid.
TDataPageSelect BuildDataSelect(const TDataPageInput& input);
