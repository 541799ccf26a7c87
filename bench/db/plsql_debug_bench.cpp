// Figure of the PL/SQL debugger on the embedded database: the time of one debugger step (a CONTINUE to the next
// line, as the debugger window sends it) while a target session runs a procedure on a thread of its own.
#include "benchdatabase.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <thread>

using namespace platform::db;

namespace {

const QString kContinue = QStringLiteral(
    "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n"
    "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
    "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\n"
    "  :LINE := RUNTIME_INFO.LINE#;\n  :TERMINATED := RUNTIME_INFO.TERMINATED;\n  :NAME := RUNTIME_INFO.PROGRAM.NAME;\n"
    "END;");

// One step of the debugger: CONTINUE with break_next_line, answered when the target stops at its next line.
void plsqlDebuggerStep(benchmark::State& state)
{
    bench::PrepareDatabase(bench::DatabaseFolder(), QString(), [] {});
    auto target = bench::Logon("SCOTT", "tiger");
    auto debugger = bench::Logon("SCOTT", "tiger");
    bench::Exec(*target,
        "CREATE OR REPLACE PROCEDURE bench_steps IS\n  n NUMBER := 0;\nBEGIN\n  FOR i IN 1 .. 100000 LOOP\n"
        "    n := n + 1;\n  END LOOP;\nEND;");
    Query init(target.get());
    init.setSql("BEGIN :ID := DBMS_DEBUG.INITIALIZE; DBMS_DEBUG.DEBUG_ON; END;");
    init.paramByName("ID").setAsWideString(QString());
    init.execSql();
    const QString id = init.paramByName("ID").value().toString();
    std::thread worker([&] { bench::Exec(*target, "BEGIN bench_steps; DBMS_DEBUG.DEBUG_OFF; END;"); });
    bench::Exec(*debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION('%1'); END;").arg(id));
    Query step(debugger.get());
    step.setSql(kContinue);
    const auto continueWith = [&](int flag) {
        step.paramByName("FLAG").setAsInteger(flag);
        for (const char* name : { "RET", "LINE", "TERMINATED" })
            step.paramByName(name).setAsInteger(0);
        step.paramByName("NAME").setAsWideString(QString());
        step.execSql();
    };
    continueWith(12); // into the procedure
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        continueWith(32);
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    state.counters["worst_ms"] = worst;
    state.counters["line"] = step.paramByName("LINE").value().toDouble();
    state.counters["ret"] = step.paramByName("RET").value().toDouble();
    state.counters["terminated"] = step.paramByName("TERMINATED").value().toDouble();
    bench::Exec(*debugger, "BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
    worker.join();
}
BENCHMARK(plsqlDebuggerStep)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
