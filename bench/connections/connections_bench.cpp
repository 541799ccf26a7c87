// Figures of the connection window on the embedded database: a logon up to the list of the login user's
// schema of 10,000 objects (the window built, the tree's change delay and the list filled), and switching the
// tree to another kind of that schema.
#include "benchdatabase.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "platform/db/query.h"
#include "platform/db/recorder.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace platform::db;

namespace {

constexpr int kSchemaObjects = 10000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The demo database with the user MANY owning 10,000 objects: a table (with its primary key) for every fourth,
// sequences for the rest. Built once.
void prepareDatabase()
{
    bench::PrepareDatabase(folder().path(), {}, [] { bench::CreateManySchema(kSchemaObjects); });
}

void showEveryKind()
{
    for (bool* shown : { &GlobalOption.ShowTable, &GlobalOption.ShowIndex, &GlobalOption.ShowView,
             &GlobalOption.ShowProc, &GlobalOption.ShowFunc, &GlobalOption.ShowPack, &GlobalOption.ShowPackB,
             &GlobalOption.ShowTrigger, &GlobalOption.ShowSeq, &GlobalOption.ShowSynonym, &GlobalOption.ShowConst })
        *shown = true;
    GlobalOption.ShowLevel0 = GlobalOption.ShowLevel1 = true;
}

TfrmObject* logonMany()
{
    return TfrmObject::Create(nullptr, "KLDEMO", "MANY", "many", 0, QString(), 0);
}

// From the logon's start to the login user's list filled: the window's creation, the tree's change delay and
// the listing of every kind of the user.
void logonToFilledList(benchmark::State& state)
{
    prepareDatabase();
    int count = 0;
    for (auto _ : state) {
        std::unique_ptr<TfrmObject> form(logonMany());
        TObjectPane& pane = *form->ObjectPane();
        if (!QTest::qWaitFor([&] { return pane.ObjectCount() >= kSchemaObjects; }, 10000))
            state.SkipWithError("list not filled");
        count = pane.ObjectCount();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = count;
}

// The window's creation alone: logon, the reads after connecting, the tree (the list is not filled yet).
void windowCreation(benchmark::State& state)
{
    prepareDatabase();
    for (auto _ : state) {
        std::unique_ptr<TfrmObject> form(logonMany());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

// A node of MANY's subtree by its text.
QTreeWidgetItem* kindNode(TObjectPane& pane, const QString& kind)
{
    QTreeWidgetItem* user = pane.lstTree->currentItem();
    for (int i = 0; i < user->childCount(); ++i) {
        if (user->child(i)->text(0) == kind)
            return user->child(i);
    }
    return nullptr;
}

// Switching the tree from one node to the kind node: the list read and filled again (without the change delay).
void switchToKind(benchmark::State& state, const QString& kind, bool treeData)
{
    prepareDatabase();
    GlobalOption.TreeData = treeData;
    std::unique_ptr<TfrmObject> form(logonMany());
    TObjectPane& pane = *form->ObjectPane();
    pane.OnTreeChange = nullptr;
    QTreeWidgetItem* userNode = pane.lstTree->currentItem();
    QTreeWidgetItem* node = kindNode(pane, kind);
    for (auto _ : state) {
        state.PauseTiming();
        pane.lstTree->setCurrentItem(userNode);
        pane.ShowObject(false);
        pane.lstTree->setCurrentItem(node);
        state.ResumeTiming();
        pane.ShowObject(false);
    }
    state.counters["items"] = pane.ObjectCount();
    GlobalOption.TreeData = false;
}

// The all-kinds listing of the user once more, without the window's creation.
void relistAllKinds(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonMany());
    TObjectPane& pane = *form->ObjectPane();
    pane.OnTreeChange = nullptr;
    for (auto _ : state)
        pane.ShowObject(false);
    state.counters["items"] = pane.ObjectCount();
}

// The statement of a listing alone, every field read as text: what the list's filling adds comes on top.
void statementAlone(benchmark::State& state, const QString& kind)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonMany());
    TObjectPane& pane = *form->ObjectPane();
    pane.OnTreeChange = nullptr;
    if (!kind.isEmpty())
        pane.lstTree->setCurrentItem(kindNode(pane, kind));
    platform::db::StatementLog log;
    pane.ShowObject(false);
    const QString sql = log.texts().value(0);
    int rows = 0;
    for (auto _ : state) {
        Query q(&form->dbsMain);
        q.setSql(sql);
        q.open();
        rows = 0;
        while (!q.eof()) {
            for (int i = 0; i < q.fieldCount(); ++i)
                benchmark::DoNotOptimize(q.field(i).asString());
            ++rows;
            q.next();
        }
    }
    state.counters["items"] = rows;
}

} // namespace

BENCHMARK_CAPTURE(statementAlone, allKinds, QString())->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(statementAlone, sequences, QStringLiteral("SEQUENCE"))->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(windowCreation)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(logonToFilledList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(relistAllKinds)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(switchToKind, tables, QStringLiteral("TABLE"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(switchToKind, tablesInDetail, QStringLiteral("TABLE"), true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(switchToKind, sequences, QStringLiteral("SEQUENCE"), false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv)
{
    bench::UseTemporaryHome(folder().path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    showEveryKind();
    GlobalOption.TempDir = folder().path() + "/temp/";
    GlobalOption.Progress = true;
    const int result = bench::RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}
