// The import windows on the demo database, with stand-in programs that record what they were given.
#include "connections/fobjectfixture.h"

#include "datamove/datamovewindows.h"
#include "datamove/import/fimp.h"
#include "datamove/import/fimpdp.h"
#include "datamove/import/fimplist.h"
#include "datamove/import/importselection.h"
#include "datamove/import/impparameters.h"
#include "platform/win/secretstore.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klsavedpassword.h"
#include "standintool.h"
#include "support/dialogscript.h"
#include "support/privatesecretservice.h"
#include "support/realinput.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ImportWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterDataMoveWindows(shellHooks());
        GlobalOption.TempDir = dir.filePath("temp") + "/";
        GlobalImpOption = {};
        GlobalImpdpOption = {};
    }

    static QStringList lines(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts.append(list.item(i)->text());
        return texts;
    }

    // Chooses the lines of the pick list that are in chosen, then "選択(&S)".
    static std::function<int(QDialog&)> pick(const QStringList& chosen, QStringList* shown = nullptr)
    {
        return [chosen, shown](QDialog& dialog) {
            auto& list = dynamic_cast<TfrmImpList&>(dialog);
            if (shown)
                *shown = lines(*list.lstObject);
            for (int i = 0; i < list.lstObject->count(); ++i)
                list.lstObject->item(i)->setSelected(chosen.contains(list.lstObject->item(i)->text()));
            list.btnSelectClick();
            return list.result();
        };
    }

    void writeDump(const QString& path, const QByteArray& tables)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x03\x01\x1b"
                              "EXPORT:V11.02.00\nDSCOTT\nRUSERS\n2048\n0\n")
            + tables + "EXIT\n");
    }

    QTemporaryDir dir;
};

TEST_F(ImportWindowTest, PickListFillsTheMappingsAndTablesAndTheRunWritesThem)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminImport")(form, {});
    TfrmImp* window = main->findChild<TfrmImp*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Selection->Mode(), TImportSelection::Tables);
    EXPECT_GE(window->Selection->cmbToUser->findText("PUBLIC"), 0);

    const QString dump = dir.filePath("exp.dmp");
    writeDump(dump, "TABLE \"EMP\"\nx\nTABLE \"DEPT\"\nCONNECT SALES\nTABLE \"ORDERS\"\n");
    window->txtImpFile->setText(dump);
    {
        testsupport::DialogScript script;
        script.window("TfrmImpList", pick({ "SCOTT.EMP", "SALES.ORDERS" }));
        window->Selection->btnList->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(lines(*window->Selection->lstUser),
        QStringList({ UserMappingLine("SALES", "SALES"), UserMappingLine("SCOTT", "SCOTT") }));
    EXPECT_EQ(lines(*window->Selection->lstTable), QStringList({ "EMP", "ORDERS" }));

    // the same file is not read again by "一覧", only by "最新(&R)"
    writeDump(dump, "TABLE \"NEWER\"\n");
    QStringList shown;
    {
        testsupport::DialogScript script;
        script.window("TfrmImpList", [&shown](QDialog& dialog) {
            shown = lines(*dynamic_cast<TfrmImpList&>(dialog).lstObject);
            return 0;
        });
        window->Selection->btnList->click();
    }
    EXPECT_TRUE(shown.contains("SCOTT.DEPT"));
    {
        testsupport::DialogScript script;
        script.window("TfrmImpList", [&shown](QDialog& dialog) {
            auto& list = dynamic_cast<TfrmImpList&>(dialog);
            list.btnRefreshClick();
            shown = lines(*list.lstObject);
            return 0;
        });
        window->Selection->btnList->click();
    }
    EXPECT_EQ(shown, QStringList { "SCOTT.NEWER" });
    EXPECT_EQ(lines(*window->Selection->lstTable), QStringList({ "EMP", "ORDERS" })) << "a closed list changes nothing";

    // a user mapped again replaces its line
    window->Selection->txtFromUser->setText("SALES");
    window->Selection->cmbToUser->setCurrentIndex(window->Selection->cmbToUser->findText("SCOTT"));
    window->Selection->btnAddUserClick();
    EXPECT_EQ(lines(*window->Selection->lstUser),
        QStringList({ UserMappingLine("SALES", "SCOTT"), UserMappingLine("SCOTT", "SCOTT") }));

    window->txtPgm->setText(WriteStandInTool(dir.path(), "imp", 0));
    window->rdoUserID->button(1)->click();
    window->txtUserID->setText(" KLADMIN ");
    window->txtPass->setText("kladmin");
    {
        // Without a keyring on the desktop the run itself says that the typed password was not saved.
        testsupport::DialogScript script;
        script.message("インポートを開始します。よろしいですか？", IDYES);
        script.message(
            "パスワードは保存されませんでした。パスワードを安全に保管するデスクトップのキーリングが利用できま"
            "せん。次回、もう一度入力してください。",
            IDOK);
        script.message("インポートを完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(StandInFile(dir.path(), "args"), "KLADMIN@KLDEMO\nPARFILE=" + window->ParameterFilePath() + "\n");
    EXPECT_EQ(StandInFile(dir.path(), "input"), "kladmin\n");
    EXPECT_EQ(StandInFile(dir.path(), "parameters"),
        "FILE=\"" + dump
            + "\"\r\nGRANTS=N\r\nINDEXES=N\r\nROWS=N\r\nCONSTRAINTS=N\r\nIGNORE=N\r\nCOMMIT=N\r\nDESTROY=N\r\n"
              "FROMUSER=(\r\n\"SALES\",\r\n\"SCOTT\"\r\n)\r\nTOUSER=(\r\n\"SCOTT\",\r\n\"SCOTT\"\r\n)\r\n"
              "TABLES=(\r\n\"EMP\",\r\n\"ORDERS\"\r\n)\r\n");
    EXPECT_EQ(GlobalImpOption.TableList, "EMP\r\nORDERS");
}

TEST_F(ImportWindowTest, ChecksAndAnUnreadableDump)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminImport")(form, {});
    TfrmImp* window = main->findChild<TfrmImp*>();
    ASSERT_NE(window, nullptr);
    window->txtPgm->setText(WriteStandInTool(dir.path(), "imp", 0));
    struct Case
    {
        QString file;
        QStringList users;
        QStringList tables;
        QString warning;
    };
    const Case cases[] = {
        { "", {}, {}, "入力ファイル名を入力して下さい。" },
        { dir.filePath("nosuch/x.dmp"), { "SCOTT" }, {}, "フォルダ " + dir.filePath("nosuch") + " が存在しません。" },
        { "x.dmp", {}, {}, "対象ユーザーを選択して下さい。" },
        { "x.dmp", { "SCOTT" }, {}, "対象テーブルを選択して下さい。" },
    };
    for (const Case& c : cases) {
        window->txtImpFile->setText(c.file);
        window->Selection->ChooseUsers(c.users);
        testsupport::DialogScript script;
        script.message(c.warning, IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done()) << c.warning.toStdString();
    }
    EXPECT_FALSE(QFile::exists(window->ParameterFilePath()));

    window->txtImpFile->setText(dir.filePath("missing.dmp"));
    testsupport::DialogScript script;
    script.expect(TModalKind::Message, "missing.dmp", [](const TModalPrompt&) { return TModalAnswer { IDOK }; });
    window->Selection->btnList->click();
    EXPECT_TRUE(script.done());
}

// The typed password is saved in the desktop's keyring when the user runs the window, never when the program ends.
class ImportPasswordTest : public ImportWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        ImportWindowTest::SetUpTestSuite();
        s_startError = testsupport::PrivateSecretService::start();
    }
    static void TearDownTestSuite() { testsupport::PrivateSecretService::stopKeyring(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_startError.isEmpty()) << "no private secret store: " << s_startError.toStdString();
        ImportWindowTest::SetUp();
    }

    static QString s_startError;
};
QString ImportPasswordTest::s_startError;

TEST_F(ImportPasswordTest, TheRunSavesTheTypedPasswordAndTheProgramsEndOffersNothingToTheKeyring)
{
    const platform::win::SecretStore store("Zentravik KL13");
    const QString secret = "Software\\Zentravik\\KL13\\IMPORT\\Pass";
    ASSERT_NE(store.remove(secret), platform::win::SecretStore::Status::Failed);
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminImport")(form, {});
    TfrmImp* window = main->findChild<TfrmImp*>();
    ASSERT_NE(window, nullptr);
    window->txtImpFile->setText(dir.filePath("exp.dmp"));
    window->Selection->rdoMode->button(TImportSelection::Full)->click();
    window->txtPgm->setText(WriteStandInTool(dir.path(), "imp", 0));
    window->rdoUserID->button(1)->click();
    window->txtUserID->setText("KLADMIN");
    window->txtPass->setText("run secret");
    {
        testsupport::DialogScript script;
        script.message("インポートを開始します。よろしいですか？", IDYES);
        script.message("インポートを完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(store.read(secret).text, "run secret") << "saved when the user ran the window";

    // At the program's end the keyring is not asked again: with no keyring left, nothing fails to be saved.
    testsupport::PrivateSecretService::stopKeyring();
    EXPECT_TRUE(SaveSettings());
    EXPECT_TRUE(TakePasswordNotices().isEmpty());
}

class DataPumpImportTest : public ImportWindowTest
{
protected:
    TfrmImpdp* openWindow()
    {
        TfrmObject* form = kladmin();
        dumps = dir.filePath("dumps");
        QDir().mkpath(dumps);
        form->ExecuteSQL("CREATE DIRECTORY DUMPS AS '" + dumps + "'");
        GlobalImpdpOption.ImpdpDirObj = "DUMPS";
        GlobalImpdpOption.ImpFile = "scott.dmp";
        shellHooks().windowOpeners.at("actAdminImportdp")(form, {});
        return main->findChild<TfrmImpdp*>();
    }

    // Clicks the list button; a first read of the dump runs impdp, which goes on while the window does: waits
    // until it has ended and the list (if any) has been shown.
    static void listContents(TfrmImpdp& window)
    {
        window.Selection->btnList->click();
        // generous: the bound is only there so that a run that never ends fails the test instead of hanging it
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.IsRunning(); }, 120000));
    }

    // A stand-in impdp that writes the SQL file of the dump when it is asked for one.
    QString impdp(bool writesSqlFile)
    {
        const QString sql = writesSqlFile ? QStringLiteral("case \"$3\" in SQLFILE=*) printf '%s\\n' "
                                                           "'CREATE TABLE \"SCOTT\".\"EMP\" (X NUMBER)' "
                                                           "'CREATE TABLE \"SALES\".\"ORDERS\" (X NUMBER)' "
                                                           "> '%1/SCOTT.SQL';; esac")
                                                .arg(dumps)
                                          : QString();
        return WriteStandInTool(dir.path(), writesSqlFile ? "impdp" : "impdp-nosql", 0, sql);
    }

    QString dumps;
};

TEST_F(DataPumpImportTest, ContentsComeFromTheSqlFileOfAFirstRunAndUsersAreRemapped)
{
    TfrmImpdp* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cmbImpdpDirObj->currentText(), "DUMPS");
    EXPECT_FALSE(window->chkIgnore->isEnabled());
    EXPECT_EQ(window->SqlFileName(), "scott.SQL");
    window->txtImpdpFile->setText("SCOTT.DMP");
    window->txtPgm->setText(impdp(true));
    window->Selection->SetMode(TImportSelection::Users);
    window->Selection->rdoModeClick();
    EXPECT_TRUE(window->chkIgnore->isEnabled());
    QStringList shown;
    QWidget* asked = window->pagMain->currentWidget();
    ASSERT_NE(asked, window->tabLog);
    {
        testsupport::DialogScript script;
        script.message("一覧表示まで数分～数十分かかる場合があります。", IDYES);
        script.window("TfrmImpdpList", pick({ "SCOTT" }, &shown));
        listContents(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(shown, QStringList({ "SALES", "SCOTT" }));
    EXPECT_EQ(window->pagMain->currentWidget(), asked) << "not left on the empty log page";
    EXPECT_EQ(StandInFile(dir.path(), "args"),
        "KLADMIN@KLDEMO\nDUMPFILE=DUMPS:SCOTT.DMP\nSQLFILE=DUMPS:SCOTT.SQL\nNOLOGFILE=YES\n");
    EXPECT_EQ(StandInFile(dir.path(), "input"), "kladmin\n");
    EXPECT_EQ(window->FImpdpBack, dumps + "/SCOTT.DMP");
    {
        // read already: no question, no run
        QFile::remove(dir.filePath("args"));
        testsupport::DialogScript script;
        script.window("TfrmImpdpList", pick({ "SCOTT" }));
        window->Selection->btnList->click();
        EXPECT_TRUE(script.done());
        EXPECT_FALSE(QFile::exists(dir.filePath("args")));
    }
    {
        // 最新 closes the list, runs impdp again and shows the list anew
        testsupport::DialogScript script;
        script.window("TfrmImpdpList", [](QDialog& dialog) {
            auto& list = dynamic_cast<TfrmImpList&>(dialog);
            list.btnRefreshClick();
            return list.result();
        });
        script.message("一覧表示まで数分～数十分かかる場合があります。", IDYES);
        script.window("TfrmImpdpList", pick({ "SCOTT" }, &shown));
        listContents(*window);
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(QFile::exists(dir.filePath("args")));
        EXPECT_EQ(shown, QStringList({ "SALES", "SCOTT" }));
    }
    window->Selection->txtFromUser->setText("SCOTT");
    window->Selection->cmbToUser->setCurrentIndex(window->Selection->cmbToUser->findText("SALES"));
    window->Selection->cmbToUserChange();
    window->chkIgnore->setChecked(true);
    window->rdoIgnore->button(3)->setChecked(true);
    window->chkLog->setChecked(false);
    window->chkLogClick();
    {
        testsupport::DialogScript script;
        script.message("インポートを開始します。よろしいですか？", IDYES);
        script.message("インポートを完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(StandInFile(dir.path(), "parameters"),
        "DUMPFILE=\"DUMPS:SCOTT.DMP\"\r\nEXCLUDE=GRANT\r\nEXCLUDE=INDEX\r\nCONTENT=METADATA_ONLY\r\n"
        "EXCLUDE=CONSTRAINT\r\nTABLE_EXISTS_ACTION=REPLACE\r\nREUSE_DATAFILES=N\r\nREMAP_SCHEMA=SCOTT:SALES\r\n");
    EXPECT_EQ(GlobalImpdpOption.IgnoreItem, 3);
}

TEST_F(DataPumpImportTest, AStaleSqlFileIsNeverReadInPlaceOfTheNewOne)
{
    TfrmImpdp* window = openWindow();
    ASSERT_NE(window, nullptr);
    QFile stale(QDir(dumps).filePath("scott.SQL"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("CREATE TABLE \"OLD\".\"STALE\" (X NUMBER)\n");
    stale.close();
    window->txtPgm->setText(impdp(false));
    testsupport::DialogScript script;
    script.message("一覧表示まで数分～数十分かかる場合があります。", IDYES);
    script.message("は開けません。指定されたファイルが見つかりません。", IDOK);
    listContents(*window);
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(stale.exists());
    EXPECT_TRUE(window->Selection->Contents.Tables.isEmpty());
    EXPECT_TRUE(window->FImpdpBack.isEmpty());
}

// The first read of a dump runs impdp while the window goes on: its lines are in the log as they come, Esc stops it
// (no list, nothing taken as read) and closing the window ends it.
TEST_F(DataPumpImportTest, TheListingRunShowsItsLinesAndStopsAtEscOrClose)
{
    TfrmImpdp* window = openWindow();
    ASSERT_NE(window, nullptr);
    window->txtImpdpFile->setText("SCOTT.DMP");
    window->Selection->SetMode(TImportSelection::Users);
    window->Selection->rdoModeClick();
    window->txtPgm->setText(WriteStandInTool(dir.path(), "impdp-slow", 0,
        "echo $$ > '" + dir.filePath("pid") + "'\necho 'Starting \"KLADMIN\".\"SYS_SQL_FILE_FULL_01\"'\n"
            + "while [ ! -f '" + dir.filePath("never") + "' ]; do sleep 0.1; done"));
    const auto startListing = [&] {
        QFile::remove(dir.filePath("pid"));
        testsupport::DialogScript script;
        script.message("一覧表示まで数分～数十分かかる場合があります。", IDYES);
        window->Selection->btnList->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(window->IsRunning());
        EXPECT_FALSE(window->Selection->btnList->isEnabled()) << "one read at a time";
        // generous bound: it only keeps a fault from hanging the test
        EXPECT_TRUE(QTest::qWaitFor(
            [window] { return window->txtLog->toPlainText().contains("SYS_SQL_FILE_FULL_01"); }, 120000));
        EXPECT_TRUE(window->IsRunning()) << "the line came while the tool ran";
    };

    startListing();
    ASSERT_TRUE(testsupport::focusWidget(*window->txtLog));
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->IsRunning(); }, 120000));
    EXPECT_TRUE(window->txtLog->toPlainText().contains("一覧の読込みを中断しました。"))
        << window->txtLog->toPlainText().toStdString();
    EXPECT_TRUE(window->FImpdpBack.isEmpty());
    EXPECT_TRUE(window->Selection->btnList->isEnabled());
    EXPECT_TRUE(window->actExec->isEnabled());

    startListing();
    const QString pid = StandInFile(dir.path(), "pid").trimmed();
    ASSERT_TRUE(QFile::exists("/proc/" + pid)) << pid.toStdString();
    QPointer<TfrmImpdp> closing(window);
    window->FormFrame()->close();
    flushDeletes();
    EXPECT_TRUE(closing.isNull());
    EXPECT_FALSE(QFile::exists("/proc/" + pid)) << "the tool ended with its window";
}

// An import runs while the window goes on: meanwhile the list, which would read the dump with a run of its own, is
// off, also after another mode is chosen, and the import's own result is told at its end.
TEST_F(DataPumpImportTest, TheListIsOffWhileAnImportRuns)
{
    TfrmImpdp* window = openWindow();
    ASSERT_NE(window, nullptr);
    window->txtImpdpFile->setText("SCOTT.DMP");
    window->Selection->SetMode(TImportSelection::Full);
    window->Selection->rdoModeClick();
    window->chkLog->setChecked(false);
    window->chkLogClick();
    const QString go = dir.filePath("go");
    window->txtPgm->setText(
        WriteStandInTool(dir.path(), "impdp-waits", 0, "while [ ! -f '" + go + "' ]; do sleep 0.1; done"));
    testsupport::DialogScript script;
    script.message("インポートを開始します。よろしいですか？", IDYES);
    window->actExec->trigger();
    ASSERT_TRUE(window->IsRunning());

    EXPECT_FALSE(window->Selection->btnList->isEnabled());
    window->Selection->rdoMode->button(TImportSelection::Users)->click();
    EXPECT_FALSE(window->Selection->btnList->isEnabled());
    window->Selection->btnList->click();
    EXPECT_EQ(script.asked().size(), 1) << "no question about reading the dump";

    script.message("インポートを完了しました。", IDOK);
    QFile goOn(go);
    ASSERT_TRUE(goOn.open(QIODevice::WriteOnly));
    goOn.close();
    // generous: the bound is only there so that a run that never ends fails the test instead of hanging it
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->IsRunning(); }, 120000));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(window->Selection->btnList->isEnabled());
}

} // namespace

// A DBA sees every directory, but the lists offer only those he may read the dump from or write his files into.
TEST_F(ImportWindowTest, DataPumpListsOnlyTheDirectoriesTheUserMayUseSo)
{
    TfrmObject* form = kladmin();
    form->ExecuteSQL("GRANT CREATE ANY DIRECTORY TO SALES");
    {
        const auto sales = logon("SALES", "sales");
        for (const QString& name : { "KL_T_READ", "KL_T_WRITE", "KL_T_NONE", "KL_T_BOTH" })
            exec(*sales, QStringLiteral("CREATE DIRECTORY %1 AS '%2'").arg(name, dir.path()));
        exec(*sales, "GRANT READ ON DIRECTORY KL_T_READ TO KLADMIN");
        exec(*sales, "GRANT WRITE ON DIRECTORY KL_T_WRITE TO KLADMIN");
        exec(*sales, "GRANT READ, WRITE ON DIRECTORY KL_T_BOTH TO PUBLIC");
    }
    shellHooks().windowOpeners.at("actAdminImportdp")(form, {});
    auto* window = main->findChild<TfrmImpdp*>();
    ASSERT_NE(window, nullptr);
    const auto offered = [](const QComboBox& list) {
        QStringList names;
        for (int i = 0; i < list.count(); ++i) {
            if (list.itemText(i).startsWith("KL_T_"))
                names.append(list.itemText(i));
        }
        return names;
    };
    EXPECT_EQ(offered(*window->cmbImpdpDirObj), QStringList({ "KL_T_BOTH", "KL_T_READ" }));
    EXPECT_EQ(offered(*window->cmbImpdpInfoDirObj), QStringList({ "KL_T_BOTH", "KL_T_WRITE" }));
    EXPECT_EQ(offered(*window->cmbImpdpLogDirObj), QStringList({ "KL_T_BOTH", "KL_T_WRITE" }));
}
