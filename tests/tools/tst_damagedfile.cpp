#include "embeddedfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>

// A database file damaged on disk, or left without its log, read by the console tools as programs of their own.
class DamagedFileTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        m_data = m_dir->path() + "/data";
        QDir().mkpath(m_data + "/KL13/embedded");
        ASSERT_TRUE(QFile::copy(demoFile(), file()));
    }

    QString file() const { return m_data + "/KL13/embedded/KLDEMO.db"; }

    std::unique_ptr<QProcess> start(const QString& tool, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", m_data);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_dir->path());
        process->start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/") + tool, arguments);
        process->waitForStarted();
        return process;
    }

    // A tool run to its end with SCOTT's password and the lines on its standard input: what it wrote.
    QString run(const QString& tool, const QStringList& arguments, const QByteArray& lines = {})
    {
        auto process = start(tool, arguments);
        process->write("tiger\n" + lines);
        process->closeWriteChannel();
        process->waitForFinished(120000);
        return QString::fromUtf8(process->readAllStandardOutput() + process->readAllStandardError());
    }

    QString sqlplus(const QByteArray& lines) { return run("sqlplus", { "-S", "scott@KLDEMO" }, lines + "exit\n"); }

    // The first page of a table's or index's storage, as the file's own schema gives it.
    qint64 rootPage(const QString& storage) const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &statement, nullptr);
        const QByteArray name = storage.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const qint64 page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return page;
    }

    // Changes one byte of a page of the file (the first page is number 1).
    void changeByte(qint64 page, int offset)
    {
        constexpr qint64 kPageSize = 4096;
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * kPageSize + offset));
        const char old = f.peek(1).at(0);
        f.write(QByteArray(1, char(old ^ 0x5a)));
    }

    QString m_data;
};

TEST_F(DamagedFileTest, ADamagedPageRefusesOnlyItsObjectWhichIsNamed)
{
    const qint64 emp = rootPage("SCOTT.EMP");
    ASSERT_GT(emp, 1);
    changeByte(emp, 0); // the page's kind, in its header
    const QString output
        = sqlplus("SELECT COUNT(*) FROM DEPT;\nSELECT ENAME, SAL FROM EMP;\nSELECT DNAME FROM DEPT WHERE "
                  "DEPTNO = 10;\n");
    EXPECT_FALSE(output.contains("ORA-01122")) << output.toStdString();
    EXPECT_TRUE(output.contains("ACCOUNTING")) << output.toStdString();
    const QString damaged = QStringLiteral("ORA-01578: ORACLE data block corrupted (file # 1, block # %1) in TABLE "
                                           "SCOTT.EMP\nORA-01110: data file 1: '%2'")
                                .arg(emp)
                                .arg(file());
    EXPECT_TRUE(output.contains(damaged)) << output.toStdString();

    // The undamaged tables are exported; the damaged one is refused with the same words.
    const QString kept = run("exp", { "scott@KLDEMO", "FILE=dept.dmp", "TABLES=(DEPT,SALGRADE)" });
    EXPECT_TRUE(kept.contains("Export terminated successfully without warnings.")) << kept.toStdString();
    const QString refused = run("exp", { "scott@KLDEMO", "FILE=emp.dmp", "TABLES=(EMP)" });
    EXPECT_TRUE(refused.contains("ORA-01578")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("SCOTT.EMP")) << refused.toStdString();
}

TEST_F(DamagedFileTest, ADamagedIndexPageIsNamedAsTheIndex)
{
    const qint64 index = rootPage("SCOTT.PK_EMP");
    ASSERT_GT(index, 1);
    changeByte(index, 0);
    const QString output = sqlplus("SELECT ENAME FROM EMP WHERE EMPNO = 7839;\nSELECT COUNT(*) FROM DEPT;\n");
    EXPECT_TRUE(output.contains("in INDEX SCOTT.PK_EMP")) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("block # %1)").arg(index))) << output.toStdString();
}

TEST_F(DamagedFileTest, ALogRemovedAfterACrashWithCommitsIsReportedAtOpen)
{
    const QString log = file() + "-wal";
    auto crashed = start("sqlplus", { "-S", "scott@KLDEMO" });
    crashed->write("tiger\nINSERT INTO DEPT VALUES (77, 'LOST', 'NOWHERE');\nCOMMIT;\n");
    QByteArray output;
    while (!output.contains("Commit complete.") && crashed->waitForReadyRead(120000))
        output += crashed->readAllStandardOutput();
    ASSERT_TRUE(output.contains("Commit complete.")) << output.toStdString();
    ::kill(pid_t(crashed->processId()), SIGKILL);
    crashed->waitForFinished(60000);
    ASSERT_TRUE(QFile::exists(log));
    ASSERT_TRUE(QFile::remove(log));

    const QString reported = sqlplus("SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 77;\n");
    const QString lost = QStringLiteral("ORA-00313: open failed for members of log group 1 of thread 1\nORA-00312: "
                                        "online log 1 thread 1: '%1'")
                             .arg(log);
    EXPECT_TRUE(reported.contains(lost)) << reported.toStdString();
    QFile alert(m_data + "/KL13/embedded/diag/rdbms/kldemo/KLDEMO/trace/alert_KLDEMO.log");
    ASSERT_TRUE(alert.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(alert.readAll()).contains(lost));

    // Said once: the next start finds the log whole, and so does a start after a program that ended normally.
    const QString next = sqlplus("SELECT COUNT(*) FROM DEPT;\n");
    EXPECT_FALSE(next.contains("ORA-00313")) << next.toStdString();
}
