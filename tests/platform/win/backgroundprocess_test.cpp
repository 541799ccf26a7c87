#include "platform/win/backgroundprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform::win;

TEST(BackgroundProcess, TheCallersThreadGoesOnWhileTheProgramRunsAndGetsItsEnd)
{
    BackgroundProcess process;
    QSignalSpy finished(&process, &BackgroundProcess::finished);
    ASSERT_TRUE(process.start({ .program = "/bin/sh",
        .arguments = { "-c", "read line; echo \"got $line\"; sleep 0.3; exit 4" },
        .standardInput = "input\n" }));
    EXPECT_TRUE(process.isRunning());
    EXPECT_FALSE(process.start({ .program = "/bin/true" })) << "one run at a time";
    EXPECT_EQ(finished.count(), 0) << "start returns before the program ends";
    ASSERT_TRUE(finished.wait(10000));
    const auto result = finished.first().at(0).value<ProcessResult>();
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(finished.first().at(1).toStringList(), QStringList({ "got input" }));

    ASSERT_TRUE(process.start({ .program = "/no/such/program" }));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.last().at(0).value<ProcessResult>().started);
}

TEST(BackgroundProcess, DestroyingItEndsAProgramStillRunning)
{
    QElapsedTimer timer;
    timer.start();
    {
        BackgroundProcess process;
        ASSERT_TRUE(process.start({ .program = "/bin/sleep", .arguments = { "30" } }));
    }
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(BackgroundProcess, AStoppedRunEndsAndSaysItWasStopped)
{
    BackgroundProcess process;
    QSignalSpy finished(&process, &BackgroundProcess::finished);
    ASSERT_TRUE(process.start({ .program = "/bin/sh", .arguments = { "-c", "echo begun; exec sleep 600" } }));
    QSignalSpy lines(&process, &BackgroundProcess::line);
    ASSERT_TRUE(lines.wait(60000)) << "the program runs";
    process.stop();
    // the bound only keeps a stop that does nothing from hanging the test
    ASSERT_TRUE(finished.wait(60000));
    const auto result = finished.first().at(0).value<ProcessResult>();
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(process.isRunning());
    process.stop(); // no run: nothing to do
}
