// Figures of the data grids and the result frame on the embedded database: the first screen of a million-row
// result, fetching every row through the grid's dataset against the data layer's own fetch, the memory the
// dataset holds against the rows' values as text, sorting 100,000 fetched rows by a column title and copying
// them to the clipboard as tab-separated text. With KL_BENCH_DB_FOLDER set, the database is built once in that
// folder and reused.
#include "benchdatabase.h"
#include "controls/kldbgrid.h"
#include "controls/rdata.h"
#include "platform/db/query.h"
#include "platform/db/records/dataset.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace platform::db;

namespace {

constexpr int kRows = 1000000;
constexpr int kSortRows = 100000;
const QString kSelect = QStringLiteral("SELECT ID, NAME, AMOUNT, CREATED, NOTE FROM BIG");

std::unique_ptr<Connection> scott()
{
    return bench::Logon("SCOTT", "tiger");
}

void prepareDatabase()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), "grid-built", [] { bench::CreateBigTable(kRows); });
}

// From the run of the statement to the first screen of rows laid out in a shown grid.
void firstScreen(benchmark::State& state)
{
    prepareDatabase();
    auto c = scott();
    TklDBGridV grid;
    grid.resize(1000, 700);
    grid.show();
    for (auto _ : state) {
        DataSet data;
        data.query().setConnection(c.get());
        data.query().setSql(kSelect);
        data.open();
        grid.setDataSet(&data);
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.grab());
        state.PauseTiming();
        grid.setDataSet(nullptr);
        data.close();
        state.ResumeTiming();
    }
}

// Every row fetched through a grid's dataset, the way Ctrl+End reaches the last row.
void fetchThroughDataSet(DataSet& data, Connection* c)
{
    data.query().setConnection(c);
    data.query().setSql(kSelect);
    data.open();
    data.last();
}

// The data layer's own fetch of the same rows; gives the number of rows.
qint64 fetchThroughLayer(Connection* c)
{
    Query q(c);
    q.setUnidirectional(true);
    q.setSql(kSelect);
    q.open();
    qint64 n = 0;
    while (!q.eof()) {
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(q.field(i).value());
        ++n;
        q.next();
    }
    return n;
}

void scrollToLast(benchmark::State& state)
{
    prepareDatabase();
    auto c = scott();
    for (auto _ : state) {
        DataSet data;
        fetchThroughDataSet(data, c.get());
        state.counters["rows"] = data.recordCount();
        state.PauseTiming();
        qint64 textBytes = 0;
        for (int r = 0; r < data.recordCount(); ++r) {
            for (int f = 0; f < 5; ++f)
                textBytes += data.displayText(r, f).size() * 2;
        }
        state.counters["held_MB"] = double(data.memoryUsed()) / 1e6;
        state.counters["text_MB"] = double(textBytes) / 1e6;
        state.counters["held_per_text"] = double(data.memoryUsed()) / double(textBytes);
        data.close();
        state.ResumeTiming();
    }
}

void layerFetch(benchmark::State& state)
{
    prepareDatabase();
    auto c = scott();
    for (auto _ : state)
        state.counters["rows"] = double(fetchThroughLayer(c.get()));
}

// The two fetches above run back to back in each turn, so a busy machine slows both alike; the counters give
// the middle and the worst of the turns' ratios.
void scrollAgainstLayer(benchmark::State& state)
{
    prepareDatabase();
    auto c = scott();
    std::vector<double> ratios;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        fetchThroughLayer(c.get());
        const qint64 layerNs = clock.nsecsElapsed();
        DataSet data;
        clock.restart();
        fetchThroughDataSet(data, c.get());
        ratios.push_back(double(clock.nsecsElapsed()) / double(layerNs));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["worst_ratio"] = ratios.back();
}

// A result frame over 100,000 fetched rows.
struct Frame
{
    std::unique_ptr<Connection> connection = scott();
    TfraData frame;
    Frame()
    {
        GlobalOption.DataColWidthV = 30;
        frame.setConnection(connection.get());
        frame.setSQL(kSelect + QStringLiteral(" WHERE ID <= %1").arg(kSortRows));
        frame.Prepare();
        frame.Open();
        frame.dataSet().fetchAll();
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
    }
};

// A click on a column title: the statement runs again sorted and its first screen shows.
void sortByTitle(benchmark::State& state)
{
    prepareDatabase();
    Frame f;
    for (auto _ : state) {
        f.frame.SortByColumn(1);
        QApplication::processEvents();
        benchmark::DoNotOptimize(f.frame.grab());
    }
}

void copyAsTsv(benchmark::State& state)
{
    prepareDatabase();
    Frame f;
    for (auto _ : state) {
        QString text;
        int records = 0;
        f.frame.ClipboardText(true, u'\t', text, records);
        state.counters["records"] = records;
        state.counters["chars"] = double(text.size());
    }
}

} // namespace

BENCHMARK(firstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(scrollToLast)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(layerFetch)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(scrollAgainstLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(sortByTitle)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(copyAsTsv)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
