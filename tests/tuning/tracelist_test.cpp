#include "support/embeddedfixture.h"

#include "shell/files.h"
#include "sqleditor/klparselist.h"
#include "tuning/trace/tracelist.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

QStringList block(int cursor, const QString& sql)
{
    return { "=====================",
        QStringLiteral("PARSING IN CURSOR #%1 len=%2 dep=0 uid=5 oct=3 lid=5 tim=1 hv=1 ad='0'")
            .arg(cursor)
            .arg(sql.size()),
        sql, "END OF STMT" };
}

QString exec(int cursor, int cpu, int rows)
{
    return QStringLiteral("EXEC #%1:c=%2,e=%3,p=1,cr=2,cu=3,mis=0,r=%4,dep=0,og=1,tim=5")
        .arg(cursor)
        .arg(cpu)
        .arg(cpu * 2)
        .arg(rows);
}

} // namespace

TEST(TraceListTest, CountersAreReadByKeyAndAreZeroWhenMissingOrUnreadable)
{
    const TTraceCounters c = ParseTraceCounters("FETCH #12:c=10,e=20,p=3,cr=4,cu=5,mis=0,r=6,dep=0");
    EXPECT_EQ(std::tuple(c.CPU, c.Elapsed, c.Disk, c.Query, c.Current, c.Rows), std::tuple(10, 20, 3, 4, 5, 6));
    const TTraceCounters broken = ParseTraceCounters("EXEC #1:c=x,e=7,p=1,cr=2,cu=3,mis=0,r=9");
    EXPECT_EQ(broken.CPU, 0);
    EXPECT_EQ(broken.Elapsed, 7);
    EXPECT_EQ(broken.Rows, 0) << "a value without a comma after it";
}

TEST(TraceListTest, BlocksCountTheLinesOfTheirCursorUpToTheNextSeparator)
{
    QStringList lines { "/u01/app/oracle/udump/orcl_ora_1234.trc",
        "*** SESSION ID:(123.4567) 2017-03-01 10:20:30.123" };
    lines << block(12, "SELECT 1 FROM DUAL") << exec(12, 10, 0) << exec(1, 99, 99) << exec(12, 5, 1)
          << "FETCH #12:c=1,e=1,p=0,cr=1,cu=0,mis=0,r=1,dep=0,og=1,tim=6";
    lines << "====================="
          << "PARSE ERROR #3:len=5 dep=0 uid=5 oct=3 lid=5 tim=1 err=942";
    lines << block(2, "select 1 from dual") << block(4, "SELECT 1 FROM DUAL") << exec(4, 1, 0);
    lines << "====================="
          << "PARSING IN CURSOR #7 len=3 dep=0"
          << "open"
          << "ended";
    TTraceList list;
    ParseTraceLines(lines, list, { QDateTime::currentDateTime(), true });
    ASSERT_EQ(list.Count(), 3);
    const TTraceItem& first = list.Item(0);
    EXPECT_EQ(first.FSQL, "SELECT 1 FROM DUAL");
    EXPECT_EQ(first.FExecCount, 3) << "two EXEC lines of cursor 12 and one of cursor 4, merged";
    EXPECT_EQ(first.FCPU, 10 + 5 + 1 + 1);
    EXPECT_EQ(first.FRows, 2);
    EXPECT_EQ(first.FSID, "123");
    EXPECT_EQ(list.Item(1).FSQL, "select 1 from dual") << "letter case counts";
    EXPECT_EQ(list.Item(1).FExecCount, 0);
    EXPECT_TRUE(list.Item(1).FSID.isEmpty());
    EXPECT_EQ(list.Item(2).FSQL, "open\r\nended") << "a block without its end takes the rest of the file";
    EXPECT_THROW(list.Item(3), TklParseList::EListError);
}

TEST(TraceListTest, TimeLinesOfBothFormatsDecideWhatIsCounted)
{
    struct Case
    {
        QString timeLine;
        QDateTime from;
        int items;
    };
    const QDateTime at = QDateTime::fromString("2017-03-01 10:20:30", "yyyy-MM-dd HH:mm:ss");
    const Case cases[] = {
        { "*** 2017-03-01 10:20:30.123", at, 1 },
        { "*** 2017-03-01 10:20:30.123", at.addSecs(1), 0 },
        { "*** 2017-03-01T10:20:30.123456+09:00", at, 1 },
        { "*** 2017-03-01T10:20:30.123456+09:00", at.addSecs(1), 0 },
        { "*** SERVICE NAME:(SYS$USERS) 2017-03-01 10:20:30.123", at.addYears(-1), 0 },
    };
    for (const Case& c : cases) {
        QStringList lines { "Dump file x", c.timeLine };
        lines << block(1, "SELECT 1 FROM DUAL");
        TTraceList list;
        ParseTraceLines(lines, list, { c.from, false });
        EXPECT_EQ(list.Count(), c.items) << c.timeLine.toStdString();
        QList<TTraceStatement> statements;
        ParseTraceStatements(lines, statements, c.from, {});
        EXPECT_EQ(statements.size(), c.items) << c.timeLine.toStdString();
    }
    // A later server's first line names the file: it is counted from there on.
    TTraceList list;
    ParseTraceLines(QStringList { "Trace file /u01/diag/trace/orcl_ora_1.trc" } + block(1, "SELECT 2 FROM DUAL"), list,
        { at, false });
    EXPECT_EQ(list.Count(), 1);
}

class TraceListEngineTest : public EmbeddedTest
{
};

TEST_F(TraceListEngineTest, TheEnginesTraceFilesReadBackWithTheSessionsCalls)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QString sid = value(*admin, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT'");
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rows(*scott, "SELECT ENAME FROM EMP WHERE DEPTNO = 10").size(), 3);
    EXPECT_EQ(exec(*scott, "UPDATE EMP SET COMM = COMM WHERE DEPTNO = 30"), 6);
    scott->rollback();
    const QString file = value(*scott, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Default Trace File'");

    TTraceList merged;
    ParseTraceFile(file, merged, { started, true });
    const int query = merged.IndexOf("SELECT ENAME FROM EMP WHERE DEPTNO = 10");
    ASSERT_GE(query, 0);
    EXPECT_EQ(merged.Item(query).FExecCount, 2);
    EXPECT_EQ(merged.Item(query).FRows, 6);
    EXPECT_EQ(merged.Item(query).FSID, sid);
    EXPECT_EQ(QString::number(merged.Item(query).FUserId),
        value(*admin, "SELECT USER_ID FROM DBA_USERS WHERE USERNAME = 'SCOTT'"));
    EXPECT_GT(merged.Item(query).FQuery, 0);
    EXPECT_GT(merged.Item(query).FElapsed, 0);
    const int update = merged.IndexOf("UPDATE EMP SET COMM = COMM WHERE DEPTNO = 30");
    ASSERT_GE(update, 0);
    EXPECT_EQ(merged.Item(update).FRows, 6);

    TTraceList separate;
    ParseTraceFile(file, separate, { started, false });
    EXPECT_EQ(separate.Count(), merged.Count() + 1);
    TTraceList later;
    ParseTraceFile(file, later, { QDateTime::currentDateTime().addSecs(60), true });
    EXPECT_EQ(later.Count(), 0) << "the time lines of the file are before the from-time";
}

// A file is read as bytes and only the kept texts are decoded: the same statements come out of a file in the
// script encoding with CR LF line ends, of one with a byte-order mark and of UTF-16, up to a last line cut short.
TEST(TraceListTest, FilesInEveryEncodingGiveTheSameStatementsAndCounters)
{
    const QStringList lines { "Trace file /u01/diag/trace/orcl_ora_7.trc",
        "*** SESSION ID:(41.9) 2017-03-01 10:20:30.1",
        "=====================", "PARSING IN CURSOR #3 len=40 dep=0 uid=5 oct=3 lid=5 tim=1 hv=1 ad='0'",
        "SELECT '日本語' AS 名前", "  FROM DUAL", "END OF STMT", exec(3, 10, 1),
        "FETCH #3:c=1,e=2,p=0,cr=1,cu=0,mis=0,r=1,dep=0,og=1,tim=6",
        "=====================", "PARSING IN CURSOR #4 len=8 dep=0 uid=5 oct=3 lid=5 tim=1 hv=1 ad='0'",
        "SELECT 1 FROM DUAL", "END OF STMT", "EXEC #4:c=7,e=8,p=1" };
    const QString text = lines.join("\r\n");
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "script encoding", QStringEncoder(ScriptEncoding().constData()).encode(text) },
        { "UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8() },
        { "UTF-16 with mark", QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text) },
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        TTraceList list;
        ParseTraceFile(path, list, { QDateTime::currentDateTime(), false });
        ASSERT_EQ(list.Count(), 2) << c.name;
        EXPECT_EQ(list.Item(0).FSQL, "SELECT '日本語' AS 名前\r\n  FROM DUAL") << c.name;
        EXPECT_EQ(list.Item(0).FSID, "41") << c.name;
        EXPECT_EQ(std::tuple(list.Item(0).FExecCount, list.Item(0).FCPU, list.Item(0).FRows), std::tuple(1, 11, 2))
            << c.name;
        EXPECT_EQ(list.Item(1).FSQL, "SELECT 1 FROM DUAL") << c.name;
        EXPECT_EQ(std::tuple(list.Item(1).FExecCount, list.Item(1).FCPU, list.Item(1).FElapsed, list.Item(1).FDisk),
            std::tuple(1, 7, 8, 0))
            << c.name << ": the cut last line counts what it holds";
    }
}

// A file is read a piece at a time: lines across the pieces' borders and a line longer than a piece read whole.
TEST(TraceListTest, AFileReadInPiecesGivesWhatItsLinesGive)
{
    QStringList lines { "Trace file /u01/diag/trace/orcl_ora_8.trc" };
    const QString longText = QStringLiteral("SELECT '%1' FROM DUAL").arg(QString(1100 * 1024, u'x'));
    lines << block(1, longText) << exec(1, 3, 1);
    const QString padding(1000, u'y');
    for (int i = 0; i < 1000; ++i)
        lines << block(2, QStringLiteral("SELECT %1 FROM DUAL -- %2").arg(i % 7).arg(padding)) << exec(2, i, 1);
    QTemporaryDir dir;
    QFile file(dir.filePath("pieces.trc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8());
    file.close();

    TTraceList fromFile;
    ParseTraceFile(file.fileName(), fromFile, { QDateTime::currentDateTime(), true });
    TTraceList fromLines;
    ParseTraceLines(lines, fromLines, { QDateTime::currentDateTime(), true });
    ASSERT_EQ(fromFile.Count(), 8);
    ASSERT_EQ(fromLines.Count(), 8);
    EXPECT_EQ(fromFile.Item(0).FSQL, longText);
    for (int i = 0; i < fromFile.Count(); ++i) {
        const TTraceItem& a = fromFile.Item(i);
        const TTraceItem& b = fromLines.Item(i);
        EXPECT_EQ(std::tuple(a.FSQL, a.FExecCount, a.FCPU, a.FElapsed, a.FRows),
            std::tuple(b.FSQL, b.FExecCount, b.FCPU, b.FElapsed, b.FRows));
    }
}

// A long file is read with a question between its pieces: a stop ends the reading there, for both readers.
TEST(TraceListTest, AStopBetweenThePiecesOfAFileEndsItsReading)
{
    QStringList lines { "/u01/app/oracle/udump/orcl_ora_9.trc", "*** 2020-01-01 00:00:00.000" };
    const QDateTime from(QDate(2019, 12, 31), QTime(0, 0));
    const QString padding(1000, u'z');
    for (int i = 0; i < 3000; ++i)
        lines << block(1, QStringLiteral("SELECT %1 FROM DUAL -- %2").arg(i).arg(padding)) << exec(1, 1, 1);
    QTemporaryDir dir;
    QFile file(dir.filePath("long.trc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8());
    file.close();

    const struct
    {
        int piecesAllowed;
        bool whole;
    } cases[] = { { 1, false }, { 2, false }, { 1000, true } };
    int readBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piecesAllowed);
        int asked = 0;
        const auto goOn = [&asked, &c] { return ++asked < c.piecesAllowed; };
        TTraceList list;
        EXPECT_EQ(ParseTraceFile(file.fileName(), list, { from, false }, goOn), c.whole);
        QList<TTraceStatement> statements;
        asked = 0;
        EXPECT_EQ(ParseTraceStatementsFile(file.fileName(), statements, from, {}, goOn), c.whole);
        EXPECT_EQ(statements.size(), list.Count());
        EXPECT_GT(list.Count(), readBefore) << "each piece more gives more statements";
        EXPECT_EQ(list.Count() == 3000, c.whole);
        readBefore = list.Count();
    }
}
