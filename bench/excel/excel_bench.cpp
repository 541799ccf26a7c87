// Writing a result of 100,000 rows by 10 columns from a result frame's dataset into a new workbook, against a
// bare libxlsxwriter program writing the same cells (prepared beforehand as UTF-8 texts and numbers) in the
// same run. The ratio counter is the frame's time over the bare program's. With KL_BENCH_DB_FOLDER set, the
// database is built once in that folder and reused.
#include "benchdatabase.h"
#include "controls/xlsresultsheet.h"
#include "platform/db/records/dataset.h"
#include "platform/excel/cellvalue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <xlsxwriter.h>

#include <variant>
#include <vector>

using namespace platform::db;

namespace {

constexpr int kRows = 100000;
const QString kSelect = QStringLiteral("SELECT ID, NAME, AMOUNT, CREATED, NOTE, ID + 1 ID2, NAME NAME2, AMOUNT * 2 A2, "
                                       "CREATED C2, NOTE NOTE2 FROM BIG");

// One cell as the bare program gets it.
using BareCell = std::variant<std::monostate, double, QByteArray, std::pair<double, bool>>;

std::vector<std::vector<BareCell>> bareCells(const DataSet& data)
{
    std::vector<std::vector<BareCell>> rows;
    rows.reserve(size_t(data.recordCount()));
    for (int r = 0; r < data.recordCount(); ++r) {
        std::vector<BareCell> row;
        for (int f = 0; f < data.fieldCount(); ++f) {
            const platform::excel::CellValue v = TResultSheet::CellOf(data.field(f).column.type, data.value(r, f));
            switch (v.kind) {
            case platform::excel::CellValue::Kind::Number:
                row.emplace_back(v.number);
                break;
            case platform::excel::CellValue::Kind::Text:
                row.emplace_back(v.text.toUtf8());
                break;
            case platform::excel::CellValue::Kind::DateTime:
                row.emplace_back(std::pair {
                    platform::excel::SerialDateTime(v.dateTime), v.dateTime.time().msecsSinceStartOfDay() != 0 });
                break;
            default:
                row.emplace_back();
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void writeBare(const std::vector<std::vector<BareCell>>& rows, const QString& file)
{
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy/mm/dd");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy/mm/dd hh:mm:ss");
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const BareCell& cell = rows[r][c];
            if (const double* n = std::get_if<double>(&cell))
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), *n, nullptr);
            else if (const QByteArray* s = std::get_if<QByteArray>(&cell))
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), s->constData(), text);
            else if (const auto* d = std::get_if<std::pair<double, bool>>(&cell))
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), d->first, d->second ? dateTime : date);
        }
    }
    workbook_close(book);
}

void resultAgainstBare(benchmark::State& state)
{
    bench::PrepareDatabase(bench::DatabaseFolder(), "excel-built", [] { bench::CreateBigTable(kRows); });
    auto c = bench::Logon("SCOTT", "tiger");
    DataSet data;
    data.query().setConnection(c.get());
    data.query().setSql(kSelect);
    data.open();
    data.fetchAll();
    const std::vector<std::vector<BareCell>> cells = bareCells(data);
    QTemporaryDir dir;
    double bareTotal = 0;
    double oursTotal = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        writeBare(cells, dir.filePath("bare.xlsx"));
        const double bare = double(timer.nsecsElapsed());
        timer.restart();
        TResultExport settings;
        settings.FileName = dir.filePath("frame.xlsx");
        int records = 0;
        bool stopped = false;
        WriteResultWorkbook(data, settings, {}, records, stopped);
        const double ours = double(timer.nsecsElapsed());
        bareTotal += bare;
        oursTotal += ours;
        state.SetIterationTime((bare + ours) / 1e9);
        benchmark::DoNotOptimize(records);
    }
    state.counters["rows"] = data.recordCount();
    state.counters["bare_ms"] = bareTotal / 1e6 / double(state.iterations());
    state.counters["frame_ms"] = oursTotal / 1e6 / double(state.iterations());
    state.counters["ratio"] = oursTotal / bareTotal;
}

} // namespace

BENCHMARK(resultAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
