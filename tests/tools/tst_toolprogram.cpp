#include "embeddedfixture.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/win/process.h"

#include <QProcess>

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

// A session of another program on the same file: the kill reaches it through the folder of sessions, its
// transaction is rolled back at once and its next call fails.
TEST_F(ToolProgramTest, AlterSystemKillSessionEndsASessionOfAnotherProgram)
{
    const QString data = m_dir->path() + "/data";
    const QString folder = data + "/KL13/embedded";
    QDir().mkpath(folder);
    QFile::copy(demoFile(), folder + "/KLDEMO.db");
    platform::db::embedded::ServiceDirectory::setFolder(folder);
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", "scott@KLDEMO" });
    ASSERT_TRUE(other.waitForStarted());
    other.write("tiger\nupdate dept set loc = 'HELD' where deptno = 10;\n");
    QByteArray output;
    while (!output.contains("1 row updated.") && other.waitForReadyRead(30000))
        output += other.readAllStandardOutput();
    ASSERT_TRUE(output.contains("1 row updated.")) << output.constData();

    auto admin = logon("KLADMIN", "kladmin");
    const QList<QStringList> held = rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT'");
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE TYPE = 'TX' AND SID = " + held[0][0]), "1");
    exec(*admin, QString("ALTER SYSTEM KILL SESSION '%1,%2'").arg(held[0][0], held[0][1]));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE TYPE = 'TX' AND SID = " + held[0][0]), "0");
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*scott, "SELECT LOC FROM DEPT WHERE DEPTNO = 10 FOR UPDATE NOWAIT"), "NEW YORK")
        << "the killed session's change is rolled back and its lock gone";
    scott->rollback();

    other.write("select dname from dept where deptno = 10;\nexit\n");
    ASSERT_TRUE(other.waitForFinished(30000));
    output += other.readAllStandardOutput();
    EXPECT_TRUE(output.contains("ORA-00028: your session has been killed")) << output.constData();
    EXPECT_EQ(
        oraCode([&] { exec(*admin, QString("ALTER SYSTEM KILL SESSION '%1,%2'").arg(held[0][0], held[0][1])); }), 30)
        << "an ended session of another program is gone";
}
