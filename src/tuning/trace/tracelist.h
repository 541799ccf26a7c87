#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// One statement the SQL capture collects from trace files: its text, the session its counted lines came from ("*"
// for more than one) and the sums of its counted lines.
struct TTraceItem
{
    QString FSQL;
    QString FSID;
    qint64 FExecCount = 0;
    qint64 FCPU = 0;
    qint64 FElapsed = 0;
    qint64 FDisk = 0;
    qint64 FQuery = 0;
    qint64 FCurrent = 0;
    qint64 FRows = 0;
    // The id of the user whose schema the statement was parsed in (the header's uid), -1 when the file gives none.
    int FUserId = -1;
};

// A statement of the table access matrix: its text and the id of the user it was parsed under (-1 for none).
struct TTraceStatement
{
    QString Text;
    int UserId = -1;
};

// The statements of one refresh of the SQL capture. An index outside the list raises the list's index error.
class TTraceList
{
public:
    int Count() const { return int(FItems.size()); }
    int Add(const QString& SQL);
    void Insert(int Index, const QString& SQL);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // The first item whose text equals SQL exactly; -1 when none.
    int IndexOf(const QString& SQL) const;
    TTraceItem& Item(int Index);
    const TTraceItem& Item(int Index) const;

private:
    void Check(int Index, int Count) const;
    std::deque<TTraceItem> FItems; // grows without moving the items it holds
};

// The figures of a PARSE, EXEC or FETCH line: c, e, p, cr, cu and r (0 for a missing or unreadable value).
struct TTraceCounters
{
    qint64 CPU = 0;
    qint64 Elapsed = 0;
    qint64 Disk = 0;
    qint64 Query = 0;
    qint64 Current = 0;
    qint64 Rows = 0;
};
TTraceCounters ParseTraceCounters(const QString& Line);

// How one file is read for the SQL capture: lines are counted from the from-time on; with Summary, equal
// statements of all files become one item.
struct TTraceFileOptions
{
    QDateTime FromTime;
    bool Summary = false;
    // "SID.SERIAL#": only what that session wrote counts, not what an earlier session left in the same file;
    // empty for every session.
    QString Session;
};
// Adds the statements and counters of a trace file's lines to the list.
void ParseTraceLines(const QStringList& Lines, TTraceList& List, const TTraceFileOptions& Options);
// The same for a file, read shared with the server still writing it; a file that cannot be read adds nothing.
// GoOn is asked between the pieces of the file; false stops the reading, and the result is then false.
bool ParseTraceFile(const QString& FileName, TTraceList& List, const TTraceFileOptions& Options,
    const std::function<bool()>& GoOn = {});

// The distinct statements of a trace file's lines from the from-time on (the same text, letter case ignored, parsed
// under the same user), each text passed through Mask (the literal masking of the table access matrix) when one is
// given.
void ParseTraceStatements(const QStringList& Lines, QList<TTraceStatement>& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask);
// The same for a file read as ParseTraceFile reads it; false when GoOn stopped the reading.
bool ParseTraceStatementsFile(const QString& FileName, QList<TTraceStatement>& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask, const std::function<bool()>& GoOn = {});

// The time of a trace file's time line ("*** 2017-03-01 10:20:30.123", also the later
// "*** 2017-03-01T10:20:30.123456+09:00"); invalid for a line without one.
QDateTime TraceLineTime(const QString& Line);
