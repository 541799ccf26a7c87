// Figures of NUMBER arithmetic against the peers a user would pick instead, each measured in the same run as pairs
// of alternating runs: PL/SQL loops against the same loops in CPython's decimal module (40 digits, as NUMBER keeps;
// the loop's own time, which leaves out the interpreter's start), in one session and in four at once, and SQL over a
// million NUMBER(12,2) rows and an indexed join of two 200,000-row tables against the same SQL over REAL columns in the
// sqlite3 tool (its own ".timer" figure, which leaves out the tool's start). Each benchmark reports ours, the peer's
// and their ratio (below 1 means ours is the faster).
#include "benchdatabase.h"

#include "platform/db/query.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

using namespace platform::db;

namespace {

constexpr int kNumberLoopTurns = 500000;
constexpr int kRows = 1000000;
constexpr int kJoinRows = 200000;
constexpr int kSessions = 4;

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// Runs ours and the peer in turn in every iteration and reports the summed times and their ratio.
void pairedRuns(benchmark::State& state, const std::function<double()>& ours, const std::function<double()>& peer)
{
    double oursTotal = 0;
    double peerTotal = 0;
    for (auto _ : state) {
        oursTotal += ours();
        peerTotal += peer();
    }
    const double runs = double(state.iterations());
    state.counters["ours_s"] = oursTotal / runs;
    state.counters["peer_s"] = peerTotal / runs;
    state.counters["ratio"] = oursTotal / peerTotal;
}

// The loops, in PL/SQL and in Python with the decimal module; `I` is the turn, `S` the running sum.
struct Loop
{
    const char* plsql;
    const char* python;
};

const Loop kLoops[] = {
    { "s := s + MOD(i, 7);", "s = s + i % 7" },
    { "s := s + MOD(i, 7) / 100;", "s = s + Decimal(i % 7) / H" },
    { "s := s + MOD(i, 7) * 1.07 - 0.05;", "s = s + Decimal(i % 7) * A - B" },
    { "s := s + ROUND(i / 7, 2) - TRUNC(i / 8, 1);",
        "s = s + (Decimal(i) / 7).quantize(C, ROUND_HALF_UP) - (Decimal(i) / 8).quantize(D, ROUND_DOWN)" },
    { "IF MOD(i, 100) / 100 > 0.5 THEN s := s + 1; END IF;", "if Decimal(i % 100) / H > F: s = s + 1" },
    { "s := s + TO_NUMBER(TO_CHAR(MOD(i, 1000) / 8));", "s = s + Decimal(str(Decimal(i % 1000) / 8))" },
};

QString plsqlBlock(const Loop& loop)
{
    return QStringLiteral("DECLARE s NUMBER := 0; BEGIN FOR i IN 1 .. %1 LOOP %2 END LOOP; END;")
        .arg(kNumberLoopTurns)
        .arg(QString::fromLatin1(loop.plsql));
}

QString pythonProgram(const Loop& loop)
{
    return QStringLiteral("import time\n"
                          "from decimal import Decimal, getcontext, ROUND_HALF_UP, ROUND_DOWN\n"
                          "getcontext().prec = 40\n"
                          "H, A, B, C, D, F = Decimal(100), Decimal('1.07'), Decimal('0.05'), Decimal('0.01'), "
                          "Decimal('0.1'), Decimal('0.5')\n"
                          "s = Decimal(0)\n"
                          "start = time.perf_counter()\n"
                          "for i in range(1, %1 + 1):\n"
                          "    %2\n"
                          "print(time.perf_counter() - start)\n")
        .arg(kNumberLoopTurns)
        .arg(QString::fromLatin1(loop.python));
}

// The seconds the program's loop took, as it prints them: the interpreter's start is left out, as ours is.
double runPython(const QString& program)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), program });
    python.waitForFinished(-1);
    return python.readAllStandardOutput().trimmed().toDouble();
}

// Arg 0 picks the loop, arg 1 the number of sessions running it at once.
void plsqlLoopAgainstDecimal(benchmark::State& state)
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QString(), [] {});
    const Loop& loop = kLoops[state.range(0)];
    const int sessions = int(state.range(1));
    std::vector<std::unique_ptr<Connection>> connections;
    for (int i = 0; i < sessions; ++i)
        connections.push_back(bench::Logon("SCOTT", "tiger"));
    pairedRuns(
        state,
        [&] {
            return secondsOf([&] {
                std::vector<std::thread> threads;
                for (auto& c : connections)
                    threads.emplace_back([&c, &loop] { bench::Exec(*c, plsqlBlock(loop)); });
                for (auto& t : threads)
                    t.join();
            });
        },
        [&] {
            // the sessions run at once, so the slowest one's loop is the time of all
            std::vector<double> seconds(size_t(sessions), 0.0);
            std::vector<std::thread> threads;
            for (int i = 0; i < sessions; ++i)
                threads.emplace_back([&, i] { seconds[size_t(i)] = runPython(pythonProgram(loop)); });
            for (auto& t : threads)
                t.join();
            return *std::max_element(seconds.begin(), seconds.end());
        });
    state.SetLabel(loop.plsql);
}

// NUMS (ID, AMT NUMBER(12,2), GRP) of a million rows and JA, JB of 200,000 rows keyed on K, in the demo database
// and, with REAL for the NUMBER columns, in a file of the sqlite3 tool.
QString peerFile()
{
    return bench::DatabaseFolder() + "/numbers-peer.db";
}

void runSqliteTool(const QString& script, QString* output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), { peerFile() });
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
}

void prepareNumberTables()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), "numbers-built", [] {
        const auto c = bench::Logon("SCOTT", "tiger");
        for (const char* table : { "NUMS", "JA", "JB" })
            bench::DropTable(*c, table);
        bench::ExecAll(*c,
            { "CREATE TABLE NUMS (ID NUMBER(10), AMT NUMBER(12,2), GRP NUMBER(4))",
                QStringLiteral("INSERT INTO NUMS SELECT LEVEL, MOD(LEVEL * 37, 1000000) / 100, MOD(LEVEL, 100) "
                               "FROM DUAL CONNECT BY LEVEL <= %1")
                    .arg(kRows),
                "CREATE TABLE JA (K NUMBER(10) PRIMARY KEY, V NUMBER(12,2))",
                "CREATE TABLE JB (K NUMBER(10) PRIMARY KEY, W NUMBER(12,2))",
                QStringLiteral("INSERT INTO JA SELECT LEVEL, LEVEL / 100 FROM DUAL CONNECT BY LEVEL <= %1")
                    .arg(kJoinRows),
                QStringLiteral("INSERT INTO JB SELECT %1 + 1 - LEVEL, LEVEL / 50 FROM DUAL CONNECT BY LEVEL <= %1")
                    .arg(kJoinRows),
                "COMMIT" });
        QFile::remove(peerFile());
        runSqliteTool(QStringLiteral("CREATE TABLE nums (id INTEGER, amt REAL, grp INTEGER);\n"
                                     "CREATE TABLE ja (k INTEGER PRIMARY KEY, v REAL);\n"
                                     "CREATE TABLE jb (k INTEGER PRIMARY KEY, w REAL);\n"
                                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1)\n"
                                     "INSERT INTO nums SELECT x, ((x * 37) % 1000000) / 100.0, x % 100 FROM c;\n"
                                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %2)\n"
                                     "INSERT INTO ja SELECT x, x / 100.0 FROM c;\n"
                                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %2)\n"
                                     "INSERT INTO jb SELECT %2 + 1 - x, x / 50.0 FROM c;\n")
                          .arg(kRows)
                          .arg(kJoinRows));
    });
}

struct Statement
{
    const char* ours;
    const char* peer;
};

const Statement kStatements[] = {
    { "SELECT SUM(AMT * 1.07 + 0.05), SUM(ROUND(AMT / 7, 2)) FROM NUMS",
        "SELECT SUM(amt * 1.07 + 0.05), SUM(ROUND(amt / 7, 2)) FROM nums" },
    { "SELECT SUM(ID / 3) FROM NUMS", "SELECT SUM(id / 3.0) FROM nums" },
    { "SELECT SUM(AMT), AVG(AMT) FROM NUMS", "SELECT SUM(amt), AVG(amt) FROM nums" },
    { "SELECT GRP, SUM(AMT), AVG(AMT) FROM NUMS GROUP BY GRP",
        "SELECT grp, SUM(amt), AVG(amt) FROM nums GROUP BY grp" },
    { "SELECT COUNT(*) FROM NUMS WHERE AMT > 5000.5", "SELECT COUNT(*) FROM nums WHERE amt > 5000.5" },
    { "SELECT SUM(TO_NUMBER(TO_CHAR(AMT))) FROM NUMS", "SELECT SUM(CAST(CAST(amt AS TEXT) AS REAL)) FROM nums" },
    { "SELECT COUNT(*), SUM(A.V + B.W) FROM JA A JOIN JB B ON B.K = A.K",
        "SELECT COUNT(*), SUM(a.v + b.w) FROM ja a JOIN jb b ON b.k = a.k" },
};

// The sqlite3 tool's own time of the statement ("Run Time: real ..."), which leaves out its start.
double sqliteToolSeconds(const char* statement)
{
    QString output;
    runSqliteTool(QStringLiteral(".timer on\n%1;\n").arg(QString::fromLatin1(statement)), &output);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(output);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// Arg 0 picks the statement; ours runs through the data-access layer and fetches every row.
void sqlAgainstSqliteTool(benchmark::State& state)
{
    prepareNumberTables();
    const Statement& statement = kStatements[state.range(0)];
    const auto c = bench::Logon("SCOTT", "tiger");
    pairedRuns(
        state,
        [&] {
            return secondsOf([&] {
                Query q(c.get());
                q.setSql(QString::fromLatin1(statement.ours));
                q.open();
                while (!q.eof())
                    q.next();
            });
        },
        [&] { return sqliteToolSeconds(statement.peer); });
    state.SetLabel(statement.ours);
}

} // namespace

BENCHMARK(plsqlLoopAgainstDecimal)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5 }, { 1 } })
    ->Args({ 1, kSessions })
    ->Args({ 0, kSessions })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(sqlAgainstSqliteTool)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(3);
