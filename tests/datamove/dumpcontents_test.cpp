// The reading of dump files and of impdp's SQL files for the users and tables they hold.
#include "datamove/import/dumpcontents.h"
#include "standintool.h"
#include "support/embeddedfixture.h"
#include "tools/datapump/datapump.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

constexpr qsizetype kBlock = 32768;

TDumpContents scanDump(QByteArray bytes, const std::function<bool()>& stop = {})
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ScanExportDump(buffer, stop);
}

TDumpContents scanSql(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ScanSqlFile(buffer);
}

// The head of a dump as exp writes it: a binary lead-in, the version, the exporting user and the mode.
QByteArray oracleHeader(const QByteArray& user)
{
    return QByteArray("\x03\x01\x1b"
                      "EXPORT:V11.02.00\nD")
        + user + "\nRUSERS\n2048\n0\n20\n0\nTT\xd4\x01\n";
}

// Bytes that hold no line the scan looks for, with line feeds, lead bytes of double-byte characters and zeros.
QByteArray filler(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype i = 0; bytes.size() < size; ++i)
        bytes.append(i % 97 == 0 ? '\n' : (i % 13 == 0 ? '\x82' : (i % 7 == 0 ? '\0' : char('a' + i % 26))));
    return bytes.left(size);
}

TEST(ExportDumpScan, OracleDumpGivesTheHeadersUserAndTheTablesOfEachConnect)
{
    QByteArray dump = oracleHeader("SCOTT");
    dump += filler(300) + "\nTABLE \"DEPT\"\nCREATE TABLE \"DEPT\" (\"DEPTNO\" NUMBER(2, 0))\n";
    dump += filler(100) + "\nTABLE \"EMP\"\n" + filler(50) + "\nTABLE \"DEPT\"\n";
    dump += "\nCONNECT SALES\n" + filler(80) + "\nTABLE \"Orders\"\n" + filler(20) + "\nTABLE BONUS\nEXIT\n";
    const TDumpContents contents = scanDump(dump);
    EXPECT_TRUE(contents.Complete);
    EXPECT_EQ(contents.Users, QStringList({ "SCOTT", "SALES" }));
    EXPECT_EQ(contents.Tables, QStringList({ "SCOTT.DEPT", "SCOTT.EMP", "SALES.Orders", "SALES.BONUS" }));
}

TEST(ExportDumpScan, LinesAcrossBlockBoundariesAreFound)
{
    const QByteArray head = oracleHeader("SCOTT");
    const QByteArray lines = "\nCONNECT SALES\n\nTABLE \"ACROSS\"\n";
    // the boundary falls before, inside and after each marker and name
    for (qsizetype cut = 0; cut <= lines.size(); ++cut) {
        QByteArray dump = head + filler(kBlock - head.size() - cut) + lines + filler(kBlock * 2) + "\nTABLE \"LAST\"\n";
        const TDumpContents contents = scanDump(dump);
        EXPECT_EQ(contents.Users, QStringList({ "SALES" })) << cut << " the exporting user holds no table here";
        EXPECT_EQ(contents.Tables, QStringList({ "SALES.ACROSS", "SALES.LAST" })) << cut;
    }
}

TEST(ExportDumpScan, StopKeepsWhatWasFoundAndNoMarkerIsNoError)
{
    QByteArray dump = oracleHeader("SCOTT") + "\nTABLE \"FIRST\"\n" + filler(kBlock * 3) + "\nTABLE \"LATE\"\n";
    const TDumpContents stopped = scanDump(dump, [] { return true; });
    EXPECT_FALSE(stopped.Complete);
    EXPECT_EQ(stopped.Tables, QStringList { "SCOTT.FIRST" });

    const TDumpContents other = scanDump(filler(kBlock + 10));
    EXPECT_TRUE(other.Users.isEmpty());
    EXPECT_TRUE(other.Tables.isEmpty());
}

class OwnDumpScan : public EmbeddedTest
{
};

TEST_F(OwnDumpScan, TheEmbeddedToolsDumpListsItsSchemaAndTables)
{
    const QString dumpPath = QDir(m_dir->path()).filePath("scott.dmp");
    QByteArray output;
    ASSERT_EQ(RunToolInProcess(&RunExp, { "SCOTT@KLDEMO", "FILE=" + dumpPath, "OWNER=SCOTT" }, "tiger\n", output), 0)
        << output.toStdString();
    QFile dump(dumpPath);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const TDumpContents contents = ScanExportDump(dump);
    EXPECT_EQ(contents.Users, QStringList { "SCOTT" });
    EXPECT_TRUE(contents.Tables.contains("SCOTT.EMP")) << contents.Tables.join(' ').toStdString();
    EXPECT_TRUE(contents.Tables.contains("SCOTT.DEPT"));
}

TEST_F(OwnDumpScan, AnotherUsersExportOffersOnlyTheSchemasItHolds)
{
    const QString dumpPath = QDir(m_dir->path()).filePath("byadmin.dmp");
    QByteArray output;
    ASSERT_EQ(
        RunToolInProcess(&RunExp, { "KLADMIN@KLDEMO", "FILE=" + dumpPath, "OWNER=SCOTT" }, "kladmin\n", output), 0)
        << output.toStdString();
    QFile dump(dumpPath);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(ScanExportDump(dump).Users, QStringList { "SCOTT" });
}

TEST(SqlFileScan, CreateTableStatementsGiveOwnersAndTablesSortedOnce)
{
    QByteArray sql = "CREATE TABLE \"SCOTT\".\"EMP\" (\"EMPNO\" NUMBER(4,0))\n;\n"
                     "-- new object type path: SCHEMA_EXPORT/TABLE\n"
                     "CREATE TABLE \"SALES\".\"Orders\" (\"ID\" NUMBER)\n"
                     "CREATE INDEX \"SCOTT\".\"PK\" ON \"SCOTT\".\"EMP\" (\"EMPNO\")\n"
                     "CREATE TABLE \"SCOTT\".\"EMP\" (\"EMPNO\" NUMBER(4,0))\n"
                     "CREATE TABLE \"SCOTT\".\"ON \"\"TWO\"\" LINES\"\n(\"X\" NUMBER)\n"
                     "CREATE TABLE SALES.PLAIN(X NUMBER)\n";
    sql += filler(kBlock - sql.size() - 20) + "\nCREATE TABLE \"SCOTT\".\"ACROSS\" (\"X\" NUMBER)\nCREATE TABLE \n";
    const TDumpContents contents = scanSql(sql);
    EXPECT_EQ(contents.Users, QStringList({ "SALES", "SCOTT" }));
    EXPECT_EQ(contents.Tables,
        QStringList({ "SALES.Orders", "SALES.PLAIN", "SCOTT.ACROSS", "SCOTT.EMP", "SCOTT.ON \"TWO\" LINES" }));
}

} // namespace
