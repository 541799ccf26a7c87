#include "toolprogram.h"
#include "toolrun.h"

#include <QDir>

// Control files as a DBA writes them, loaded by the sqlldr program from real files into the database the test reads.
class SqlLoaderControlTest : public ToolProgramTest
{
protected:
    void SetUp() override
    {
        ToolProgramTest::SetUp();
        shareDatabaseWithPrograms();
        m_scott = logon("SCOTT", "tiger");
    }
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readBytes(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Writes the control file and runs sqlldr on it; the exit code, with what it printed in m_output.
    int load(const QByteArray& control, const QStringList& parameters = {})
    {
        writeBytes("load.ctl", control);
        QStringList lines;
        const platform::win::ProcessResult result = run("sqlldr",
            QStringList { "scott@KLDEMO", "CONTROL=" + path("load.ctl"), "LOG=" + path("load.log") } + parameters,
            "tiger\n", lines);
        EXPECT_TRUE(result.started) << result.errorText.toStdString();
        m_output = lines.join('\n');
        return result.exitCode;
    }
    QString log() const { return QString::fromUtf8(readBytes("load.log")); }

    std::unique_ptr<platform::db::Connection> m_scott;
    QString m_output;
};

// Records after BEGINDATA; WHEN on a field and on a byte of the record discards records into the discard file;
// NULLIF on a field's value and on a position nulls fields; SEQUENCE(100, 5) numbers every record loaded or
// rejected, none discarded.
TEST_F(SqlLoaderControlTest, InlineRecordsWithWhenNullIfAndSequence)
{
    exec(*m_scott, "CREATE TABLE LD_CASE (ID NUMBER, CODE VARCHAR2(5), NAME VARCHAR2(20), AMT NUMBER)");
    const QByteArray control = "LOAD DATA\nINFILE *\nDISCARDFILE '" + path("load.dsc").toUtf8()
        + "'\nAPPEND\nINTO TABLE LD_CASE\nWHEN (CODE != 'SKIP') AND (1:1) <> '#'\n"
          "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\nTRAILING NULLCOLS\n"
          "(ID SEQUENCE(100, 5), CODE, NAME NULLIF NAME = 'none', AMT NULLIF (1:1) = 'x')\n"
          "BEGINDATA\n"
          "A1,\"日本, 東京\",10\r\n"
          "SKIP,Bob,20\n"
          "#c,Carol,30\n"
          "B2,bad,abc\n"
          "x1,none,40\n"
          "C3,  ,50";
    EXPECT_EQ(load(control), 2) << m_output.toStdString();
    EXPECT_EQ(rows(*m_scott, "SELECT ID, CODE, NAME, AMT FROM LD_CASE ORDER BY ID"),
        (QList<QStringList> { { "100", "A1", "日本, 東京", "10" }, { "110", "x1", "<null>", "<null>" },
            { "115", "C3", "<null>", "50" } }));
    EXPECT_EQ(readBytes("load.dsc"), QByteArray("SKIP,Bob,20\n#c,Carol,30\n"));
    EXPECT_EQ(readBytes("load.bad"), QByteArray("B2,bad,abc\n"));
    const QString text = log();
    for (const char* line : { "Record 2: Discarded - failed all WHEN clauses.",
             "Record 3: Discarded - failed all WHEN clauses.", "  3 Rows successfully loaded.",
             "  1 Rows not loaded due to data errors.", "  2 Rows not loaded because all WHEN clauses were failed.",
             "Table \"SCOTT\".\"LD_CASE\", loaded when \"CODE\" != 'SKIP' AND (1:1) != '#'" })
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
}

// Records of 16 bytes (their line feed among them) in Shift_JIS, fields taken from byte positions: a start and an
// end, a start after the field before, a length from the type; the blanks at a field's end go, those at its start
// stay; a field the record ends before is null with TRAILING NULLCOLS.
TEST_F(SqlLoaderControlTest, FixedRecordsReadByBytePositions)
{
    exec(*m_scott,
        "CREATE TABLE LD_FIXED (DEPT VARCHAR2(2), ID NUMBER, NAME VARCHAR2(20), SAL NUMBER, NOTE VARCHAR2(5))");
    QByteArray data;
    data += "10001 SMITH   7\n";
    data += "20002 JONES   8\n";
    data += "10003  \x93\xFA\x96\x7B   9\n";
    data += "10004 ALLEN   ";
    writeBytes("fixed.dat", data);
    const QByteArray control = "LOAD DATA\nCHARACTERSET JA16SJIS\nINFILE '" + path("fixed.dat").toUtf8()
        + "' \"FIX 16\"\nINTO TABLE LD_FIXED\nWHEN (1:2) = '10'\nTRAILING NULLCOLS\n"
          "(DEPT POSITION(1:2) CHAR, ID POSITION(3-5) INTEGER EXTERNAL, NAME POSITION(*+1) CHAR(8),\n"
          " SAL CHAR(1), NOTE)\n";
    EXPECT_EQ(load(control), 2) << m_output.toStdString() << log().toStdString();
    EXPECT_EQ(rows(*m_scott, "SELECT DEPT, ID, '[' || NAME || ']', SAL, NVL(NOTE, 'null') FROM LD_FIXED ORDER BY ID"),
        (QList<QStringList> { { "10", "1", "[SMITH]", "7", "null" }, { "10", "3", "[ 日本]", "9", "null" },
            { "10", "4", "[ALLEN]", "<null>", "null" } }));
    EXPECT_TRUE(log().contains("Record 2: Discarded - failed all WHEN clauses.")) << log().toStdString();
}

// SEQUENCE(MAX) goes on from the column's highest value, SEQUENCE(COUNT) from the table's count of rows.
TEST_F(SqlLoaderControlTest, SequencesGoOnFromTheTable)
{
    exec(*m_scott, "CREATE TABLE LD_SEQ (ID NUMBER, NAME VARCHAR2(10))");
    writeBytes("seq.dat", "a\nb\n");
    const struct
    {
        const char* sequence;
        QStringList ids;
    } cases[] = {
        { "SEQUENCE(MAX)", { "7", "40", "41", "42" } },
        { "SEQUENCE(COUNT, 10)", { "7", "12", "22", "40" } },
        { "SEQUENCE(-3, -2)", { "-5", "-3", "7", "40" } },
    };
    for (const auto& c : cases) {
        exec(*m_scott, "DELETE FROM LD_SEQ");
        exec(*m_scott, "INSERT INTO LD_SEQ VALUES (40, 'x')");
        exec(*m_scott, "INSERT INTO LD_SEQ VALUES (7, 'y')");
        m_scott->commit();
        EXPECT_EQ(load("LOAD DATA\nINFILE '" + path("seq.dat").toUtf8() + "'\nAPPEND INTO TABLE LD_SEQ\n(NAME, ID "
                      + c.sequence + ")\n"),
            0)
            << m_output.toStdString();
        QStringList ids;
        for (const QStringList& row : rows(*m_scott, "SELECT ID FROM LD_SEQ ORDER BY ID"))
            ids.append(row[0]);
        EXPECT_EQ(ids, c.ids) << c.sequence;
    }
}

// An empty field in enclosures loads an empty CLOB, an empty field outside them NULL. A field that would store its
// text into an object or collection column stops the load before anything is changed; an SQL expression that
// makes the object loads.
TEST_F(SqlLoaderControlTest, EmptyLobsAndObjectColumns)
{
    exec(*m_scott, "CREATE TYPE LD_ADDR AS OBJECT (CITY VARCHAR2(20), ZIP NUMBER)");
    exec(*m_scott, "CREATE TYPE LD_NUMS AS VARRAY(5) OF NUMBER");
    exec(*m_scott, "CREATE TABLE LD_OBJ (ID NUMBER, DOC CLOB, ADDR LD_ADDR, NUMS LD_NUMS)");
    writeBytes("obj.dat", "1,\"\",Tokyo\n2,,Osaka\n");
    const QByteArray head = "LOAD DATA\nINFILE '" + path("obj.dat").toUtf8()
        + "'\nREPLACE INTO TABLE LD_OBJ\nFIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\nTRAILING NULLCOLS\n";
    EXPECT_EQ(load(head + "(ID, DOC, CITY FILLER, ADDR \"LD_ADDR(:CITY, 100)\")\n"), 0) << m_output.toStdString();
    const QList<QStringList> loaded { { "1", "0", "Tokyo", "100" }, { "2", "null", "Osaka", "100" } };
    const QString read = "SELECT ID, NVL2(DOC, TO_CHAR(DBMS_LOB.GETLENGTH(DOC)), 'null'), O.ADDR.CITY, O.ADDR.ZIP "
                         "FROM LD_OBJ O ORDER BY ID";
    EXPECT_EQ(rows(*m_scott, read), loaded);
    for (const char* fields : { "(ID, DOC, ADDR)", "(ID, DOC, CITY FILLER, NUMS)" }) {
        EXPECT_EQ(load(head + fields + "\n"), 1) << fields;
        const QString column = QString(fields).contains("NUMS") ? "NUMS" : "ADDR";
        EXPECT_TRUE(m_output.contains("SQL*Loader-418: Bad datafile datatype for column " + column))
            << m_output.toStdString();
        EXPECT_EQ(rows(*m_scott, read), loaded) << "REPLACE deletes nothing before the refusal";
    }
}
