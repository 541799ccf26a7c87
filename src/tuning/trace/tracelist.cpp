#include "tuning/trace/tracelist.h"

#include "shell/files.h"
#include "sqleditor/klparselist.h"
#include "tools/tkprof/traceprofile.h"

#include <QFile>
#include <QRegularExpression>

namespace tracelistparse {

const QString Separator = QStringLiteral("=====================");
const QString EndOfStatement = QStringLiteral("END OF STMT");

bool isSessionLine(const QString& line)
{
    return line.startsWith(u"*** SESSION ID:(");
}

// The session id of a session line: the text from character 17 up to the first "." after it.
QString sessionIdOf(const QString& line)
{
    const qsizetype dot = line.indexOf(u'.', 16);
    return dot < 0 ? QString() : line.mid(16, dot - 16);
}

// The first line of a file names it: "/.../x.trc" in older files, "Trace file /.../x.trc" in later ones.
bool isPathLine(const QString& line)
{
    return (line.startsWith(u'/') || line.startsWith(u"Trace file /")) && line.contains(u".trc");
}

bool isCounterLine(const QString& line)
{
    return line.startsWith(u"PARSE ") || line.startsWith(u"EXEC ") || line.startsWith(u"FETCH ");
}

// The time filter: a time line that gives a time sets counting by it; other lines leave it as it is.
void updateCounting(const QString& line, const QDateTime& fromTime, bool& counting)
{
    if (!line.startsWith(u"*** "))
        return;
    const QDateTime time = TraceLineTime(line);
    if (time.isValid())
        counting = time >= fromTime;
}

// Reads a statement block starting at a separator; false when the next line is no statement header. Index is left
// on the end line (or past the end of the file).
bool readBlock(const QStringList& lines, qsizetype& index, QString& text, int& cursor)
{
    if (index + 1 >= lines.size() || !lines[index + 1].startsWith(u"PARSING IN CURSOR "))
        return false;
    cursor = TraceCursorNumber(lines[index + 1]);
    QStringList body;
    index += 2;
    while (index < lines.size() && lines[index] != EndOfStatement)
        body.append(lines[index++]);
    text = body.join(QStringLiteral("\r\n"));
    return true;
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
    const auto value = [&Line](const QString& key) -> qint64 {
        const qsizetype at = Line.indexOf(key);
        if (at < 0)
            return 0;
        const qsizetype start = at + key.size();
        const qsizetype comma = Line.indexOf(u',', start);
        if (comma < 0)
            return 0;
        bool ok = false;
        const qint64 number = Line.mid(start, comma - start).toLongLong(&ok);
        return ok ? number : 0;
    };
    return { value(QStringLiteral(":c=")), value(QStringLiteral(",e=")), value(QStringLiteral(",p=")),
        value(QStringLiteral(",cr=")), value(QStringLiteral(",cu=")), value(QStringLiteral(",r=")) };
}

QDateTime TraceLineTime(const QString& Line)
{
    // Characters 5 to 23: the date, a blank or "T", and the time of day.
    static const QRegularExpression stamp(QStringLiteral(R"(^\*\*\* (\d{4}-\d\d-\d\d)[ T](\d\d:\d\d:\d\d))"));
    const QRegularExpressionMatch m = stamp.match(Line);
    if (!m.hasMatch())
        return {};
    return QDateTime::fromString(m.captured(1) + u' ' + m.captured(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void ParseTraceLines(const QStringList& Lines, TTraceList& List, const TTraceFileOptions& Options)
{
    using namespace tracelistparse;
    bool counting = !Lines.isEmpty() && isPathLine(Lines.front());
    QString session;
    qsizetype i = 0;
    while (i < Lines.size()) {
        const QString& line = Lines[i];
        if (isSessionLine(line))
            session = sessionIdOf(line);
        updateCounting(line, Options.FromTime, counting);
        if (!counting || line != Separator) {
            ++i;
            continue;
        }
        QString text;
        int cursor = -1;
        qsizetype at = i;
        if (!readBlock(Lines, at, text, cursor)) {
            i += 2;
            continue;
        }
        int index = Options.Summary ? List.IndexOf(text) : -1;
        if (index < 0)
            index = List.Add(text);
        TTraceItem& item = List.Item(index);
        i = at + 1;
        for (; i < Lines.size() && Lines[i] != Separator; ++i) {
            if (!isCounterLine(Lines[i]) || TraceCursorNumber(Lines[i]) != cursor)
                continue;
            const TTraceCounters counters = ParseTraceCounters(Lines[i]);
            if (Lines[i].startsWith(u"EXEC "))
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
    }
}

void ParseTraceFile(const QString& FileName, TTraceList& List, const TTraceFileOptions& Options)
{
    const std::optional<QString> text = ReadScriptFile(FileName);
    if (!text)
        return;
    ParseTraceLines(QString(*text).remove(u'\r').split(u'\n'), List, Options);
}

void ParseTraceStatements(const QStringList& Lines, QStringList& Statements, const QDateTime& FromTime,
    const std::function<QString(const QString&)>& Mask)
{
    using namespace tracelistparse;
    bool counting = false;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        updateCounting(Lines[i], FromTime, counting);
        if (!counting || Lines[i] != Separator)
            continue;
        QString text;
        int cursor = -1;
        qsizetype at = i;
        if (!readBlock(Lines, at, text, cursor)) {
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
