#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// What one SQL trace file says of its statements: for each statement its parse, execute and fetch calls summed,
// its library cache misses, the row source lines of its first execution and the waits of its calls.
struct TraceCallTotals
{
    qint64 count = 0;
    qint64 cpu = 0; // microseconds
    qint64 elapsed = 0; // microseconds
    qint64 disk = 0;
    qint64 query = 0;
    qint64 current = 0;
    qint64 rows = 0;

    void add(const TraceCallTotals& other);
};

struct TraceRowSource
{
    int id = 0;
    int parent = 0;
    qint64 rows = 0;
    QString operation;
};

struct TraceWaitTotals
{
    qint64 times = 0;
    qint64 longest = 0; // microseconds
    qint64 total = 0; // microseconds
};

struct ProfiledStatement
{
    QString sql;
    QString sqlId;
    int depth = 0;
    qint64 userId = 0;
    TraceCallTotals parse;
    TraceCallTotals execute;
    TraceCallTotals fetch;
    qint64 parseMisses = 0;
    qint64 executeMisses = 0;
    QList<TraceRowSource> rowSource;
    QMap<QString, TraceWaitTotals> waits;

    TraceCallTotals total() const;
};

struct TraceProfile
{
    std::vector<ProfiledStatement> statements; // in the order the file first parses them
    int sessions = 0;
    qint64 lines = 0;
    qint64 firstTime = 0; // the first and last "tim" of the file, microseconds
    qint64 lastTime = 0;
};

// The cursor number of a trace line "KIND #n..." (the digits after its first "#"); -1 when there is none.
int TraceCursorNumber(const QString& line);
int TraceCursorNumber(QByteArrayView line);

// Reads a trace file's lines. With aggregate, the parses of one text by one user are one statement; without, each
// parse is a statement of its own.
TraceProfile ProfileTrace(const QStringList& lines, bool aggregate);
