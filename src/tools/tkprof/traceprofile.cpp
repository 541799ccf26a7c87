#include "tools/tkprof/traceprofile.h"

#include <QHash>
#include <QRegularExpression>

namespace traceprofileparse {

// "key=value" pairs of a call line after its "#n:" or of a header line, by key.
QHash<QString, QString> fieldsOf(const QString& text)
{
    static const QRegularExpression pair(QStringLiteral(R"(([A-Za-z#]+)=('[^']*'|[^ ,]*))"));
    QHash<QString, QString> fields;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        if (value.startsWith(u'\'') && value.endsWith(u'\'') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        fields.insert(m.captured(1), value);
    }
    return fields;
}

TraceCallTotals callOf(const QHash<QString, QString>& f)
{
    TraceCallTotals t;
    t.count = 1;
    t.cpu = f.value(QStringLiteral("c")).toLongLong();
    t.elapsed = f.value(QStringLiteral("e")).toLongLong();
    t.disk = f.value(QStringLiteral("p")).toLongLong();
    t.query = f.value(QStringLiteral("cr")).toLongLong();
    t.current = f.value(QStringLiteral("cu")).toLongLong();
    t.rows = f.value(QStringLiteral("r")).toLongLong();
    return t;
}

} // namespace traceprofileparse

int TraceCursorNumber(const QString& line)
{
    return TraceCursorNumber(QByteArrayView(line.toUtf8()));
}

int TraceCursorNumber(QByteArrayView line)
{
    const qsizetype hash = line.indexOf('#');
    if (hash < 0)
        return -1;
    qsizetype end = hash + 1;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    bool ok = false;
    const int number = line.sliced(hash + 1, end - hash - 1).toInt(&ok);
    return ok ? number : -1;
}

void TraceCallTotals::add(const TraceCallTotals& o)
{
    count += o.count;
    cpu += o.cpu;
    elapsed += o.elapsed;
    disk += o.disk;
    query += o.query;
    current += o.current;
    rows += o.rows;
}

TraceCallTotals ProfiledStatement::total() const
{
    TraceCallTotals t = parse;
    t.add(execute);
    t.add(fetch);
    return t;
}

TraceProfile ProfileTrace(const QStringList& lines, bool aggregate)
{
    using namespace traceprofileparse;
    TraceProfile profile;
    profile.lines = lines.size();
    QHash<QString, size_t> byText; // "uid:text" -> statement, with aggregate
    QHash<int, size_t> byCursor; // the statement a cursor number stands for now
    QHash<int, bool> statComplete; // a cursor's row source lines are taken for its statement
    const auto noteTime = [&](const QHash<QString, QString>& f) {
        const qint64 tim = f.value(QStringLiteral("tim")).toLongLong();
        if (tim <= 0)
            return;
        if (profile.firstTime == 0)
            profile.firstTime = tim;
        profile.lastTime = tim;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(u"*** SESSION ID:(")) {
            ++profile.sessions;
        } else if (line.startsWith(u"PARSING IN CURSOR #")) {
            const int cursor = TraceCursorNumber(line);
            const QHash<QString, QString> f = fieldsOf(line);
            noteTime(f);
            QStringList text;
            while (i + 1 < lines.size() && lines[i + 1] != u"END OF STMT")
                text.append(lines[++i]);
            ++i;
            ProfiledStatement statement;
            statement.sql = text.join(u'\n');
            statement.sqlId = f.value(QStringLiteral("sqlid"));
            statement.depth = f.value(QStringLiteral("dep")).toInt();
            statement.userId = f.value(QStringLiteral("uid")).toLongLong();
            const QString key = QString::number(statement.userId) + u':' + statement.sql;
            const auto known = byText.constFind(key);
            if (aggregate && known != byText.cend()) {
                byCursor.insert(cursor, *known);
            } else {
                byCursor.insert(cursor, profile.statements.size());
                byText.insert(key, profile.statements.size());
                profile.statements.push_back(statement);
            }
            statComplete.insert(cursor, !profile.statements[byCursor.value(cursor)].rowSource.isEmpty());
        } else if (line.startsWith(u"PARSE #") || line.startsWith(u"EXEC #") || line.startsWith(u"FETCH #")) {
            const int cursor = TraceCursorNumber(line);
            const QHash<QString, QString> f = fieldsOf(line.section(u':', 1));
            noteTime(f);
            if (!byCursor.contains(cursor))
                continue;
            ProfiledStatement& s = profile.statements[byCursor.value(cursor)];
            const TraceCallTotals call = callOf(f);
            const qint64 misses = f.value(QStringLiteral("mis")).toLongLong();
            if (line.startsWith(u"PARSE")) {
                s.parse.add(call);
                s.parseMisses += misses;
            } else if (line.startsWith(u"EXEC")) {
                s.execute.add(call);
                s.executeMisses += misses;
            } else {
                s.fetch.add(call);
            }
        } else if (line.startsWith(u"STAT #")) {
            const int cursor = TraceCursorNumber(line);
            if (!byCursor.contains(cursor) || statComplete.value(cursor))
                continue;
            const QHash<QString, QString> f = fieldsOf(line);
            profile.statements[byCursor.value(cursor)].rowSource.append(
                { f.value(QStringLiteral("id")).toInt(), f.value(QStringLiteral("pid")).toInt(),
                    f.value(QStringLiteral("cnt")).toLongLong(), f.value(QStringLiteral("op")) });
        } else if (line.startsWith(u"CLOSE #")) {
            statComplete.insert(TraceCursorNumber(line), true);
            noteTime(fieldsOf(line.section(u':', 1)));
        } else if (line.startsWith(u"WAIT #")) {
            static const QRegularExpression wait(QStringLiteral(R"(nam='([^']*)' ela= *(\d+))"));
            const QRegularExpressionMatch m = wait.match(line);
            const int cursor = TraceCursorNumber(line);
            noteTime(fieldsOf(line));
            if (!m.hasMatch() || !byCursor.contains(cursor))
                continue;
            TraceWaitTotals& w = profile.statements[byCursor.value(cursor)].waits[m.captured(1)];
            const qint64 elapsed = m.captured(2).toLongLong();
            ++w.times;
            w.total += elapsed;
            w.longest = std::max(w.longest, elapsed);
        }
    }
    return profile;
}
