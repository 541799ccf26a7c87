// The console tools against the sqlite3 program on the same rows: sqlldr against ".import" of the same file,
// expdp then impdp against ".dump" and reading the dump back. Run by hand through scripts/bench.sh tools.
#include "platform/db/connection.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/query.h"
#include "tools/datapump/datapump.h"
#include "tools/sqlldr/sqlldr.h"
#include "tools/toolconsole.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString at(const QString& name)
{
    return QDir(folder().path()).filePath(name);
}

void execSql(platform::db::Connection& c, const QString& sql)
{
    platform::db::Query q(&c);
    q.setSql(sql);
    q.execSql();
}

int runTool(int (*tool)(const QStringList&, ToolConsole&), const QStringList& arguments, const QByteArray& password)
{
    QByteArray in = password + '\n';
    QByteArray out;
    QBuffer input(&in);
    QBuffer output(&out);
    input.open(QIODevice::ReadOnly);
    output.open(QIODevice::WriteOnly);
    ToolConsole console(input, output, output);
    return tool(arguments, console);
}

// A delimited file of rows with five columns, and the control file that loads it into SCOTT.BENCH_LOAD.
void writeLoadFiles(qint64 rows)
{
    QFile data(at("bench.dat"));
    data.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block;
    for (qint64 i = 0; i < rows; ++i) {
        block += QByteArray::number(i) + ",name" + QByteArray::number(i % 977) + ',' + QByteArray::number(i * 3 % 1000)
            + ",\"text, " + QByteArray::number(i % 31) + "\"," + QByteArray::number(i % 7) + '\n';
        if (block.size() > (1 << 20)) {
            data.write(block);
            block.clear();
        }
    }
    data.write(block);
    QFile control(at("bench.ctl"));
    control.open(QIODevice::WriteOnly | QIODevice::Truncate);
    control.write("LOAD DATA\nINFILE 'bench.dat'\nTRUNCATE\nINTO TABLE \"SCOTT\".\"BENCH_LOAD\"\n"
                  "FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'\n(A, B, C, D, E)\n");
}

void prepare(qint64 rows)
{
    static qint64 prepared = -1;
    if (prepared == rows)
        return;
    platform::db::embedded::ServiceDirectory::setFolder(folder().path());
    platform::db::Connection scott({ "User_Name=SCOTT", "Password=tiger", "Database=KLDEMO" });
    scott.open();
    execSql(scott, "BEGIN EXECUTE IMMEDIATE 'DROP TABLE BENCH_LOAD PURGE'; EXCEPTION WHEN OTHERS THEN NULL; END;");
    execSql(scott, "CREATE TABLE BENCH_LOAD (A NUMBER, B VARCHAR2(20), C NUMBER, D VARCHAR2(20), E NUMBER)");
    writeLoadFiles(rows);
    prepared = rows;
}

int runSqlite(const QStringList& arguments, const QString& inputFile = QString(), const QString& outputFile = QString())
{
    QProcess process;
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral("sqlite3"), arguments);
    process.waitForFinished(-1);
    return process.exitCode();
}

void BM_SqlLoader(benchmark::State& state)
{
    prepare(state.range(0));
    for (auto _ : state) {
        const int code = runTool(&RunSqlLoader,
            { "scott@KLDEMO", "CONTROL=" + at("bench.ctl"), "DATA=" + at("bench.dat"), "LOG=" + at("bench.log"),
                "ROWS=10000" },
            "tiger");
        if (code != 0)
            state.SkipWithError("sqlldr failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sqlite3Import(benchmark::State& state)
{
    prepare(state.range(0));
    for (auto _ : state) {
        QFile::remove(at("import.db"));
        runSqlite({ at("import.db"), "CREATE TABLE BENCH_LOAD (A NUMBER, B TEXT, C NUMBER, D TEXT, E NUMBER)" });
        if (runSqlite({ at("import.db"), "-cmd", ".mode csv", ".import " + at("bench.dat") + " BENCH_LOAD" }) != 0)
            state.SkipWithError("sqlite3 .import failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExpdpImpdp(benchmark::State& state)
{
    prepare(state.range(0));
    runTool(&RunSqlLoader, { "scott@KLDEMO", "CONTROL=" + at("bench.ctl"), "DATA=" + at("bench.dat"), "ROWS=10000" },
        "tiger");
    for (auto _ : state) {
        const int exported = runTool(&RunExpdp,
            { "scott@KLDEMO", "TABLES=BENCH_LOAD", "DUMPFILE=" + at("bench.dmp"), "NOLOGFILE=Y", "REUSE_DUMPFILES=Y" },
            "tiger");
        const int imported = runTool(&RunImpdp,
            { "scott@KLDEMO", "DUMPFILE=" + at("bench.dmp"), "NOLOGFILE=Y", "TABLE_EXISTS_ACTION=REPLACE" }, "tiger");
        if (exported != 0 || imported != 0)
            state.SkipWithError("expdp or impdp failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sqlite3DumpAndRead(benchmark::State& state)
{
    prepare(state.range(0));
    QFile::remove(at("import.db"));
    runSqlite({ at("import.db"), "CREATE TABLE BENCH_LOAD (A NUMBER, B TEXT, C NUMBER, D TEXT, E NUMBER)" });
    runSqlite({ at("import.db"), "-cmd", ".mode csv", ".import " + at("bench.dat") + " BENCH_LOAD" });
    for (auto _ : state) {
        runSqlite({ at("import.db"), ".dump BENCH_LOAD" }, QString(), at("dump.sql"));
        QFile::remove(at("reread.db"));
        if (runSqlite({ at("reread.db") }, at("dump.sql")) != 0)
            state.SkipWithError("sqlite3 re-read failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Data Pump's export and import of the rows against the sqlite3 program's ".dump" of them and the reload of that
// dump, timed in the same run; "ratio" is the tools' time over the sqlite3 program's (at most 1.5 is the aim).
void BM_DataPumpAgainstSqliteDump(benchmark::State& state)
{
    prepare(state.range(0));
    runTool(&RunSqlLoader, { "scott@KLDEMO", "CONTROL=" + at("bench.ctl"), "DATA=" + at("bench.dat"), "ROWS=10000" },
        "tiger");
    QFile::remove(at("source.db"));
    runSqlite({ at("source.db"), "CREATE TABLE BENCH_LOAD (A NUMBER, B TEXT, C NUMBER, D TEXT, E NUMBER)" });
    runSqlite({ at("source.db"), "-cmd", ".mode csv", ".import " + at("bench.dat") + " BENCH_LOAD" });
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double tools = 0;
    double sqlite = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        const int exported = runTool(&RunExpdp,
            { "scott@KLDEMO", "TABLES=BENCH_LOAD", "DUMPFILE=" + at("ratio.dmp"), "NOLOGFILE=Y", "REUSE_DUMPFILES=Y" },
            "tiger");
        const auto dumped = Clock::now();
        const int imported = runTool(&RunImpdp,
            { "scott@KLDEMO", "DUMPFILE=" + at("ratio.dmp"), "NOLOGFILE=Y", "TABLE_EXISTS_ACTION=REPLACE" }, "tiger");
        const auto loaded = Clock::now();
        if (exported != 0 || imported != 0)
            state.SkipWithError("expdp or impdp failed");
        runSqlite({ at("source.db"), ".dump BENCH_LOAD" }, QString(), at("ratio.sql"));
        const auto sqliteDumped = Clock::now();
        QFile::remove(at("reload.db"));
        if (runSqlite({ at("reload.db") }, at("ratio.sql")) != 0)
            state.SkipWithError("sqlite3 reload failed");
        const auto reloaded = Clock::now();
        tools += seconds(loaded - started);
        sqlite += seconds(reloaded - loaded);
        state.counters["expdp_s"] = seconds(dumped - started);
        state.counters["impdp_s"] = seconds(loaded - dumped);
        state.counters["sqlite_dump_s"] = seconds(sqliteDumped - loaded);
        state.counters["sqlite_reload_s"] = seconds(reloaded - sqliteDumped);
    }
    state.counters["ratio"] = sqlite > 0 ? tools / sqlite : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_DataPumpAgainstSqliteDump)->Arg(300000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlLoader)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Import)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpdpImpdp)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3DumpAndRead)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
