// Figures of the stored-source editor on the embedded database: compiling a 5,000-line package body from the
// editor up to its error list filled, with one compilation error and with none.
#include "benchdatabase.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "objecteditors/fsource.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "sqleditor/memo/klmemo.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBodyLines = 5000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A package body of about `lines` lines: small procedures, one of which reads an undeclared name when asked.
QStringList packageBody(int lines, bool withError)
{
    QStringList body { "CREATE OR REPLACE PACKAGE BODY SCOTT.BIG_PKG IS" };
    for (int p = 1; body.size() < lines - 2; ++p) {
        const QString name = QStringLiteral("P%1").arg(p);
        body << "  PROCEDURE " + name + "(A IN NUMBER, B OUT NUMBER) IS"
             << "    V NUMBER := 0;"
             << "  BEGIN"
             << "    V := A * 2;"
             << "    IF V > 10 THEN" << (withError && p == 300 ? "      V := UNKNOWN_VALUE;" : "      V := V - 1;")
             << "    END IF;"
             << "    B := V;"
             << "  END " + name + ";";
    }
    body << "END BIG_PKG;"
         << "/";
    return body;
}

void compileBody(benchmark::State& state, bool withError)
{
    bench::PrepareDatabase(folder().path(), {}, [] {
        auto scott = bench::Logon("SCOTT", "tiger");
        bench::ExecAll(*scott,
            { "CREATE OR REPLACE PACKAGE BIG_PKG IS PROCEDURE P1(A IN NUMBER, B OUT NUMBER); END;",
                "CREATE OR REPLACE PACKAGE BODY BIG_PKG IS PROCEDURE P1(A IN NUMBER, B OUT NUMBER) IS BEGIN B := A; "
                "END; END;" });
    });
    std::unique_ptr<TfrmObject> window(TfrmObject::Create(nullptr, "KLDEMO", "SCOTT", "tiger", 0, QString(), 0));
    auto* editor = dynamic_cast<TfrmSource*>(window->OpenObject(54, "SCOTT", "BIG_PKG", omSource, false, 0));
    if (!editor) {
        state.SkipWithError("the editor did not open");
        return;
    }
    const QStringList body = packageBody(kBodyLines, withError);
    int errors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor->txtSQL->SetLines(body);
        state.ResumeTiming();
        editor->Compile(nullptr);
        errors = editor->lstError->count();
    }
    state.counters["lines"] = body.size();
    state.counters["errors"] = errors;
}

} // namespace

BENCHMARK_CAPTURE(compileBody, withError, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(compileBody, valid, false)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    bench::UseTemporaryHome(folder().path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    shellHooks().isConnectionWindow
        = [](const QWidget* child) { return qobject_cast<const TfrmObject*>(child) != nullptr; };
    RegisterSourceEditor(connectionsHooks());
    // The messages after each compile are answered at once.
    SetModalHandler([](const TModalPrompt&) { return TModalAnswer { IDOK }; });
    const int result = bench::RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}
