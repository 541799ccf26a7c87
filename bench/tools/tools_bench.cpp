// The console tools against the sqlite3 program on the same rows: sqlldr against ".import" of the same file,
// expdp then impdp (and exp then imp) against ".dump" and reading the dump back. The rows hold numbers, texts, a
// DATE, a TIMESTAMP, a TIMESTAMP WITH TIME ZONE, a CLOB and a BLOB. Run by hand through scripts/bench.sh tools.
#include "platform/db/connection.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/query.h"
#include "tools/datapump/datapump.h"
#include "tools/sqlldr/sqlldr.h"
#include "tools/toolconsole.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

#include <sys/resource.h>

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

// A delimited file of rows with seven columns, and the control file that loads it into SCOTT.BENCH_LOAD.
void writeLoadFiles(qint64 rows)
{
    QFile data(at("bench.dat"));
    data.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block;
    for (qint64 i = 0; i < rows; ++i) {
        block += QByteArray::number(i) + ",name" + QByteArray::number(i % 977) + ',' + QByteArray::number(i * 3 % 1000)
            + ",\"text, " + QByteArray::number(i % 31) + "\"," + QByteArray::number(i % 7) + ','
            + QDateTime(QDate(2000, 1, 1).addDays(i % 9000), QTime(0, 0).addSecs(int(i % 86400)), Qt::UTC)
                  .toString("yyyy-MM-dd HH:mm:ss")
                  .toLatin1()
            + ',' + QByteArray::number(2010 + i % 15) + "-06-30 12:34:56." + QByteArray::number(100 + i % 900) + ','
            + QByteArray::number(2010 + i % 15) + "-01-02 03:04:05." + QByteArray::number(100000000 + i % 900000000)
            + (i % 2 == 0 ? " +09:00" : " -05:30") + ",\"clob " + QByteArray::number(i) + " \xF0\x9F\x98\x80\","
            + QByteArray::number(i * 2654435761u % 4294967296u, 16).rightJustified(8, '0') + "00FF" + '\n';
        if (block.size() > (1 << 20)) {
            data.write(block);
            block.clear();
        }
    }
    data.write(block);
    QFile control(at("bench.ctl"));
    control.open(QIODevice::WriteOnly | QIODevice::Truncate);
    control.write("LOAD DATA\nINFILE 'bench.dat'\nTRUNCATE\nINTO TABLE \"SCOTT\".\"BENCH_LOAD\"\n"
                  "FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'\n"
                  "(A, B, C, D, E, F DATE \"YYYY-MM-DD HH24:MI:SS\", G TIMESTAMP \"YYYY-MM-DD HH24:MI:SS.FF3\", "
                  "H \"TO_TIMESTAMP_TZ(:H, 'YYYY-MM-DD HH24:MI:SS.FF TZR')\", I, J \"HEXTORAW(:J)\")\n");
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
    execSql(scott,
        "CREATE TABLE BENCH_LOAD (A NUMBER, B VARCHAR2(20), C NUMBER, D VARCHAR2(20), E NUMBER, F DATE, "
        "G TIMESTAMP(3), H TIMESTAMP(9) WITH TIME ZONE, I CLOB, J BLOB)");
    writeLoadFiles(rows);
    prepared = rows;
}

const char* const kSqliteTable
    = "CREATE TABLE BENCH_LOAD (A NUMBER, B TEXT, C NUMBER, D TEXT, E NUMBER, F TEXT, G TEXT, H TEXT, I TEXT, J BLOB)";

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
        runSqlite({ at("import.db"), kSqliteTable });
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
    runSqlite({ at("import.db"), kSqliteTable });
    runSqlite({ at("import.db"), "-cmd", ".mode csv", ".import " + at("bench.dat") + " BENCH_LOAD" });
    for (auto _ : state) {
        runSqlite({ at("import.db"), ".dump BENCH_LOAD" }, QString(), at("dump.sql"));
        QFile::remove(at("reread.db"));
        if (runSqlite({ at("reread.db") }, at("dump.sql")) != 0)
            state.SkipWithError("sqlite3 re-read failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The processor time (user and system) this process, or its children waited for, has used so far, in seconds.
double processorSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A tool pair's export and import of the rows against the sqlite3 program's ".dump" of them and the reload of
// that dump, timed in the same run; "ratio" is the tools' time over the sqlite3 program's (at most 1.5 is the aim),
// "cpu_ratio" the same of the processor time, which a machine busy with other work changes less.
struct ToolPair
{
    int (*exporter)(const QStringList&, ToolConsole&);
    QStringList exportArguments;
    int (*importer)(const QStringList&, ToolConsole&);
    QStringList importArguments;
    // The original tools import into a schema without the table.
    bool dropBeforeImport;
};

void measureAgainstSqliteDump(benchmark::State& state, const ToolPair& pair)
{
    prepare(state.range(0));
    runTool(&RunSqlLoader, { "scott@KLDEMO", "CONTROL=" + at("bench.ctl"), "DATA=" + at("bench.dat"), "ROWS=10000" },
        "tiger");
    QFile::remove(at("source.db"));
    runSqlite({ at("source.db"), kSqliteTable });
    runSqlite({ at("source.db"), "-cmd", ".mode csv", ".import " + at("bench.dat") + " BENCH_LOAD" });
    platform::db::Connection scott({ "User_Name=SCOTT", "Password=tiger", "Database=KLDEMO" });
    scott.open();
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double tools = 0;
    double sqlite = 0;
    double toolsCpu = 0;
    double sqliteCpu = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        double cpu = processorSeconds(RUSAGE_SELF);
        const int exported = runTool(pair.exporter, pair.exportArguments, "tiger");
        toolsCpu += processorSeconds(RUSAGE_SELF) - cpu;
        const auto dumped = Clock::now();
        if (pair.dropBeforeImport)
            execSql(scott, "DROP TABLE BENCH_LOAD PURGE");
        const auto importing = Clock::now();
        cpu = processorSeconds(RUSAGE_SELF);
        const int imported = runTool(pair.importer, pair.importArguments, "tiger");
        toolsCpu += processorSeconds(RUSAGE_SELF) - cpu;
        const auto loaded = Clock::now();
        cpu = processorSeconds(RUSAGE_CHILDREN);
        if (exported != 0 || imported != 0)
            state.SkipWithError("the export or the import failed");
        runSqlite({ at("source.db"), ".dump BENCH_LOAD" }, QString(), at("ratio.sql"));
        const auto sqliteDumped = Clock::now();
        QFile::remove(at("reload.db"));
        if (runSqlite({ at("reload.db") }, at("ratio.sql")) != 0)
            state.SkipWithError("sqlite3 reload failed");
        const auto reloaded = Clock::now();
        sqliteCpu += processorSeconds(RUSAGE_CHILDREN) - cpu;
        tools += seconds(dumped - started) + seconds(loaded - importing);
        sqlite += seconds(reloaded - loaded);
        state.counters["export_s"] = seconds(dumped - started);
        state.counters["import_s"] = seconds(loaded - importing);
        state.counters["sqlite_dump_s"] = seconds(sqliteDumped - loaded);
        state.counters["sqlite_reload_s"] = seconds(reloaded - sqliteDumped);
    }
    state.counters["ratio"] = sqlite > 0 ? tools / sqlite : 0;
    state.counters["cpu_ratio"] = sqliteCpu > 0 ? toolsCpu / sqliteCpu : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DataPumpAgainstSqliteDump(benchmark::State& state)
{
    measureAgainstSqliteDump(state,
        { &RunExpdp,
            { "scott@KLDEMO", "TABLES=BENCH_LOAD", "DUMPFILE=" + at("ratio.dmp"), "NOLOGFILE=Y", "REUSE_DUMPFILES=Y" },
            &RunImpdp, { "scott@KLDEMO", "DUMPFILE=" + at("ratio.dmp"), "NOLOGFILE=Y", "TABLE_EXISTS_ACTION=REPLACE" },
            false });
}

void BM_ExpImpAgainstSqliteDump(benchmark::State& state)
{
    measureAgainstSqliteDump(state,
        { &RunExp, { "scott@KLDEMO", "TABLES=BENCH_LOAD", "FILE=" + at("ratio-exp.dmp") }, &RunImp,
            { "scott@KLDEMO", "FILE=" + at("ratio-exp.dmp"), "FULL=Y" }, true });
}

} // namespace

BENCHMARK(BM_DataPumpAgainstSqliteDump)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpImpAgainstSqliteDump)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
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
