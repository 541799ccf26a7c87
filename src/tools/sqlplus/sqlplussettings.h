#pragma once

#include <QHash>
#include <QString>

// The SET options of a SQL*Plus session and the COLUMN formats.
struct SqlPlusSettings
{
    bool echo = false;
    // Feedback from this many rows on; 0 is off.
    int feedback = 6;
    bool heading = true;
    int pageSize = 14;
    int lineSize = 80;
    int numWidth = 10;
    // The most of a LOB or LONG value shown, and read from the server.
    int longWidth = 80;
    // The width of a LOB or LONG column is this or longWidth, the smaller.
    int longChunkSize = 80;
    bool serverOutput = false;
    bool termOut = true;
    bool verify = true;
    bool trimSpool = false;
    bool trimOut = true;
    bool define = true;
    QChar defineChar = u'&';
    // Blank lines before each page's top title.
    int newPage = 1;
    // A value wider than its column goes on in the lines below (else it is cut).
    bool wrap = true;
};

struct SqlPlusColumn
{
    // "A20" for text, a number model such as "999,990.99"; empty for the default.
    QString format;
    QString heading;
    bool hasHeading = false;
    // The substitution variable that takes the column's value of each row.
    QString newValue;
    bool noPrint = false;
    // How a value wider than the column goes on: WRAPPED, WORD_WRAPPED or TRUNCATED; empty follows SET WRAP.
    QString wrapping;
};

// COLUMN settings by upper-case column name.
using SqlPlusColumns = QHash<QString, SqlPlusColumn>;

// Applies "SET <option> <value>"; false (with an SP2 message in error) for an unknown option or value.
bool ApplySqlPlusSet(SqlPlusSettings& settings, const QString& option, const QString& value, QString& error);
