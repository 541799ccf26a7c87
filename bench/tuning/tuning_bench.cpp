// The load test's workers on the embedded database: 1, 2, 4 and 8 sessions each running 1,000 reads, one
// commit after each as the load test does, so that the throughput of several workers can be set against one.
// Run by hand through scripts/bench.sh tuning.
#include "benchdatabase.h"
#include "tuning/loadtest/loadworker.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStatementsPerWorker = 1000;

void prepare()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QString(), [] {});
}

// Reads by key over the demo table, each worker the same 1,000 statements.
QList<TLoadRun::TCommand> readCommands()
{
    static const int keys[] = { 7369, 7499, 7521, 7566, 7654, 7698, 7782, 7788, 7839, 7844, 7876, 7900, 7902, 7934 };
    QList<TLoadRun::TCommand> commands;
    for (int i = 0; i < kStatementsPerWorker; ++i)
        commands.append(
            { i + 1, QStringLiteral("SELECT ENAME, SAL FROM EMP WHERE EMPNO = %1").arg(keys[i % std::size(keys)]) });
    return commands;
}

void loadTestReads(benchmark::State& state)
{
    prepare();
    const int workers = int(state.range(0));
    const QList<TLoadRun::TCommand> commands = readCommands();
    for (auto _ : state) {
        TLoadRun run(bench::LogonLines(QStringLiteral("SCOTT"), QStringLiteral("tiger")), commands, false);
        for (int i = 0; i < workers; ++i)
            run.StartWorker();
        run.Wait();
        if (!run.FirstError().isEmpty())
            state.SkipWithError(run.FirstError().toUtf8().constData());
    }
    state.SetItemsProcessed(state.iterations() * workers * kStatementsPerWorker);
}

} // namespace

BENCHMARK(loadTestReads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
