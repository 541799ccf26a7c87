// Figures of the tables-and-columns browser on the embedded database: the table list of an owner holding 10,000
// tables, and the column list of one of them once it is chosen.
#include "benchdatabase.h"
#include "connections/fobject.h"
#include "shell/mainwindow/fmain.h"
#include "workbench/tools/ffield.h"

#include <QListWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace fieldbrowserbench {

constexpr int kTables = 10000;

// The user MANY with 10,000 tables among its objects. Built once per database folder.
void prepareDatabase()
{
    bench::PrepareDatabase(
        bench::DatabaseFolder(), QStringLiteral("many-10000-tables"), [] { bench::CreateManySchema(kTables * 4); });
}

// The main window with MANY's connection window and its browser open on MANY.
struct FieldDesk
{
    FieldDesk()
    {
        prepareDatabase();
        main = std::make_unique<TfrmMain>();
        main->show();
        form = TfrmObject::Create(frmMain, "KLDEMO", "MANY", "many", 0, "AL32UTF8", 0);
        window = TfrmField::ShowWindow(form, "MANY", QString());
        QTest::qWait(500);
    }

    std::unique_ptr<TfrmMain> main;
    TfrmObject* form = nullptr;
    TfrmField* window = nullptr;
};

void tableListOfTenThousand(benchmark::State& state)
{
    FieldDesk desk;
    for (auto _ : state)
        desk.window->FillTableList();
    state.counters["tables"] = desk.window->lstTable->count();
}

void columnsOfTheChosenTable(benchmark::State& state)
{
    FieldDesk desk;
    desk.window->FillTableList();
    for (auto _ : state) {
        state.PauseTiming();
        desk.window->lstTable->clearSelection();
        state.ResumeTiming();
        // choosing the entry fills the column list
        desk.window->lstTable->item(0)->setSelected(true);
    }
}

} // namespace fieldbrowserbench

BENCHMARK(fieldbrowserbench::tableListOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(fieldbrowserbench::columnsOfTheChosenTable)->Unit(benchmark::kMillisecond)->Iterations(20);
