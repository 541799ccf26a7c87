/*
 * Runs the export and import tools as SCOTT on directory objects that give him different rights,
 * and judges each job by its exit code, its output and the files on disk. SetUp makes the folders,
 * directory objects and grants over an administrator's connection, exports one dump and copies it
 * to where the cases need it. The tests walk tables of tool, arguments and expected text. A
 * snapshot from files() is taken before the refused jobs run, so jobs that are meant to write have
 * to come after them.
 */
#include "embeddedfixture.h"
#include "toolrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

#include <sys/stat.h>

// The files of a directory object: a job writes there only with WRITE on it and reads a dump only with READ, and a
// file name never leads out of its directory. A refused job ends with the server's lines and writes nothing.
namespace {

// Either wording counts wherever it stands in the output, so a job that fails with the right exit
// code but still reports success is caught.
const QRegularExpression kJobSucceeded("terminated successfully|successfully completed");

using Tool = ToolRun (*)(const QStringList&, const QString&);

// The whole content is hashed, so a rewrite of equal length shows too. A file that cannot be
// opened gives a marker that no hexadecimal digest can equal.
QString digest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex())
        : QStringLiteral("<missing>");
}

} // namespace

class DirectoryAccessTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because folder() needs its m_dir and logon() its database.
        EmbeddedTest::SetUp();
        admin = logon("KLADMIN", "kladmin");
        // SCOTT may only read in READ_DIR, only write in WRITE_DIR, and both in ROLE_DIR through a role of his.
        for (const char* name : { "READ_DIR", "WRITE_DIR", "ROLE_DIR", "ELSEWHERE" }) {
            QDir().mkpath(folder(name));
            exec(*admin, QString("CREATE DIRECTORY %1 AS '%2'").arg(name, folder(name)));
        }
        // ROLE_DIR is granted to the role alone, so a job of SCOTT there works only if rights held
        // through roles count. ELSEWHERE is granted to nobody.
        exec(*admin, "GRANT READ ON DIRECTORY READ_DIR TO SCOTT");
        exec(*admin, "GRANT WRITE ON DIRECTORY WRITE_DIR TO SCOTT");
        exec(*admin, "GRANT READ, WRITE ON DIRECTORY ROLE_DIR TO SALES_READER");
        // ROLE_DIR is the one directory where SCOTT may both write the dump and read it back. The
        // last argument is the password with its newline.
        const ToolRun made = RunExpdpWith(
            { "scott@KLDEMO", "TABLES=DEPT", "DUMPFILE=" + file("ROLE_DIR", "dept.dmp"), "NOLOGFILE=Y" }, "tiger\n");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no case runs
        // without its dump.
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
        // Copied through the file system because SCOTT may not write to READ_DIR. With a good dump
        // in WRITE_DIR as well, a refused import there cannot be put down to a missing file.
        for (const char* name : { "READ_DIR", "WRITE_DIR" })
            ASSERT_TRUE(QFile::copy(file("ROLE_DIR", "dept.dmp"), file(name, "dept.dmp")));
        // An existing file for the refused jobs to aim at: overwriting it would change its digest.
        WriteText(file("READ_DIR", "held.log"), "kept as it is\n");
    }

    // The folder is the directory's name in lower case, READ_DIR becoming read_dir; the case with
    // ../elsewhere/p.dmp relies on this.
    QString folder(const QString& name) const { return m_dir->path() + '/' + name.toLower(); }
    QString file(const QString& directory, const QString& name) const { return folder(directory) + '/' + name; }
    // Every file below the directories' folders with its digest.
    QMap<QString, QString> files() const
    {
        // Keys look like READ_DIR/dept.dmp. Two maps are equal only if names and digests both
        // agree, so one comparison finds a file that was added, removed or changed.
        QMap<QString, QString> found;
        for (const char* name : { "READ_DIR", "WRITE_DIR", "ROLE_DIR", "ELSEWHERE" }) {
            // Without QDir::System the listing leaves out pipes and dangling links. That matters
            // for the pipes of the last test, since opening one here to hash it would wait for a
            // writer.
            for (const QString& entry : QDir(folder(name)).entryList(QDir::Files))
                found.insert(QString(name) + '/' + entry, digest(file(name, entry)));
        }
        return found;
    }

    std::unique_ptr<platform::db::Connection> admin;
};

TEST_F(DirectoryAccessTest, WritingNeedsWriteAndReadingADumpNeedsRead)
{
    const struct
    {
        const char* name;
        Tool tool;
        QStringList arguments;
        // These have to appear in the output in this order, though other text may stand between
        // them.
        QStringList lines;
    } cases[] = {
        { "export into a read-only directory", &RunExpdpWith,
            { "DIRECTORY=READ_DIR", "DUMPFILE=held.log", "REUSE_DUMPFILES=Y", "NOLOGFILE=Y", "TABLES=DEPT" },
            { "ORA-39001: invalid argument value", "ORA-39000: bad dump file specification",
                "ORA-39087: directory name READ_DIR is invalid" } },
        { "log into a read-only directory", &RunExpdpWith,
            { "DUMPFILE=WRITE_DIR:new.dmp", "LOGFILE=READ_DIR:held.log", "TABLES=DEPT" },
            { "ORA-39002: invalid operation", "ORA-39070: Unable to open the log file.",
                "ORA-39087: directory name READ_DIR is invalid" } },
        { "import from a write-only directory", &RunImpdpWith,
            { "DIRECTORY=WRITE_DIR", "DUMPFILE=dept.dmp", "NOLOGFILE=Y", "SQLFILE=WRITE_DIR:dept.sql" },
            { "ORA-39000: bad dump file specification", "ORA-39087: directory name WRITE_DIR is invalid" } },
        { "SQL file into a read-only directory", &RunImpdpWith,
            { "DUMPFILE=READ_DIR:dept.dmp", "NOLOGFILE=Y", "SQLFILE=READ_DIR:dept.sql" },
            { "ORA-39087: directory name READ_DIR is invalid" } },
        { "directory without any grant", &RunExpdpWith,
            { "DIRECTORY=ELSEWHERE", "DUMPFILE=new.dmp", "NOLOGFILE=Y", "TABLES=DEPT" },
            { "ORA-39087: directory name ELSEWHERE is invalid" } },
        { "original export", &RunExpWith, { "FILE=READ_DIR:new.dmp", "TABLES=DEPT" },
            { "EXP-00028: failed to open READ_DIR:new.dmp for write", "ORA-39087: directory name READ_DIR is invalid",
                "EXP-00000: Export terminated unsuccessfully" } },
        { "original import", &RunImpWith, { "FILE=WRITE_DIR:dept.dmp", "SHOW=Y" },
            { "IMP-00002: failed to open WRITE_DIR:dept.dmp for read", "ORA-39087: directory name WRITE_DIR is invalid",
                "IMP-00000: Import terminated unsuccessfully" } },
    };
    // Taken once for all refused cases, so what one of them leaves behind also fails those after
    // it.
    const QMap<QString, QString> before = files();
    for (const auto& c : cases) {
        const ToolRun run = c.tool(QStringList { "scott@KLDEMO" } + c.arguments, "tiger\n");
        const std::string context = std::string(c.name) + '\n' + run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1) << context;
        qsizetype at = 0;
        for (const QString& line : c.lines) {
            const qsizetype found = run.output.indexOf(line, at);
            EXPECT_GE(found, 0) << line.toStdString() << '\n' << context;
            // The next search starts at the last hit, which enforces the order. A missing line
            // gives -1, and the maximum then keeps the old position: after a hit at 40 and a miss,
            // the search goes on from 40 and the remaining lines are still checked.
            at = std::max(found, at);
        }
        EXPECT_FALSE(run.output.contains(kJobSucceeded)) << context;
        // In the log case SCOTT may write the dump itself to WRITE_DIR, so this also requires that
        // no new.dmp remains when only the log is refused.
        EXPECT_EQ(files(), before) << context;
    }

    // What each grant allows: through the role both, else the one granted.
    const struct
    {
        Tool tool;
        QStringList arguments;
        // A file that must exist after the job. For the SHOW=Y import it is the dump the job
        // reads.
        const char* written;
    } allowed[] = {
        { &RunExpdpWith, { "DIRECTORY=WRITE_DIR", "DUMPFILE=new.dmp", "LOGFILE=new.log", "TABLES=DEPT" },
            "WRITE_DIR/new.dmp" },
        { &RunImpdpWith, { "DUMPFILE=READ_DIR:dept.dmp", "LOGFILE=WRITE_DIR:imp.log", "SQLFILE=WRITE_DIR:dept.sql" },
            "WRITE_DIR/dept.sql" },
        { &RunExpdpWith, { "DIRECTORY=ROLE_DIR", "DUMPFILE=role.dmp", "NOLOGFILE=Y", "TABLES=DEPT" },
            "ROLE_DIR/role.dmp" },
        { &RunImpWith, { "FILE=ROLE_DIR:role.dmp", "SHOW=Y" }, "ROLE_DIR/role.dmp" },
    };
    // The order matters: the last case reads the role.dmp that the one before it wrote.
    for (const auto& a : allowed) {
        const ToolRun run = a.tool(QStringList { "scott@KLDEMO" } + a.arguments, "tiger\n");
        EXPECT_EQ(run.exitCode, 0) << a.arguments.join(' ').toStdString() << '\n' << run.output.toStdString();
        EXPECT_TRUE(files().contains(a.written)) << a.written;
    }
}

// A file name of a directory holding a path of its own is refused, not cut down to its last part.
TEST_F(DirectoryAccessTest, FileNamesMayNotHoldAPath)
{
    // An absolute path into a folder that exists, so the name has to be refused for its form and
    // not because the path leads nowhere.
    const QString elsewhere = file("ELSEWHERE", "p.dmp");
    const struct
    {
        Tool tool;
        QStringList arguments;
        // Despite its name this may stand anywhere in the output; only its presence is checked.
        const char* firstLine;
    } cases[] = {
        { &RunExpdpWith, { "DIRECTORY=WRITE_DIR", "DUMPFILE=" + elsewhere, "NOLOGFILE=Y", "TABLES=DEPT" },
            "ORA-39000: bad dump file specification" },
        { &RunExpdpWith, { "DUMPFILE=WRITE_DIR:../elsewhere/p.dmp", "NOLOGFILE=Y", "TABLES=DEPT" },
            "ORA-39000: bad dump file specification" },
        { &RunExpdpWith, { "DIRECTORY=WRITE_DIR", "DUMPFILE=p.dmp", "LOGFILE=" + file("ELSEWHERE", "p.log") },
            "ORA-39070: Unable to open the log file." },
        { &RunExpdpWith, { "DIRECTORY=WRITE_DIR", "DUMPFILE=..", "NOLOGFILE=Y", "TABLES=DEPT" },
            "ORA-39000: bad dump file specification" },
        { &RunImpdpWith,
            { "DIRECTORY=ROLE_DIR", "DUMPFILE=dept.dmp", "NOLOGFILE=Y", "SQLFILE=sub/" + QString("dept.sql") },
            "ORA-39070: Unable to open the log file." },
        { &RunExpWith, { "FILE=WRITE_DIR:" + elsewhere, "TABLES=DEPT" }, "EXP-00028: failed to open" },
    };
    const QMap<QString, QString> before = files();
    for (const auto& c : cases) {
        const ToolRun run = c.tool(QStringList { "scott@KLDEMO" } + c.arguments, "tiger\n");
        const std::string context = c.arguments.join(' ').toStdString() + '\n' + run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_TRUE(run.output.contains(c.firstLine)) << context;
        EXPECT_TRUE(run.output.contains("ORA-39088: file name cannot contain a path specification")) << context;
        // A name cut down to its last part would leave p.dmp in WRITE_DIR and show up here, as
        // would a dump left by the job whose log name is refused.
        EXPECT_EQ(files(), before) << context;
    }
}

// A link in a directory's folder is never followed, whatever it points at, and a pipe or a device there is refused at
// once: the job neither writes through the link nor waits for a writer.
TEST_F(DirectoryAccessTest, LinksAndPipesInADirectoryAreRefused)
{
    const QString outside = file("ELSEWHERE", "target.txt");
    WriteText(outside, "kept outside\n");
    // SCOTT may write in both of these folders, so a refusal comes from the link and not from a
    // missing grant.
    for (const char* name : { "link.dmp", "link.log" }) {
        ASSERT_TRUE(QFile::link(outside, file("WRITE_DIR", name)));
        ASSERT_TRUE(QFile::link(outside, file("ROLE_DIR", name)));
    }
    // This link leads to a good dump that SCOTT may read through ROLE_DIR, so only the link itself
    // can be the reason for refusing it.
    ASSERT_TRUE(QFile::link(file("ROLE_DIR", "dept.dmp"), file("READ_DIR", "linked.dmp")));
    // The target does not exist. An open that followed the link and created the file would make
    // none.dmp in ELSEWHERE, which is checked after each case.
    ASSERT_TRUE(QFile::link(file("ELSEWHERE", "none.dmp"), file("WRITE_DIR", "dangling.dmp")));
    // Nothing holds the other end of these pipes, so a plain blocking open would hang the job.
    for (const char* directory : { "READ_DIR", "ROLE_DIR" })
        ASSERT_EQ(::mkfifo(QFile::encodeName(file(directory, "pipe.dmp")).constData(), 0600), 0);
    const struct
    {
        Tool tool;
        QStringList arguments;
        // The link text is the system's message for ELOOP, which an open with O_NOFOLLOW returns
        // for a link. Error 6 is ENXIO, the result of a non-blocking open for writing on a pipe
        // that nobody reads.
        const char* reason;
    } cases[] = {
        { &RunExpdpWith, { "DUMPFILE=WRITE_DIR:link.dmp", "REUSE_DUMPFILES=Y", "NOLOGFILE=Y", "TABLES=DEPT" },
            "Too many levels of symbolic links" },
        { &RunExpdpWith, { "DUMPFILE=WRITE_DIR:dangling.dmp", "NOLOGFILE=Y", "TABLES=DEPT" },
            "Too many levels of symbolic links" },
        { &RunExpdpWith, { "DIRECTORY=WRITE_DIR", "DUMPFILE=new.dmp", "LOGFILE=link.log", "TABLES=DEPT" },
            "Too many levels of symbolic links" },
        { &RunExpWith, { "FILE=WRITE_DIR:new.dmp", "LOG=ROLE_DIR:link.log", "TABLES=DEPT" },
            "Too many levels of symbolic links" },
        { &RunExpWith, { "FILE=ROLE_DIR:link.dmp", "TABLES=DEPT" }, "Too many levels of symbolic links" },
        { &RunImpdpWith, { "DUMPFILE=READ_DIR:linked.dmp", "NOLOGFILE=Y", "SQLFILE=WRITE_DIR:l.sql" },
            "Too many levels of symbolic links" },
        { &RunImpdpWith, { "DUMPFILE=READ_DIR:pipe.dmp", "NOLOGFILE=Y", "SQLFILE=WRITE_DIR:p.sql" },
            "not a regular file" },
        { &RunImpWith, { "FILE=ROLE_DIR:pipe.dmp", "SHOW=Y" }, "not a regular file" },
        { &RunImpdpWith, { "DUMPFILE=ROLE_DIR:dept.dmp", "LOGFILE=ROLE_DIR:pipe.dmp", "SQLFILE=ROLE_DIR:d.sql" },
            "Linux-x86_64 Error: 6: No such device or address" }, // a pipe without a reader
    };
    const QMap<QString, QString> before = files();
    for (const auto& c : cases) {
        const ToolRun run = c.tool(QStringList { "scott@KLDEMO" } + c.arguments, "tiger\n");
        const std::string context = c.arguments.join(' ').toStdString() + '\n' + run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_TRUE(run.output.contains(c.reason)) << context;
        EXPECT_FALSE(run.output.contains(kJobSucceeded)) << context;
        // Each link.dmp and link.log leads to this one file, so a write through any of them
        // changes the text.
        EXPECT_EQ(ReadText(outside), "kept outside\n") << context;
        EXPECT_FALSE(QFile::exists(file("ELSEWHERE", "none.dmp"))) << context;
    }
    EXPECT_EQ(files().value("READ_DIR/dept.dmp"), before.value("READ_DIR/dept.dmp"));
}
