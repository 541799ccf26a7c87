// The dump scan of the import window over a large exp dump, and the unload of a table into a loader data file.
// Run by hand through scripts/bench.sh datamove.
#include "benchdatabase.h"
#include "datamove/import/dumpcontents.h"
#include "datamove/loader/unloadfiles.h"
#include "platform/db/query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

long maxResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A dump of `megabytes` MB: binary row data with a user and a table marker every 64 KB or so.
QString writeDump(qint64 megabytes)
{
    const QString path = QDir(folder().path()).filePath(QStringLiteral("big%1.dmp").arg(megabytes));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("\x03\x01\x1b"
               "EXPORT:V11.02.00\nDSCOTT\nRUSERS\n2048\n0\n");
    QByteArray block;
    for (int i = 0; i < 65536; ++i)
        block.append(i % 211 == 0 ? '\n' : char((i * 7919) % 251));
    for (qint64 i = 0; i < megabytes * 16; ++i) {
        file.write(block);
        file.write(QStringLiteral("\nCONNECT USER%1\nTABLE \"T%2\"\n").arg(i % 50).arg(i).toLatin1());
    }
    return path;
}

void BM_ExportDumpScan(benchmark::State& state)
{
    const QString path = writeDump(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile dump(path);
        dump.open(QIODevice::ReadOnly);
        const TDumpContents contents = ScanExportDump(dump);
        benchmark::DoNotOptimize(contents.Tables.size());
        bytes += dump.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ExportDumpScan)->Arg(1024)->Unit(benchmark::kMillisecond);

// SCOTT.UNLOAD10: ten columns of numbers, texts and dates.
void prepareTable(int rows)
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("unload10-%1").arg(rows), [rows] {
        bench::CreateBigTable(rows);
        auto scott = bench::Logon(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
        bench::DropTable(*scott, QStringLiteral("UNLOAD10"));
        bench::ExecAll(*scott,
            { QStringLiteral("CREATE TABLE UNLOAD10 AS SELECT ID, NAME, AMOUNT, CREATED, NOTE, ID + 1 AS ID2, "
                             "NAME || 'x' AS NAME2, AMOUNT * 2 AS AMOUNT2, CREATED + 1 AS CREATED2, "
                             "NOTE AS NOTE2 FROM BIG") });
    });
}

void BM_UnloadDataFile(benchmark::State& state)
{
    prepareTable(int(state.range(0)));
    auto scott = bench::Logon(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    QList<TUnloadColumn> columns;
    {
        platform::db::Query read(scott.get());
        read.setSql(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'UNLOAD10' "
                                   "ORDER BY COLUMN_ID"));
        read.open();
        for (; !read.eof(); read.next())
            columns.append({ read.field(0).asString(), read.field(1).asString(), false });
    }
    const QString path = QDir(folder().path()).filePath(QStringLiteral("SCOTT.UNLOAD10.DAT"));
    const long residentBefore = maxResidentKb();
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile data(path);
        data.open(QIODevice::WriteOnly | QIODevice::Truncate);
        platform::db::Query rows(scott.get());
        rows.setUnidirectional(true);
        rows.setSql(UnloadSelect(QStringLiteral("SCOTT"), QStringLiteral("UNLOAD10"), columns));
        rows.open();
        WriteUnloadData(rows, columns, data, QByteArrayLiteral("UTF-8"));
        bytes += data.size();
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_rss_growth_kb"] = double(maxResidentKb() - residentBefore);
}
BENCHMARK(BM_UnloadDataFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv);
}
