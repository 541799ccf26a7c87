#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A field of a loader control file: the column, how its text is read and what is inserted.
struct LoaderField
{
    QString column;
    bool filler = false;
    // "CHAR", "INTEGER EXTERNAL", "DECIMAL EXTERNAL", "FLOAT EXTERNAL", "DATE", "TIMESTAMP".
    QString type = QStringLiteral("CHAR");
    QString mask;
    // A SQL expression in double quotes that takes the field as ":column".
    QString expression;
};

// The control-file subset the loader reads: LOAD DATA, CHARACTERSET, INFILE with its "STR" record terminator, BADFILE,
// DISCARDFILE, DISCARDMAX, INSERT/APPEND/REPLACE/TRUNCATE, INTO TABLE, FIELDS TERMINATED BY [OPTIONALLY] ENCLOSED BY,
// TRAILING NULLCOLS and the field list with CHAR, INTEGER/DECIMAL/FLOAT EXTERNAL, DATE and TIMESTAMP masks, FILLER and
// SQL expressions.
struct LoaderControl
{
    QString characterSet;
    QString dataFile;
    // The end of a record when INFILE names one ("STR 'text'" or "STR X'hex'"); a line feed otherwise. Hex gives the
    // file's own bytes, text is written in the file's character set ("\n", "\r" and "\t" standing for those).
    QByteArray recordTerminatorBytes;
    QString recordTerminatorText;
    QString badFile;
    QString discardFile;
    int discardMax = -1;
    QString loadMethod = QStringLiteral("INSERT");
    QString owner;
    QString table;
    QString terminator = QStringLiteral(",");
    bool whitespaceTerminated = false;
    QString enclosure;
    bool optionalEnclosure = false;
    bool trailingNullCols = false;
    std::vector<LoaderField> fields;
};

// Parses a control file's text; on a syntax error returns nothing and sets the loader's message
// ("SQL*Loader-350: Syntax error at line n." with what was expected).
std::optional<LoaderControl> ParseLoaderControl(const QString& text, QString& error);
