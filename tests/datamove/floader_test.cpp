// The loader window: the load from a parameter file, and the unload of tables into loader files that load again.
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "datamove/datamovewindows.h"
#include "datamove/loader/floader.h"
#include "datamove/loader/loadparameters.h"
#include "datamove/loader/unloadfiles.h"
#include "datamove/objectlists.h"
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
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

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
    EXPECT_EQ(UnloadControlLines("SCOTT", "T\"1", columns, LoaderCharacterSet(2), "SCOTT.T1.DAT"),
        QStringList({ "LOAD DATA", "CHARACTERSET UTF8", "INFILE 'SCOTT.T1.DAT'", "APPEND",
            "INTO TABLE \"SCOTT\".\"T\"\"1\"", "FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'",
            "TRAILING NULLCOLS", "(", "  \"ID\",", "  \"HIRED\" DATE \"YYYY/MM/DD HH24:MI:SS\",",
            "  \"AT\" \"TO_TIMESTAMP(:AT, 'YYYY/MM/DD HH24:MI:SS.FF')\",", "  \"KEY\",", "  \"TOTAL\" filler ,",
            "  \"Say \"\"hi\"\"\"", ")" }));
    EXPECT_EQ(UnloadSelect("SCOTT", "T\"1", columns),
        " SELECT  \"ID\",TO_CHAR(\"HIRED\", 'YYYY/MM/DD HH24:MI:SS') AS \"HIRED\","
        "TO_CHAR(\"AT\", 'YYYY/MM/DD HH24:MI:SS.FF') AS \"AT\",RAWTOHEX(\"KEY\"),\"TOTAL\",\"Say \"\"hi\"\"\" "
        "FROM   \"SCOTT\".\"T\"\"1\"");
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

    QTemporaryDir dir;
};

TEST_F(LoaderWindowTest, UnloadedTableLoadsBackIntoItsEmptiedCopy)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE EMPCOPY AS SELECT * FROM EMP");
    form->ExecuteSQL("UPDATE EMPCOPY SET ENAME = 'O\"NEIL' WHERE EMPNO = 7369");
    shellHooks().windowOpeners.at("actAdminLoad")(form, { "SCOTT.EMPCOPY\r\nNOOWNER\r\n" });
    TfrmLoader* window = main->findChild<TfrmLoader*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pagMain->currentWidget(), window->tabUnload);
    ASSERT_EQ(window->Lists->ChosenCount(), 1);
    window->txtSaveDir->setText(dir.path());
    {
        testsupport::DialogScript script;
        script.message("データベースの内容をファイルに書き込みます。よろしいですか？", IDYES);
        script.message("処理を完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(GlobalLoadOption.SaveDir, dir.path() + "/");
    const QByteArray control = read("SCOTT.EMPCOPY.CTL");
    EXPECT_TRUE(control.startsWith("LOAD DATA\r\nCHARACTERSET UTF8\r\nINFILE 'SCOTT.EMPCOPY.DAT'\r\n"))
        << control.data();
    EXPECT_TRUE(control.contains("  \"HIREDATE\" DATE \"YYYY/MM/DD HH24:MI:SS\",\r\n"));
    const QByteArray data = read("SCOTT.EMPCOPY.DAT");
    EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF")) << "UTF-8 byte order mark";
    EXPECT_TRUE(data.contains("7369,\"O\"\"NEIL\",\"CLERK\",7902,1980/12/17 00:00:00,800,,20,")) << data.data();
    EXPECT_FALSE(data.endsWith("\r\n"));
    EXPECT_EQ(data.count("\r\n"), 13);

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

} // namespace
