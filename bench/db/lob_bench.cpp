// Figures of building a CLOB with DBMS_LOB.WRITEAPPEND, 32,000 characters at a time, to 4 MB and to 16 MB: in a
// temporary LOB written to its row at the end, and through the locator of a row's LOB. Appending costs in proportion
// to what it adds when the 16 MB build takes about 4 times the 4 MB one.
#include "benchdatabase.h"
#include "platform/db/query.h"

#include <benchmark/benchmark.h>

using namespace platform::db;

namespace {

constexpr int kPiece = 32000;

// Arguments: 0 for a temporary LOB, 1 for a row's locator; the size in MB.
void writeAppendClob(benchmark::State& state)
{
    const bool throughRow = state.range(0) == 1;
    const qint64 megabytes = state.range(1);
    const qint64 pieces = megabytes * 1024 * 1024 / kPiece;
    bench::PrepareDatabase(bench::DatabaseFolder(), QString(), [] {});
    auto c = bench::Logon("SCOTT", "tiger");
    bench::DropTable(*c, "LOB_BENCH");
    bench::Exec(*c, "CREATE TABLE LOB_BENCH (ID NUMBER, C CLOB)");
    const QString open = throughRow ? QStringLiteral("UPDATE LOB_BENCH SET C = EMPTY_CLOB() WHERE ID = 1; "
                                                     "SELECT C INTO L FROM LOB_BENCH WHERE ID = 1 FOR UPDATE;")
                                    : QStringLiteral("DBMS_LOB.CREATETEMPORARY(L, TRUE);");
    const QString close = throughRow ? QString() : QStringLiteral("UPDATE LOB_BENCH SET C = L WHERE ID = 1;");
    const QString block = QStringLiteral("DECLARE L CLOB; P VARCHAR2(32000) := RPAD('x', %1, 'x'); BEGIN %2 "
                                         "FOR I IN 1 .. %3 LOOP DBMS_LOB.WRITEAPPEND(L, %1, P); END LOOP; %4 "
                                         "COMMIT; END;")
                              .arg(kPiece)
                              .arg(open)
                              .arg(pieces)
                              .arg(close);
    for (auto _ : state) {
        bench::Exec(*c, "DELETE FROM LOB_BENCH");
        bench::Exec(*c, "INSERT INTO LOB_BENCH VALUES (1, NULL)");
        bench::Exec(*c, block);
    }
    Query length(c.get());
    length.setSql("SELECT DBMS_LOB.GETLENGTH(C) FROM LOB_BENCH");
    length.open();
    state.counters["chars"] = double(length.field(0).asInteger());
    bench::DropTable(*c, "LOB_BENCH");
}

} // namespace

BENCHMARK(writeAppendClob)->ArgsProduct({ { 0, 1 }, { 4, 16 } })->Unit(benchmark::kMillisecond)->Iterations(1);
