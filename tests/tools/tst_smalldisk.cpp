#include "embeddedfixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

// sqlplus sessions on a database kept on a file system of its own of 16 MB, which another program's file fills: a
// tmpfs mounted in a mount namespace of the test's own (it needs root), which each program joins.
class SmallDiskTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        if (QStandardPaths::findExecutable("unshare").isEmpty() || QStandardPaths::findExecutable("nsenter").isEmpty())
            GTEST_SKIP() << "unshare and nsenter are needed to mount a small file system";
        m_disk = m_dir->path() + "/disk";
        QDir().mkpath(m_disk);
        m_mount.start("unshare",
            { "-m", "--propagation", "private", "sh", "-c",
                "mount -t tmpfs -o size=16m tmpfs \"$0\" && mkdir -p \"$0/data/KL13/embedded\" && "
                "cp \"$1\" \"$0/data/KL13/embedded/KLDEMO.db\" && echo MOUNTED && exec sleep 3600",
                m_disk, demoFile() });
        m_mount.waitForReadyRead(30000);
        if (!m_mount.readAllStandardOutput().contains("MOUNTED"))
            GTEST_SKIP() << "a tmpfs cannot be mounted in a private mount namespace here (root is needed): "
                         << m_mount.readAllStandardError().constData();
    }
    void TearDown() override
    {
        for (const auto& program : m_programs) {
            program->closeWriteChannel();
            program->waitForFinished(30000);
        }
        m_programs.clear();
        m_mount.kill();
        m_mount.waitForFinished();
        EmbeddedTest::TearDown();
    }

    // A program run on the small disk's side of the mount.
    QProcess& start(const QStringList& program)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", m_disk + "/data");
        process->setProcessEnvironment(environment);
        process->start("nsenter", QStringList { "-t", QString::number(m_mount.processId()), "-m", "--" } + program);
        process->waitForStarted();
        m_programs.push_back(std::move(process));
        return *m_programs.back();
    }
    QProcess& scott()
    {
        QProcess& process = start({ QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), "-S", "scott@KLDEMO" });
        process.write("tiger\nset feedback on\nset serveroutput on\n");
        return process;
    }
    // Runs the lines in the session; what it printed for them.
    static QString run(QProcess& session, const QByteArray& lines)
    {
        session.write(lines + "prompt END OF STEP\n");
        QByteArray output;
        while (!output.contains("END OF STEP") && session.waitForReadyRead(120000))
            output += session.readAllStandardOutput();
        return QString::fromUtf8(output).remove("END OF STEP").trimmed();
    }
    // Another program's file takes all the room left.
    void fillDisk()
    {
        QProcess& filler = start({ "sh", "-c", "head -c 32M /dev/zero > \"$0/filler\"", m_disk });
        filler.waitForFinished(60000);
    }
    void freeDisk()
    {
        QProcess& remover = start({ "rm", m_disk + "/filler" });
        remover.waitForFinished(60000);
        ASSERT_EQ(remover.exitCode(), 0);
    }

    QString m_disk;
    QProcess m_mount;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// A disk filled in the middle of a statement fails that statement alone, whether the page cache spilled into the log
// on the full disk (a statement of more rows than the cache holds) or the statement's rows stayed in the cache (the
// next statement finds no room); a COMMIT on the full disk fails alone too, and the transaction's rows commit once
// the file is removed.
TEST_F(SmallDiskTest, AFullDiskFailsTheStatementAndKeepsTheTransaction)
{
    QProcess& setup = scott();
    EXPECT_TRUE(run(setup,
        "create table full_t (n number, s varchar2(4000));\n"
        // At its hundredth row a statement lets the other session know and waits for the disk to be filled.
        "create or replace function pause_at(n number) return number is r integer; begin if n = 100 then r := "
        "dbms_lock.release(78); r := dbms_lock.request(77, 6, 120); r := dbms_lock.release(77); end if; return n; "
        "end;\n/\n")
                    .contains("Function created."));
    struct Case
    {
        int rows; // of the statement during which the disk fills
        QString statementAnswer;
        QString nextStatementAnswer;
    };
    const QList<Case> cases = {
        { 600, "ORA-01653: unable to extend table SCOTT.FULL_T", "ORA-01653: unable to extend table SCOTT.FULL_T" },
        { 150, "150 rows created.", "ORA-01653: unable to extend table SCOTT.FULL_T" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        QProcess& session = scott();
        QProcess& other = scott();
        EXPECT_TRUE(run(session,
            "insert into full_t select level, 'kept' from dual connect by level <= 10;\n"
            "declare r integer; begin r := dbms_lock.request(78, 6, 10); end;\n/\n")
                        .contains("10 rows created."));
        EXPECT_TRUE(
            run(other, "exec dbms_output.put_line('HOLDS ' || dbms_lock.request(77, 6, 10))\n").contains("HOLDS 0"));
        session.write(QStringLiteral("insert into full_t select pause_at(level) + 10, rpad('y', 4000, 'y') from dual "
                                     "connect by level <= %1;\n")
                          .arg(c.rows)
                          .toUtf8());
        session.waitForBytesWritten();
        EXPECT_TRUE(
            run(other, "exec dbms_output.put_line('PAUSED ' || dbms_lock.request(78, 6, 120))\n").contains("PAUSED 0"));
        fillDisk();
        run(other, "exec dbms_output.put_line('RELEASED ' || dbms_lock.release(77) || dbms_lock.release(78))\n");
        const QString answer = run(session, "");
        EXPECT_TRUE(answer.contains(c.statementAnswer)) << answer.toStdString();
        EXPECT_FALSE(answer.contains("ORA-02091")) << answer.toStdString();
        // more rows than a quarter of the reserve's room holds
        const QString next = run(
            session, "insert into full_t select -level, rpad('z', 4000, 'z') from dual connect by level <= 200;\n");
        EXPECT_TRUE(next.contains(c.nextStatementAnswer)) << next.toStdString();
        const QString commit = run(session, "commit;\n");
        EXPECT_TRUE(commit.contains("ORA-01653: unable to extend table SCOTT.FULL_T")) << commit.toStdString();
        EXPECT_FALSE(commit.contains("ORA-02091")) << commit.toStdString();
        freeDisk();
        EXPECT_TRUE(run(session, "commit;\n").contains("Commit complete."));
        const int kept = c.statementAnswer.contains("created") ? 10 + c.rows : 10;
        EXPECT_TRUE(run(other, "select count(*) || ' ROWS' from full_t where n > 0;\n")
                        .contains(QStringLiteral("%1 ROWS").arg(kept)));
        run(session, "delete from full_t;\ncommit;\n");
    }
}
