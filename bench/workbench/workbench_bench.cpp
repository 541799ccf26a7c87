// Figures of the SQL window on the embedded database: a script of 10,000 INSERT statements (2 MB) with the
// result dialogs off, beside the sqlite3 command-line tool running the same rows in one transaction; the first
// rows of a SELECT over 1,000,000 rows; and how long the stop command takes to end a running statement and the
// plan page's statistics count.
#include "benchdatabase.h"
#include "connections/fobject.h"
#include "controls/rdata.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/fmain.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/fsql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace platform::db;

namespace {

constexpr int kStatements = 10000;
constexpr int kBigRows = 1000000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// One INSERT of about 200 bytes.
QString insertValues(int i)
{
    return QStringLiteral("(%1, 'NAME %1', '%2', %3)").arg(i).arg(QString(160, u'x')).arg(i % 97);
}

// SCOTT's schema gets the script's table and a table of 1,000,000 rows. Built once.
void prepareDatabase()
{
    bench::PrepareDatabase(folder().path(), {}, [] {
        const auto scott = bench::Logon("SCOTT", "tiger");
        bench::ExecAll(*scott,
            { "CREATE TABLE BENCH_INS (ID NUMBER, NAME VARCHAR2(20), FILLER VARCHAR2(200), GRP NUMBER)",
                "CREATE TABLE BIG (ID NUMBER, NAME VARCHAR2(20), GRP NUMBER)",
                QStringLiteral(
                    "INSERT INTO BIG SELECT LEVEL, 'ROW ' || LEVEL, MOD(LEVEL, 97) FROM DUAL CONNECT BY LEVEL <= %1")
                    .arg(kBigRows) });
        scott->commit();
    });
}

// The main window with one connection window (SCOTT unless told) and a SQL window on it.
struct Desk
{
    explicit Desk(const QString& user = QStringLiteral("SCOTT"), const QString& password = QStringLiteral("tiger"))
    {
        prepareDatabase();
        main = std::make_unique<TfrmMain>();
        main->show();
        form = TfrmObject::Create(frmMain, "KLDEMO", user, password, 0, "AL32UTF8", 0);
        window = TfrmSQL::Open(form);
        // The row count dialogs: the first one is told to show no further ones.
        SetModalHandler([](const TModalPrompt& prompt) {
            TModalAnswer answer;
            answer.result = IDOK;
            answer.checkStates = QList<bool>(prompt.checkBoxes.size(), true);
            return answer;
        });
        // The windows are shown and the connection window's first listing is done, as before a user's first run.
        QTest::qWait(1000);
    }
    ~Desk() { SetModalHandler({}); }

    std::unique_ptr<TfrmMain> main;
    TfrmObject* form = nullptr;
    TfrmSQL* window = nullptr;
};

QString sqlWindowScript()
{
    QString text;
    for (int i = 0; i < kStatements; ++i)
        text += QStringLiteral("INSERT INTO BENCH_INS VALUES ") + insertValues(i) + QStringLiteral(";\r\n/\r\n");
    return text;
}

void scriptInSqlWindow(benchmark::State& state)
{
    Desk desk;
    const QString script = sqlWindowScript();
    for (auto _ : state) {
        state.PauseTiming();
        desk.window->txtSQL->SetText(script);
        desk.window->txtSQL->setModified(false);
        state.ResumeTiming();
        desk.window->actExecExecute();
        state.PauseTiming();
        desk.form->dbsMain.rollback();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(script.toUtf8().size());
}

void scriptInSqliteTool(benchmark::State& state)
{
    QString text = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS BENCH_INS (ID INTEGER, NAME TEXT, FILLER TEXT, GRP INTEGER);\nBEGIN;\n");
    for (int i = 0; i < kStatements; ++i)
        text += QStringLiteral("INSERT INTO BENCH_INS VALUES ") + insertValues(i) + QStringLiteral(";\n");
    text += QStringLiteral("ROLLBACK;\n");
    const QString scriptPath = folder().filePath("sqlite.sql");
    QFile file(scriptPath);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    file.close();
    for (auto _ : state) {
        QProcess tool;
        tool.setStandardInputFile(scriptPath);
        tool.start(QStringLiteral("sqlite3"), { folder().filePath("sqlite.db") });
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

// From the run command to the result frame showing its first rows.
void firstRowsOfAMillion(benchmark::State& state)
{
    Desk desk;
    desk.window->txtSQL->SetText(QStringLiteral("SELECT * FROM BIG"));
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceRun;
        sinceRun.start();
        desk.window->actExecExecute();
        if (desk.window->fraData->dataSet().recordCount() == 0)
            state.SkipWithError("no rows");
        desk.window->fraData->repaint();
        const double ms = sinceRun.nsecsElapsed() / 1e6;
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000);
        QCoreApplication::processEvents();
    }
    state.counters["worst_ms"] = worstMs;
}

// From the stop command to the end of the run of a statement that would run for minutes: a join counted on the
// database, and the statistics run of the plan page counting the rows of a query on the window's side.
void stopAfter200ms(benchmark::State& state, TfrmSQL& window)
{
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceStop;
        QTimer::singleShot(200, &window, [&] {
            sinceStop.start();
            window.actStopExecute();
        });
        window.actExecExecute();
        const double ms = sinceStop.nsecsElapsed() / 1e6;
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worstMs;
}

void stopARunningStatement(benchmark::State& state)
{
    Desk desk;
    desk.window->txtSQL->SetText(QStringLiteral("SELECT COUNT(*) FROM BIG A, BIG B WHERE A.GRP = B.GRP"));
    stopAfter200ms(state, *desk.window);
}

void stopTheStatisticsCount(benchmark::State& state)
{
    Desk desk(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
    desk.window->txtSQL->SetText(QStringLiteral("SELECT * FROM SCOTT.BIG A, SCOTT.BIG B WHERE A.GRP = B.GRP"));
    desk.window->btnExplan->setChecked(true);
    desk.window->btnExplanClick();
    stopAfter200ms(state, *desk.window);
}

} // namespace

BENCHMARK(scriptInSqliteTool)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(scriptInSqlWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(firstRowsOfAMillion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(stopARunningStatement)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(stopTheStatisticsCount)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    bench::UseTemporaryHome(folder().path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    GlobalOption.TempDir = folder().path() + "/temp/";
    const int result = bench::RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}
