#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// BREAK ON: where a column's value changes, its repeated values are left blank and lines are skipped; ON REPORT
// marks the end of the report, for COMPUTE.
struct SqlPlusBreak
{
    QString column; // upper case; "REPORT" for the end of the report
    int skipLines = 0;
    bool skipPage = false;
    bool duplicates = false;
};

// COMPUTE functions LABEL text OF columns ON a break column (or REPORT).
struct SqlPlusCompute
{
    QStringList functions; // SUM, AVG, COUNT, NUMBER, MIN, MAX, STD, VARIANCE
    QString label; // empty: the function's name in lower case
    QStringList of;
    QString on;
};

// One piece of a TTITLE or BTITLE: a text or a variable's value, a change of alignment or column, a line break.
struct SqlPlusTitleItem
{
    enum class Kind { Text, Variable, Left, Center, Right, Column, Skip };
    Kind kind = Kind::Text;
    QString text;
    int number = 0;
};

struct SqlPlusTitle
{
    bool on = false;
    // "TTITLE text" without a placing word: centred, under a line with the date and the page number.
    bool oldForm = false;
    std::vector<SqlPlusTitleItem> items;
};

struct SqlPlusReport
{
    std::vector<SqlPlusBreak> breaks;
    std::vector<SqlPlusCompute> computes;
    SqlPlusTitle top;
    SqlPlusTitle bottom;
};

// "BREAK ON column [SKIP n | SKIP PAGE] [DUPLICATES | NODUPLICATES] ON ...": false with the SP2 message.
bool ParseSqlPlusBreak(const QString& args, std::vector<SqlPlusBreak>& breaks, QString& error);
// "COMPUTE function ... [LABEL text] OF column ... ON column | REPORT": replaces the computes on that column.
bool ParseSqlPlusCompute(const QString& args, std::vector<SqlPlusCompute>& computes, QString& error);
// "TTITLE | BTITLE [ON | OFF | text | LEFT ... CENTER ... RIGHT ... COL n SKIP n ...]".
void ParseSqlPlusTitle(const QString& args, SqlPlusTitle& title);

// The lines of a title LINESIZE wide; variable gives the value of an upper-case name (SQL.PNO is the page number),
// a null text for a name not defined.
QStringList SqlPlusTitleLines(
    const SqlPlusTitle& title, int lineSize, bool top, const std::function<QString(const QString&)>& variable);
