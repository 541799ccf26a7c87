#include "tuning/trace/tracelist.h"

#include "sqleditor/klparselist.h"
#include "tools/tkprof/traceprofile.h"
#include "tuning/trace/tracetext.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace tracelistparse {

constexpr QByteArrayView Separator = "=====================";
constexpr QByteArrayView EndOfStatement = "END OF STMT";

bool isSessionLine(QByteArrayView line)
{
    return line.startsWith("*** SESSION ID:(");
}

// The session id of a session line: the text from character 17 up to the first "." after it.
QString sessionIdOf(QByteArrayView line, TraceText& text)
{
    const qsizetype dot = line.indexOf('.', 16);
    return dot < 0 ? QString() : text.decode(line.sliced(16, dot - 16));
}

// The first line of a file names it: "/.../x.trc" in older files, "Trace file /.../x.trc" in later ones.
bool isPathLine(QByteArrayView line)
{
    return (line.startsWith('/') || line.startsWith("Trace file /")) && line.contains(".trc");
}

bool isCounterLine(QByteArrayView line)
{
    return line.startsWith("PARSE ") || line.startsWith("EXEC ") || line.startsWith("FETCH ");
}

// The time of a time line, read from its fixed places: "*** yyyy-MM-dd HH:mm:ss" with a blank or a "T" between
// the date and the time.
QDateTime lineTime(QByteArrayView line)
{
    constexpr qsizetype kStampEnd = 23;
    if (line.size() < kStampEnd || !line.startsWith("*** "))
        return {};
    const auto number = [line](qsizetype at, qsizetype digits) {
        int n = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            if (line[i] < '0' || line[i] > '9')
                return -1;
            n = n * 10 + (line[i] - '0');
        }
        return n;
    };
    const bool marks = line[8] == '-' && line[11] == '-' && (line[14] == ' ' || line[14] == 'T') && line[17] == ':'
        && line[20] == ':';
    const int year = number(4, 4), month = number(9, 2), day = number(12, 2);
    const int hour = number(15, 2), minute = number(18, 2), second = number(21, 2);
    if (!marks || std::min({ year, month, day, hour, minute, second }) < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// A counter value: plain digits are read here, anything else as the text's own number reading does.
qint64 counterValue(QByteArrayView digits, bool& ok)
{
    constexpr qsizetype kSafeDigits = 18;
    if (!digits.isEmpty() && digits.size() <= kSafeDigits
        && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint64 n = 0;
        for (const char c : digits)
            n = n * 10 + (c - '0');
        ok = true;
        return n;
    }
    return digits.toLongLong(&ok);
}

TTraceCounters countersOf(QByteArrayView line)
{
    const auto value = [line](QByteArrayView key) -> qint64 {
        const qsizetype at = line.indexOf(key);
        if (at < 0)
            return 0;
        const qsizetype start = at + key.size();
        const qsizetype comma = line.indexOf(',', start);
        if (comma < 0)
            return 0;
        bool ok = false;
        const qint64 number = counterValue(line.sliced(start, comma - start), ok);
        return ok ? number : 0;
    };
    return { value(":c="), value(",e="), value(",p="), value(",cr="), value(",cu="), value(",r=") };
}

// The time filter: a time line that gives a time sets counting by it; other lines leave it as it is.
void updateCounting(QByteArrayView line, const QDateTime& fromTime, bool& counting)
{
    if (!line.startsWith("*** "))
        return;
    const QDateTime time = lineTime(line);
    if (time.isValid())
        counting = time >= fromTime;
}

// Reads a statement block starting at a separator; false when the next line is no statement header. Index is left
// on the end line (or past the end of the file).
bool readBlock(TraceText& lines, qsizetype& index, QString& text, int& cursor)
{
    if (index + 1 >= lines.size() || !lines[index + 1].startsWith("PARSING IN CURSOR "))
        return false;
    cursor = TraceCursorNumber(lines[index + 1]);
    index += 2;
    const qsizetype first = index;
    while (index < lines.size() && lines[index] != EndOfStatement)
        ++index;
    text = lines.join(first, index);
    return true;
}

void addCounters(TTraceItem& item, QByteArrayView line, const QString& session)
{
    const TTraceCounters counters = countersOf(line);
    if (line.startsWith("EXEC "))
        ++item.FExecCount;
    if (item.FSID.isEmpty())
        item.FSID = session;
    else if (item.FSID != session)
        item.FSID = QStringLiteral("*");
    item.FCPU += counters.CPU;
    item.FElapsed += counters.Elapsed;
    item.FDisk += counters.Disk;
    item.FQuery += counters.Query;
    item.FCurrent += counters.Current;
    item.FRows += counters.Rows;
}

// The items of a list by their text, the first of equal ones, for merging equal statements.
class ItemsByText
{
public:
    explicit ItemsByText(const TTraceList& list)
    {
        for (int i = list.Count() - 1; i >= 0; --i)
            m_index.insert(list.Item(i).FSQL, i);
    }
    int itemFor(const QString& text, TTraceList& list)
    {
        const auto found = m_index.constFind(text);
        if (found != m_index.cend())
            return *found;
        const int index = list.Add(text);
        m_index.insert(text, index);
        return index;
    }

private:
    QHash<QString, int> m_index;
};

void parseLines(TraceText& lines, TTraceList& List, const TTraceFileOptions& Options)
{
    bool counting = lines.size() > 0 && isPathLine(lines[0]);
    std::optional<ItemsByText> merged;
    QString session;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QByteArrayView line = lines[i];
        if (isSessionLine(line))
            session = sessionIdOf(line, lines);
        updateCounting(line, Options.FromTime, counting);
        if (!counting || line != Separator) {
            ++i;
            continue;
        }
        QString text;
        int cursor = -1;
        qsizetype at = i;
        if (!readBlock(lines, at, text, cursor)) {
            i += 2;
            continue;
        }
        int index = -1;
        if (Options.Summary) {
            if (!merged)
                merged.emplace(List);
            index = merged->itemFor(text, List);
        } else {
            index = List.Add(text);
        }
        TTraceItem& item = List.Item(index);
        for (i = at + 1; i < lines.size() && lines[i] != Separator; ++i) {
            if (isCounterLine(lines[i]) && TraceCursorNumber(lines[i]) == cursor)
                addCounters(item, lines[i], session);
        }
    }
}

void parseStatements(TraceText& lines, QStringList& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask)
{
    bool counting = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        updateCounting(lines[i], FromTime, counting);
        if (!counting || lines[i] != Separator)
            continue;
        QString text;
        int cursor = -1;
        qsizetype at = i;
        if (!readBlock(lines, at, text, cursor)) {
            ++i;
            continue;
        }
        if (Mask)
            text = Mask(text);
        if (!Statements.contains(text, Qt::CaseInsensitive))
            Statements.append(text);
        i = at;
    }
}

} // namespace tracelistparse

int TTraceList::Add(const QString& SQL)
{
    Insert(Count(), SQL);
    return Count() - 1;
}

void TTraceList::Check(int Index, int Limit) const
{
    if (Index < 0 || Index >= Limit)
        throw TklParseList::EListError(Index);
}

void TTraceList::Insert(int Index, const QString& SQL)
{
    Check(Index, Count() + 1);
    TTraceItem item;
    item.FSQL = SQL;
    FItems.insert(FItems.begin() + Index, item);
}

void TTraceList::Delete(int Index)
{
    Check(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

int TTraceList::IndexOf(const QString& SQL) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems[size_t(i)].FSQL == SQL)
            return i;
    }
    return -1;
}

TTraceItem& TTraceList::Item(int Index)
{
    Check(Index, Count());
    return FItems[size_t(Index)];
}

const TTraceItem& TTraceList::Item(int Index) const
{
    Check(Index, Count());
    return FItems[size_t(Index)];
}

TTraceCounters ParseTraceCounters(const QString& Line)
{
    return tracelistparse::countersOf(Line.toUtf8());
}

QDateTime TraceLineTime(const QString& Line)
{
    return tracelistparse::lineTime(Line.toUtf8());
}

void ParseTraceLines(const QStringList& Lines, TTraceList& List, const TTraceFileOptions& Options)
{
    TraceText lines(Lines);
    tracelistparse::parseLines(lines, List, Options);
}

void ParseTraceFile(const QString& FileName, TTraceList& List, const TTraceFileOptions& Options)
{
    if (std::optional<TraceText> lines = TraceText::ofFile(FileName))
        tracelistparse::parseLines(*lines, List, Options);
}

void ParseTraceStatements(const QStringList& Lines, QStringList& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask)
{
    TraceText lines(Lines);
    tracelistparse::parseStatements(lines, Statements, FromTime, Mask);
}
