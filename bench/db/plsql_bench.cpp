// Figures of the embedded database's PL/SQL: a counting loop against the same loop in CPython measured in the same
// run, an INSERT ... SELECT with and without a BEFORE ROW trigger, and compiling a package body of 10,000 lines.
#include "platform/db/connection.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/query.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace platform::db;

namespace {

constexpr int kLoopTurns = 10000000;
constexpr int kTriggeredRows = 100000;
constexpr int kPackageProcedures = 1000; // of ten lines each

// Runs a benchmark on a demo database of its own, leaving the folder other benchmarks use as it was.
class OwnDemoDatabase
{
public:
    OwnDemoDatabase()
        : m_previous(embedded::ServiceDirectory::folder())
    {
        embedded::ServiceDirectory::setFolder(m_dir.path());
        connection
            = std::make_unique<Connection>(QStringList { "User_Name=SCOTT", "Password=tiger", "Database=KLDEMO" });
        connection->open();
    }
    ~OwnDemoDatabase()
    {
        connection.reset();
        embedded::ServiceDirectory::setFolder(m_previous);
    }
    void exec(const QString& sql)
    {
        Query q(connection.get());
        q.setSql(sql);
        q.execSql();
    }
    std::unique_ptr<Connection> connection;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// CPU seconds used so far by this process (all its threads), or by its ended child processes.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The loop in PL/SQL, with the time of the same loop in CPython as a counter (seconds) and the ratio; the same in
// CPU seconds, which a busy machine disturbs less.
void plsqlCountingLoop(benchmark::State& state)
{
    OwnDemoDatabase db;
    const QString block
        = QStringLiteral("DECLARE s NUMBER := 0; BEGIN FOR i IN 1 .. %1 LOOP s := s + MOD(i, 7); END LOOP; END;")
              .arg(kLoopTurns);
    double plsqlSeconds = 0;
    double plsqlCpu = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        t.start();
        db.exec(block);
        plsqlSeconds = t.nsecsElapsed() / 1e9;
        plsqlCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    }
    QProcess python;
    QElapsedTimer t;
    const double childCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    t.start();
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("s = 0\nfor i in range(1, %1 + 1):\n    s = s + i %% 7\n").arg(kLoopTurns) });
    python.waitForFinished(-1);
    const double pythonSeconds = t.nsecsElapsed() / 1e9;
    const double pythonCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpuBefore;
    state.counters["cpython_s"] = pythonSeconds;
    state.counters["plsql_over_cpython"] = plsqlSeconds / pythonSeconds;
    state.counters["plsql_cpu_s"] = plsqlCpu;
    state.counters["cpython_cpu_s"] = pythonCpu;
    state.counters["cpu_ratio"] = plsqlCpu / pythonCpu;
}

// The same INSERT ... SELECT of 100,000 rows into a table without triggers and into one with a BEFORE ROW trigger that
// sets one :NEW column, in turn in each iteration; the times of both and their ratio as counters, in wall-clock and
// in CPU seconds.
void triggeredInsertSelect(benchmark::State& state)
{
    OwnDemoDatabase db;
    for (const char* table : { "plain_rows", "triggered_rows" })
        db.exec(QStringLiteral("CREATE TABLE %1 (id NUMBER, label VARCHAR2(20), stamp VARCHAR2(20))").arg(table));
    db.exec("CREATE TRIGGER triggered_rows_bi BEFORE INSERT ON triggered_rows FOR EACH ROW\nBEGIN\n"
            "  :NEW.stamp := 'set';\nEND;");
    struct Spent
    {
        double seconds = 0;
        double cpu = 0;
    };
    auto insertInto = [&](const char* table, Spent& spent) {
        QElapsedTimer t;
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        t.start();
        db.exec(QStringLiteral("INSERT INTO %1 (id, label) SELECT LEVEL, 'row' FROM DUAL CONNECT BY LEVEL <= %2")
                    .arg(table)
                    .arg(kTriggeredRows));
        spent.seconds += t.nsecsElapsed() / 1e9;
        spent.cpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
        state.PauseTiming();
        db.exec(QStringLiteral("TRUNCATE TABLE %1").arg(table));
        state.ResumeTiming();
    };
    Spent plain;
    Spent triggered;
    for (auto _ : state) {
        insertInto("plain_rows", plain);
        insertInto("triggered_rows", triggered);
    }
    const double turns = double(state.iterations());
    state.counters["plain_s"] = plain.seconds / turns;
    state.counters["triggered_s"] = triggered.seconds / turns;
    state.counters["ratio"] = triggered.seconds / plain.seconds;
    state.counters["plain_cpu_s"] = plain.cpu / turns;
    state.counters["triggered_cpu_s"] = triggered.cpu / turns;
    state.counters["cpu_ratio"] = triggered.cpu / plain.cpu;
}

// Compiling a package body of 10,000 lines (its head compiled once, outside the timing).
void compilePackageBody(benchmark::State& state)
{
    QString spec = QStringLiteral("PACKAGE big IS\n");
    QString body = QStringLiteral("PACKAGE BODY big IS\n");
    for (int i = 0; i < kPackageProcedures; ++i) {
        spec += QStringLiteral("  PROCEDURE p%1(a IN NUMBER, b OUT VARCHAR2);\n").arg(i);
        body += QStringLiteral("  PROCEDURE p%1(a IN NUMBER, b OUT VARCHAR2) IS\n"
                               "    v NUMBER := a * 2;\n"
                               "  BEGIN\n"
                               "    IF v > 10 THEN\n"
                               "      b := 'big ' || TO_CHAR(v);\n"
                               "    ELSE\n"
                               "      b := SUBSTR('small', 1, 3);\n"
                               "    END IF;\n"
                               "  END p%1;\n\n")
                    .arg(i);
    }
    spec += QStringLiteral("END big;\n");
    body += QStringLiteral("END big;\n");
    const auto packageHead = embedded::plsql::compileUnit(spec, "SCOTT", nullptr);
    for (auto _ : state) {
        const auto unit = embedded::plsql::compileUnit(body, "SCOTT", nullptr, packageHead.get());
        if (!unit->valid())
            state.SkipWithError(unit->errors.front().text.toStdString().c_str());
    }
    state.counters["lines"] = double(body.count(u'\n'));
}

} // namespace

BENCHMARK(plsqlCountingLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(triggeredInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(compilePackageBody)->Unit(benchmark::kMillisecond);
