#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A comparison of a WHEN or NULLIF clause: a field by its name, or bytes of the record by their positions, equal or
// not equal to a text, to hexadecimal bytes or to BLANKS.
struct LoaderCondition
{
    // The field compared; empty when the condition names positions.
    QString field;
    // The first and last byte (from 1) of the record compared; the last is 0 when the compared value's length gives
    // it.
    int start = 0;
    int end = 0;
    bool equal = true;
    bool blanks = false;
    bool hex = false;
    // The text (UTF-8) or the bytes compared with.
    QByteArray value;
};

// SEQUENCE(COUNT | MAX | n [, increment]): the number a column gets instead of a field of the record.
struct LoaderSequence
{
    enum class Start { Count, Max, Number };
    Start start = Start::Number;
    qint64 number = 1;
    qint64 increment = 1;
};

// A field of a loader control file: the column, where and how its text is read and what is inserted.
struct LoaderField
{
    QString column;
    bool filler = false;
    // "CHAR", "INTEGER EXTERNAL", "DECIMAL EXTERNAL", "FLOAT EXTERNAL", "DATE", "TIMESTAMP".
    QString type = QStringLiteral("CHAR");
    // The length a type gives in parentheses (CHAR(n), INTEGER EXTERNAL(n), DATE(n)); 0 when none.
    int length = 0;
    QString mask;
    // A SQL expression in double quotes that takes the field as ":column".
    QString expression;
    // POSITION(start[:end]), POSITION(*[+n]): the first byte (from 1) of the field in the record, 0 when it follows
    // the field before it (after skip bytes); the last byte, 0 when the type's length or a terminator ends it.
    bool positioned = false;
    int start = 0;
    int skip = 0;
    int end = 0;
    // NULLIF: the field is null when every comparison holds.
    std::vector<LoaderCondition> nullIf;
    std::optional<LoaderSequence> sequence;
};

// The control-file subset the loader reads: LOAD DATA, CHARACTERSET, INFILE (a file or *) with its "STR" record
// terminator or "FIX" record length, BADFILE, DISCARDFILE, DISCARDMAX, INSERT/APPEND/REPLACE/TRUNCATE, INTO TABLE,
// WHEN, FIELDS TERMINATED BY [OPTIONALLY] ENCLOSED BY, TRAILING NULLCOLS and the field list with POSITION, CHAR,
// INTEGER/DECIMAL/FLOAT EXTERNAL, DATE and TIMESTAMP masks, FILLER, NULLIF, SEQUENCE and SQL expressions.
struct LoaderControl
{
    QString characterSet;
    QString dataFile;
    // INFILE *: the records follow the control file's BEGINDATA line.
    bool inlineData = false;
    // INFILE's "FIX n": every record is n bytes, line ends included; 0 for records that end at a terminator.
    int fixedLength = 0;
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
    // WHEN: the records loaded meet every comparison; the others are discarded.
    std::vector<LoaderCondition> when;
    // FIELDS TERMINATED BY was given.
    bool delimited = false;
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
