#include "embeddedfixture.h"
#include "platform/win/process.h"

#include <QDir>

// The console program itself, started by its links as the windows start it.
class ToolProgramTest : public EmbeddedTest
{
protected:
    platform::win::ProcessResult run(
        const QString& tool, const QStringList& arguments, const QByteArray& input, QStringList& lines)
    {
        // The program finds the database below the data folder, as the desktop program does.
        const QString data = m_dir->path() + "/data";
        QDir().mkpath(data + "/KL13/embedded");
        QFile::copy(demoFile(), data + "/KL13/embedded/KLDEMO.db");
        platform::win::ProcessRequest request;
        request.program = QStringLiteral(KL_TOOLS_PROGRAM_DIR "/") + tool;
        request.arguments = arguments;
        request.environment.insert("XDG_DATA_HOME", data);
        request.standardInput = input;
        request.outputEncoding = "UTF-8";
        return platform::win::runProcess(
            request, [&](platform::win::OutputStream, const QString& line) { lines.append(line); });
    }
};

TEST_F(ToolProgramTest, LinksRunTheirCommandWithThePasswordFromStandardInput)
{
    QStringList lines;
    platform::win::ProcessResult result
        = run("sqlplus", { "-S", "scott@KLDEMO" }, "tiger\nselect dname from dept where deptno = 10;\nexit 3\n", lines);
    ASSERT_TRUE(result.started) << result.errorText.toStdString();
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(lines.contains("ACCOUNTING")) << lines.join('\n').toStdString();

    lines.clear();
    result = run("sqlldr", {}, {}, lines);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(lines.contains("Usage: SQLLDR keyword=value [,keyword=value,...]"));

    lines.clear();
    result = run("sqlplus", { "-S", "scott/tiger@KLDEMO" }, {}, lines);
    EXPECT_EQ(result.exitCode, 1);
}
