#include "shell/klconsole.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using platform::win::OutputStream;

namespace {

class RunConsoleToolTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("NLS_LANG", "AMERICAN_AMERICA.US7ASCII"); }
    void TearDown() override { qunsetenv("NLS_LANG"); }

    platform::win::ProcessResult run(const QString& program, const QStringList& arguments, const QString& nlsLang)
    {
        return RunConsoleTool(program, arguments, log, nlsLang);
    }

    QStringList output;
    QStringList error;
    QList<bool> waitCursorShown;
    const TConsoleLog log = [this](OutputStream stream, const QString& line) {
        waitCursorShown.append(QGuiApplication::overrideCursor() != nullptr);
        (stream == OutputStream::Output ? output : error).append(line);
    };
};

TEST_F(RunConsoleToolTest, CopiesBothStreamsAndGivesTheToolItsNlsLang)
{
    const auto result = run("/bin/sh",
        { "-c", "echo \"Export: $NLS_LANG\"; echo 'EXP-00056: warning' >&2; printf 'terminated'; exit 3" },
        "JAPANESE_JAPAN.JA16SJISTILDE");

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(output, QStringList({ "Export: JAPANESE_JAPAN.JA16SJISTILDE", "terminated" }));
    EXPECT_EQ(error, QStringList({ "EXP-00056: warning" }));
    EXPECT_EQ(qgetenv("NLS_LANG"), "AMERICAN_AMERICA.US7ASCII");
    EXPECT_EQ(waitCursorShown, QList<bool>({ true, true, true }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RunConsoleToolTest, BlankNlsLangLeavesTheInheritedValue)
{
    for (const QString& blank : { QString(), QString("  ") }) {
        output.clear();
        run("/bin/sh", { "-c", "echo \"$NLS_LANG\"" }, blank);
        EXPECT_EQ(output, QStringList({ "AMERICAN_AMERICA.US7ASCII" }));
    }
    qunsetenv("NLS_LANG");
    output.clear();
    run("/bin/sh", { "-c", "echo \"${NLS_LANG-unset}\"" }, " ");
    EXPECT_EQ(output, QStringList({ "unset" }));
}

TEST_F(RunConsoleToolTest, ToolThatCannotStartRunsNothing)
{
    const auto result = run("/nonexistent/bin/exp", { "parfile=exp.par" }, "JAPANESE_JAPAN.AL32UTF8");

    EXPECT_FALSE(result.started);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(qgetenv("NLS_LANG"), "AMERICAN_AMERICA.US7ASCII");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RunConsoleToolTest, PassesStandardInputToTheTool)
{
    RunConsoleTool(
        "/bin/sh", { "-c", "IFS= read -r password; echo \"got ${#password} characters\"" }, log, QString(), " pa ss ");
    EXPECT_EQ(output, QStringList({ "got 7 characters" }));
}

} // namespace
