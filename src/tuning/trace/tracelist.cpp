#include "tuning/trace/tracelist.h"

#include "sqleditor/klparselist.h"
#include "tools/tkprof/traceprofile.h"
#include "tuning/trace/tracetext.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>

namespace tracelistparse {

constexpr QByteArrayView Separator = "=====================";
constexpr QByteArrayView EndOfStatement = "END OF STMT";

bool isSessionLine(QByteArrayView line)
{
    return line.startsWith("*** SESSION ID:(");
}

// The session id of a session line: the text from character 17 up to the first "." after it.
QString sessionIdOf(QByteArrayView line, TraceText& source)
{
    const qsizetype dot = line.indexOf('.', 16);
    return dot < 0 ? QString() : source.decode(line.sliced(16, dot - 16));
}

// The session of a session line, "SID.SERIAL#": the text from character 17 up to the closing parenthesis.
QString sessionKeyOf(QByteArrayView line, TraceText& source)
{
    const qsizetype close = line.indexOf(')', 16);
    return close < 0 ? QString() : source.decode(line.sliced(16, close - 16));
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

// The statement blocks of a file, read line by line: a separator, the header after it, the text lines up to
// "END OF STMT" (or the end of the file), then, for the SQL capture, the counter stretch up to the next separator.
class BlockScanner
{
public:
    enum class Place { Between, AfterSeparator, InText, InStretch };
    Place place() const { return m_place; }
    int cursor() const { return m_cursor; }
    // The parsing user's id of the last block's header, -1 when it gives none.
    int userId() const { return m_userId; }

    // Takes a line after a separator or in a statement's text; false for any other line. A text that ends goes to
    // done, and the scan goes on at afterText: the counter stretch or between blocks.
    template <class Done> bool blockLine(QByteArrayView line, TraceText& source, Place afterText, const Done& done)
    {
        if (m_place == Place::AfterSeparator) {
            afterSeparator(line);
            return true;
        }
        if (m_place != Place::InText)
            return false;
        if (line == EndOfStatement)
            done(takeText(source, afterText));
        else
            addTextLine(line);
        return true;
    }
    // A line examined between blocks: a time line sets counting, a separator while counting may start a block
    // (of a session whose blocks are wanted).
    void between(QByteArrayView line, const QDateTime& fromTime, bool& counting, bool wanted = true)
    {
        updateCounting(line, fromTime, counting);
        if (counting && wanted && line == Separator)
            m_place = Place::AfterSeparator;
    }
    void endStretch() { m_place = Place::Between; }
    // A block the file ends in takes the rest of the file as its text.
    template <class Done> void end(TraceText& source, const Done& done)
    {
        if (m_place == Place::InText)
            done(takeText(source, Place::Between));
    }

private:
    // The line after a separator: a header starts the text; any other line is passed over unexamined.
    void afterSeparator(QByteArrayView line)
    {
        if (!line.startsWith("PARSING IN CURSOR ")) {
            m_place = Place::Between;
            return;
        }
        m_cursor = TraceCursorNumber(line);
        m_userId = headerUserId(line);
        m_text.resize(0); // keeps its room for the next text
        m_textLines = 0;
        m_place = Place::InText;
    }
    void addTextLine(QByteArrayView line)
    {
        if (m_textLines++ > 0)
            m_text += '\n';
        m_text += line;
    }
    // The text read, lines joined with CR LF. A text the file held before is decoded once and its copies share it.
    QString takeText(TraceText& source, Place next)
    {
        m_place = next;
        const auto known = m_texts.constFind(m_text);
        if (known != m_texts.cend())
            return *known;
        QString text = source.decode(m_text);
        if (m_textLines > 1)
            text.replace(u'\n', QStringLiteral("\r\n"));
        m_texts.insert(m_text, text);
        return text;
    }

    // The number after " uid=" in a block's header.
    static int headerUserId(QByteArrayView header)
    {
        const qsizetype at = header.indexOf(" uid=");
        if (at < 0)
            return -1;
        const qsizetype from = at + 5;
        qsizetype end = from;
        while (end < header.size() && header[end] >= '0' && header[end] <= '9')
            ++end;
        bool ok = false;
        const int id = header.sliced(from, end - from).toInt(&ok);
        return ok ? id : -1;
    }

    Place m_place = Place::Between;
    int m_cursor = -1;
    int m_userId = -1;
    QByteArray m_text;
    qsizetype m_textLines = 0;
    QHash<QByteArray, QString> m_texts;
};

// The SQL capture's reading of one file into the list.
class CaptureReader
{
public:
    CaptureReader(TraceText& source, TTraceList& list, const TTraceFileOptions& options)
        : m_source(source)
        , m_list(list)
        , m_options(options)
        , m_wanted(options.Session.isEmpty())
    {
    }
    void line(QByteArrayView line)
    {
        using Place = BlockScanner::Place;
        if (m_first) {
            m_first = false;
            m_counting = isPathLine(line);
        }
        if (m_blocks.blockLine(line, m_source, Place::InStretch, [this](const QString& text) { startItem(text); }))
            return;
        if (m_blocks.place() == Place::InStretch) {
            // the stretch ends at the next separator, or where another session's lines begin
            if (line != Separator && !isSessionLine(line)) {
                if (isCounterLine(line) && TraceCursorNumber(line) == m_blocks.cursor())
                    addCounters(m_list.Item(m_item), line, m_session);
                return;
            }
            m_blocks.endStretch();
        }
        if (isSessionLine(line)) {
            m_session = sessionIdOf(line, m_source);
            m_wanted = m_options.Session.isEmpty() || sessionKeyOf(line, m_source) == m_options.Session;
        }
        m_blocks.between(line, m_options.FromTime, m_counting, m_wanted);
    }
    void end()
    {
        m_blocks.end(m_source, [this](const QString& text) { startItem(text); });
    }

private:
    void startItem(const QString& text)
    {
        if (!m_options.Summary) {
            m_item = m_list.Add(text);
        } else {
            if (!m_merged)
                m_merged.emplace(m_list);
            m_item = m_merged->itemFor(text, m_list);
        }
        TTraceItem& item = m_list.Item(m_item);
        if (item.FUserId < 0)
            item.FUserId = m_blocks.userId();
    }

    TraceText& m_source;
    TTraceList& m_list;
    const TTraceFileOptions& m_options;
    BlockScanner m_blocks;
    std::optional<ItemsByText> m_merged;
    QString m_session;
    bool m_first = true;
    bool m_counting = false;
    bool m_wanted;
    int m_item = -1;
};

// The table access matrix's reading: the distinct statement texts.
class StatementReader
{
public:
    StatementReader(TraceText& source, QList<TTraceStatement>& statements, const QDateTime& fromTime,
        const std::function<QString(const QString&)>& mask)
        : m_source(source)
        , m_statements(statements)
        , m_fromTime(fromTime)
        , m_mask(mask)
    {
    }
    void line(QByteArrayView line)
    {
        if (!m_blocks.blockLine(
                line, m_source, BlockScanner::Place::Between, [this](const QString& text) { add(text); }))
            m_blocks.between(line, m_fromTime, m_counting);
    }
    void end()
    {
        m_blocks.end(m_source, [this](const QString& text) { add(text); });
    }

private:
    void add(QString text)
    {
        if (m_mask)
            text = m_mask(text);
        const int userId = m_blocks.userId();
        const bool known = std::any_of(m_statements.cbegin(), m_statements.cend(), [&](const TTraceStatement& s) {
            return s.UserId == userId && s.Text.compare(text, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            m_statements.append({ text, userId });
    }

    TraceText& m_source;
    QList<TTraceStatement>& m_statements;
    const QDateTime& m_fromTime;
    const std::function<QString(const QString&)>& m_mask;
    BlockScanner m_blocks;
    bool m_counting = false;
};

template <class Reader> void readAll(TraceText& source, Reader& reader)
{
    if (source.readLines([&reader](QByteArrayView line) { reader.line(line); }))
        reader.end();
}

// Reads a file with a reader made of the arguments; false when goOn stopped the reading.
template <class Reader, class... Args>
bool readFile(const QString& fileName, const std::function<bool()>& goOn, Args&&... args)
{
    TraceText source(fileName);
    source.setGoOn(goOn);
    Reader reader(source, std::forward<Args>(args)...);
    readAll(source, reader);
    return !source.stopped();
}

} // namespace tracelistparse

int TTraceList::Add(const QString& SQL)
{
    FItems.emplace_back().FSQL = SQL;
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
    TraceText source(Lines);
    tracelistparse::CaptureReader reader(source, List, Options);
    tracelistparse::readAll(source, reader);
}

bool ParseTraceFile(
    const QString& FileName, TTraceList& List, const TTraceFileOptions& Options, const std::function<bool()>& GoOn)
{
    return tracelistparse::readFile<tracelistparse::CaptureReader>(FileName, GoOn, List, Options);
}

void ParseTraceStatements(const QStringList& Lines, QList<TTraceStatement>& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask)
{
    TraceText source(Lines);
    tracelistparse::StatementReader reader(source, Statements, FromTime, Mask);
    tracelistparse::readAll(source, reader);
}

bool ParseTraceStatementsFile(const QString& FileName, QList<TTraceStatement>& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask, const std::function<bool()>& GoOn)
{
    return tracelistparse::readFile<tracelistparse::StatementReader>(FileName, GoOn, Statements, FromTime, Mask);
}
