#pragma once

#include "platform/db/statementkind.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text work of the SQL window's run: the lines a run takes, the statements they hold, the remark lines
// around a statement and the text that goes to the database for each kind of statement.

// True for a line that is blank, "REM" or "REMARK" alone or followed by a blank, tab or line break.
bool IsRemarkLine(const QString& line);

// Removes remark lines from the start and from the end (lines in between stay). When the first or the last
// remaining line starts with "select" (any case), every tab becomes a blank.
void DeleteRemarkLines(QStringList& Lines);

// The lines of a text split at line breaks; the part after the last break is the last line.
QStringList SplitRunLines(const QString& text);

// One statement of a run: its lines and the indexes of its first line and of its end line (the "/" line
// that ends it, or the last run line) within the run lines.
struct TSqlStatement
{
    QStringList Lines;
    int FirstLine = 0;
    int EndLine = 0;
};

// The statements of the run lines, split at lines whose trimmed text is "/"; the lines after the last "/"
// make the last statement (empty statements included: the run skips them).
QList<TSqlStatement> SplitStatements(const QStringList& runLines);
// The statements a run runs: those of SplitStatements that hold more than blank and remark lines.
QList<TSqlStatement> StatementsToRun(const QStringList& runLines);

// False for a statement that starts with CREATE: a ":NAME" in the unit it makes is no bind value of the run.
bool TakesBindValues(const QString& text);

// True when a ";" outside quotes and comments is followed by more SQL: several statements written one after the
// other without the "/" lines a run cuts them at.
bool HoldsSeveralStatements(const QString& text);

// How to separate statements, for an invalid character error (ORA-00911) of a text holding several statements
// that were not cut at "/" lines; empty for any other error or text.
QString SeparationHint(const QString& text, const QString& error);

// The trimmed text without one final ";".
QString WithoutFinalSemicolon(const QString& text);

// The text a statement of this kind is sent as: DML, DDL, COMMIT and ROLLBACK lose their final ";" (a CREATE
// of a stored program unit keeps it, as its body ends with one), and so does TRUNCATE; every other kind, an
// anonymous block among them, goes as written.
QString ExecutableText(const QString& text, platform::db::CommandKind kind);
