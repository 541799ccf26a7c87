// Figures of the table editor on the embedded database: opening the editor on a table of 200 columns with 20
// indexes, 30 constraints and 5 triggers, up to the window filled (columns, comments, the constraint, index and
// trigger list, storage), and the dictionary reading alone; the re-creation of a table of 100,000 rows with its
// dependents, beside the INSERT ... SELECT of its rows alone; the index editor on an index of a schema of 2,500
// tables, up to the window shown with its pages filled, and the DDL of an edited index.
#include "benchdatabase.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "shell/forms/klabort.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "tableeditors/indexspace/findex.h"
#include "tableeditors/indexspace/indexddl.h"
#include "tableeditors/storage/rstorage.h"
#include "tableeditors/table/ftable.h"
#include "tableeditors/table/tableddloptions.h"
#include "tableeditors/table/tabledictionary.h"
#include "tableeditors/table/tablerebuild.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kColumns = 200;
constexpr int kIndexes = 20;
constexpr int kChecks = 19;
constexpr int kUniques = 5;
constexpr int kForeignKeys = 5;
constexpr int kTriggers = 5;
constexpr int kBigRows = 100000;
constexpr int kSchemaTables = 2500;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString column(int i)
{
    return QStringLiteral("COL_%1").arg(i, 3, 10, QLatin1Char('0'));
}

// SCOTT.WIDE: 200 columns of the common types, each with a comment; a primary key, 5 unique keys, 5 foreign keys to
// DEPT and 19 checks (30 constraints); 20 indexes of their own; 5 triggers.
void buildWideTable()
{
    auto scott = bench::Logon("SCOTT", "tiger");
    QStringList columns { QStringLiteral("ID NUMBER(10) NOT NULL") };
    static const char* const types[] = { "VARCHAR2(40)", "NUMBER(10,2)", "DATE", "VARCHAR2(20 CHAR)", "NUMBER(2)",
        "TIMESTAMP(6)", "CHAR(2)", "NVARCHAR2(30)" };
    for (int i = 1; i < kColumns; ++i)
        columns.append(column(i) + u' ' + QString::fromLatin1(types[i % std::size(types)]));
    QStringList statements { QStringLiteral("CREATE TABLE WIDE (") + columns.join(QStringLiteral(", ")) + u')' };
    statements.append(QStringLiteral("ALTER TABLE WIDE ADD CONSTRAINT PK_WIDE PRIMARY KEY (ID)"));
    for (int i = 0; i < kUniques; ++i) {
        statements.append(QStringLiteral("ALTER TABLE WIDE ADD CONSTRAINT UK_WIDE_%1 UNIQUE (%2, %3)")
                              .arg(i)
                              .arg(column(8 * i + 1), column(8 * i + 2)));
    }
    for (int i = 0; i < kForeignKeys; ++i) {
        statements.append(QStringLiteral("ALTER TABLE WIDE ADD CONSTRAINT FK_WIDE_%1 FOREIGN KEY (%2) REFERENCES DEPT")
                              .arg(i)
                              .arg(column(8 * (i + 10) + 4)));
    }
    for (int i = 0; i < kChecks; ++i) {
        statements.append(
            QStringLiteral("ALTER TABLE WIDE ADD CONSTRAINT CK_WIDE_%1 CHECK (%2 >= 0)").arg(i).arg(column(8 * i + 2)));
    }
    for (int i = 0; i < kIndexes; ++i)
        statements.append(QStringLiteral("CREATE INDEX IX_WIDE_%1 ON WIDE (%2)").arg(i).arg(column(8 * i + 3)));
    for (int i = 0; i < kTriggers; ++i) {
        statements.append(
            QStringLiteral("CREATE TRIGGER TRG_WIDE_%1 BEFORE INSERT ON WIDE FOR EACH ROW BEGIN :NEW.%2 := 0; END;")
                .arg(i)
                .arg(column(8 * i + 2)));
    }
    statements.append(QStringLiteral("COMMENT ON TABLE WIDE IS '幅の広い表'"));
    for (int i = 0; i < kColumns; ++i)
        statements.append(QStringLiteral("COMMENT ON COLUMN WIDE.%1 IS '列 %2'").arg(i == 0 ? "ID" : column(i)).arg(i));
    bench::ExecAll(*scott, statements);
}

// SCOTT.BIG with its rows and what a re-creation brings back beside them: two indexes, a check, a trigger, a grant
// and comments.
void buildBigTable()
{
    bench::CreateBigTable(kBigRows);
    bench::ExecAll(*bench::Logon("SCOTT", "tiger"),
        { "CREATE INDEX IX_BIG_NAME ON BIG (NAME)", "CREATE INDEX IX_BIG_CREATED ON BIG (CREATED, AMOUNT)",
            "ALTER TABLE BIG ADD CONSTRAINT CK_BIG_AMOUNT CHECK (AMOUNT >= 0)",
            "CREATE TRIGGER TRG_BIG BEFORE INSERT ON BIG FOR EACH ROW BEGIN :NEW.NOTE := NVL(:NEW.NOTE, 'none'); END;",
            "GRANT SELECT ON BIG TO KLADMIN", "COMMENT ON TABLE BIG IS 'big'",
            "COMMENT ON COLUMN BIG.NAME IS 'name'" });
}

// The user MANY with 2,500 tables (and sequences beside them), each table with its primary key; T0 also has a
// composite index of its own on three columns.
void buildManyTables()
{
    bench::CreateManySchema(4 * kSchemaTables);
    bench::ExecAll(*bench::Logon("KLADMIN", "kladmin"),
        { "ALTER TABLE MANY.T0 ADD (AMOUNT NUMBER, CREATED DATE)",
            "CREATE INDEX MANY.IX_T0 ON MANY.T0 (TEXT, AMOUNT, CREATED) PCTFREE 20" });
}

void prepareDatabase()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("wide-table"), buildWideTable);
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("big-table"), buildBigTable);
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("many-tables"), buildManyTables);
}

TfrmObject* logonScott()
{
    return TfrmObject::Create(nullptr, "KLDEMO", "SCOTT", "tiger", 0, QString(), 0);
}

// From the editor's construction to its definition page filled from the dictionary.
void openWideTable(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonScott());
    const TOpenArgs args { 45, QStringLiteral("SCOTT"), QStringLiteral("WIDE"), omDefine, 0 };
    int rows = 0;
    for (auto _ : state) {
        QWidget* editor = TfrmTable::Create(*form, args);
        state.PauseTiming();
        auto* table = qobject_cast<TfrmTable*>(editor);
        rows = table ? int(table->Loaded().Columns.size() + table->Loaded().Constraints.size()
                   + table->Loaded().Indexes.size() + table->Loaded().Triggers.size())
                     : 0;
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["items"] = rows;
}

TfrmObject* logonMany()
{
    return TfrmObject::Create(nullptr, "KLDEMO", "MANY", "many", 0, QString(), 0);
}

TfrmIndex* openManyIndex(TfrmObject& form)
{
    return qobject_cast<TfrmIndex*>(
        TfrmIndex::Create(form, { 46, QStringLiteral("MANY"), QStringLiteral("IX_T0"), omDefine, 0 }));
}

// From the index editor's construction to its window shown with the definition and storage pages filled.
void openIndexOfManyTables(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonMany());
    int columns = 0;
    for (auto _ : state) {
        TfrmIndex* editor = openManyIndex(*form);
        editor->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        columns = editor->lstIdxCol->count();
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["columns"] = columns;
}

// The statements of an edited index, from the controls: a changed PCTFREE and a column taken out, which only a
// re-creation makes.
void editedIndexDdl(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonMany());
    std::unique_ptr<TfrmIndex> editor(openManyIndex(*form));
    const TIndexDefinition loaded = editor->State();
    editor->fraStorage->txtPctFree->setText(QStringLiteral("30"));
    TIndexScriptContext context;
    context.Storage = editor->fraStorage->Context();
    qsizetype lines = 0;
    for (auto _ : state) {
        TIndexDefinition index = editor->State();
        QStringList ddl = IndexAlterScript(index, loaded, context);
        index.Columns.removeLast();
        ddl += IndexDropScript(index.Schema, index.Name) + IndexCreateScript(index, context);
        lines = ddl.size();
        benchmark::DoNotOptimize(ddl);
    }
    state.counters["lines"] = double(lines);
}

// The dictionary reading alone, without the window.
void readWideTable(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonScott());
    TTableDictionary dictionary(*form);
    for (auto _ : state)
        benchmark::DoNotOptimize(dictionary.Read(QStringLiteral("SCOTT"), QStringLiteral("WIDE")));
}

// The apply step of a change only a re-creation makes (two columns swapped): backup copy, DROP, CREATE, the copy
// back, the indexes, the check, the trigger, the grant and the comments, then the row count check and the backup's
// DROP.
void rebuildBigTable(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonScott());
    TTableDictionary dictionary(*form);
    TTableApplyResult result = TTableApplyResult::Kept;
    for (auto _ : state) {
        state.PauseTiming();
        TTableApplyRequest request;
        request.Loaded = dictionary.Read(QStringLiteral("SCOTT"), QStringLiteral("BIG")).value();
        request.Table = request.Loaded;
        request.Table.Columns.swapItemsAt(1, 2);
        request.Options = TableCreateOptions(*form, dictionary, request.Table, smShow, false, true);
        state.ResumeTiming();
        result = ApplyTableChange(*form, std::move(request));
    }
    state.counters["reloaded"] = result == TTableApplyResult::Reload ? 1 : 0;
}

// The rows alone: INSERT ... SELECT of the table into an empty copy and its COMMIT.
void copyBigRows(benchmark::State& state)
{
    prepareDatabase();
    const auto scott = bench::Logon("SCOTT", "tiger");
    for (auto _ : state) {
        state.PauseTiming();
        bench::DropTable(*scott, QStringLiteral("BIG_COPY"));
        bench::ExecAll(*scott, { "CREATE TABLE BIG_COPY AS SELECT * FROM BIG WHERE 1 = 0" });
        state.ResumeTiming();
        bench::ExecAll(*scott, { "INSERT INTO BIG_COPY SELECT * FROM BIG", "COMMIT" });
    }
}

} // namespace

BENCHMARK(copyBigRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(rebuildBigTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(readWideTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(openWideTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(openIndexOfManyTables)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(editedIndexDdl)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    bench::UseTemporaryHome(folder().path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    GlobalOption.TempDir = folder().path() + "/temp/";
    GlobalOption.DefTopRecord = 1000;
    GlobalOption.ShowDDL = false;
    GlobalOption.CloseDDL = true;
    GlobalOption.BackupData = true;
    // The scripts of the dependents a re-creation brings back, as the program registers them.
    RegisterTableScriptGenerators(connectionsHooks());
    const int result = bench::RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}
