// Figures of the tuning windows on the embedded database.
// - The load test's workers: 1, 2, 4 and 8 sessions each running 1,000 reads, one commit after each as the load test
//   does, so that the throughput of several workers can be set against one.
// - The load test window running 8 workers of 1,000 reads: the longest the window's event loop was kept from a
//   timer due every 5 ms (its latency), from the start to the end of the run.
// - The schema comparison of two schemas of 5,000 objects each (tables, their primary-key indexes, views,
//   sequences and procedures), a tenth of them different, through the comparison window; the share of the time
//   spent generating the scripts is counted apart.
// Run by hand through scripts/bench.sh tuning.
#include "benchdatabase.h"
#include "benchwindows.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "connections/script/scriptgenerator.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "objecteditors/fsource.h"
#include "schemaeditors/schemaeditors.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/shellhooks.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "tuning/compare/fcomp.h"
#include "tuning/loadtest/fdbtest.h"
#include "tuning/loadtest/loadworker.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

namespace {

constexpr int kStatementsPerWorker = 1000;
constexpr int kWindowWorkers = 8;
constexpr int kLatencyProbeMs = 5;
// Each kind of the compared schemas has this many objects: five kinds, 5,000 objects.
constexpr int kObjectsPerKind = 1000;

void prepare()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QString(), [] {});
}

// Reads by key over the demo table, each worker the same 1,000 statements.
QStringList readStatements()
{
    static const int keys[] = { 7369, 7499, 7521, 7566, 7654, 7698, 7782, 7788, 7839, 7844, 7876, 7900, 7902, 7934 };
    QStringList statements;
    for (int i = 0; i < kStatementsPerWorker; ++i)
        statements.append(
            QStringLiteral("SELECT ENAME, SAL FROM SCOTT.EMP WHERE EMPNO = %1").arg(keys[i % std::size(keys)]));
    return statements;
}

// The CPU time of the whole process so far, in microseconds: the workers' threads included.
qint64 processCpuMicroseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// The connection window's session stays, as in the program: the database is not opened anew for each run. Beside
// the throughput, the CPU time each statement took, logons included: it stays level from 1 to 8 workers while they
// do not hold each other up, whatever else the machine runs.
void loadTestReads(benchmark::State& state)
{
    prepare();
    const auto connectionWindow = bench::Logon(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    const int workers = int(state.range(0));
    QList<TLoadRun::TCommand> commands;
    for (const QString& text : readStatements())
        commands.append({ int(commands.size()) + 1, text });
    const qint64 cpuBefore = processCpuMicroseconds();
    for (auto _ : state) {
        TLoadRun run(bench::LogonLines(QStringLiteral("SCOTT"), QStringLiteral("tiger")), commands, false);
        // The GUI thread serves the workers' logons as the window's event loop does.
        QObject::connect(
            &run, &TLoadRun::WorkerFinished, &run, [] {}, Qt::QueuedConnection);
        for (int i = 0; i < workers; ++i)
            run.StartWorker();
        while (run.FinishedCount() < workers)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        run.Wait();
        if (!run.FirstError().isEmpty())
            state.SkipWithError(run.FirstError().toUtf8().constData());
    }
    const qint64 statements = state.iterations() * workers * kStatementsPerWorker;
    state.SetItemsProcessed(statements);
    state.counters["cpuUsPerStatement"] = double(processCpuMicroseconds() - cpuBefore) / double(statements);
}

// The load test window of a DBA's connection window (so that it also gathers the system statistics and reads the
// lock waits every second) runs 8 workers started at once; a timer due every 5 ms notes how late it comes.
void loadTestWindowLatency(benchmark::State& state)
{
    prepare();
    std::unique_ptr<TfrmObject> form(TfrmObject::Create(nullptr, "KLDEMO", "KLADMIN", "kladmin", 0, QString(), 0));
    TfrmDBTest* window = TfrmToolWindow::Open<TfrmDBTest>(*form);
    window->SetCommands(readStatements());
    window->txtSesCount->SetValueInt(kWindowWorkers);
    window->spnTime->setValue(0);
    window->chkError->setChecked(false);
    qint64 worstLateness = 0;
    qint64 runMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        QElapsedTimer sinceProbe;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(kLatencyProbeMs);
        QObject::connect(&probe, &QTimer::timeout,
            [&] { worstLateness = std::max(worstLateness, sinceProbe.restart() - kLatencyProbeMs); });
        clock.start();
        sinceProbe.start();
        probe.start();
        window->actExecExecute();
        while (!window->Ended() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        probe.stop();
        runMs = clock.elapsed();
        if (!window->Ended() || window->Cancelled() || !window->Run()->FirstError().isEmpty())
            state.SkipWithError("the run did not end by itself");
    }
    state.counters["worstLatencyMs"] = double(worstLateness);
    state.counters["runMs"] = double(runMs);
    window->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The schemas COMPA and COMPB, each of kObjectsPerKind tables with their primary keys (their indexes named alike on
// both sides), views, sequences and procedures. In COMPB every tenth table has one more column and every tenth
// procedure another body, and the last ten sequences have other names.
void buildComparedSchemas()
{
    const auto admin = bench::Logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
    for (const QString& schema : { QStringLiteral("COMPA"), QStringLiteral("COMPB") }) {
        const bool second = schema == u"COMPB";
        QStringList statements { "CREATE USER " + schema + " IDENTIFIED BY comp QUOTA UNLIMITED ON USERS" };
        for (int i = 0; i < kObjectsPerKind; ++i) {
            const bool changed = second && i % 10 == 0;
            const QString n = QString::number(i);
            statements.append("CREATE TABLE " + schema + ".T" + n + " (ID NUMBER(10) CONSTRAINT T" + n
                + "_PK PRIMARY KEY, NAME VARCHAR2(40) NOT NULL, AMOUNT NUMBER(12,2), CREATED DATE"
                + (changed ? QStringLiteral(", NOTE VARCHAR2(100))") : QStringLiteral(")")));
            statements.append("CREATE VIEW " + schema + ".V" + n + " AS SELECT ID, NAME FROM " + schema + ".T" + n
                + " WHERE AMOUNT > " + n);
            const bool renamed = second && i >= kObjectsPerKind - 10;
            statements.append("CREATE SEQUENCE " + schema + (renamed ? ".Q" : ".S") + n + " START WITH " + n);
            statements.append("CREATE PROCEDURE " + schema + ".P" + n + " (P_ID IN NUMBER) IS BEGIN UPDATE " + schema
                + ".T" + n + " SET AMOUNT = AMOUNT + " + (changed ? QStringLiteral("2") : QStringLiteral("1"))
                + " WHERE ID = P_ID; END;");
        }
        bench::ExecAll(*admin, statements);
    }
}

// Every script generator, each timed into `spent`.
void registerTimedGenerators(qint64& spent)
{
    ConnectionsHooks& hooks = connectionsHooks();
    RegisterTableScriptGenerators(hooks);
    RegisterSchemaEditors(shellHooks(), hooks);
    RegisterSourceEditor(hooks);
    for (auto& [kind, generator] : hooks.scriptGenerators) {
        generator = [&spent, timed = generator](TfrmObject& owner, const TScriptRequest& request) {
            QElapsedTimer clock;
            clock.start();
            QStringList script = timed(owner, request);
            spent += clock.nsecsElapsed();
            return script;
        };
    }
}

void schemaComparison(benchmark::State& state)
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("compared-schemas-2"), buildComparedSchemas);
    qint64 scriptNs = 0;
    registerTimedGenerators(scriptNs);
    const TModalHandler previous = SetModalHandler([](const TModalPrompt&) { return TModalAnswer { IDOK }; });
    std::unique_ptr<TfrmObject> form(TfrmObject::Create(nullptr, "KLDEMO", "KLADMIN", "kladmin", 0, QString(), 0));
    CompOption = { true, true, true, true };
    int rows = 0;
    qint64 totalNs = 0;
    for (auto _ : state) {
        auto* window = TklForm::Create<TfrmComp>(form.get());
        window->cmbSchema1->setEditText(QStringLiteral("COMPA"));
        window->cmbSchema2->setEditText(QStringLiteral("COMPB"));
        QElapsedTimer clock;
        clock.start();
        window->btnExecClick();
        totalNs += clock.nsecsElapsed();
        state.PauseTiming();
        rows = window->lstComp->topLevelItemCount();
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    SetModalHandler(previous);
    if (rows < 5 * kObjectsPerKind)
        state.SkipWithError("fewer rows than objects");
    state.counters["rows"] = rows;
    state.counters["scriptShare%"] = totalNs > 0 ? 100.0 * double(scriptNs) / double(totalNs) : 0;
}

} // namespace

BENCHMARK(loadTestReads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(loadTestWindowLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(schemaComparison)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
