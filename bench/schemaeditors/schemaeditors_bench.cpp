// Figures of the view editor on the embedded database: opening the editor on a view of a table of 100 columns, up
// to its definition page filled (columns, comments), and up to its data page showing the first rows; the view's
// script for the script output.
#include "benchdatabase.h"
#include "benchwindows.h"
#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "schemaeditors/view/fview.h"
#include "shell/settings/kloption.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 2000;

// SCOTT.WIDE100 of 100 columns of the common types with 2,000 rows, and the view WIDE100_V on all of its columns,
// each column of the view with a comment.
void buildWideView()
{
    auto scott = bench::Logon("SCOTT", "tiger");
    static const char* const types[]
        = { "VARCHAR2(40)", "NUMBER(10,2)", "DATE", "VARCHAR2(20 CHAR)", "NUMBER(2)", "TIMESTAMP(6)", "CHAR(2)" };
    QStringList columns { QStringLiteral("ID NUMBER(10) NOT NULL") };
    QStringList names { QStringLiteral("ID") };
    for (int i = 1; i < kColumns; ++i) {
        names.append(QStringLiteral("C%1").arg(i));
        columns.append(names.last() + u' ' + QString::fromLatin1(types[(i - 1) % std::size(types)]));
    }
    QStringList statements { QStringLiteral("CREATE TABLE WIDE100 (") + columns.join(QStringLiteral(", ")) + u')',
        QStringLiteral("INSERT INTO WIDE100 (ID, C1) SELECT LEVEL, 'row ' || LEVEL FROM DUAL CONNECT BY LEVEL <= ")
            + QString::number(kRows),
        QStringLiteral("COMMIT"),
        QStringLiteral("CREATE VIEW WIDE100_V AS SELECT ") + names.join(QStringLiteral(", "))
            + QStringLiteral(" FROM WIDE100"),
        QStringLiteral("COMMENT ON TABLE WIDE100_V IS '幅の広いビュー'") };
    for (const QString& name : std::as_const(names))
        statements.append(QStringLiteral("COMMENT ON COLUMN WIDE100_V.%1 IS '列 %1'").arg(name));
    bench::ExecAll(*scott, statements);
}

TfrmObject* logonScott()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QStringLiteral("wide-view"), buildWideView);
    return TfrmObject::Create(nullptr, "KLDEMO", "SCOTT", "tiger", 0, QString(), 0);
}

// From the editor's construction to the page of the open mode filled.
void openWideView(benchmark::State& state, TOpenMode mode)
{
    std::unique_ptr<TfrmObject> form(logonScott());
    const TOpenArgs args { 47, QStringLiteral("SCOTT"), QStringLiteral("WIDE100_V"), mode, 0 };
    int columns = 0;
    for (auto _ : state) {
        QWidget* editor = TfrmView::Create(*form, args);
        state.PauseTiming();
        auto* view = qobject_cast<TfrmView*>(editor);
        columns = view ? view->grdColumn->RowCount() - 1 : 0;
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["columns"] = columns;
}

void openWideViewDefinition(benchmark::State& state)
{
    openWideView(state, omDefine);
}

void openWideViewData(benchmark::State& state)
{
    openWideView(state, omData);
}

// The view's CREATE script with its comments, read from the dictionary, as the script output writes it.
void wideViewScript(benchmark::State& state)
{
    std::unique_ptr<TfrmObject> form(logonScott());
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList script = TfrmView::GetScript(*form, QStringLiteral("SCOTT"), QStringLiteral("WIDE100_V"));
        lines = script.size();
        benchmark::DoNotOptimize(script);
    }
    state.counters["lines"] = double(lines);
}

} // namespace

BENCHMARK(openWideViewDefinition)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(openWideViewData)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(wideViewScript)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunWindowBenchmarks(argc, argv, [] { GlobalOption.DefTopRecord = 1000; });
}
