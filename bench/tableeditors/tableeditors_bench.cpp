// Figures of the table editor on the embedded database: opening the editor on a table of 200 columns with 20
// indexes, 30 constraints and 5 triggers, up to the window filled (columns, comments, the constraint, index and
// trigger list, storage), and the dictionary reading alone.
#include "benchdatabase.h"
#include "connections/fobject.h"
#include "shell/forms/klabort.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "tableeditors/ftable.h"
#include "tableeditors/tabledictionary.h"

#include <QApplication>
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

void prepareDatabase()
{
    bench::PrepareDatabase(folder().path(), QStringLiteral("wide-table"), buildWideTable);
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

// The dictionary reading alone, without the window.
void readWideTable(benchmark::State& state)
{
    prepareDatabase();
    std::unique_ptr<TfrmObject> form(logonScott());
    TTableDictionary dictionary(*form);
    for (auto _ : state)
        benchmark::DoNotOptimize(dictionary.Read(QStringLiteral("SCOTT"), QStringLiteral("WIDE")));
}

} // namespace

BENCHMARK(readWideTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(openWideTable)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    bench::UseTemporaryHome(folder().path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    GlobalOption.TempDir = folder().path() + "/temp/";
    GlobalOption.DefTopRecord = 1000;
    const int result = bench::RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}
