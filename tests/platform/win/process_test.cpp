#include "platform/win/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

using namespace platform::win;

namespace {

struct CollectedRun
{
    ProcessResult result;
    QStringList output;
    QStringList error;
};

CollectedRun run(const ProcessRequest& request)
{
    CollectedRun collected;
    collected.result = runProcess(request, [&](OutputStream stream, const QString& line) {
        (stream == OutputStream::Output ? collected.output : collected.error).append(line);
    });
    return collected;
}

ProcessRequest shellScript(const QString& script)
{
    return { .program = "/bin/sh", .arguments = { "-c", script } };
}

TEST(ProcessRunner, KeepsStreamsApartWithLastUnterminatedLinesAndReportsTheExitCode)
{
    ProcessRequest request = shellScript("printf 'out1\\nout-' ; printf 'err1\\r\\nerr-' >&2 ;"
                                         "printf 'tail' ; printf 'end' >&2 ; exit 3");
    const CollectedRun collected = run(request);

    EXPECT_TRUE(collected.result.started);
    EXPECT_FALSE(collected.result.crashed);
    EXPECT_EQ(collected.result.exitCode, 3);
    EXPECT_EQ(collected.output, QStringList({ "out1", "out-tail" }));
    EXPECT_EQ(collected.error, QStringList({ "err1", "err-end" }));
}

TEST(ProcessRunner, SetsEnvironmentForTheChildOnly)
{
    qputenv("KL_PROCESS_TEST", "parent");
    ProcessRequest request = shellScript("echo \"$KL_PROCESS_TEST\"; echo \"$KL_PROCESS_OTHER\"");
    request.environment = { { "KL_PROCESS_TEST", "child value" }, { "KL_PROCESS_OTHER", "other" } };

    EXPECT_EQ(run(request).output, QStringList({ "child value", "other" }));
    EXPECT_EQ(qgetenv("KL_PROCESS_TEST"), "parent");
    EXPECT_FALSE(qEnvironmentVariableIsSet("KL_PROCESS_OTHER"));
    EXPECT_EQ(run(shellScript("echo \"$KL_PROCESS_TEST\"")).output, QStringList({ "parent" }));
    qunsetenv("KL_PROCESS_TEST");
}

TEST(ProcessRunner, PassesArgumentsVerbatimWithoutAShell)
{
    const QStringList arguments = { "a b", "$HOME", "; echo injected", "\"quoted\"", "*", "" };
    ProcessRequest request { .program = "printf", .arguments = QStringList { "[%s]\\n" } + arguments };

    const CollectedRun collected = run(request);
    EXPECT_EQ(collected.output, QStringList({ "[a b]", "[$HOME]", "[; echo injected]", "[\"quoted\"]", "[*]", "[]" }));
    EXPECT_EQ(collected.result.exitCode, 0);
}

TEST(ProcessRunner, DrainsLargeOutputOnBothStreamsWithoutDeadlock)
{
    constexpr int kLines = 100000; // 50 bytes a line: 5 MB on each stream
    const QString line(49, u'x');
    ProcessRequest request = shellScript(QString("yes %1 | head -n %2 >&2 & yes %1 | head -n %2; wait;"
                                                 "printf last; printf last >&2")
                                             .arg(line)
                                             .arg(kLines));

    const CollectedRun collected = run(request);
    ASSERT_EQ(collected.output.size(), kLines + 1);
    ASSERT_EQ(collected.error.size(), kLines + 1);
    EXPECT_EQ(collected.output.count(line), kLines);
    EXPECT_EQ(collected.error.count(line), kLines);
    EXPECT_EQ(collected.output.last(), "last");
    EXPECT_EQ(collected.error.last(), "last");
}

TEST(ProcessRunner, RunsWithoutAHandler)
{
    const ProcessResult result = runProcess(shellScript("echo dropped; echo dropped >&2; exit 7"), {});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 7);
}

TEST(ProcessRunner, WritesStandardInputAndOtherwiseGivesAnEmptyInput)
{
    ProcessRequest withInput { .program = "cat", .standardInput = "secret\nsecond line" };
    EXPECT_EQ(run(withInput).output, QStringList({ "secret", "second line" }));

    const CollectedRun withoutInput = run({ .program = "cat" });
    EXPECT_TRUE(withoutInput.result.started);
    EXPECT_TRUE(withoutInput.output.isEmpty());
    EXPECT_EQ(withoutInput.result.exitCode, 0);
}

TEST(ProcessRunner, ReportsAProgramThatCannotStart)
{
    for (const QString& program :
        { QString("/nonexistent/kl-no-such-tool"), QString("kl-no-such-tool-xyz"), QString() }) {
        const CollectedRun collected = run({ .program = program, .arguments = { "x" } });
        EXPECT_FALSE(collected.result.started) << program.toStdString();
        EXPECT_FALSE(collected.result.errorText.isEmpty());
        EXPECT_TRUE(collected.output.isEmpty());
        EXPECT_TRUE(collected.error.isEmpty());
    }
}

TEST(ProcessRunner, ReportsACrash)
{
    const CollectedRun collected = run(shellScript("echo before; kill -9 $$"));
    EXPECT_TRUE(collected.result.started);
    EXPECT_TRUE(collected.result.crashed);
    EXPECT_EQ(collected.output, QStringList({ "before" }));
}

TEST(ProcessRunner, DecodesOutputInTheGivenCodePage)
{
    ProcessRequest request = shellScript("printf '\\223\\372\\226\\173\\n\\203\\145\\203\\130\\203\\147'");
    request.outputEncoding = "Shift_JIS";
    EXPECT_EQ(run(request).output, QStringList({ "日本", "テスト" }));
}

} // namespace

TEST(ProcessRunner, EndsAChildWhenItIsNoLongerWaitedFor)
{
    ProcessRequest request = shellScript("echo started; exec sleep 30");
    int asked = 0;
    request.keepWaiting = [&asked] { return ++asked < 3; };
    QElapsedTimer timer;
    timer.start();
    const CollectedRun collected = run(request);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(collected.result.stopped);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(collected.output, QStringList({ "started" }));

    request = shellScript("exit 0");
    request.keepWaiting = [] { return true; };
    EXPECT_FALSE(run(request).result.stopped);
}

// The stand-in for the program in the test below: a process of this test program that runs the command named by
// KL_PROCESS_CHILD_SCRIPT through runProcess and waits for it. Skipped in an ordinary run.
TEST(ProcessRunnerChild, RunsTheScriptItWasGiven)
{
    const QString script = qEnvironmentVariable("KL_PROCESS_CHILD_SCRIPT");
    if (script.isEmpty())
        GTEST_SKIP() << "runs only as the child of EndsItsChildWhenTheProgramIsKilled";
    runProcess(shellScript(script), {});
}

// Killing the program while a tool it started runs ends the tool too: no tool goes on alone.
TEST(ProcessRunner, EndsItsChildWhenTheProgramIsKilled)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KL_PROCESS_CHILD_SCRIPT",
        "echo $$ > '" + pidFile + "'.part; mv '" + pidFile + "'.part '" + pidFile + "'; exec sleep 300");
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=ProcessRunnerChild.RunsTheScriptItWasGiven", "--gtest_also_run_disabled_tests" });
    ASSERT_TRUE(program.waitForStarted(-1));
    // generous bounds: they only keep a fault from hanging the test
    ASSERT_TRUE(QTest::qWaitFor([&pidFile] { return QFileInfo::exists(pidFile); }, 60000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t tool = file.readAll().trimmed().toInt();
    ASSERT_GT(tool, 0);
    const auto toolRuns = [tool] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(tool));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype state = text.lastIndexOf(')') + 2;
        return state < text.size() && text[state] != 'Z';
    };
    EXPECT_TRUE(toolRuns());
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished(-1);
    const bool ended = QTest::qWaitFor([&] { return !toolRuns(); }, 60000);
    EXPECT_TRUE(ended) << "the tool runs on after the program was killed";
    if (!ended)
        ::kill(tool, SIGKILL);
}
