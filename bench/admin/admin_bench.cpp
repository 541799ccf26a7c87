// Figures of the database administration on the embedded database: the database information window from its
// construction to all of its pages filled (each page is read when it becomes the active one), and CREATE PLUGGABLE
// DATABASE from the seed for an empty PDB, the seed built before. Run by hand through scripts/bench.sh admin.
#include "admin/alertlogs.h"
#include "admin/database/alertpage.h"
#include "admin/database/fdb.h"
#include "admin/database/logfilepage.h"
#include "admin/database/parameterpage.h"
#include "admin/database/sgapage.h"
#include "benchdatabase.h"
#include "benchwindows.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/query.h"
#include "sqleditor/memo/klmemo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

using platform::db::Connection;
using platform::db::Query;

namespace {

QString valueOf(Connection& c, const QString& sql)
{
    Query q(&c);
    q.setSql(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

std::unique_ptr<Connection> logonSysdba()
{
    auto connection = std::make_unique<Connection>(
        bench::LogonLines(QStringLiteral("SYS"), QStringLiteral("kldemo")) << QStringLiteral("AuthMode=SysDBA"));
    connection->open();
    return connection;
}

// A connection window of SYS AS SYSDBA, with the database's own trace folder kept as its alert-log folder.
TfrmObject* logonSysWindow()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), {}, [] {});
    SetAlertFolder(QStringLiteral("KLDEMO"),
        valueOf(*logonSysdba(), QStringLiteral("SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'")) + u'/');
    return TfrmObject::Create(nullptr, "KLDEMO", "SYS", "kldemo", 1, QString(), 0);
}

// From the window's construction (its SGA page read) through each further page made the active one and read.
void openDatabaseInformation(benchmark::State& state)
{
    std::unique_ptr<TfrmObject> form(logonSysWindow());
    int parameters = 0;
    int logFiles = 0;
    int banners = 0;
    bool sgaFilled = false;
    bool alertRead = false;
    for (auto _ : state) {
        TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*form);
        for (int page = 1; page < window->pagDB->count(); ++page)
            window->pagDB->setCurrentIndex(page);
        state.PauseTiming();
        sgaFilled = window->tabSGA->Figures().FDBBuf > 0;
        parameters = window->tabParam->lstParameter->topLevelItemCount();
        logFiles = window->tabLogFile->lstLogFile->topLevelItemCount();
        banners = window->lstVersion->count();
        alertRead = window->tabAlertLog->txtLog->text().contains(QStringLiteral("ORACLE instance"));
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (!sgaFilled || parameters == 0 || logFiles == 0 || banners == 0 || !alertRead)
        state.SkipWithError("a page stayed empty");
    state.counters["parameters"] = parameters;
    state.counters["logGroups"] = logFiles;
}

void dropPdb(Connection& sys)
{
    bench::ExecAll(sys, { QStringLiteral("DROP PLUGGABLE DATABASE BENCHPDB INCLUDING DATAFILES") });
}

// CREATE PLUGGABLE DATABASE of an empty PDB from the seed; the seed is built by a first creation before.
void createPdbFromSeed(benchmark::State& state)
{
    bench::PrepareDatabase(bench::DatabaseFolder(), {}, [] {});
    const auto sys = logonSysdba();
    const QString create
        = QStringLiteral("CREATE PLUGGABLE DATABASE BENCHPDB ADMIN USER PDBADM IDENTIFIED BY \"Secret1\"");
    QElapsedTimer first;
    first.start();
    bench::ExecAll(*sys, { create });
    state.counters["firstWithSeedMs"] = double(first.elapsed());
    dropPdb(*sys);
    for (auto _ : state) {
        bench::ExecAll(*sys, { create });
        state.PauseTiming();
        if (valueOf(*sys, QStringLiteral("SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'BENCHPDB'")) != u"MOUNTED")
            state.SkipWithError("the PDB is not there");
        dropPdb(*sys);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(openDatabaseInformation)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(createPdbFromSeed)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
