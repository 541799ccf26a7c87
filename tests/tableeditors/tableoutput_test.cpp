#include "editorfixture.h"

#include "connections/objectpane.h"
#include "shell/settings/klcompanionoptions.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

class TableOutputTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        connectionsHooks().scriptGenerators[45] = TfrmTable::GetScript;
        GlobalScriptOption = TScriptOption();
        GlobalScriptOption.Insert = true;
        GlobalScriptOption.Path = folder.path() + u'/';
        window = scott();
        for (const char* statement :
            { "CREATE TABLE OUT16 (ID NUMBER(5) NOT NULL, NOTE VARCHAR2(40), AMOUNT NUMBER(10,3), MADE DATE, "
              "CONSTRAINT PK_OUT16 PRIMARY KEY (ID))",
                "CREATE INDEX IX_OUT16_NOTE ON OUT16 (NOTE)",
                "INSERT INTO OUT16 VALUES (1, 'a' || CHR(10) || '/' || CHR(10) || 'b', 1234.567, "
                "TO_DATE('2024-02-29', 'YYYY-MM-DD'))",
                "INSERT INTO OUT16 VALUES (2, 'it''s; DROP TABLE DEPT', -0.001, TO_DATE('2024-03-01 23:59:58', "
                "'YYYY-MM-DD HH24:MI:SS'))",
                "INSERT INTO OUT16 VALUES (3, '社員', NULL, NULL)", "COMMIT" })
            window->ExecuteSQL(statement);
    }

    QStringList output(const QString& newSchema = {}, const QString& newName = {}, const QString& table = "OUT16")
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        window->OutputScript(45, "SCOTT", table, buffer, newSchema, newName);
        const QByteArray bytes = buffer.data();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QStringList lines = text.split("\r\n");
        lines.removeAll(QString());
        return lines;
    }

    // Runs a script's statements, each ended by a line "/".
    void run(const QStringList& lines)
    {
        QStringList statement;
        for (const QString& line : lines) {
            if (line != "/") {
                statement.append(line);
                continue;
            }
            window->ExecuteSQL(statement.join('\n'));
            statement.clear();
        }
        window->ExecuteSQL("COMMIT");
    }

    static QStringList statementsStartingWith(const QStringList& lines, const QString& head)
    {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(head))
                found.append(line);
        }
        return found;
    }

    QTemporaryDir folder;
    TfrmObject* window = nullptr;
};

TEST_F(TableOutputTest, RowsInTheScriptRecreateEveryValueUnderACopysName)
{
    const QStringList script = output("SCOTT", "OUT16_COPY");
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(script.first(), "CREATE TABLE SCOTT.OUT16_COPY");
    EXPECT_EQ(statementsStartingWith(script, "INSERT INTO ").size(), 3);
    EXPECT_TRUE(statementsStartingWith(script, "CREATE INDEX").isEmpty());
    EXPECT_TRUE(script.contains("INSERT INTO SCOTT.OUT16_COPY VALUES(3,'社員',null,null)"))
        << script.join('\n').toStdString();
    run(script);
    const auto scottSession = logon("SCOTT", "tiger");
    EXPECT_EQ(rows(*scottSession, "SELECT * FROM OUT16_COPY ORDER BY ID"),
        rows(*scottSession, "SELECT * FROM OUT16 ORDER BY ID"));
    EXPECT_EQ(rows(*scottSession, "SELECT COUNT(*) FROM DEPT"), QList<QStringList>({ { "4" } }));

    GlobalScriptOption.Index = true;
    const QStringList withIndexes = output();
    EXPECT_EQ(withIndexes.first(), "CREATE TABLE SCOTT.OUT16");
    ASSERT_EQ(statementsStartingWith(withIndexes, "CREATE INDEX").size(), 1);
    EXPECT_GT(withIndexes.indexOf(statementsStartingWith(withIndexes, "CREATE INDEX").first()),
        withIndexes.lastIndexOf(QRegularExpression("^INSERT INTO ")));
}

// Time stamps keep every digit of their fraction and their zone, an empty CLOB stays empty.
TEST_F(TableOutputTest, RowsInTheScriptKeepZonesFractionsAndEmptyLobs)
{
    window->ExecuteSQL("CREATE TABLE OUT17 (ID NUMBER, Z TIMESTAMP(9) WITH TIME ZONE, "
                       "L TIMESTAMP(6) WITH LOCAL TIME ZONE, T TIMESTAMP(9), C CLOB)");
    window->ExecuteSQL("INSERT INTO OUT17 VALUES (1, TIMESTAMP '2024-01-02 03:04:05.123 +09:00', "
                       "TIMESTAMP '2024-06-30 22:10:00.5 -05:30', TIMESTAMP '2024-01-02 03:04:05.987', EMPTY_CLOB())");
    window->ExecuteSQL("INSERT INTO OUT17 VALUES (2, TIMESTAMP '2024-01-15 12:00:00.75 Asia/Tokyo', NULL, NULL, NULL)");
    window->ExecuteSQL("COMMIT");
    run(output("SCOTT", "OUT17_COPY", "OUT17"));
    const QString cells = "SELECT ID, TO_CHAR(Z, 'YYYY-MM-DD HH24:MI:SS.FF9 TZR'), "
                          "TO_CHAR(SYS_EXTRACT_UTC(L), 'YYYY-MM-DD HH24:MI:SS.FF9'), "
                          "TO_CHAR(T, 'YYYY-MM-DD HH24:MI:SS.FF9'), NVL2(C, 'clob', 'null') FROM %1 ORDER BY ID";
    const auto scottSession = logon("SCOTT", "tiger");
    const QList<QStringList> original = rows(*scottSession, cells.arg("OUT17"));
    ASSERT_EQ(original.size(), 2);
    EXPECT_EQ(original[0][1], "2024-01-02 03:04:05.123000000 +09:00");
    EXPECT_EQ(original[1][1], "2024-01-15 12:00:00.750000000 Asia/Tokyo");
    EXPECT_EQ(original[0][4], "clob");
    EXPECT_EQ(rows(*scottSession, cells.arg("OUT17_COPY")), original);
}

// Bytes of a BLOB longer than a literal holds (and of an empty one), NaN and the infinities, objects and VARRAYs come
// back from the script's rows.
TEST_F(TableOutputTest, RowsInTheScriptKeepBytesNaNAndObjects)
{
    window->ExecuteSQL("CREATE TYPE OUT_ADDR AS OBJECT (CITY VARCHAR2(20), ZIP NUMBER, SEEN DATE)");
    window->ExecuteSQL("CREATE TYPE OUT_NUMS AS VARRAY(5) OF NUMBER");
    window->ExecuteSQL("CREATE TABLE OUT18 (ID NUMBER, B BLOB, D BINARY_DOUBLE, F BINARY_FLOAT, A OUT_ADDR, "
                       "N OUT_NUMS)");
    QString bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += QString::asprintf("%02X", (i * 7) % 256);
    window->ExecuteSQL("DECLARE L BLOB; BEGIN INSERT INTO OUT18 VALUES (1, EMPTY_BLOB(), BINARY_DOUBLE_NAN, "
                       "BINARY_FLOAT_INFINITY, OUT_ADDR('東京, ''1''', 100.5, TO_DATE('2024-02-29 10:11:12', "
                       "'YYYY-MM-DD HH24:MI:SS')), OUT_NUMS(1, -2.5, NULL)) RETURNING B INTO L; "
                       "DBMS_LOB.WRITEAPPEND(L, 2000, HEXTORAW('"
        + bytes.left(4000) + "')); DBMS_LOB.WRITEAPPEND(L, 1000, HEXTORAW('" + bytes.mid(4000) + "')); END;");
    window->ExecuteSQL("INSERT INTO OUT18 VALUES (2, EMPTY_BLOB(), -BINARY_DOUBLE_INFINITY, BINARY_FLOAT_NAN, "
                       "OUT_ADDR(NULL, NULL, NULL), OUT_NUMS())");
    window->ExecuteSQL("INSERT INTO OUT18 VALUES (3, NULL, 0.1, -0.0, NULL, NULL)");
    window->ExecuteSQL("COMMIT");
    const QStringList script = output("SCOTT", "OUT18_COPY", "OUT18");
    run(script);
    const QString cells = "SELECT ID, NVL2(B, DBMS_LOB.GETLENGTH(B) || ':' || RAWTOHEX(DBMS_LOB.SUBSTR(B, 2000, 1)) "
                          "|| RAWTOHEX(DBMS_LOB.SUBSTR(B, 2000, 2001)), 'null'), TO_CHAR(D), TO_CHAR(F), A, N "
                          "FROM %1 ORDER BY ID";
    const auto scottSession = logon("SCOTT", "tiger");
    const QList<QStringList> original = rows(*scottSession, cells.arg("OUT18"));
    ASSERT_EQ(original.size(), 3);
    EXPECT_EQ(original[0][1], "3000:" + bytes);
    EXPECT_EQ(original[1][1], "0:");
    EXPECT_EQ(rows(*scottSession, cells.arg("OUT18_COPY")), original) << script.join('\n').left(3000).toStdString();
}

TEST_F(TableOutputTest, RowsGoToTheirDataFileOnceARunWhateverTheRunsBefore)
{
    GlobalScriptOption.InsertMode = 2;
    GlobalScriptOption.Dir = true;
    // The object tree lists users first: the files go below the schema's folder.
    ASSERT_TRUE(window->ObjectPane()->btnTree1->isChecked());
    output();
    const QStringList script = output();
    EXPECT_TRUE(statementsStartingWith(script, "INSERT INTO ").isEmpty());
    QFile common(folder.path() + "/SCOTT/_DATA.SQL");
    ASSERT_TRUE(common.open(QIODevice::ReadOnly));
    const QStringList data = QString::fromUtf8(common.readAll()).split("\r\n");
    EXPECT_EQ(statementsStartingWith(data, "INSERT INTO SCOTT.OUT16 VALUES(").size(), 3);

    GlobalScriptOption.InsertMode = 1;
    output();
    EXPECT_TRUE(QFile::exists(folder.path() + "/SCOTT/DATA/OUT16.SQL"));
    window->ExecuteSQL("CREATE TABLE EMPTY16 (ID NUMBER)");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    window->OutputScript(45, "SCOTT", "EMPTY16", buffer);
    EXPECT_FALSE(QFile::exists(folder.path() + "/SCOTT/DATA/EMPTY16.SQL"));
}
