#pragma once

#include <QString>
#include <QStringList>

// Prepares a statement held as lines for parsing: drops leading and trailing blank and remark ("REM",
// "REMARK") lines, trims every line, removes "--" and "/* */" comments outside quotes and, when asked,
// cuts the text before the first ";" outside quotes and comments. Lines that become empty stay.
void StripScriptComments(QStringList& lines, bool cutAtSemicolon);

// One of the characters that end a name in SQL text: blanks, line breaks, quotes, brackets and the operators
// ( ) % ; . , + - < > { } [ ].
bool IsNameDelimiter(QChar c);

// A name as written in SQL in its dictionary form: one trailing ";" dropped, a double-quoted name unquoted,
// any other upper-cased.
QString NormalizeErrorName(const QString& name);

// For a name starting with a double quote, the text up to the matching closing quote with doubled quotes
// undoubled (anything after the closing quote is dropped); any other name unchanged.
QString UnquoteIdentifier(const QString& name);

// What the error locator needs of the SQL editor that holds the failed statement.
class TklErrorLocatorEditor
{
public:
    virtual ~TklErrorLocatorEditor() = default;
    virtual int LineCount() const = 0;
    virtual QString Line(int index) const = 0;
    virtual bool HasSelection() const = 0;
    // Selects length characters of one line from a 0-based column.
    virtual void SelectInLine(int line, int column, int length) = 0;
    // Selects whole lines from the first to the last line index.
    virtual void MultiLineSelect(int firstLine, int lastLine) = 0;
};

// What the error locator asks the database: whether the connection sees the table.
class TklTableLookup
{
public:
    // The query the lookup runs, with the owner and table name as binds.
    static constexpr const char* kAllTablesSQL
        = "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME";

    virtual ~TklTableLookup() = default;
    virtual bool TableExists(const QString& owner, const QString& tableName) = 0;
};

// After a failed statement (lines firstLine..lastLine of the editor), selects the identifier an ORA-00904
// names or the missing table of ORA-00942; for other errors, the statement's lines when nothing is selected.
void LocateErrorName(TklErrorLocatorEditor& editor, TklTableLookup& tables, const QString& userName, int firstLine,
    int lastLine, const QString& errorText);
