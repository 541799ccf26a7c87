#include "embeddedfixture.h"
#include "toolrun.h"
#include "tools/sqlldr/controlfile.h"
#include "tools/sqlldr/datafields.h"
#include "tools/sqlldr/datarecords.h"

#include <QBuffer>
#include <QDir>

class SqlLoaderTest : public EmbeddedTest
{
protected:
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    void makeTable()
    {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott,
            "CREATE TABLE LD_EMP (EMPNO NUMBER(4) CONSTRAINT LD_EMP_PK PRIMARY KEY, ENAME VARCHAR2(10), "
            "HIRED DATE, SAL NUMBER(7,2), NOTE VARCHAR2(20))");
    }
    // A control file in the form the unload page writes.
    void writeUnloadControl()
    {
        WriteText(path("SCOTT.LD_EMP.CTL"),
            "LOAD DATA\r\nCHARACTERSET UTF8\r\nINFILE 'SCOTT.LD_EMP.Dat'\r\nAPPEND\r\n"
            "INTO TABLE \"SCOTT\".\"LD_EMP\"\r\nFIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'\r\n"
            "TRAILING NULLCOLS\r\n(\r\n  \"EMPNO\",\r\n  \"ENAME\",\r\n"
            "  \"HIRED\" DATE \"YYYY/MM/DD HH24:MI:SS\",\r\n  \"SAL\",\r\n  \"NOTE\"\r\n)\r\n");
    }
};

QStringList SplitRecord(const QString& record, const LoaderControl& control)
{
    LoaderRecordSplitter splitter(control);
    const QByteArray utf8 = record.toUtf8();
    QStringList fields;
    for (const LoaderFieldText& field : splitter.split(utf8))
        fields.append(field.null ? QString() : QString::fromUtf8(field.text));
    return fields;
}

TEST(SqlLoaderFieldsTest, EnclosedTerminatedAndMissingFields)
{
    LoaderControl control;
    control.enclosure = "\"";
    control.optionalEnclosure = true;
    struct Case
    {
        QString record;
        QStringList fields;
    };
    const Case cases[] = {
        { "1,\"A, B\",2,", { "1", "A, B", "2" } },
        { "1,,\"say \"\"hi\"\"\"", { "1", QString(), "say \"hi\"" } },
        { "  7 , x ", { "7", "x" } },
        { "1", { "1" } },
        { "\"a\"\"b\",\"\",\"c\"\"\"\"d\" junk,\"open", { "a\"b", "", "c\"\"d", "open" } },
        { "\u3000日本\u00A0,\t\u3000 ,é", { "日本", QString(), "é" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitRecord(c.record, control), c.fields) << c.record.toStdString();
    control.whitespaceTerminated = true;
    EXPECT_EQ(SplitRecord(" a\u3000 \"b c\"  d ", control), QStringList({ "a", "b c", "d" }));
}

// Records come out the same whatever the size of the blocks the file is read in: a record, a line end, a UTF-8
// character or a UTF-16 code unit may span two blocks. Their bytes, line ends included, are the file's.
TEST(SqlLoaderFieldsTest, RecordsSpanningBlocks)
{
    struct Case
    {
        QByteArray bytes;
        QString characterSet;
        QStringList records;
    };
    const Case cases[] = {
        { "\xEF\xBB\xBF"
          "1,\"日本\"\r\n22,x\r\n\n333,\xE3\n4\r",
            "", { "1,\"日本\"", "22,x", "", "333,\uFFFD", "4\r" } },
        { QByteArray("\xFF\xFE"
                     "a\0,\0\xE5\x65\r\0\n\0b\0\n\0",
              16),
            "", { "a,\u65E5", "b" } },
        { QByteArray("\0x\0\n\0y", 6), "UTF16", { "x", "y" } },
        { "\x93\xFA\x96\x7B,1\r\n\x83\x65\x83\x58\x83\x67\r\n", "JA16SJIS", { "日本,1", "テスト" } },
        { "", "", {} },
    };
    for (const Case& c : cases) {
        for (const qsizetype block : { 1, 2, 3, 5, 1 << 20 }) {
            QBuffer data;
            data.setData(c.bytes);
            data.open(QIODevice::ReadOnly);
            LoaderDataRecords records(data, c.characterSet, block);
            QStringList read;
            QByteArray bytes;
            while (const std::optional<LoaderRecord> record = records.next()) {
                read.append(QString::fromUtf8(record->text));
                bytes += record->bytes;
            }
            EXPECT_EQ(read, c.records) << c.bytes.toHex().toStdString() << " in blocks of " << block;
            EXPECT_TRUE(c.bytes.endsWith(bytes) && c.bytes.size() - bytes.size() <= 3) << c.bytes.toHex().toStdString();
        }
    }
}

// A clause the loader cannot read names its line and what it expected there.
TEST(SqlLoaderControlFileTest, MalformedClausesNameTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        { "LOAD DATA\nINFILE 'x' \"VAR 5\"\nINTO TABLE T\n(A)",
            "line 2.\nExpecting \"STR 'string'\", \"STR X'hex'\" or \"FIX n\", found \"VAR 5\"." },
        { "LOAD DATA\nINFILE *\nINTO TABLE T\n(A POSITION(5:2))",
            "line 4.\nExpecting a position (start:end, start, * or *+n), found \")\"." },
        { "LOAD DATA\nINTO TABLE T\nWHEN (A = )\n(A)",
            "line 3.\nExpecting single or double quoted string, X'hex' or BLANKS, found \")\"." },
        { "LOAD DATA\nINTO TABLE T\n(A SEQUENCE(1, 0))",
            "line 3.\nExpecting COUNT, MAX or an integer, and an increment, found \")\"." },
        { "LOAD DATA\nINTO TABLE T\n(A NULLIF A ! 'x')", "line 3.\nExpecting \"=\", \"!=\" or \"<>\", found \"x\"." },
        { "LOAD DATA\nINTO TABLE T\n(A CHAR(0))", "line 3.\nExpecting a positive length, found \")\"." },
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ParseLoaderControl(QString::fromUtf8(c.text), error)) << c.text;
        EXPECT_EQ(error, QStringLiteral("SQL*Loader-350: Syntax error at ") + QString::fromUtf8(c.error)) << c.text;
    }
}

TEST_F(SqlLoaderTest, UnloadFilesLoadBack)
{
    makeTable();
    writeUnloadControl();
    WriteText(path("SCOTT.LD_EMP.DAT"),
        "\xEF\xBB\xBF"
        "7369,\"SMITH\",1980/12/17 00:00:00,800,\"a, b\",\r\n"
        "7499,\"ALLEN\",1981/02/20 13:45:10,1600.5,,\r\n7521,\"日本\",,,");
    const ToolRun run = RunSqlLoaderWith({ "scott@KLDEMO", "CONTROL=" + path("SCOTT.LD_EMP.CTL"),
                                             "DATA=" + path("SCOTT.LD_EMP.DAT"), "LOG=" + path("load.log") },
        "tiger\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("  3 Rows successfully loaded.")) << run.output.toStdString();
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(
        rows(*scott, "SELECT EMPNO, ENAME, TO_CHAR(HIRED, 'YYYY-MM-DD HH24:MI:SS'), SAL, NOTE FROM LD_EMP ORDER BY 1"),
        (QList<QStringList> { { "7369", "SMITH", "1980-12-17 00:00:00", "800", "a, b" },
            { "7499", "ALLEN", "1981-02-20 13:45:10", "1600.5", "<null>" },
            { "7521", "日本", "<null>", "<null>", "<null>" } }));
    const QString log = ReadText(path("load.log"));
    EXPECT_TRUE(log.contains("Insert option in effect for this table: APPEND")) << log.toStdString();
    EXPECT_TRUE(log.contains("Total logical records read:               3")) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("SCOTT.LD_EMP.bad")));
}

// Every digit of a long number and every digit of a timestamp's fraction that its mask reads reaches the table.
TEST_F(SqlLoaderTest, LongNumbersAndNanosecondsLoadExactly)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE LD_EXACT (ID NUMBER(38), AMOUNT NUMBER(20,4), AT TIMESTAMP(9), SEEN TIMESTAMP(6))");
    WriteText(path("exact.ctl"),
        "LOAD DATA\nINFILE 'exact.dat'\nINTO TABLE LD_EXACT\nFIELDS TERMINATED BY ','\nTRAILING NULLCOLS\n"
        "(ID, AMOUNT, AT TIMESTAMP \"YYYY-MM-DD HH24:MI:SS.FF9\", SEEN TIMESTAMP \"YYYY-MM-DD HH24:MI:SS.FF\")\n");
    WriteText(path("exact.dat"),
        "12345678901234567890123456789012345678,1234567890123456.1234,2024-02-29 23:59:59.999999999,"
        "2024-01-01 10:00:00.654321\n12345678901234567891,-0.0001,2024-01-01 10:00:00.000000001,\n");
    const ToolRun run
        = RunSqlLoaderWith({ "scott@KLDEMO", "CONTROL=" + path("exact.ctl"), "DATA=" + path("exact.dat") }, "tiger\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(rows(*scott,
                  "SELECT TO_CHAR(ID), TO_CHAR(AMOUNT), TO_CHAR(AT, 'YYYY-MM-DD HH24:MI:SS.FF9'), "
                  "TO_CHAR(SEEN, 'HH24:MI:SS.FF9') FROM LD_EXACT ORDER BY ID"),
        (QList<QStringList> { { "12345678901234567891", "-.0001", "2024-01-01 10:00:00.000000001", "<null>" },
            { "12345678901234567890123456789012345678", "1234567890123456.1234", "2024-02-29 23:59:59.999999999",
                "10:00:00.654321000" } }));
}

TEST_F(SqlLoaderTest, RowsBreakingAConstraintGoToTheBadFile)
{
    makeTable();
    writeUnloadControl();
    WriteText(path("SCOTT.LD_EMP.DAT"),
        "1,\"ONE\",,,\n1,\"AGAIN\",,,\nx,\"NAN\",,,\n2,\"TWO\",2001/13/01 00:00:00,,\n3,\"THREE\",,,\n");
    const ToolRun run = RunSqlLoaderWith(
        { "scott@KLDEMO", "CONTROL=" + path("SCOTT.LD_EMP.CTL"), "DATA=" + path("SCOTT.LD_EMP.DAT"), "ROWS=2" },
        "tiger\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(ReadText(path("SCOTT.LD_EMP.bad")), "1,\"AGAIN\",,,\nx,\"NAN\",,,\n2,\"TWO\",2001/13/01 00:00:00,,\n");
    const QString log = ReadText(path("SCOTT.LD_EMP.log"));
    EXPECT_TRUE(log.contains("Record 2: Rejected - Error on table \"SCOTT\".\"LD_EMP\".\n"
                             "ORA-00001: unique constraint (SCOTT.LD_EMP_PK) violated"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Record 3: Rejected - Error on table \"SCOTT\".\"LD_EMP\", column EMPNO.\nORA-01722"))
        << "the column a text in a number field went to is named: " << log.toStdString();
    EXPECT_TRUE(log.contains("Record 4: Rejected - Error on table \"SCOTT\".\"LD_EMP\", column HIRED.\nORA-01843"))
        << log.toStdString();
    EXPECT_TRUE(run.output.contains("  2 Rows successfully loaded.\n  3 Rows not loaded due to data errors."));
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*scott, "SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY EMPNO) FROM LD_EMP"), "ONE,THREE");
}

// A log, bad or discard file that cannot take what the load writes (a full device) ends the run with the
// loader's system error and its fatal exit code, without the closing "check the log file" line.
TEST_F(SqlLoaderTest, FilesThatCannotBeWrittenEndTheRunWithASystemError)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "no full device";
    makeTable();
    writeUnloadControl();
    WriteText(path("SCOTT.LD_EMP.DAT"), "1,\"ONE\",,,\nx,\"NAN\",,,\n,,,,\n");
    for (const char* key : { "LOG", "BAD", "DISCARD" }) {
        SCOPED_TRACE(key);
        const ToolRun run = RunSqlLoaderWith({ "scott@KLDEMO", "CONTROL=" + path("SCOTT.LD_EMP.CTL"),
                                                 "DATA=" + path("SCOTT.LD_EMP.DAT"), QString(key) + "=/dev/full" },
            "tiger\n");
        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("SQL*Loader-509: System error: cannot write file (/dev/full)"))
            << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("Check the log file")) << run.output.toStdString();
        EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists()) << "a device is never removed";
    }
}

TEST_F(SqlLoaderTest, BadControlFileAndMissingFilesStopWithTheLoadersMessages)
{
    WriteText(path("bad.ctl"), "LOAD DATA\nINFILE 'x.dat'\nAPPEND\nINTO TABEL emp\n(a)\n");
    ToolRun run = RunSqlLoaderWith({ "scott@KLDEMO", "CONTROL=" + path("bad.ctl") }, "tiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.output.contains("SQL*Loader-350: Syntax error at line 4.\nExpecting keyword TABLE, found \"TABEL\"."))
        << run.output.toStdString();

    run = RunSqlLoaderWith({ "scott@KLDEMO", "CONTROL=" + path("none") }, "tiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("SQL*Loader-500: Unable to open file (" + path("none.ctl") + ")"));

    makeTable();
    writeUnloadControl();
    run = RunSqlLoaderWith(
        { "scott@KLDEMO", "CONTROL=" + path("SCOTT.LD_EMP.CTL"), "DATA=" + path("SCOTT.LD_EMP.DAT") }, "wrong\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("SQL*Loader-128: unable to begin a session\n"
                                    "ORA-01017: invalid username/password; logon denied"));
}

TEST_F(SqlLoaderTest, OutputFilesNamingAnInputAreRefusedAndTheInputKept)
{
    makeTable();
    writeUnloadControl();
    const QString data = "1,\"ONE\",,,\n1,\"DUPLICATE\",,,\n";
    WriteText(path("SCOTT.LD_EMP.DAT"), data);
    const QString control = "CONTROL=" + path("SCOTT.LD_EMP.CTL");
    const QString dataFile = path("SCOTT.LD_EMP.DAT");
    for (const QString& output : { "BAD=" + dataFile, "DISCARD=" + dataFile, "LOG=" + dataFile,
             "LOG=" + path("SCOTT.LD_EMP.CTL"), "BAD=" + path("./SCOTT.LD_EMP.CTL") }) {
        const ToolRun run = RunSqlLoaderWith({ "scott@KLDEMO", control, "DATA=" + dataFile, output }, "tiger\n");
        EXPECT_EQ(run.exitCode, 1) << output.toStdString();
        EXPECT_TRUE(run.output.contains("SQL*Loader-500")) << run.output.toStdString();
        EXPECT_EQ(ReadText(dataFile), data) << output.toStdString();
    }
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM LD_EMP"), "0");
}

TEST_F(SqlLoaderTest, PasswordOnlyFromAPrivateParameterFile)
{
    makeTable();
    writeUnloadControl();
    WriteText(path("SCOTT.LD_EMP.DAT"), "5,\"FIVE\",,,\n");
    WriteText(path("LOAD.PRM"),
        "USERID=scott/tiger@KLDEMO\r\nCONTROL=\"" + path("SCOTT.LD_EMP.CTL") + "\"\r\nDATA=\""
            + path("SCOTT.LD_EMP.DAT") + "\"\r\n");
    QFile::setPermissions(path("LOAD.PRM"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ToolRun run = RunSqlLoaderWith({ "PARFILE=" + path("LOAD.PRM") }, "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("mode 0600")) << run.output.toStdString();
    QFile::setPermissions(path("LOAD.PRM"), QFile::ReadOwner | QFile::WriteOwner);
    run = RunSqlLoaderWith({ "PARFILE=" + path("LOAD.PRM") }, "");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    run = RunSqlLoaderWith({ "scott/tiger@KLDEMO", "CONTROL=" + path("SCOTT.LD_EMP.CTL") }, "");
    EXPECT_EQ(run.exitCode, 1);
}

// The data file is read in NLS_LANG's character set unless the control file names one; the bad and discard files
// keep the data file's bytes and line ends, and the log tells of the records in the order they were read.
TEST_F(SqlLoaderTest, DataFileCharacterSetAndFilesOfRefusedRecords)
{
    makeTable();
    const QByteArray sjis = "1,\x93\xFA\x96\x7B\r\n1,\x83\x65\x83\x58\x83\x67\r\n,\r\n2,\x83\x65\r\n";
    QFile data(path("sjis.dat"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(sjis);
    data.close();
    const struct
    {
        QString characterSetLine;
        QByteArray nlsLang;
    } cases[] = {
        { "", "JAPANESE_JAPAN.JA16SJIS" },
        { "CHARACTERSET JA16SJIS\n", "AMERICAN_AMERICA.AL32UTF8" },
    };
    const QByteArray nlsLang = qgetenv("NLS_LANG");
    for (const auto& k : cases) {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "DELETE FROM LD_EMP");
        scott->commit();
        WriteText(path("sjis.ctl"),
            "LOAD DATA\n" + k.characterSetLine + "INFILE 'sjis.dat'\nDISCARDFILE '" + path("sjis.dsc")
                + "'\nAPPEND\nINTO TABLE LD_EMP\n"
                  "FIELDS TERMINATED BY ','\nTRAILING NULLCOLS\n(EMPNO, ENAME)\n");
        qputenv("NLS_LANG", k.nlsLang);
        const ToolRun run = RunSqlLoaderWith(
            { "scott@KLDEMO", "CONTROL=" + path("sjis.ctl"), "DATA=" + path("sjis.dat"), "ROWS=10" }, "tiger\n");
        qputenv("NLS_LANG", nlsLang);
        EXPECT_EQ(run.exitCode, 2) << run.output.toStdString();
        EXPECT_EQ(rows(*scott, "SELECT EMPNO, ENAME FROM LD_EMP ORDER BY 1"),
            (QList<QStringList> { { "1", "日本" }, { "2", "テ" } }))
            << k.nlsLang.toStdString();
        QFile bad(path("sjis.bad"));
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), QByteArray("1,\x83\x65\x83\x58\x83\x67\r\n"));
        QFile discard(path("sjis.dsc"));
        ASSERT_TRUE(discard.open(QIODevice::ReadOnly));
        EXPECT_EQ(discard.readAll(), QByteArray(",\r\n"));
        const QString log = ReadText(path("sjis.log"));
        const qsizetype rejected = log.indexOf("Record 2: Rejected");
        const qsizetype discarded = log.indexOf("Record 3: Discarded");
        EXPECT_TRUE(rejected >= 0 && discarded > rejected) << log.toStdString();
    }
}
