// The export window on the demo database, running a stand-in program that records what it was given.
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "datamove/datamovewindows.h"
#include "datamove/export/fexp.h"
#include "datamove/export/fexpdp.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "standintool.h"
#include "support/dialogscript.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ExportWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterDataMoveWindows(shellHooks());
        GlobalOption.TempDir = dir.filePath("temp") + "/";
        GlobalExpOption = {};
        GlobalExpOption.ExpFile = dir.filePath("expdat.dmp");
    }

    QString standIn(int code) { return WriteStandInTool(dir.path(), QStringLiteral("exp%1").arg(code), code); }

    QString written(const char* name) const { return StandInFile(dir.path(), name); }

    // The texts of a column, sorted.
    static QStringList texts(const TklListView& list, int column)
    {
        QStringList names;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            names.append(list.topLevelItem(i)->text(column));
        names.sort();
        return names;
    }

    QTemporaryDir dir;
};

TEST_F(ExportWindowTest, OpenersChooseTheModeAndTheObjectsInTheDictionarysSpelling)
{
    TfrmObject* form = open("scott", "tiger");
    // the main window's command: the logon's user, spelled as the dictionary spells it
    shellHooks().windowOpeners.at("actAdminExport")(form, {});
    TfrmExp* window = main->findChild<TfrmExp*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Selection->Mode(), 1);
    EXPECT_EQ(texts(*window->Selection->lstSelect, 0), QStringList { "SCOTT" });
    EXPECT_FALSE(texts(*window->Selection->lstAll, 0).contains("SCOTT"));
    EXPECT_TRUE(texts(*window->Selection->lstAll, 0).contains("SALES"));
    window->FormFrame()->close();
    flushDeletes();

    // the object list's command: tables as owner "." name
    shellHooks().windowOpeners.at("actAdminExport")(form, { "2", "SCOTT.EMP\r\nSCOTT.DEPT\r\nNOOWNER\r\n" });
    window = main->findChild<TfrmExp*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Selection->Mode(), 2);
    EXPECT_EQ(texts(*window->Selection->lstSelect, 1), QStringList({ "DEPT", "EMP" }));
    EXPECT_FALSE(texts(*window->Selection->lstAll, 1).contains("EMP"));
    EXPECT_TRUE(texts(*window->Selection->lstAll, 1).contains("BONUS"));
    for (int i = 0; i < window->Selection->lstSelect->topLevelItemCount(); ++i)
        window->Selection->lstSelect->topLevelItem(i)->setSelected(
            window->Selection->lstSelect->topLevelItem(i)->text(1) == "DEPT");
    window->Selection->btnDelClick();
    EXPECT_EQ(texts(*window->Selection->lstSelect, 1), QStringList { "EMP" });
    EXPECT_TRUE(texts(*window->Selection->lstAll, 1).contains("DEPT"));
}

TEST_F(ExportWindowTest, CapturedRunPassesTheLogonAndReportsTheExitCode)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminExport")(form, { "1", "SCOTT" });
    TfrmExp* window = main->findChild<TfrmExp*>();
    ASSERT_NE(window, nullptr);
    struct Case
    {
        int code;
        QString message;
    };
    const Case cases[] = {
        { 0, "エクスポートを完了しました。" },
        { 5, "警告があります。" },
        { 3, "は終了コード 3 で終了しました。" },
    };
    for (const Case& c : cases) {
        window->txtPgm->setText(standIn(c.code));
        testsupport::DialogScript script;
        script.message("エクスポートを開始します。よろしいですか？", IDYES);
        script.message(c.message, IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done()) << c.code;
        EXPECT_EQ(written("args"), "SCOTT@KLDEMO\nPARFILE=" + window->ParameterFilePath() + "\n");
        EXPECT_EQ(written("input"), "tiger\n");
        EXPECT_TRUE(window->txtLog->toPlainText().contains("Utility terminated"));
        QFile::remove(dir.filePath("args"));
    }
    EXPECT_EQ(written("parameters"),
        "FILE=\"" + dir.filePath("expdat.dmp")
            + "\"\r\nCOMPRESS=N\r\nGRANTS=N\r\nINDEXES=N\r\nROWS=N\r\nCONSTRAINTS=N\r\nRECORD=N\r\nCONSISTENT=N\r\n"
              "STATISTICS=NONE\r\nOWNER=(\r\n\"SCOTT\"\r\n)\r\n");
    EXPECT_EQ(GlobalExpOption.ExpPgm, standIn(3));
}

// A tool that cannot be started writes no log: the log file an earlier run left is not shown as this run's.
TEST_F(ExportWindowTest, TheLogOfAnEarlierRunIsNotShownAsThisRuns)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminExport")(form, { "1", "SCOTT" });
    TfrmExp* window = main->findChild<TfrmExp*>();
    ASSERT_NE(window, nullptr);
    QFile earlier(dir.filePath("exp.log"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("Export terminated successfully without warnings.\n");
    earlier.close();
    QFile notAProgram(dir.filePath("exp.txt"));
    ASSERT_TRUE(notAProgram.open(QIODevice::WriteOnly));
    notAProgram.close();
    QTest::qWait(20);
    window->chkLog->setChecked(true);
    window->txtLogFile->setText(earlier.fileName());
    window->txtPgm->setText(notAProgram.fileName());
    testsupport::DialogScript script;
    script.message("エクスポートを開始します。よろしいですか？", IDYES);
    script.message("の実行に失敗しました。", IDOK);
    RunWindow(*window);
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(window->txtLog->toPlainText().contains("successfully")) << window->txtLog->toPlainText().toStdString();
    window->pagMain->setCurrentIndex(0);
    window->pagMain->setCurrentWidget(window->tabLog);
    EXPECT_FALSE(window->txtLog->toPlainText().contains("successfully")) << "nor when the log page is shown again";
}

TEST_F(ExportWindowTest, ChecksStopTheRunBeforeAnythingIsWritten)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminExport")(form, { "2", "" });
    TfrmExp* window = main->findChild<TfrmExp*>();
    ASSERT_NE(window, nullptr);
    window->txtPgm->setText(standIn(0));
    {
        testsupport::DialogScript script;
        script.message("対象オブジェクトを選択して下さい。", IDOK);
        RunWindow(*window);
    }
    window->Selection->btnInsAllClick();
    window->chkLog->setChecked(true);
    window->chkLogClick();
    {
        testsupport::DialogScript script;
        script.message("ログ出力ファイルを入力して下さい。", IDOK);
        RunWindow(*window);
    }
    window->chkLog->setChecked(false);
    window->chkLogClick();
    // a folder that does not exist is named, and a value the parameter file cannot hold is refused, both before
    // the run is asked for
    window->txtExpFile->setText(dir.filePath("nosuch/expdat.dmp"));
    {
        testsupport::DialogScript script;
        script.message("フォルダ " + dir.filePath("nosuch") + " が存在しません。", IDOK);
        RunWindow(*window);
    }
    window->txtExpFile->setText(dir.filePath("say\"hi\".dmp"));
    {
        testsupport::DialogScript script;
        script.message("パラメータファイルに書けない文字", IDOK);
        RunWindow(*window);
    }
    window->txtExpFile->setText(dir.filePath("データ.dmp"));
    window->txtNLSLANG->setText("AMERICAN_AMERICA.US7ASCII");
    {
        testsupport::DialogScript script;
        script.message("パラメータに文字セット", IDOK);
        RunWindow(*window);
    }
    window->txtNLSLANG->clear();
    window->txtExpFile->setText(dir.filePath("expdat.dmp"));
    QFile(dir.filePath("expdat.dmp")).open(QIODevice::WriteOnly);
    {
        testsupport::DialogScript script;
        script.message("エクスポートを開始します。よろしいですか？", IDYES);
        script.message("指定したファイルは既に存在しています。上書きしますか？", IDNO);
        RunWindow(*window);
    }
    EXPECT_FALSE(QFile::exists(window->ParameterFilePath()));
}

TEST_F(ExportWindowTest, DataPumpTakesTheSavedDirectoryByItsNameAndRefusesAnExistingDump)
{
    TfrmObject* form = kladmin();
    const QString dumps = dir.filePath("dumps");
    QDir().mkpath(dumps);
    form->ExecuteSQL("CREATE DIRECTORY DUMPS_OLD AS '" + dir.path() + "'");
    form->ExecuteSQL("CREATE DIRECTORY DUMPS AS '" + dumps + "'");
    GlobalExpdpOption = {};
    GlobalExpdpOption.ExpdpDirObj = "DUMPS";
    GlobalExpdpOption.ExpdpFile = "kladmin.dmp";
    GlobalExpdpOption.Rows = true;
    shellHooks().windowOpeners.at("actAdminExportdp")(form, {});
    TfrmExpdp* window = main->findChild<TfrmExpdp*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cmbExpdpDirObj->currentText(), "DUMPS") << "not the first name holding it";
    EXPECT_EQ(texts(*window->Selection->lstSelect, 0), QStringList { "KLADMIN" });
    window->txtPgm->setText(standIn(0));
    QFile(QDir(dumps).filePath("kladmin.dmp")).open(QIODevice::WriteOnly);
    {
        testsupport::DialogScript script;
        script.message("エクスポートを開始します。よろしいですか？", IDYES);
        script.message("指定したファイルは既に存在しています。別名で保存してください。", IDOK);
        RunWindow(*window);
    }
    EXPECT_FALSE(QFile::exists(window->ParameterFilePath()));
    window->txtExpdpFile->setText("other.dmp");
    {
        testsupport::DialogScript script;
        script.message("エクスポートを開始します。よろしいですか？", IDYES);
        script.message("エクスポートを完了しました。", IDOK);
        RunWindow(*window);
    }
    EXPECT_EQ(written("parameters"),
        "DUMPFILE=\"DUMPS:other.dmp\"\r\nEXCLUDE=GRANT\r\nEXCLUDE=INDEX\r\nCONTENT=ALL\r\nEXCLUDE=CONSTRAINT\r\n"
        "SCHEMAS=(\r\n\"KLADMIN\"\r\n)\r\n");
    EXPECT_EQ(GlobalExpdpOption.ExpdpDirObj, "DUMPS");
}

// From the main window and from the object list alike, as the window cannot be built without the directories.
TEST_F(ExportWindowTest, DataPumpNeedsTheDirectoryListWhereverItIsOpenedFrom)
{
    TfrmObject* form = scott();
    for (const QStringList& args : { QStringList(), QStringList { "2", "SCOTT.EMP" } }) {
        SCOPED_TRACE(args.join(' ').toStdString());
        testsupport::DialogScript script;
        script.message("権限不足により機能を利用できません。", IDOK);
        EXPECT_THROW(shellHooks().windowOpeners.at("actAdminExportdp")(form, args), EAbort);
        EXPECT_EQ(main->findChild<TfrmExpdp*>(), nullptr);
    }
}

} // namespace
