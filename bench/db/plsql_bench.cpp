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

// The loop of the issue in PL/SQL, with the time of the same loop in CPython as a counter (seconds) and the ratio.
void plsqlCountingLoop(benchmark::State& state)
{
    OwnDemoDatabase db;
    const QString block
        = QStringLiteral("DECLARE s NUMBER := 0; BEGIN FOR i IN 1 .. %1 LOOP s := s + MOD(i, 7); END LOOP; END;")
              .arg(kLoopTurns);
    double plsqlSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        db.exec(block);
        plsqlSeconds = t.nsecsElapsed() / 1e9;
    }
    QProcess python;
    QElapsedTimer t;
    t.start();
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("s = 0\nfor i in range(1, %1 + 1):\n    s = s + i %% 7\n").arg(kLoopTurns) });
    python.waitForFinished(-1);
    const double pythonSeconds = t.nsecsElapsed() / 1e9;
    state.counters["cpython_s"] = pythonSeconds;
    state.counters["plsql_over_cpython"] = plsqlSeconds / pythonSeconds;
}

// INSERT ... SELECT of 100,000 rows; with a trigger that sets one :NEW column on each row when the argument is 1.
void insertSelect(benchmark::State& state)
{
    OwnDemoDatabase db;
    db.exec("CREATE TABLE target_rows (id NUMBER, label VARCHAR2(20), stamp VARCHAR2(20))");
    if (state.range(0) == 1)
        db.exec("CREATE TRIGGER target_rows_bi BEFORE INSERT ON target_rows FOR EACH ROW\nBEGIN\n"
                "  :NEW.stamp := 'set';\nEND;");
    for (auto _ : state) {
        db.exec(QStringLiteral("INSERT INTO target_rows (id, label) SELECT LEVEL, 'row' FROM DUAL CONNECT BY "
                               "LEVEL <= %1")
                    .arg(kTriggeredRows));
        state.PauseTiming();
        db.exec("TRUNCATE TABLE target_rows");
        state.ResumeTiming();
    }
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
BENCHMARK(insertSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(compilePackageBody)->Unit(benchmark::kMillisecond);
