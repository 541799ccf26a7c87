// Figures of the connection window's object commands on the embedded database: the object menu popping up over
// a list of 10,000 selected objects; the full-text search of the DDL of 2,000 tables beside the script output of
// the same tables to files; the recompile of 1,000 invalid procedures beside the same ALTER ... COMPILE
// statements run as a script in the SQL window.
#include "benchdatabase.h"
#include "connections/commands/fgrep.h"
#include "connections/commands/objectmenu.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "connections/script/fscriptoption.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/fmain.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "workbench/fsql.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QItemSelection>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSchemaObjects = 10000;
constexpr int kSearchedTables = 2000;
constexpr int kInvalidProcedures = 1000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// MANY owns 10,000 objects (2,500 tables); SCOTT 1,000 procedures on the table RC_T. Built once.
void prepareDatabase()
{
    bench::PrepareDatabase(folder().path(), {}, [] {
        bench::CreateManySchema(kSchemaObjects);
        const auto scott = bench::Logon("SCOTT", "tiger");
        QStringList statements = { "CREATE TABLE RC_T (N NUMBER)" };
        for (int i = 0; i < kInvalidProcedures; ++i)
            statements.append(QStringLiteral("CREATE OR REPLACE PROCEDURE RC_P%1 IS V NUMBER; BEGIN SELECT COUNT(*) "
                                             "INTO V FROM RC_T; END;")
                                  .arg(i, 4, 10, QLatin1Char('0')));
        bench::ExecAll(*scott, statements);
    });
}

// Answers every prompt: Yes and OK to the questions and messages; the modal windows go through `drive`.
void answerEverything(const std::function<int(QDialog&)>& drive = {})
{
    SetModalHandler([drive](const TModalPrompt& prompt) {
        TModalAnswer answer;
        answer.result = prompt.kind == TModalKind::Window ? (drive && prompt.dialog ? drive(*prompt.dialog) : 0)
            : (prompt.flags & MB_YESNO) == MB_YESNO       ? IDYES
                                                          : IDOK;
        return answer;
    });
}

// The main window with a connection window of a user.
struct Desk
{
    Desk(const QString& user, const QString& password)
    {
        prepareDatabase();
        main = std::make_unique<TfrmMain>();
        main->show();
        form = TfrmObject::Create(frmMain, "KLDEMO", user, password, 0, "AL32UTF8", 0);
        form->ObjectPane()->OnTreeChange = nullptr;
        QTest::qWait(200);
    }
    ~Desk() { SetModalHandler({}); }

    // Lists a node of the login user (empty: the user's node) and selects the first `count` items.
    void listAndSelect(const QString& kind, int count) const
    {
        TObjectPane& pane = *form->ObjectPane();
        QTreeWidgetItem* node = pane.lstTree->currentItem();
        while (node && node->parent() && node->parent()->parent())
            node = node->parent();
        for (int i = 0; node && !kind.isEmpty() && i < node->childCount(); ++i) {
            if (node->child(i)->text(0) == kind) {
                node = node->child(i);
                break;
            }
        }
        pane.lstTree->setCurrentItem(node);
        pane.ShowObject(false);
        TklListView& list = *pane.lstObject;
        list.clearSelection();
        const int last = std::min(count, list.topLevelItemCount()) - 1;
        if (last >= 0) {
            // one range, as a shift-click or Ctrl+A makes it, and the repaints it causes done
            const QItemSelection range(list.model()->index(0, 0), list.model()->index(last, list.columnCount() - 1));
            list.selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TfrmMain> main;
    TfrmObject* form = nullptr;
};

// The list's popup: the enabling rules over 10,000 selected objects and the menu shown; no statement may be sent.
void popupOverTenThousand(benchmark::State& state)
{
    Desk desk("MANY", "many");
    desk.listAndSelect({}, kSchemaObjects);
    TObjectMenu& menu = *desk.form->ObjectMenu();
    platform::db::StatementLog log;
    for (auto _ : state) {
        menu.mnuObjectClick();
        menu.mnuObject->popup(QPoint(100, 100));
        QCoreApplication::processEvents();
        state.PauseTiming();
        menu.mnuObject->hide();
        state.ResumeTiming();
    }
    if (!log.entries().isEmpty())
        state.SkipWithError("the enabling rules queried the database");
    state.counters["selected"] = desk.form->SelectedObjectCount();
}

void searchTables(benchmark::State& state)
{
    Desk desk("MANY", "many");
    RegisterTableScriptGenerators(connectionsHooks());
    answerEverything([](QDialog& dialog) {
        auto& grep = static_cast<TfrmGrep&>(dialog);
        grep.rdoObject->button(TfrmGrep::scSelected)->setChecked(true);
        grep.txtGrepWord->setText(QStringLiteral("NO SUCH TEXT"));
        return int(QDialog::Accepted);
    });
    for (auto _ : state) {
        state.PauseTiming();
        desk.listAndSelect(QStringLiteral("TABLE"), kSearchedTables);
        state.ResumeTiming();
        desk.form->ObjectMenu()->actGrepExecute();
    }
    state.counters["objects"] = kSearchedTables;
}

void scriptTablesToFiles(benchmark::State& state)
{
    Desk desk("MANY", "many");
    RegisterTableScriptGenerators(connectionsHooks());
    GlobalScriptOption.OneScript = false;
    GlobalScriptOption.Dir = true;
    const QString out = folder().filePath("scripts/");
    answerEverything([out](QDialog& dialog) {
        auto& options = static_cast<TfrmScriptOption&>(dialog);
        options.txtDir->setText(out);
        return options.btnOKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        desk.listAndSelect(QStringLiteral("TABLE"), kSearchedTables);
        state.ResumeTiming();
        desk.form->ObjectMenu()->actScriptExecute();
    }
    state.counters["objects"] = kSearchedTables;
}

// The procedures made invalid again: their table dropped and made anew.
void invalidateProcedures(TfrmObject& form)
{
    form.ExecuteSQL(QStringLiteral("DROP TABLE RC_T"));
    form.ExecuteSQL(QStringLiteral("CREATE TABLE RC_T (N NUMBER)"));
}

void recompileCommand(benchmark::State& state)
{
    Desk desk("SCOTT", "tiger");
    answerEverything();
    for (auto _ : state) {
        state.PauseTiming();
        invalidateProcedures(*desk.form);
        desk.listAndSelect(QStringLiteral("PROCEDURE"), kInvalidProcedures);
        state.ResumeTiming();
        desk.form->ObjectMenu()->actCompileExecute();
    }
    state.counters["objects"] = kInvalidProcedures;
}

void recompileScriptInSqlWindow(benchmark::State& state)
{
    Desk desk("SCOTT", "tiger");
    TfrmSQL* window = TfrmSQL::Open(desk.form);
    answerEverything();
    QString script;
    for (int i = 0; i < kInvalidProcedures; ++i)
        script += QStringLiteral("ALTER PROCEDURE SCOTT.RC_P%1 COMPILE;\r\n/\r\n").arg(i, 4, 10, QLatin1Char('0'));
    for (auto _ : state) {
        state.PauseTiming();
        invalidateProcedures(*desk.form);
        window->txtSQL->SetText(script);
        window->txtSQL->setModified(false);
        state.ResumeTiming();
        window->actExecExecute();
    }
    state.counters["objects"] = kInvalidProcedures;
}

} // namespace

BENCHMARK(popupOverTenThousand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(scriptTablesToFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(searchTables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(recompileScriptInSqlWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(recompileCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    bench::UseTemporaryHome(folder().path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    GlobalOption.ShowLevel0 = GlobalOption.ShowLevel1 = true;
    for (bool* shown : { &GlobalOption.ShowTable, &GlobalOption.ShowIndex, &GlobalOption.ShowProc,
             &GlobalOption.ShowSeq, &GlobalOption.ShowConst })
        *shown = true;
    GlobalOption.TempDir = folder().path() + "/temp/";
    const int result = bench::RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}
