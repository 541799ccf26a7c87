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
    int longWidth = 80;
    bool serverOutput = false;
    bool termOut = true;
    bool verify = true;
    bool trimSpool = false;
    bool trimOut = true;
    bool define = true;
    QChar defineChar = u'&';
};

struct SqlPlusColumn
{
    // "A20" for text, a number model such as "999,990.99"; empty for the default.
    QString format;
    QString heading;
    bool hasHeading = false;
};

// COLUMN settings by upper-case column name.
using SqlPlusColumns = QHash<QString, SqlPlusColumn>;

// Applies "SET <option> <value>"; false (with an SP2 message in error) for an unknown option or value.
bool ApplySqlPlusSet(SqlPlusSettings& settings, const QString& option, const QString& value, QString& error);
