#include "support/embeddedfixture.h"

#include "workbench/fsqlworker.h"

#include <QTimer>

namespace {

using SqlWorkerTest = EmbeddedTest;

TEST_F(SqlWorkerTest, WorkRunsOffTheGuiThreadWhileEventsAreHandled)
{
    auto scott = logon("SCOTT", "tiger");
    TSqlWorker worker;
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    std::thread::id workThread;
    worker.Run([&] {
        workThread = std::this_thread::get_id();
        exec(*scott, "BEGIN DBMS_LOCK.SLEEP(0.2); END;");
    });
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(worker.Running());

    // What the work throws reaches the caller.
    EXPECT_EQ(oraCode([&] { worker.Run([&] { exec(*scott, "SELECT * FROM NO_SUCH_TABLE"); }); }), 942);
}

TEST_F(SqlWorkerTest, StopCancelsTheRunningStatement)
{
    auto scott = logon("SCOTT", "tiger");
    TSqlWorker worker;
    QTimer::singleShot(100, [&] { worker.Stop(scott.get()); });
    const int code = oraCode([&] { worker.Run([&] { exec(*scott, "BEGIN LOOP NULL; END LOOP; END;"); }); });
    EXPECT_EQ(code, 1013);
    EXPECT_TRUE(worker.Stopped());
    worker.Reset();
    EXPECT_FALSE(worker.Stopped());
    // The session goes on.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM EMP"), "14");
}

} // namespace
