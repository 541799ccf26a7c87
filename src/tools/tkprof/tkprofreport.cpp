#include "tools/tkprof/tkprofreport.h"

#include <QDateTime>

#include <algorithm>

namespace tkprofreportfmt {

const char* const Rule = "********************************************************************************\n";
const char* const Legend = "count    = number of times OCI procedure was executed\n"
                           "cpu      = cpu time in seconds executing\n"
                           "elapsed  = elapsed time in seconds executing\n"
                           "disk     = number of physical reads of buffers from disk\n"
                           "query    = number of buffers gotten for consistent read\n"
                           "current  = number of buffers gotten in current mode (usually for update)\n"
                           "rows     = number of rows processed by the fetch or execute call\n";
const char* const CallHeader = "call     count       cpu    elapsed       disk      query    current        rows\n"
                               "------- ------  -------- ---------- ---------- ---------- ----------  ----------\n";
const char* const CallRule = "------- ------  -------- ---------- ---------- ---------- ----------  ----------\n";

QString seconds(qint64 microseconds)
{
    return QString::number(double(microseconds) / 1e6, 'f', 2);
}

QString callRow(const char* name, const TraceCallTotals& t)
{
    return QStringLiteral("%1 %2  %3 %4 %5 %6 %7  %8\n")
        .arg(QLatin1String(name), -7)
        .arg(t.count, 6)
        .arg(seconds(t.cpu), 8)
        .arg(seconds(t.elapsed), 10)
        .arg(t.disk, 10)
        .arg(t.query, 10)
        .arg(t.current, 10)
        .arg(t.rows, 10);
}

QString callTable(const TraceCallTotals& parse, const TraceCallTotals& execute, const TraceCallTotals& fetch)
{
    TraceCallTotals total = parse;
    total.add(execute);
    total.add(fetch);
    return QLatin1String(CallHeader) + callRow("Parse", parse) + callRow("Execute", execute) + callRow("Fetch", fetch)
        + QLatin1String(CallRule) + callRow("total", total);
}

qint64 sortValue(const ProfiledStatement& s, const QString& key)
{
    const TraceCallTotals& t = key.startsWith(u"PRS") ? s.parse : key.startsWith(u"EXE") ? s.execute : s.fetch;
    const QString figure = key.mid(3);
    if (key == u"USERID")
        return s.userId;
    if (figure == u"CNT")
        return t.count;
    if (figure == u"CPU")
        return t.cpu;
    if (figure == u"ELA")
        return t.elapsed;
    if (figure == u"DSK")
        return t.disk;
    if (figure == u"QRY")
        return t.query;
    if (figure == u"CU")
        return t.current;
    if (figure == u"ROW")
        return t.rows;
    if (figure == u"MIS")
        return key.startsWith(u"PRS") ? s.parseMisses : s.executeMisses;
    return 0;
}

QString statementSection(const ProfiledStatement& s, const PlanExplainer& explain)
{
    QString text = QStringLiteral("SQL ID: %1 Plan Hash: 0\n\n%2\n\n").arg(s.sqlId, s.sql);
    text += callTable(s.parse, s.execute, s.fetch);
    text += QStringLiteral("\nMisses in library cache during parse: %1\n").arg(s.parseMisses);
    if (s.executeMisses > 0)
        text += QStringLiteral("Misses in library cache during execute: %1\n").arg(s.executeMisses);
    text += QStringLiteral("Optimizer mode: ALL_ROWS\n");
    text += QStringLiteral("Parsing user id: %1%2\n")
                .arg(s.userId)
                .arg(s.depth > 0 ? QStringLiteral("     (recursive depth: %1)").arg(s.depth) : QString());
    if (!s.rowSource.isEmpty()) {
        text += QStringLiteral(
            "\nRows     Row Source Operation\n-------  ---------------------------------------------------\n");
        QHash<int, int> depthOf;
        for (const TraceRowSource& r : s.rowSource) {
            const int depth = r.parent == 0 ? 0 : depthOf.value(r.parent) + 1;
            depthOf.insert(r.id, depth);
            text += QStringLiteral("%1  %2%3\n").arg(r.rows, 7).arg(QString(depth, u' '), r.operation);
        }
    }
    if (explain && s.depth == 0) {
        const ExplainedPlan plan = explain(s);
        if (!plan.error.isEmpty()) {
            text += QStringLiteral("\nError in EXPLAIN PLAN:\n%1\n").arg(plan.error);
        } else if (!plan.steps.isEmpty()) {
            text += QStringLiteral("\nExecution Plan\n---------------------------------------------------\n");
            for (qsizetype i = 0; i < plan.steps.size(); ++i)
                text += QString(plan.depths.value(i), u' ') + plan.steps[i] + u'\n';
        }
    }
    if (!s.waits.isEmpty()) {
        text += QStringLiteral("\nElapsed times include waiting on following events:\n"
                               "  Event waited on                             Times   Max. Wait  Total Waited\n"
                               "  ----------------------------------------   Waited  ----------  ------------\n");
        for (auto it = s.waits.cbegin(); it != s.waits.cend(); ++it) {
            text += QStringLiteral("  %1 %2 %3 %4\n")
                        .arg(it.key().left(40), -40)
                        .arg(it->times, 8)
                        .arg(seconds(it->longest), 11)
                        .arg(seconds(it->total), 13);
        }
    }
    return text + QLatin1String(Rule);
}

QString totals(const char* title, const std::vector<const ProfiledStatement*>& statements)
{
    TraceCallTotals parse;
    TraceCallTotals execute;
    TraceCallTotals fetch;
    qint64 misses = 0;
    for (const ProfiledStatement* s : statements) {
        parse.add(s->parse);
        execute.add(s->execute);
        fetch.add(s->fetch);
        misses += s->parseMisses;
    }
    return QStringLiteral("\n%1\n\n").arg(QLatin1String(title)) + callTable(parse, execute, fetch)
        + QStringLiteral("\nMisses in library cache during parse: %1\n").arg(misses);
}

} // namespace tkprofreportfmt

bool IsTkprofSortKey(const QString& key)
{
    static const QStringList keys = { "PRSCNT", "PRSCPU", "PRSELA", "PRSDSK", "PRSQRY", "PRSCU", "PRSMIS", "EXECNT",
        "EXECPU", "EXEELA", "EXEDSK", "EXEQRY", "EXECU", "EXEROW", "EXEMIS", "FCHCNT", "FCHCPU", "FCHELA", "FCHDSK",
        "FCHQRY", "FCHCU", "FCHROW", "USERID" };
    return keys.contains(key.toUpper());
}

QString TkprofReport(const TraceProfile& profile, const TkprofOptions& options, const PlanExplainer& explain)
{
    using namespace tkprofreportfmt;
    constexpr qint64 kSysUserId = 0;
    std::vector<const ProfiledStatement*> included;
    for (const ProfiledStatement& s : profile.statements) {
        if (options.sys || s.userId != kSysUserId)
            included.push_back(&s);
    }
    std::vector<const ProfiledStatement*> ordered = included;
    if (!options.sort.isEmpty()) {
        const auto weight = [&](const ProfiledStatement* s) {
            qint64 sum = 0;
            for (const QString& key : options.sort)
                sum += sortValue(*s, key.toUpper());
            return sum;
        };
        std::stable_sort(ordered.begin(), ordered.end(),
            [&](const ProfiledStatement* a, const ProfiledStatement* b) { return weight(a) > weight(b); });
    }
    if (options.print > 0 && ordered.size() > size_t(options.print))
        ordered.resize(size_t(options.print));

    const QString sortText = options.sort.isEmpty() ? QStringLiteral("default") : options.sort.join(u' ').toLower();
    QString report = QStringLiteral("TKPROF: Release 19.0.0.0.0 - Production on %1\n\n")
                         .arg(QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM d HH:mm:ss yyyy")));
    report += QStringLiteral("Trace file: %1\nSort options: %2\n\n").arg(options.traceFile, sortText);
    report += QLatin1String(Rule) + QLatin1String(Legend) + QLatin1String(Rule) + u'\n';
    for (const ProfiledStatement* s : ordered)
        report += statementSection(*s, explain) + u'\n';

    std::vector<const ProfiledStatement*> user;
    std::vector<const ProfiledStatement*> recursive;
    qint64 internal = 0;
    for (const ProfiledStatement* s : included) {
        (s->depth == 0 ? user : recursive).push_back(s);
        internal += s->userId == kSysUserId ? 1 : 0;
    }
    report += totals("OVERALL TOTALS FOR ALL NON-RECURSIVE STATEMENTS", user);
    report += totals("OVERALL TOTALS FOR ALL RECURSIVE STATEMENTS", recursive);
    const qint64 statements = qint64(included.size());
    report += QStringLiteral("\n%1  user  SQL statements in session.\n%2  internal SQL statements in session.\n"
                             "%3  SQL statements in session.\n")
                  .arg(statements - internal, 5)
                  .arg(internal, 5)
                  .arg(statements, 5);
    report += QLatin1String(Rule);
    report += QStringLiteral("Trace file: %1\nSort options: %2\n\n").arg(options.traceFile, sortText);
    report += QStringLiteral("%1  session in tracefile.\n").arg(profile.sessions, 8);
    report += QStringLiteral("%1  user  SQL statements in trace file.\n").arg(statements - internal, 8);
    report += QStringLiteral("%1  internal SQL statements in trace file.\n").arg(internal, 8);
    report += QStringLiteral("%1  SQL statements in trace file.\n").arg(statements, 8);
    report += QStringLiteral("%1  unique SQL statements in trace file.\n").arg(qint64(profile.statements.size()), 8);
    report += QStringLiteral("%1  lines in trace file.\n").arg(profile.lines, 8);
    report += QStringLiteral("%1  elapsed seconds in trace file.\n")
                  .arg((profile.lastTime - profile.firstTime) / 1000000, 8);
    return report;
}
