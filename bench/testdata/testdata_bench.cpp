// Test-data generation into the embedded database: a million rows of a ten-column table with mixed rules,
// against INSERT ... SELECT ... CONNECT BY producing rows of the same types in the same engine.
#include "benchdatabase.h"
#include "platform/db/query.h"
#include "testdata/datagendictionary.h"
#include "testdata/datagenrun.h"
#include "testdata/randomsource.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000000;

const QString kTable = QStringLiteral("CREATE TABLE GEN10 (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(20), CODE CHAR(8), "
                                      "AMOUNT NUMBER(9,2), QTY NUMBER(6), MADE DATE, KIND VARCHAR2(10), "
                                      "MAIL VARCHAR2(40), NOTE VARCHAR2(30), FLAG NUMBER(1))");

// Logs nothing, never asks and is never interrupted.
class SilentFeedback : public TRunFeedback
{
public:
    void Log(const QString&) override { }
    bool AskContinue(const QString&) override { return true; }
    void ShowError(const QString&) override { }
    bool EscapePressed() override { return false; }
};

std::unique_ptr<platform::db::Connection> freshTable()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), {}, [] {});
    auto c = bench::Logon("SCOTT", "tiger");
    bench::DropTable(*c, "GEN10");
    bench::ExecAll(*c, { kTable });
    return c;
}

QList<TColParams> mixedRules(platform::db::Connection& c)
{
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(c).Columns("SCOTT", "GEN10"))
        rules << entry.Rule;
    rules[0].SetType = stSeqNum;
    rules[0].NumFrom = 1;
    rules[0].Marume = 1;
    rules[1].SetType = stRandStr;
    rules[2].SetType = stSeqNum;
    rules[2].NumFrom = 1;
    rules[2].Marume = 1;
    rules[2].StrFull = true;
    rules[3].SetType = stRandNum;
    rules[3].NumTo = 100000;
    rules[4].SetType = stRandNum;
    rules[4].NullPar = 10;
    rules[5].SetType = stRandDate;
    rules[5].DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    rules[5].DateTo = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    rules[6].SetType = stIn;
    rules[6].Variable = { "A", "B", "C", "D", "E" };
    rules[7].SetType = stRandStr;
    rules[7].StrType = strMail;
    rules[8].SetType = stVar;
    rules[8].Variable = { "'generated'" };
    rules[9].SetType = stRandNum;
    rules[9].NumTo = 2;
    return rules;
}

// nowait:1 commits the batches with COMMIT WRITE BATCH NOWAIT, as a run does; nowait:0 with a COMMIT that waits for
// the log each time.
void generatorInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto c = freshTable();
        SilentFeedback feedback;
        TRandomSource random(1);
        TDataGenRun run(*c, feedback, random, mixedRules(*c),
            { "SCOTT", "GEN10", "\"SCOTT\".\"GEN10\"", { "ID" }, false, state.range(0) != 0 });
        state.ResumeTiming();
        run.RunInsert(kRows, 500);
    }
}

void insertSelectConnectBy(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto c = freshTable();
        state.ResumeTiming();
        bench::ExecAll(*c,
            { "INSERT INTO GEN10 SELECT LEVEL, 'N' || LEVEL, LPAD(LEVEL, 8, '0'), MOD(LEVEL * 7, 10000000) / 100, "
              "MOD(LEVEL, 999999), TO_DATE('2020-01-01', 'YYYY-MM-DD') + MOD(LEVEL, 2000), 'K' || MOD(LEVEL, 5), "
              "'a' || LEVEL || '@example.co.jp', 'generated', MOD(LEVEL, 2) FROM DUAL CONNECT BY LEVEL <= 1000000" });
        c->commit();
    }
}

} // namespace

BENCHMARK(insertSelectConnectBy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(generatorInsert)->ArgName("nowait")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
