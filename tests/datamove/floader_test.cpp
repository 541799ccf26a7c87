// The loader window: the load from a parameter file, and the unload of tables into loader files that load again.
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "datamove/datamovewindows.h"
#include "datamove/loader/floader.h"
#include "datamove/loader/loadparameters.h"
#include "datamove/loader/unloadfiles.h"
#include "datamove/objectlists.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "standintool.h"
#include "support/dialogscript.h"
#include "tools/sqlldr/sqlldr.h"
#include "tools/toolconsole.h"

#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

TEST(LoadParameters, OnlyTheFieldsGivenAndTheCountInItsOwnKeyword)
{
    QTemporaryDir dir;
    TLoadParameters defaults;
    defaults.ControlFile = dir.filePath("EMP.CTL");
    defaults.DataFile = "/no/such/folder/EMP.DAT";
    defaults.Errors = "50";
    defaults.Rows = "64";
    defaults.BindSize = "65536";
    EXPECT_EQ(LoadParameterLines(defaults),
        QStringList({ "CONTROL=\"" + dir.filePath("EMP.CTL") + "\"", "DATA=\"EMP.DAT\"", "ERRORS=50", "ROWS=64",
            "BINDSIZE=65536" }));
    TLoadParameters all = defaults;
    all.LogFile = dir.filePath("EMP.LOG");
    all.BadFile = "EMP.BAD";
    all.DiscardFile = "EMP.DSC";
    all.Discard = "3";
    all.Skip = "1";
    all.Load = "10";
    all.Direct = true;
    EXPECT_EQ(LoadParameterLines(all),
        QStringList({ "CONTROL=\"" + dir.filePath("EMP.CTL") + "\"", "DATA=\"EMP.DAT\"",
            "LOG=\"" + dir.filePath("EMP.LOG") + "\"", "BAD=\"EMP.BAD\"", "DISCARD=\"EMP.DSC\"", "DISCARDMAX=3",
            "SKIP=1", "LOAD=10", "ERRORS=50", "ROWS=64", "BINDSIZE=65536", "DIRECT=TRUE" }));
}

TEST(UnloadFiles, ControlFileDescribesEachKindOfColumn)
{
    const QList<TUnloadColumn> columns
        = { { "ID", "NUMBER", false }, { "HIRED", "DATE", false }, { "AT", "TIMESTAMP(6) WITH TIME ZONE", false },
              { "KEY", "RAW", false }, { "TOTAL", "NUMBER", true }, { "Say \"hi\"", "VARCHAR2", false } };
    EXPECT_EQ(UnloadControlLines("SCOTT", "T\"1", columns, LoaderCharacterSet(2), "SCOTT.T1.DAT", "UTF-8"),
        QStringList({ "LOAD DATA", "CHARACTERSET UTF8", "INFILE 'SCOTT.T1.DAT' \"STR X'1E0D0A'\"", "APPEND",
            "INTO TABLE \"SCOTT\".\"T\"\"1\"", "FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'",
            "TRAILING NULLCOLS", "(", "  \"ID\",", "  \"HIRED\" DATE \"YYYY/MM/DD HH24:MI:SS\",",
            "  \"AT\" \"TO_TIMESTAMP_TZ(:AT, 'YYYY/MM/DD HH24:MI:SS.FF9 TZR')\",", "  \"KEY\" \"HEXTORAW(:KEY)\",",
            "  \"TOTAL\" filler ,", "  \"Say \"\"hi\"\"\"", ")" }));
    EXPECT_EQ(UnloadControlLines("SCOTT", "T", {}, LoaderCharacterSet(3), "T.DAT", "UTF-16LE").at(2),
        "INFILE 'T.DAT' \"STR X'1E000D000A00'\"");
    EXPECT_EQ(UnloadSelect("SCOTT", "T\"1", columns),
        " SELECT  \"ID\",TO_CHAR(\"HIRED\", 'YYYY/MM/DD HH24:MI:SS') AS \"HIRED\","
        "TO_CHAR(\"AT\", 'YYYY/MM/DD HH24:MI:SS.FF9 TZR') AS \"AT\",RAWTOHEX(\"KEY\"),\"TOTAL\","
        "\"Say \"\"hi\"\"\" FROM   \"SCOTT\".\"T\"\"1\"");
    EXPECT_EQ(LoaderCharacterSet(0), "JA16SJISTILDE");
    EXPECT_EQ(LoaderCharacterSet(3), "UTF16");
    EXPECT_EQ(LoaderCharacterSet(4), "AL16UTF16");
}

class LoaderWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterDataMoveWindows(shellHooks());
        GlobalOption.TempDir = dir.filePath("temp") + "/";
        GlobalOption.Encoding = 2;
        GlobalLoadOption = {};
        GlobalLoadOption.WriteCtlFile = true;
        GlobalLoadOption.WriteDataFile = true;
        GlobalLoadOption.Errors = 50;
        GlobalLoadOption.Rows = 64;
    }

    QByteArray read(const QString& name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Unloads SCOTT.<table> into the test's folder through the loader window, answering its question, its closing
    // message and then the messages given. The window stays open.
    TfrmLoader* unload(TfrmObject* form, const QString& table, const QStringList& laterMessages = {})
    {
        shellHooks().windowOpeners.at("actAdminLoad")(form, { "SCOTT." + table + "\r\nNOOWNER\r\n" });
        TfrmLoader* window = main->findChild<TfrmLoader*>();
        if (!window) {
            ADD_FAILURE() << "no loader window";
            return nullptr;
        }
        window->txtSaveDir->setText(dir.path());
        testsupport::DialogScript script;
        script.message("データベースの内容をファイルに書き込みます。よろしいですか？", IDYES);
        script.message("処理を完了しました。", IDOK);
        for (const QString& message : laterMessages)
            script.message(message, IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
        return window;
    }

    QTemporaryDir dir;
};

TEST_F(LoaderWindowTest, UnloadedTableLoadsBackIntoItsEmptiedCopy)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE EMPCOPY AS SELECT * FROM EMP");
    form->ExecuteSQL("UPDATE EMPCOPY SET ENAME = 'O\"NEIL' WHERE EMPNO = 7369");
    TfrmLoader* window = unload(form, "EMPCOPY");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pagMain->currentWidget(), window->tabUnload);
    EXPECT_EQ(window->Lists->ChosenCount(), 1);
    EXPECT_EQ(GlobalLoadOption.SaveDir, dir.path() + "/");
    const QByteArray control = read("SCOTT.EMPCOPY.CTL");
    EXPECT_TRUE(control.startsWith(
        "\xEF\xBB\xBFLOAD DATA\r\nCHARACTERSET UTF8\r\nINFILE 'SCOTT.EMPCOPY.DAT' \"STR X'1E0D0A'\"\r\n"))
        << control.data();
    EXPECT_TRUE(control.contains("  \"HIREDATE\" DATE \"YYYY/MM/DD HH24:MI:SS\",\r\n"));
    const QByteArray data = read("SCOTT.EMPCOPY.DAT");
    EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF")) << "UTF-8 byte order mark";
    EXPECT_TRUE(data.contains("7369,\"O\"\"NEIL\",\"CLERK\",7902,1980/12/17 00:00:00,800,,20,\x1E\r\n")) << data.data();
    EXPECT_EQ(data.count("\x1E\r\n"), 14);

    form->ExecuteSQL("DELETE FROM EMPCOPY");
    form->ExecuteSQL("COMMIT");
    QByteArray output;
    EXPECT_EQ(RunToolInProcess(&RunSqlLoader,
                  { "SCOTT@KLDEMO", "CONTROL=" + dir.filePath("SCOTT.EMPCOPY.CTL"),
                      "DATA=" + dir.filePath("SCOTT.EMPCOPY.DAT"), "LOG=" + dir.filePath("load.log") },
                  "tiger\n", output),
        0)
        << output.data();
    platform::db::Query& rows
        = form->OpenSQL("SELECT COUNT(*) FROM EMPCOPY E JOIN EMP USING (EMPNO) "
                        "WHERE E.HIREDATE = EMP.HIREDATE AND NVL(E.COMM, -1) = NVL(EMP.COMM, -1)");
    EXPECT_EQ(rows.field(0).asString(), "14");
    rows.close();
    platform::db::Query& name = form->OpenSQL("SELECT ENAME FROM EMPCOPY WHERE EMPNO = 7369");
    EXPECT_EQ(name.field(0).asString(), "O\"NEIL");
    name.close();
}

// Values with line breaks, bytes of every value, zones and fractions, an empty CLOB beside a NULL one, come back
// exactly through the unload and the loader, in UTF-8 and in UTF-16; a record cut inside a value is rejected, never
// loaded in part.
TEST_F(LoaderWindowTest, UnloadedValuesLoadBackExactly)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE VALS (ID NUMBER, C CLOB, B BLOB, R RAW(16), Z TIMESTAMP(9) WITH TIME ZONE, "
                     "L TIMESTAMP(6) WITH LOCAL TIME ZONE, T TIMESTAMP(9), S VARCHAR2(40))");
    QString allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += QString::asprintf("%02X", i);
    form->ExecuteSQL("INSERT INTO VALS VALUES (1, 'two\r\nlines, \"quoted\"\nand 😀', HEXTORAW('" + allBytes
        + "'), HEXTORAW('000A0D22'), TIMESTAMP '2024-01-02 03:04:05.123 +09:00', "
          "TIMESTAMP '2024-06-30 22:10:00.5 -05:30', TIMESTAMP '2024-01-02 03:04:05.987', '受注,明細')");
    form->ExecuteSQL("INSERT INTO VALS VALUES (2, NULL, NULL, NULL, TIMESTAMP '2024-01-15 12:00:00.75 Asia/Tokyo', "
                     "NULL, NULL, NULL)");
    form->ExecuteSQL("INSERT INTO VALS VALUES (3, EMPTY_CLOB(), NULL, NULL, NULL, NULL, NULL, NULL)");
    form->ExecuteSQL("COMMIT");
    const QString cells
        = "SELECT ID, NVL2(C, DBMS_LOB.GETLENGTH(C) || ':' || DBMS_LOB.SUBSTR(C, 100, 1), 'null'), "
          "NVL2(B, DBMS_LOB.GETLENGTH(B) || ':' || RAWTOHEX(DBMS_LOB.SUBSTR(B, 300, 1)), 'null'), RAWTOHEX(R), "
          "TO_CHAR(Z, 'YYYY-MM-DD HH24:MI:SS.FF9 TZR'), TO_CHAR(SYS_EXTRACT_UTC(L), 'YYYY-MM-DD HH24:MI:SS.FF9'), "
          "TO_CHAR(T, 'YYYY-MM-DD HH24:MI:SS.FF9'), S FROM VALS ORDER BY ID";
    const auto table = [&] {
        QList<QStringList> result;
        platform::db::Query& q = form->OpenSQL(cells);
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row.append(q.field(i).asString());
            result.append(row);
        }
        q.close();
        return result;
    };
    form->ExecuteSQL("CREATE TABLE VALS_ORIGINAL AS SELECT * FROM VALS");
    const QList<QStringList> original = table();
    ASSERT_EQ(original.size(), 3);
    ASSERT_EQ(original[1][4], "2024-01-15 12:00:00.750000000 Asia/Tokyo");
    ASSERT_EQ(original[2][1], "0:") << "an empty CLOB";
    const auto load = [&](QByteArray& output) {
        return RunToolInProcess(&RunSqlLoader,
            { "SCOTT@KLDEMO", "CONTROL=" + dir.filePath("SCOTT.VALS.CTL"), "DATA=" + dir.filePath("SCOTT.VALS.DAT"),
                "LOG=" + dir.filePath("load.log") },
            "tiger\n", output);
    };
    for (const int encoding : { 2, 3 }) {
        SCOPED_TRACE(encoding);
        GlobalOption.Encoding = encoding;
        TfrmLoader* window = unload(form, "VALS");
        ASSERT_NE(window, nullptr);
        window->close();
        delete window;
        form->ExecuteSQL("DELETE FROM VALS");
        form->ExecuteSQL("COMMIT");
        QByteArray output;
        EXPECT_EQ(load(output), 0) << output.data();
        EXPECT_EQ(table(), original);

        // The data file cut inside the first row's CLOB: that row is rejected, the other loads.
        QFile data(dir.filePath("SCOTT.VALS.DAT"));
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        const QByteArray bytes = data.readAll();
        QStringEncoder encode(encoding == 2 ? "UTF-8" : "UTF-16LE");
        const QByteArray cut = encode(QStringLiteral("lines,"));
        const QByteArray recordEnd = encode(QStringLiteral("\x1E\r\n"));
        const qsizetype at = bytes.indexOf(cut);
        const qsizetype secondRow = bytes.indexOf(recordEnd) + recordEnd.size();
        ASSERT_GT(at, 0);
        data.resize(0);
        // the byte order mark, the second row, then the first one cut short
        data.write(bytes.left(encoding == 2 ? 3 : 2));
        data.write(bytes.mid(secondRow));
        data.write(bytes.mid(encoding == 2 ? 3 : 2, at - (encoding == 2 ? 3 : 2)));
        data.close();
        form->ExecuteSQL("DELETE FROM VALS");
        form->ExecuteSQL("COMMIT");
        EXPECT_EQ(load(output), 2) << output.data();
        EXPECT_EQ(table(), original.mid(1));
        const QString log = QString::fromUtf8(read("load.log"));
        EXPECT_TRUE(log.contains("no terminator found after TERMINATED and ENCLOSED field")) << log.toStdString();
        EXPECT_TRUE(log.contains("2 Rows successfully loaded.")) << log.toStdString();
        form->ExecuteSQL("DELETE FROM VALS");
        form->ExecuteSQL("INSERT INTO VALS SELECT * FROM VALS_ORIGINAL");
        form->ExecuteSQL("COMMIT");
        ASSERT_EQ(table(), original);
    }
}

// A value holding the record end itself cannot be read back by the control file: the unload says which row and
// column hold it, and leaves neither file of the table behind.
TEST_F(LoaderWindowTest, UnloadRefusesAValueHoldingTheRecordEnd)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE ENDS (ID NUMBER, NOTE VARCHAR2(20))");
    form->ExecuteSQL("INSERT INTO ENDS VALUES (1, 'plain')");
    form->ExecuteSQL("INSERT INTO ENDS VALUES (2, 'a' || CHR(30) || CHR(13) || CHR(10) || 'b')");
    form->ExecuteSQL("COMMIT");
    ASSERT_NE(unload(form, "ENDS", { "SCOTT.ENDS.DAT: row 2, column NOTE: the value holds the record end" }), nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath("SCOTT.ENDS.DAT")));
    EXPECT_FALSE(QFile::exists(dir.filePath("SCOTT.ENDS.CTL")));
}

TEST_F(LoaderWindowTest, LoadPageChecksAndRunsWithTheControlFilesCompanions)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminLoad")(form, {});
    TfrmLoader* window = main->findChild<TfrmLoader*>();
    ASSERT_NE(window, nullptr);
    window->pagMain->setCurrentWidget(window->tabLoad);
    window->txtPgm->setText(
        WriteStandInTool(dir.path(), "sqlldr", 0, "echo 'loaded' > \"$(dirname \"$0\")/temp/EMP.LOG\""));
    {
        testsupport::DialogScript script;
        script.message("制御ファイル名を入力して下さい。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    window->txtControlFile->setText(dir.filePath("EMP.CTL"));
    window->txtControlFileExit();
    EXPECT_EQ(window->txtDataFile->text(), dir.filePath("EMP.DAT"));
    EXPECT_EQ(window->txtLogFile->text(), GlobalOption.TempDir + "EMP.LOG");
    {
        testsupport::DialogScript script;
        script.message("制御ファイルが見つかりません。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    QFile(dir.filePath("EMP.CTL")).open(QIODevice::WriteOnly);
    {
        testsupport::DialogScript script;
        script.message("データファイルが見つかりません。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    window->txtDataFile->clear();
    window->txtRows->clear();
    window->chkDirect->setChecked(true);
    {
        testsupport::DialogScript script;
        script.message("ファイルの内容をデータベースに読み込みます。よろしいですか？", IDYES);
        script.message("ロードを完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(StandInFile(dir.path(), "args"), "SCOTT@KLDEMO\nPARFILE=" + window->ParameterFilePath() + "\n");
    EXPECT_EQ(StandInFile(dir.path(), "parameters"),
        "CONTROL=\"" + dir.filePath("EMP.CTL") + "\"\r\nLOG=\"" + GlobalOption.TempDir
            + "EMP.LOG\"\r\nERRORS=50\r\nDIRECT=TRUE\r\n");
    EXPECT_EQ(window->txtLog->toPlainText().trimmed(), "loaded") << "the log file in place of the output";
    EXPECT_EQ(GlobalLoadOption.Rows, 0);
    EXPECT_TRUE(GlobalLoadOption.Direct);
}

// A captured run goes on while the window does: its lines are in the log while the tool still runs, and at the
// end the window tells what the tool reported (rows loaded and rejected), not that it failed.
TEST_F(LoaderWindowTest, CapturedRunShowsItsLinesAsTheyComeAndTheToolsCounts)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminLoad")(form, {});
    TfrmLoader* window = main->findChild<TfrmLoader*>();
    ASSERT_NE(window, nullptr);
    window->pagMain->setCurrentWidget(window->tabLoad);
    QFile(dir.filePath("EMP.CTL")).open(QIODevice::WriteOnly);
    window->txtControlFile->setText(dir.filePath("EMP.CTL"));
    window->txtControlFileExit();
    window->txtDataFile->clear();
    window->txtLogFile->clear();
    const QString gate = dir.filePath("go");
    window->txtPgm->setText(WriteStandInTool(dir.path(), "sqlldr", 2,
        "echo 'Commit point reached - logical record count 6'\n"
        "while [ ! -f '"
            + gate
            + "' ]; do sleep 0.1; done\n"
              "printf 'Table EMP:\\n  4 Rows successfully loaded.\\n  2 Rows not loaded due to data errors.\\n'"));
    testsupport::DialogScript script;
    script.message("ファイルの内容をデータベースに読み込みます。よろしいですか？", IDYES);
    script.message("ロードを完了しました。\r\n警告があります。結果ログを確認して下さい。\r\n\r\n"
                   "4 Rows successfully loaded.\r\n2 Rows not loaded due to data errors.",
        IDOK);
    window->actExec->trigger();
    EXPECT_TRUE(window->IsRunning());
    EXPECT_FALSE(window->actExec->isEnabled()) << "one run at a time";
    // generous bound: it only keeps a fault from hanging the test
    EXPECT_TRUE(
        QTest::qWaitFor([window] { return window->txtLog->toPlainText().contains("Commit point reached"); }, 120000));
    EXPECT_TRUE(window->IsRunning()) << "the line came while the tool ran";
    QFile(gate).open(QIODevice::WriteOnly);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->IsRunning(); }, 120000));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(window->actExec->isEnabled());
    EXPECT_TRUE(window->txtLog->toPlainText().contains("4 Rows successfully loaded."));
}

// A load that waits for the change the window's own connection holds says what it waits for instead of nothing after
// "Password:": the waiting session and its wait where the connection may read V$SESSION, else that change; it goes
// on once the change is rolled back.
struct HeldChangeCase
{
    const char* user;
    const char* password;
    QStringList told;
};

// The window and sqlldr, a program of its own that finds the database below its data folder, on one database file.
class LoadWaitingForTheWindow : public LoaderWindowTest, public ::testing::WithParamInterface<HeldChangeCase>
{
protected:
    void SetUp() override
    {
        LoaderWindowTest::SetUp();
        m_dataHome = qgetenv("XDG_DATA_HOME");
        const QString embedded = m_dir->path() + "/data/KL13/embedded";
        QDir().mkpath(embedded);
        ASSERT_TRUE(QFile::copy(demoFile(), embedded + "/KLDEMO.db"));
        platform::db::embedded::ServiceDirectory::setFolder(embedded);
        qputenv("XDG_DATA_HOME", (m_dir->path() + "/data").toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_dataHome);
        LoaderWindowTest::TearDown();
    }
    QByteArray m_dataHome;
};

TEST_P(LoadWaitingForTheWindow, TheLogSaysWhatTheLoadWaitsFor)
{
    const HeldChangeCase& c = GetParam();
    TfrmObject* form = open(c.user, c.password);
    form->ExecuteSQL("UPDATE SCOTT.DEPT SET LOC = LOC WHERE DEPTNO = 10");
    ASSERT_TRUE(form->dbsMain.inTransaction());
    shellHooks().windowOpeners.at("actAdminLoad")(form, {});
    TfrmLoader* window = main->findChild<TfrmLoader*>();
    ASSERT_NE(window, nullptr);
    window->pagMain->setCurrentWidget(window->tabLoad);
    QFile control(dir.filePath("BONUS.CTL"));
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write("LOAD DATA\nINFILE *\nAPPEND INTO TABLE SCOTT.BONUS\nFIELDS TERMINATED BY ','\n(ENAME, JOB, SAL, "
                  "COMM)\nBEGINDATA\nWAITER,CLERK,100,1\n");
    control.close();
    window->txtControlFile->setText(control.fileName());
    window->txtControlFileExit();
    window->txtDataFile->clear();
    window->txtPgm->setText(KL_TOOLS_PROGRAM_DIR "/sqlldr");
    testsupport::DialogScript script;
    script.message("ファイルの内容をデータベースに読み込みます。よろしいですか？", IDYES);
    script.message("ロードを完了しました。", IDOK);
    window->actExec->trigger();
    const auto told = [&] {
        const QString log = window->txtLog->toPlainText();
        return std::all_of(c.told.begin(), c.told.end(), [&](const QString& part) { return log.contains(part); });
    };
    // generous bound: it only keeps a fault from hanging the test
    EXPECT_TRUE(QTest::qWaitFor(told, 120000)) << window->txtLog->toPlainText().toStdString();
    EXPECT_TRUE(window->IsRunning()) << "told while the load waits";
    form->ExecuteSQL("ROLLBACK");
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->IsRunning(); }, 120000));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(form->dbsMain.inTransaction(), false);
    platform::db::Query loaded(&form->dbsMain);
    loaded.setSql("SELECT COUNT(*) FROM SCOTT.BONUS WHERE ENAME = 'WAITER'");
    loaded.open();
    EXPECT_EQ(loaded.field(0).asString(), "1") << window->txtLog->toPlainText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(LoaderWindowTest, LoadWaitingForTheWindow,
    ::testing::Values(
        HeldChangeCase { "KLADMIN", "kladmin",
            { "(sqlldr) は、このウィンドウの接続 KLADMIN @ KLDEMO のコミットされていない変更を待っています",
                "enq: TX - row lock contention" } },
        HeldChangeCase { "SCOTT", "tiger",
            { "このウィンドウの接続 SCOTT @ KLDEMO にはコミットされていない変更があります。ツールはその変更のコミット"
              "またはロールバックを待っている可能性があります。" } }));

} // namespace
