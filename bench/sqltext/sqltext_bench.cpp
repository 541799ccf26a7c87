/*
 * Measures comment stripping, parsing and formatting of SQL on generated scripts of 2, 20 and 200
 * megabytes. The three benchmarks take their text from ScriptOfMegabytes before their timed loops
 * and report throughput from its UTF-8 size. The script is shared static state: a reference to it
 * holds only until another size is asked for.
 */
#include "scriptgenerator.h"

#include "sqleditor/klparser.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/sqlformatter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// One generated script at a time: the 200 MB one leaves no room for others.
const GeneratedScript& ScriptOfMegabytes(qint64 megabytes)
{
    // No benchmark asks for -1, so the first call generates. Later calls with the same size, as
    // when the library looks for its iteration count, reuse the script.
    static qint64 current = -1;
    static std::unique_ptr<GeneratedScript> script;
    if (current != megabytes) {
        // Frees the old script before the new one is built; assigning alone would hold both in
        // memory for a while.
        script.reset();
        script = std::make_unique<GeneratedScript>(GenerateScript(megabytes * kMegabyte));
        current = megabytes;
    }
    return *script;
}

void BM_StripScriptComments(benchmark::State& state)
{
    const GeneratedScript& script = ScriptOfMegabytes(state.range(0));
    for (auto _ : state) {
        // The caller's lines are its own (split from the editor's text), so the stripper may change them in place.
        state.PauseTiming();
        QStringList lines = script.text.split(u'\n');
        state.ResumeTiming();
        StripScriptComments(lines, false);
        benchmark::DoNotOptimize(lines.size());
        state.PauseTiming();
        // Empties the list while the clock is stopped; otherwise its release at the end of the
        // loop body would be timed.
        lines = QStringList();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * script.utf8Bytes);
}

void BM_ParseStatement(benchmark::State& state)
{
    const GeneratedScript& script = ScriptOfMegabytes(state.range(0));
    for (auto _ : state) {
        qint64 tables = 0;
        for (const QString& statement : script.statements) {
            // Fresh result containers for each statement, so no statement sees what an earlier one
            // left; building them is part of the time.
            TklParseList columns, tableList, orders;
            QStringList conditions, groups, havings;
            QString viewName;
            try {
                ParseStatement(statement, columns, tableList, orders, conditions, groups, havings, QString(), viewName);
            } catch (const ESQLParseError&) {
            }
            tables += tableList.Count();
        }
        benchmark::DoNotOptimize(tables);
    }
    state.SetBytesProcessed(state.iterations() * script.utf8Bytes);
}

void BM_FormatSQL(benchmark::State& state)
{
    const GeneratedScript& script = ScriptOfMegabytes(state.range(0));
    const TSQLFormatOption option;
    for (auto _ : state) {
        // The result is released at the end of the loop body, so freeing it is timed too.
        const QString formatted = FormatSQL(script.text, option);
        benchmark::DoNotOptimize(formatted.size());
    }
    state.SetBytesProcessed(state.iterations() * script.utf8Bytes);
}

} // namespace

BENCHMARK(BM_StripScriptComments)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStatement)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatSQL)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
