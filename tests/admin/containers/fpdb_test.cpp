/*
 * Checks how PDB definitions become CREATE PLUGGABLE DATABASE statements, first on the builder
 * alone and then through the creation window on a SYS connection. The builder tests compare lines
 * without a database. The window tests fill in the fields, call Compile under a dialog script, and
 * then look at the statements sent, the server's views and the files on disk. Switching the DDL
 * options in SetUp comes before any window is made.
 */
#include "connections/fobjectfixture.h"
#include "support/dialogscript.h"

#include "admin/containers/fpdb.h"
#include "admin/containers/pdbstatement.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/ddl/fddlexec.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

TEST(PdbStatementTest, TheFieldsMakeOneStatementWithAClausePerLine)
{
    TPdbDefinition fresh;
    fresh.Name = "PDB1";
    fresh.User = "PDBADM";
    fresh.Password = "Secret1";
    // Copies the plain definition, so the STORAGE clause is the only difference between the first
    // two cases.
    TPdbDefinition limited = fresh;
    limited.LimitTotal = true;
    limited.TotalSize = "10";
    limited.TotalUnit = "GB";
    // No temporary limit is switched on, and the clause is expected to say UNLIMITED.
    limited.TempSize = "0";
    TPdbDefinition clone;
    clone.Mode = ppClone;
    clone.Name = "PDB2";
    clone.SourcePdb = "PDB1";
    clone.DbLink = "REMOTE";
    clone.ConvertFileNames = true;
    clone.FileNames = { { "/a/system01.dbf", "/b/system01.dbf" }, { "/a/temp01.dbf", "/b/temp01.dbf" } };
    TPdbDefinition plugIn;
    plugIn.Mode = ppPlugin;
    plugIn.Name = "PDB3";
    plugIn.XmlFile = "/x/PDB1.xml";
    plugIn.ConvertSourcePaths = true;
    // The empty first row must vanish from the clause; the second one must then start without a
    // comma.
    plugIn.SourcePaths = { { "", "" }, { "/old/", "/new/" } };
    // Set on purpose for a mode whose statement is expected to have no FILE_NAME_CONVERT clause.
    plugIn.ConvertFileNames = true;
    plugIn.FileNames = { { "/a", "/b" } };
    // The title is printed with a failed comparison to tell which case it was.
    const struct
    {
        const char* title;
        TPdbDefinition definition;
        QStringList lines;
    } cases[] = {
        { "the password keeps its case in double quotes", fresh,
            { "CREATE PLUGGABLE DATABASE PDB1", "    ADMIN USER PDBADM", "    IDENTIFIED BY \"Secret1\"" } },
        { "only the total limit", limited,
            { "CREATE PLUGGABLE DATABASE PDB1", "    ADMIN USER PDBADM", "    IDENTIFIED BY \"Secret1\"",
                "    STORAGE (", "        MAXSIZE 10G", "        MAX_SHARED_TEMP_SIZE UNLIMITED", "    )" } },
        { "a clone over a link with two file pairs", clone,
            { "CREATE PLUGGABLE DATABASE PDB2", "    FROM PDB1@REMOTE", "    FILE_NAME_CONVERT=(",
                "        '/a/system01.dbf',", "        '/b/system01.dbf'", "        ,", "        '/a/temp01.dbf',",
                "        '/b/temp01.dbf'", "    )" } },
        { "an empty conversion row gives no stray comma; a plug-in has no file conversion", plugIn,
            { "CREATE PLUGGABLE DATABASE PDB3", "    USING '/x/PDB1.xml'", "    SOURCE_FILE_NAME_CONVERT=(",
                "        '/old/',", "        '/new/'", "    )" } },
    };
    // The indent applies once per level: with 4, the clauses start at column 4 and the entries
    // inside the parentheses at 8. "10" with "GB" becomes 10G.
    for (const auto& c : cases)
        EXPECT_EQ(BuildPdbStatement(c.definition, 4), c.lines) << c.title;
    TPdbDefinition quoted = fresh;
    // Lower case and a blank both need double quotes in Oracle; PDBADM and USERS2 go without them.
    quoted.Name = "pdb x";
    quoted.DefaultTablespace = "USERS2";
    EXPECT_EQ(BuildPdbStatement(quoted, 2),
        QStringList({ "CREATE PLUGGABLE DATABASE \"pdb x\"", "  ADMIN USER PDBADM", "  IDENTIFIED BY \"Secret1\"",
            "  DEFAULT TABLESPACE USERS2" }));
}

TEST(PdbStatementTest, TheCloneNameChangesOnlyTheFilesOwnName)
{
    // The folder has a dot and the same ending as the file, yet the suffix goes before the last
    // dot of the file name alone.
    EXPECT_EQ(CloneFileName("/u01/data.dbf/system01.dbf"), "/u01/data.dbf/system01_CLONE.dbf");
    // The only dot is in the folder, so the suffix goes to the very end.
    EXPECT_EQ(CloneFileName("/u01/pdb.1/system"), "/u01/pdb.1/system_CLONE");
    EXPECT_EQ(CloneFileName("users01.dbf"), "users01_CLONE.dbf");
}

class PdbWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        // With these options a successful creation is expected to show its message and then close
        // the window.
        GlobalOption.ShowDDL = false;
        GlobalOption.CloseDDL = true;
    }
    static TfrmObject* sys() { return open(QStringLiteral("SYS"), QStringLiteral("kldemo"), 1); }
    static void fillNew(TfrmPdb& window, const QString& name)
    {
        window.txtName->setText(name);
        // Lower case on purpose: the statements are expected with PDBADM.
        window.txtUser->setText("pdbadm");
        window.txtPassword1->setText("Secret1");
        // The two password fields must agree, or Compile stops with a message.
        window.txtPassword2->setText("Secret1");
    }
    // Gives the path without creating the folder; a test that creates files there has to make it
    // first.
    QString folder() const { return m_dir->path() + QStringLiteral("/pdbs"); }
};

TEST_F(PdbWindowTest, ANewPdbIsCreatedInTheFolderChosenAndTheSessionsFolderComesBack)
{
    TfrmObject* connection = sys();
    TfrmPdb* window = TfrmPdb::Create(*connection, ppNomal, QString());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "プラガブルDB - 新規");
    EXPECT_TRUE(window->txtCreateDir->text().isEmpty()) << "no DB_CREATE_FILE_DEST set";
    EXPECT_EQ(window->txtCreateDir->placeholderText(), "(データベースの既定の場所)");
    // The mode decides which page can be seen: the one for a new PDB here, and not the one for a
    // clone.
    EXPECT_TRUE(window->pagPdb->isTabVisible(window->pagPdb->indexOf(window->tabNomal)));
    EXPECT_FALSE(window->pagPdb->isTabVisible(window->pagPdb->indexOf(window->tabClone)));
    fillNew(*window, "pdb1");
    // The name field turns its input into upper case, while the password field below does not.
    EXPECT_EQ(window->txtName->text(), "PDB1");
    EXPECT_EQ(window->txtPassword1->text(), "Secret1") << "the password keeps its case";

    // The source page shows the statement with the password masked, and runs with it.
    window->pagPdb->setCurrentWidget(window->tabSource);
    EXPECT_EQ(window->fraMemo->txtSQL->Lines(),
        QStringList({ "CREATE PLUGGABLE DATABASE PDB1", "    ADMIN USER PDBADM", "    IDENTIFIED BY *****" }));
    EXPECT_EQ(window->SourceStatement().value(2), "    IDENTIFIED BY \"Secret1\"");

    // A folder that does not exist ends Compile with a message and nothing created; the input
    // stays for the second attempt.
    window->txtCreateDir->setText(m_dir->path() + "/missing");
    {
        testsupport::DialogScript script;
        script.message("サーバー上に存在するフォルダを指定してください。", IDOK);
        window->Compile(nullptr);
    }
    // Made only now, so the same path check that failed before can pass.
    QDir().mkpath(folder());
    window->txtCreateDir->setText(folder());
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("PDB1 を作成しました。", IDOK);
        window->Compile(nullptr);
    }
    QStringList sent;
    for (const QString& text : log.texts()) {
        // Keeps the session changes and the creation, and leaves out the queries sent between
        // them.
        if (text.startsWith("ALTER SESSION") || text.startsWith("CREATE"))
            sent.append(text);
    }
    // The folder is set for the session just before the creation and put back to its former empty
    // value afterwards. The recorded statement has the password masked.
    EXPECT_EQ(sent,
        QStringList({ "ALTER SESSION SET DB_CREATE_FILE_DEST = '" + folder() + "'",
            "CREATE PLUGGABLE DATABASE PDB1\n    ADMIN USER PDBADM\n    IDENTIFIED BY *****",
            "ALTER SESSION SET DB_CREATE_FILE_DEST = ''" }));
    EXPECT_TRUE(QFileInfo::exists(folder() + "/PDB1.db"));
    // The closed window is deleted later through the event queue, so the queue is run before
    // looking for it.
    flushDeletes();
    EXPECT_EQ(frmMain->findChild<TfrmPdb*>(), nullptr) << "the window closed";
    auto check = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
    // A PDB just created stays closed, which the server reports as MOUNTED.
    EXPECT_EQ(value(*check, "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB1'"), "MOUNTED");
}

// Without a folder the PDB goes where the database puts PDBs by default; a changed window asks, as it closes, whether
// to create the PDB.
TEST_F(PdbWindowTest, WithoutAFolderThePdbGoesToTheDefaultPlace)
{
    TfrmObject* connection = sys();
    TfrmPdb* window = TfrmPdb::Create(*connection, ppNomal, QString());
    ASSERT_NE(window, nullptr);
    fillNew(*window, "pdb2");
    {
        testsupport::DialogScript script;
        // Cancelling refuses the close, so the window and its input are still there for Compile
        // below.
        script.message("情報が変更されています。プラガブルDBを作成しますか？", IDCANCEL);
        EXPECT_FALSE(window->FormFrame()->close());
    }
    {
        testsupport::DialogScript script;
        script.message("PDB2 を作成しました。", IDOK);
        window->Compile(nullptr);
    }
    // No folder was entered, and the file is expected below the database's own PDB folder.
    EXPECT_TRUE(QFileInfo::exists(m_dir->path() + "/KLDEMO_pdbs/PDB2.db"));
}

TEST_F(PdbWindowTest, ChecksComeInTheOrderOfTheFieldsAndAFailedCreateKeepsTheInput)
{
    TfrmObject* connection = sys();
    // Takes the name PDB1, so that the creation at the end of the test is refused by the server.
    connection->ExecuteSQL("CREATE PLUGGABLE DATABASE PDB1 ADMIN USER A IDENTIFIED BY B");
    TfrmPdb* window = TfrmPdb::Create(*connection, ppNomal, QString());
    ASSERT_NE(window, nullptr);
    // The steps build on each other: each one fills what the previous message asked for, and the
    // next check then fails. The third and fourth expect the same message because each of the two
    // password fields may be the empty one.
    const struct
    {
        std::function<void()> change;
        const char* message;
    } steps[] = {
        { [] {}, "名前を入力して下さい。" },
        { [&] { window->txtName->setText("PDB1"); }, "管理者ユーザー名を入力して下さい。" },
        { [&] { window->txtUser->setText("ADM"); }, "パスワードを入力して下さい。" },
        { [&] { window->txtPassword1->setText("pw"); }, "パスワードを入力して下さい。" },
        { [&] { window->txtPassword2->setText("PW"); }, "パスワードが一致しません。" },
        { [&] {
             // The passwords match from here on, so the missing total size is what Compile finds
             // next.
             window->txtPassword2->setText("pw");
             window->chkSizeLimitTotal->setChecked(true);
         },
            "合計サイズを入力して下さい。" },
    };
    for (const auto& step : steps) {
        step.change();
        // A new script for each step, so that each Compile must raise exactly the message of its
        // own step.
        testsupport::DialogScript script;
        script.message(step.message, IDOK);
        window->Compile(nullptr);
    }
    // The server refuses the name: the execution window shows the error until it is closed, and the user is told.
    window->chkSizeLimitTotal->setChecked(false);
    // Compile does not return while the execution window is open, so a timer started beforehand
    // has to close it from within the event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* exec = qobject_cast<TfrmDDLExec*>(widget);
            // Waits for the error to appear in the log; closing earlier would cut off what the
            // test is about.
            if (exec && exec->isVisible() && exec->txtLog->toPlainText().contains("ORA-65012")) {
                // Stopped before the close, because closing raises a question and the timer could
                // fire again while that is open.
                closer.stop();
                exec->close();
            }
        }
    });
    closer.start(10);
    {
        testsupport::DialogScript script;
        script.message("処理を中断しますか？", IDYES);
        script.message("エラー: 1 件", IDOK);
        window->Compile(nullptr);
    }
    // The same pointer shows that the original window stayed, not that another one was opened.
    EXPECT_EQ(frmMain->findChild<TfrmPdb*>(), window) << "the window stays open after the failure";
    EXPECT_EQ(window->txtName->text(), "PDB1");
}

TEST_F(PdbWindowTest, ACloneStartsFromAReadOnlyPdbWithItsFilesRenamed)
{
    TfrmObject* connection = sys();
    {
        testsupport::DialogScript script;
        script.message("READ ONLYモードでOPENしているプラガブルDBが存在しません。", IDOK);
        // With no PDB open READ ONLY there is nothing to clone, and the creation of the window is
        // aborted after the message.
        EXPECT_THROW(TfrmPdb::Create(*connection, ppClone, QString()), EAbort);
    }
    connection->ExecuteSQL("CREATE PLUGGABLE DATABASE PDB1 ADMIN USER A IDENTIFIED BY B");
    // Adding the file below needs the PDB open for writing.
    connection->ExecuteSQL("ALTER PLUGGABLE DATABASE PDB1 OPEN");
    auto check = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
    {
        // A file of its own beside the PDB's database file, which its first tablespaces share.
        auto inPdb = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
        // Moves the session into the PDB, so that its own SYSAUX gets the file and not the root's.
        exec(*inPdb, "ALTER SESSION SET CONTAINER = PDB1");
        exec(*inPdb, "ALTER TABLESPACE SYSAUX ADD DATAFILE 'users02.dbf' SIZE 1M");
    }
    // An open PDB has to be closed before a plain OPEN can bring it back in another mode.
    connection->ExecuteSQL("ALTER PLUGGABLE DATABASE PDB1 CLOSE");
    connection->ExecuteSQL("ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY");
    TfrmPdb* window = TfrmPdb::Create(*connection, ppClone, "PDB1");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cmbSourcePdb->currentText(), "PDB1");
    EXPECT_EQ(window->cmbDbLink->currentText(), "(未使用)");
    window->cmbFileConv->setCurrentIndex(1);
    // The handler is called directly after the index is set, and it fills the list of files.
    window->cmbFileConvSelect();
    // PDB1 is container 3, the first one after the seed.
    const int files = value(*check, "SELECT COUNT(*) FROM CDB_DATA_FILES WHERE CON_ID = 3").toInt()
        + value(*check, "SELECT COUNT(*) FROM CDB_TEMP_FILES WHERE CON_ID = 3").toInt();
    // Row 0 of the grid holds the headings, hence the one less.
    ASSERT_EQ(window->grdFiles->RowCount() - 1, files);
    const QString sourceFile = m_dir->path() + "/KLDEMO_pdbs/users02.dbf";
    // 0 stands for not found, as row 0 is never a file; the assertion below relies on that.
    int ownFile = 0;
    for (int r = 1; r < window->grdFiles->RowCount(); ++r) {
        if (window->grdFiles->Cells(0, r) == sourceFile)
            ownFile = r;
    }
    ASSERT_GT(ownFile, 0);
    // Column 1 is preset with the source path and _CLONE before the extension.
    EXPECT_EQ(window->grdFiles->Cells(1, ownFile), m_dir->path() + "/KLDEMO_pdbs/users02_CLONE.dbf");
    // A second choice keeps the list.
    const QString keptFile = m_dir->path() + "/kept/name.dbf";
    // An edited target marks the row, so a list filled again by the second call would show up as
    // the preset name.
    window->grdFiles->setCells(1, ownFile, keptFile);
    window->cmbFileConvSelect();
    EXPECT_EQ(window->grdFiles->Cells(1, ownFile), keptFile);

    window->txtName->setText("PDB2");
    window->txtCreateDir->setText(m_dir->path());
    {
        testsupport::DialogScript script;
        script.message("PDB2 を作成しました。", IDOK);
        window->Compile(nullptr);
    }
    // The clone's own file is made where the conversion puts it, as large as its source.
    EXPECT_EQ(value(*check, "SELECT BYTES FROM V$DATAFILE WHERE CON_ID = 4 AND NAME = :1", { keptFile }), "1048576");
    // 1M is 1024 * 1024 bytes, the size given to the source file.
    EXPECT_EQ(QFileInfo(keptFile).size(), 1048576);
    // The clone's first tablespaces are in its own database file.
    const QString cloneFile = value(*check, "SELECT NAME FROM V$DATAFILE WHERE CON_ID = 4 AND FILE# = 1");
    EXPECT_TRUE(cloneFile.endsWith("PDB2.db")) << cloneFile.toStdString();
    EXPECT_TRUE(QFileInfo::exists(cloneFile));
}
