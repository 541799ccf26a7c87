/*
 * Runs the editors for directories, rollback segments, libraries, Java classes and Java resources,
 * and the storage window that opens them, against the demo database. As in the other editor tests,
 * widgets are filled in, Compile is run, and the DDL sent, the window's state and the dictionary
 * are compared. Server state is prepared before a window opens: the undo mode for rollback
 * segments, and files in a temporary folder with a directory object for Java. That folder has to
 * outlive the Compile that loads from it. Several tests close a window and open it again to see
 * what a newly built one reads.
 */
#include "securityfixture.h"

#include "admin/fstorage.h"
#include "connections/script/fscriptoption.h"
#include "controls/klchklst.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "securityeditors/directory/fdir.h"
#include "securityeditors/java/fjavac.h"
#include "securityeditors/java/fjavar.h"
#include "securityeditors/library/flibrary.h"
#include "securityeditors/rollback/frbs.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "sqleditor/memo/klmemo.h"
#include "support/classfilebuilder.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tableeditors/grants/rgrant.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBuffer>
#include <QButtonGroup>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// The UTF-16 text a connection window's script output writes for one object.
QString scriptOf(TfrmObject& window, int kind, const QString& schema, const QString& name)
{
    // The window writes into memory, and the bytes are then read as UTF-16 code units of two
    // bytes, hence the division by 2.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    window.OutputScript(kind, schema, name, buffer);
    const QByteArray bytes = buffer.data();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

class ServerObjectEditorTest : public SecurityEditorTest
{
protected:
    // The database opens again with manual undo management: rollback segments can be changed.
    static void useManualUndo()
    {
        const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
        // SCOPE = SPFILE leaves the running value alone and counts from the next opening of the
        // database, so this has to be called before the window under test is opened.
        exec(*admin, QStringLiteral("ALTER SYSTEM SET UNDO_MANAGEMENT = MANUAL SCOPE = SPFILE"));
    }
    // A class file of the named class ("demo/Hello" in "Hello.class") and a resource file in a folder, made the
    // directory JAVA_FILES.
    static void javaFiles(const QTemporaryDir& files, const QString& className, const QString& resourceName)
    {
        // ASSERT_TRUE returns without a value on failure, so the lambda has to be one that returns
        // nothing.
        const auto write = [&files](const QString& name, const QByteArray& bytes) {
            QFile file(files.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The file is named after the part behind the last slash while the class keeps its full
        // name: demo/Hello is built into Hello.class.
        write(className.section(u'/', -1) + ".class", testsupport::ClassFileBuilder().build(className));
        write(resourceName, "greeting=hello\n");
        const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
        exec(*admin, "CREATE DIRECTORY JAVA_FILES AS '" + files.path() + "'");
    }
};

TEST_F(ServerObjectEditorTest, ADirectoryIsCreatedReplacedAndGrantedAndOpensOnItsDefinitionPage)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmDir>(*window, 72, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "DIRECTORY - 新規");
    // A directory belongs to no schema, so its window has no schema box at all and the pointer is
    // null.
    EXPECT_EQ(editor->cmbSchema, nullptr);
    // Privileges can be granted on an existing directory, so the page stays hidden while the
    // window is new.
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabGrant)));
    editor->txtName->setText("kl_new_dir");
    {
        testsupport::DialogScript script;
        script.message("外部ディレクトリ名を入力して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    editor->txtDir->setText("/data/o'neil");
    // Opened after the refused Compile, which had no path to work with.
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log), QStringList({ "CREATE DIRECTORY KL_NEW_DIR\nAS '/data/o''neil'" }));
    EXPECT_EQ(editor->windowTitle(), "DIRECTORY - KL_NEW_DIR @ KLDEMO");
    EXPECT_EQ(editor->txtDir->text(), "/data/o'neil");

    editor->txtDir->setText("/data/new");
    platform::db::StatementLog replace;
    editor->Compile(nullptr);
    // The directory exists by now, so the same button sends CREATE OR REPLACE, which changes the
    // path without a drop.
    EXPECT_EQ(ddlSent(replace), QStringList({ "CREATE OR REPLACE DIRECTORY KL_NEW_DIR\nAS '/data/new'" }));
    EXPECT_EQ(adminRow("SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = 'KL_NEW_DIR'"),
        QStringList({ "/data/new" }));

    // the grant page reads the directory's grants under SYS and grants on the directory
    editor->pagObject->setCurrentWidget(editor->tabGrant);
    TfraGrant& grants = *editor->fraGrant;
    grants.grpShowMode->button(1)->click();
    const QList<QTreeWidgetItem*> scott = grants.lstGrant->findItems("SCOTT", Qt::MatchExactly, 0);
    ASSERT_EQ(scott.size(), 1);
    // Whatever was selected before is cleared, so that the grant goes to SCOTT alone.
    grants.lstGrant->clearSelection();
    scott.front()->setSelected(true);
    grants.lstGrantSelectItem();
    // Row 0 of the list is READ, as the statement expected below shows.
    grants.chkGrant->SetStateL(0, TklCheckListBox::cbChecked);
    grants.chkGrantClick();
    platform::db::StatementLog granted;
    editor->Compile(nullptr);
    // The path was not touched, so the GRANT is sent without another CREATE in front of it.
    EXPECT_EQ(ddlSent(granted), QStringList({ "GRANT READ ON DIRECTORY KL_NEW_DIR TO SCOTT" }));
    EXPECT_EQ(adminRow("SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'KL_NEW_DIR' AND GRANTEE = 'SCOTT'"),
        QStringList({ "READ" }));

    // The script output uses CR LF line ends and closes with a slash, and it leaves out the grant
    // just made.
    EXPECT_EQ(scriptOf(*window, 72, QString(), "KL_NEW_DIR"),
        "CREATE OR REPLACE DIRECTORY KL_NEW_DIR\r\nAS '/data/new'\r\n/\r\n");
    // The window is closed and its pending deletion run, so that the next check is made on a newly
    // built one.
    editor->FormFrame()->close();
    flushDeletes();

    // the source open mode still shows the definition page
    auto* reopened = dynamic_cast<TfrmDir*>(window->OpenObject(72, QString(), "KL_NEW_DIR", omSource, false, 0));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->pagObject->currentWidget(), reopened->tabDefine);
}

TEST_F(ServerObjectEditorTest, AnRdsDirectoryKeepsItsGrantsWhenItsSourceIsApplied)
{
    TfrmObject* window = kladmin();
    window->ExecuteSQL("CREATE DIRECTORY KL_RDS_DIR AS '/rdsdbdata/userdirs/01'");
    window->ExecuteSQL("GRANT READ ON DIRECTORY KL_RDS_DIR TO SCOTT");
    // The directory and its grant are made over an ordinary connection, which is closed before the
    // same database is opened as RDS by the last argument, 1.
    closeWindow(window);
    TfrmObject* rds = open("KLADMIN", "kladmin", 0, "AL32UTF8", 1);
    ASSERT_NE(rds, nullptr);
    auto* editor = openEditor<TfrmDir>(*rds, 72, "KL_RDS_DIR");
    ASSERT_NE(editor, nullptr);
    // The RDS package takes a name and no path, so the path can be read here but not edited.
    EXPECT_TRUE(editor->txtDir->isReadOnly());
    editor->pagObject->setCurrentWidget(editor->tabSource);
    EXPECT_EQ(editor->txtSQL->Lines(),
        QStringList({ "BEGIN", "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('KL_RDS_DIR');", "END;", "/" }));
    // the engine has no RDS package: the edited text creates the directory itself
    editor->txtSQL->SetLines({ "CREATE DIRECTORY KL_RDS_DIR AS '/rdsdbdata/userdirs/02'", "/" });
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    const QStringList sent = ddlSent(log);
    // At least the DROP, the CREATE and one GRANT are needed; mid(0, 2) below looks at the first
    // two.
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 2),
        QStringList({ "DROP DIRECTORY KL_RDS_DIR", "CREATE DIRECTORY KL_RDS_DIR AS '/rdsdbdata/userdirs/02'" }));
    // Dropping the directory loses its grants, so the window has to send them again. Where this
    // one stands among the later statements is left open.
    EXPECT_TRUE(sent.contains("GRANT READ ON DIRECTORY KL_RDS_DIR TO SCOTT"));
    EXPECT_EQ(adminRow("SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'KL_RDS_DIR' AND GRANTEE = 'SCOTT'"),
        QStringList({ "READ" }));
}

TEST_F(ServerObjectEditorTest, WithAutomaticUndoARollbackSegmentIsOnlyShown)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmRBS>(*window, 70, "SYSTEM");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "ROLLBACK SEGMENT - SYSTEM @ KLDEMO");
    EXPECT_TRUE(editor->L_bSysPrmUndoAuto);
    EXPECT_EQ(editor->cmbTBS->currentText(), "SYSTEM");
    // 112 KB is 114688 bytes, which is no whole number of megabytes, so kilobytes are the largest
    // unit that fits.
    EXPECT_EQ(editor->txtInit->text(), "112");
    EXPECT_EQ(editor->cmbInit->currentText(), "KB");
    EXPECT_TRUE(editor->txtOptimal->text().isEmpty());
    EXPECT_TRUE(editor->chkOnline->isChecked());
    // A change to a box must not mark the window as modified, since automatic undo leaves nothing
    // to apply.
    editor->txtMax->setText("100");
    EXPECT_FALSE(editor->Modified());
    for (QAction* action : { editor->actCompile, editor->actDelete, editor->actShrink })
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(ServerObjectEditorTest, ARollbackSegmentIsCreatedAlteredRecreatedShrunkAndDropped)
{
    // Has to come before kladmin(), since the window reads the undo mode when it opens.
    useManualUndo();
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmRBS>(*window, 70, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->L_bSysPrmUndoAuto);
    editor->txtName->setText("rb1");
    editor->cmbTBS->setCurrentText("USERS");
    editor->txtInit->setText("64");
    // Index 3 of the unit box is kilobytes and index 2, used for the optimal size below, is
    // megabytes, the same numbers as in the DDL tests.
    editor->cmbInit->setCurrentIndex(3);
    editor->txtMin->setText("2");
    editor->chkOnline->setChecked(true);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    // A new rollback segment starts offline, so the ticked online box becomes a second statement.
    EXPECT_EQ(ddlSent(log),
        QStringList({ "CREATE ROLLBACK SEGMENT RB1\nTABLESPACE USERS\nSTORAGE(INITIAL 64K MINEXTENTS 2)",
            "ALTER ROLLBACK SEGMENT RB1 ONLINE" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_TRUE(editor->chkOnline->isChecked());
    EXPECT_TRUE(editor->actShrink->isEnabled());

    editor->txtOptimal->setText("1");
    editor->cmbOptimal->setCurrentIndex(2);
    platform::db::StatementLog alter;
    editor->Compile(nullptr);
    // OPTIMAL can be changed in place, so one ALTER is enough and the segment stays as it is.
    EXPECT_EQ(ddlSent(alter), QStringList({ "ALTER ROLLBACK SEGMENT RB1\nSTORAGE( OPTIMAL 1M)" }));
    EXPECT_EQ(editor->txtOptimal->text(), "1");
    EXPECT_EQ(editor->cmbOptimal->currentText(), "MB");

    // MINEXTENTS cannot be altered in this way, so the segment is taken offline, dropped, created
    // anew and brought online again.
    editor->txtMin->setText("3");
    platform::db::StatementLog rebuild;
    editor->Compile(nullptr);
    // NEXT 64K and MAXEXTENTS 32765 were not typed in: they are values the server filled in at the
    // first create and the window read back. The new CREATE repeats them, so the rebuild does not
    // lose them.
    EXPECT_EQ(ddlSent(rebuild),
        QStringList({ "ALTER ROLLBACK SEGMENT RB1 OFFLINE", "DROP ROLLBACK SEGMENT RB1",
            "CREATE ROLLBACK SEGMENT RB1\nTABLESPACE USERS\nSTORAGE(INITIAL 64K NEXT 64K MINEXTENTS 3 MAXEXTENTS 32765 "
            "OPTIMAL 1M)",
            "ALTER ROLLBACK SEGMENT RB1 ONLINE" }));
    EXPECT_EQ(adminRow("SELECT MIN_EXTENTS, STATUS FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RB1'"),
        QStringList({ "3", "ONLINE" }));

    platform::db::StatementLog shrink;
    {
        testsupport::DialogScript script;
        script.message("最適サイズに縮小しますか？", IDYES);
        editor->actShrinkExecute();
    }
    EXPECT_TRUE(shrink.texts().contains("ALTER ROLLBACK SEGMENT RB1 SHRINK"));

    // an online segment cannot be dropped: the server says so and the window stays
    {
        // Two messages in order: the question, answered with yes, and then the server's refusal.
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES);
        script.message("ORA-01545", IDOK);
        // This delete is expected to fail on the server, so it runs inside RunCommand; the later
        // one, which succeeds, is called directly.
        RunCommand([editor] { editor->actDeleteExecute(); });
    }
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RB1'"), QStringList({ "1" }));
    // Clearing the box and compiling takes the segment offline, which is what lets the second
    // delete succeed.
    editor->chkOnline->setChecked(false);
    editor->Compile(nullptr);
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES);
        script.message("オブジェクトが削除されました。", IDOK);
        editor->actDeleteExecute();
    }
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RB1'"), QStringList({ "0" }));
}

TEST_F(ServerObjectEditorTest, ALibraryIsCreatedWithItsFileAndWrittenByTheScriptOutput)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmLibrary>(*window, 65, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabGrant)));
    // The source page is hidden while the library is new; the grant page, unlike that of a
    // directory, shows from the start.
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabSource)));
    editor->cmbSchema->setCurrentText("SCOTT");
    editor->txtName->setText("mathlib");
    {
        testsupport::DialogScript script;
        script.message("外部ファイル名を入力して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    editor->txtFileName->setText("/opt/lib/o'brien.so");
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log), QStringList({ "CREATE LIBRARY SCOTT.MATHLIB\nAS '/opt/lib/o''brien.so'" }));
    EXPECT_EQ(editor->windowTitle(), "LIBRARY - SCOTT.MATHLIB @ KLDEMO");
    EXPECT_EQ(editor->txtFileName->text(), "/opt/lib/o'brien.so");
    // The option is global state shared with the script writer, so it is set before the output
    // that is expected to carry the SCOTT prefix.
    GlobalScriptOption.Owner = 0;
    EXPECT_EQ(scriptOf(*window, 65, "SCOTT", "MATHLIB"),
        "CREATE OR REPLACE LIBRARY SCOTT.MATHLIB\r\nAS '/opt/lib/o''brien.so'\r\n/\r\n");
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES);
        script.message("オブジェクトが削除されました。", IDOK);
        // The window holds the library it has just created, so it can be deleted without being
        // opened again.
        editor->actDeleteExecute();
    }
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_LIBRARIES WHERE LIBRARY_NAME = 'MATHLIB'"), QStringList({ "0" }));
}

TEST_F(ServerObjectEditorTest, TheStorageWindowOpensAndScriptsDirectoriesAndRollbackSegments)
{
    TfrmObject* window = kladmin();
    TfrmStorage* storage = TfrmToolWindow::Open<TfrmStorage>(*window);
    ASSERT_NE(storage, nullptr);
    // Selects one object by its caption. Exactly one match is required, so neither a missing nor a
    // doubled entry can go by unnoticed.
    const auto select = [&](const QString& caption) {
        const QList<QTreeWidgetItem*> found = storage->lstObject->findItems(caption, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        found.front()->setSelected(true);
    };
    const QString folder = m_dir->filePath("out");
    // The option window and the closing message appear while actScriptExecute runs, so both
    // answers are queued before it is called. The callback fills in the window and returns its
    // result: Accepted if btnOKClick agrees, otherwise Rejected.
    const auto writeScripts = [&] {
        testsupport::DialogScript script;
        script.window("TfrmScriptOption", [&](QDialog& dialog) {
            auto& options = static_cast<TfrmScriptOption&>(dialog);
            // With one script for everything switched off, the output is split into a folder per
            // object type and a file per object, which gives the paths read below.
            options.chkOneScript->setChecked(false);
            options.chkDir->setChecked(true);
            options.txtDir->setText(folder);
            return options.btnOKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        script.message("スクリプトが出力されました。", IDOK);
        storage->actScriptExecute();
    };
    // Gives an empty string when the file is missing, so the startsWith checks fail instead of
    // reading from a closed file.
    const auto fileText = [&](const QString& path) {
        QFile file(folder + path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    storage->pagStorage->setCurrentWidget(storage->tabDir);
    storage->actNewExecute();
    // The window opened last is expected at the front of the list; value(0) gives null when the
    // list is empty, and the assertion catches that.
    auto* created = dynamic_cast<TfrmDir*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsNew());
    select("KL_EXPORT_DIR");
    storage->actOpenExecute();
    auto* opened = dynamic_cast<TfrmDir*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->txtDir->text(), "/u01/app/oracle/export");
    // The selection is made again after opening a window, so that scripting does not depend on
    // what that left selected.
    select("KL_EXPORT_DIR");
    writeScripts();
    EXPECT_TRUE(fileText("/DIRECTORY/KL_EXPORT_DIR.SQL").startsWith("CREATE OR REPLACE DIRECTORY KL_EXPORT_DIR"))
        << fileText("/DIRECTORY/KL_EXPORT_DIR.SQL").toStdString();

    storage->pagStorage->setCurrentWidget(storage->tabRBS);
    select("SYSTEM");
    storage->actOpenExecute();
    auto* segment = dynamic_cast<TfrmRBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->cmbTBS->currentText(), "SYSTEM");
    select("SYSTEM");
    writeScripts();
    // The folder carries the type name with its space. A rollback segment has no OR REPLACE form,
    // so its script begins with a plain CREATE.
    EXPECT_TRUE(fileText("/ROLLBACK SEGMENT/SYSTEM.SQL").startsWith("CREATE ROLLBACK SEGMENT SYSTEM"))
        << fileText("/ROLLBACK SEGMENT/SYSTEM.SQL").toStdString();
}

// A directory named in mixed case and picked from the drop-down goes to the server as listed; a typed name is upper
// case as before.
TEST_F(ServerObjectEditorTest, AMixedCaseDirectoryPickedFromTheListKeepsItsCase)
{
    // Removes the folder when the test ends, so it is declared first and outlives the load from
    // it.
    QTemporaryDir files;
    javaFiles(files, "Hello", "app.properties");
    exec(*logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin")),
        "CREATE DIRECTORY \"JavaDir\" AS '" + files.path() + "'");
    TfrmObject* window = kladmin();
    auto* javaClass = dynamic_cast<TfrmJavaC*>(window->OpenObject(49, "SCOTT", QString(), omDefine, false, 0));
    ASSERT_NE(javaClass, nullptr);
    javaClass->cmbSchema->setCurrentText("SCOTT");
    javaClass->txtName->setText("Hello");
    javaClass->txtFileName->setText("Hello.class");
    TklComboBox& directory = *javaClass->cmbDirectory;
    ASSERT_TRUE(testsupport::focusWidget(directory));
    // F4 opens the drop-down of a combo box. The test goes through the keyboard because the case
    // is kept for a name picked from the list, which setting the text from code would not show.
    testsupport::pressKey(Qt::Key_F4);
    // The list opens through the event loop, so its visibility is polled up to a time limit.
    QTRY_VERIFY_WITH_TIMEOUT(directory.view()->isVisible(), testsupport::kWindowWaitMs);
    // The search minds the case, so an entry spelled JAVADIR would not be taken for this one.
    const int row = directory.findText("JavaDir", Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(row, 0);
    // Home goes to the first entry, and the number of Down presses then equals the row: row 2
    // takes two.
    testsupport::pressKey(Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        testsupport::pressKey(Qt::Key_Down);
    testsupport::pressKey(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!directory.view()->isVisible(), testsupport::kWindowWaitMs);
    ASSERT_EQ(directory.currentText(), "JavaDir");
    platform::db::StatementLog log;
    javaClass->Compile(nullptr);
    // The mixed-case name is quoted; without quotes the server would read it as JAVADIR and not
    // find it.
    EXPECT_EQ(
        ddlSent(log), QStringList({ "CREATE JAVA CLASS SCHEMA SCOTT\nUSING BFILE (\"JavaDir\", 'Hello.class')" }));
    // adminRow gives an empty list when no row is found, so a size of 1 means that the class is
    // there, whatever its status.
    EXPECT_EQ(adminRow("SELECT STATUS FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'Hello'").size(), 1);
}

TEST_F(ServerObjectEditorTest, JavaClassAndResourceWindowsCheckTheirFileAndLoadIt)
{
    QTemporaryDir files;
    javaFiles(files, "Hello", "app's.properties");
    TfrmObject* window = kladmin();
    auto* javaClass = dynamic_cast<TfrmJavaC*>(window->OpenObject(49, "SCOTT", QString(), omDefine, false, 0));
    ASSERT_NE(javaClass, nullptr);
    EXPECT_EQ(javaClass->windowTitle(), "JAVA CLASS - 新規");
    EXPECT_FALSE(javaClass->pagObject->isTabVisible(javaClass->pagObject->indexOf(javaClass->tabGrant)));
    javaClass->cmbSchema->setCurrentText("SCOTT");
    javaClass->txtName->setText("Hello");
    {
        // The directory is asked for before the file name, so with both boxes empty this message
        // comes first.
        testsupport::DialogScript script;
        script.message("ディレクトリ名を入力して下さい。", IDOK);
        javaClass->Compile(nullptr);
    }
    javaClass->cmbDirectory->setCurrentText("KL_EXPORT_DIR");
    {
        testsupport::DialogScript script;
        script.message("外部ファイル名を入力して下さい。", IDOK);
        javaClass->Compile(nullptr);
    }
    // Two refused attempts must leave the window new, or the next Compile would be treated as a
    // replacement.
    EXPECT_TRUE(javaClass->IsNew());
    javaClass->cmbDirectory->setCurrentText("JAVA_FILES");
    javaClass->txtFileName->setText("Hello.class");
    javaClass->chkCompile->setChecked(true);
    platform::db::StatementLog log;
    javaClass->Compile(nullptr);
    // The name typed into the window does not appear in the statement, because the server takes it
    // from the class file. The ticked box adds AND COMPILE.
    EXPECT_EQ(ddlSent(log),
        QStringList({ "CREATE AND COMPILE JAVA CLASS SCHEMA SCOTT\nUSING BFILE (JAVA_FILES, 'Hello.class')" }));
    EXPECT_FALSE(javaClass->IsNew());
    EXPECT_EQ(javaClass->windowTitle(), "JAVA CLASS - SCOTT.Hello @ KLDEMO") << "the class the file made";
    EXPECT_EQ(javaClass->txtFileName->text(), "Hello.class");
    EXPECT_EQ(adminRow("SELECT STATUS FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'Hello'"),
        QStringList({ "VALID" }));

    auto* resource = dynamic_cast<TfrmJavaR*>(window->OpenObject(50, "SCOTT", QString(), omGrant, false, 0));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->windowTitle(), "JAVA RESOURCE - 新規");
    EXPECT_TRUE(resource->pagObject->isTabVisible(resource->pagObject->indexOf(resource->tabGrant)));
    // Opening was asked for on the grant page, but a resource not yet created has nothing to grant
    // on, so the definition page is shown.
    EXPECT_EQ(resource->pagObject->currentWidget(), resource->tabDefine);
    {
        testsupport::DialogScript script;
        script.message("定義情報を読み込めませんでした。", IDOK);
        // The resource does not exist at this point, so OpenObject reports the failed read and
        // returns null.
        EXPECT_EQ(window->OpenObject(50, "SCOTT", "app.properties", omDefine, false, 0), nullptr);
    }
    resource->cmbSchema->setCurrentText("SCOTT");
    resource->txtName->setText("app.properties");
    resource->cmbDirectory->setCurrentText("JAVA_FILES");
    // The quote in the file name has to be doubled in the statement; the VALID status below shows
    // that the server found the file.
    resource->txtFileName->setText("app's.properties");
    resource->Compile(nullptr);
    EXPECT_EQ(adminRow("SELECT OBJECT_TYPE, STATUS FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = "
                       "'app.properties'"),
        QStringList({ "JAVA RESOURCE", "VALID" }));
    EXPECT_FALSE(resource->IsNew());
    EXPECT_EQ(resource->windowTitle(), "JAVA RESOURCE - SCOTT.app.properties @ KLDEMO");
}

// A class of a package loaded elsewhere opens by its own name and shows it; loaded again from the window, it shows
// the directory and file it came from when opened again, and a DBA drops it by that name.
TEST_F(ServerObjectEditorTest, AnExistingPackagedClassOpensByItsNameIsReloadedAndDropped)
{
    QTemporaryDir files;
    javaFiles(files, "demo/Hello", "app.properties");
    const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
    // Loaded by a plain session and not by the window, so the program has no record of where the
    // class came from.
    exec(*admin, "CREATE JAVA CLASS SCHEMA SCOTT USING BFILE (JAVA_FILES, 'Hello.class')");
    TfrmObject* window = kladmin();
    const auto openClass = [window] {
        return dynamic_cast<TfrmJavaC*>(window->OpenObject(49, "SCOTT", "demo/Hello", omDefine, false, 0));
    };
    auto* javaClass = openClass();
    ASSERT_NE(javaClass, nullptr);
    EXPECT_EQ(javaClass->windowTitle(), "JAVA CLASS - SCOTT.demo/Hello @ KLDEMO");
    EXPECT_EQ(javaClass->txtName->text(), "demo/Hello");
    // the dictionary keeps neither the directory nor the file a class came from: the source page says so and holds
    // no statement naming a guessed file
    EXPECT_EQ(javaClass->cmbDirectory->currentText(), "");
    EXPECT_EQ(javaClass->txtFileName->text(), "");
    javaClass->pagObject->setCurrentWidget(javaClass->tabSource);
    const QStringList source = javaClass->txtSQL->Lines();
    EXPECT_EQ(source.value(0), "-- JAVA CLASS SCOTT.\"demo/Hello\"");
    EXPECT_FALSE(source.join('\n').contains("BFILE")) << source.join('\n').toStdString();
    {
        testsupport::DialogScript script;
        // The source page holds just a remark, so there is nothing to send and Compile says so.
        script.message("変更箇所が見つかりませんでした。", IDOK);
        testsupport::click(*javaClass->tolCmd->widgetForAction(javaClass->actCompile));
        EXPECT_TRUE(script.done());
    }
    // Back to the definition page, so that Compile builds its statement from the boxes and not
    // from the source text.
    javaClass->pagObject->setCurrentWidget(javaClass->tabDefine);

    javaClass->cmbDirectory->setCurrentText("JAVA_FILES");
    javaClass->txtFileName->setText("Hello.class");
    platform::db::StatementLog log;
    javaClass->Compile(nullptr);
    // The window was opened on an existing class, so the load is written with OR REPLACE.
    EXPECT_EQ(ddlSent(log),
        QStringList({ "CREATE OR REPLACE JAVA CLASS SCHEMA SCOTT\nUSING BFILE (JAVA_FILES, 'Hello.class')" }));
    EXPECT_EQ(javaClass->windowTitle(), "JAVA CLASS - SCOTT.demo/Hello @ KLDEMO");
    javaClass->FormFrame()->close();
    flushDeletes();

    javaClass = openClass();
    ASSERT_NE(javaClass, nullptr);
    // The same open that gave empty boxes before now fills them, so the load made from the window
    // was remembered.
    EXPECT_EQ(javaClass->cmbDirectory->currentText(), "JAVA_FILES");
    EXPECT_EQ(javaClass->txtFileName->text(), "Hello.class");
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES);
        script.message("オブジェクトが削除されました。", IDOK);
        javaClass->actDeleteExecute();
    }
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'demo/Hello'"),
        QStringList({ "0" }));
}

// A class file named apart from its class (T3.class holding demo/Third), loaded with the schema box left empty, loads
// into the user's own schema and the window follows the class it made. The folder it came from is shown again until
// the class is loaded from elsewhere or dropped.
TEST_F(ServerObjectEditorTest, AClassFileNamedApartFromItsClassIsFollowedAndItsFolderKeptCurrent)
{
    QTemporaryDir files;
    QTemporaryDir others;
    javaFiles(files, "Hello", "app.properties");
    // Both folders get the same bytes, so the loads below differ in the directory alone.
    const QByteArray third = testsupport::ClassFileBuilder().build("demo/Third");
    for (const QTemporaryDir* dir : { &files, &others }) {
        QFile file(dir->filePath("T3.class"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(third);
    }
    const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
    exec(*admin, "CREATE DIRECTORY JAVA_OTHER AS '" + others.path() + "'");
    TfrmObject* window = kladmin();
    const auto openClass = [window] {
        return dynamic_cast<TfrmJavaC*>(window->OpenObject(49, "KLADMIN", "demo/Third", omDefine, false, 0));
    };
    const auto compile
        = [](TfrmJavaC& editor) { testsupport::click(*editor.tolCmd->widgetForAction(editor.actCompile)); };
    // Empties the box with key presses before typing, so passing an empty text leaves it blank.
    const auto typeInto = [](QWidget& box, const QString& text) {
        ASSERT_TRUE(testsupport::focusWidget(box));
        testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
        testsupport::pressKey(Qt::Key_Delete);
        testsupport::typeText(text);
    };

    auto* javaClass = dynamic_cast<TfrmJavaC*>(window->OpenObject(49, QString(), QString(), omDefine, false, 0));
    ASSERT_NE(javaClass, nullptr);
    typeInto(*javaClass->cmbSchema, QString());
    typeInto(*javaClass->txtName, "T3");
    // Typed in lower case; the source page further down shows it as JAVA_FILES.
    typeInto(*javaClass->cmbDirectory, "java_files");
    typeInto(*javaClass->txtFileName, "T3.class");
    {
        // Nothing is queued, as this load is expected to go through without a message.
        testsupport::DialogScript nothingAsked;
        compile(*javaClass);
    }
    // KLADMIN comes from the logon, as the schema box was empty, and demo/Third from the class
    // file, although T3 was typed as the name.
    EXPECT_EQ(javaClass->windowTitle(), "JAVA CLASS - KLADMIN.demo/Third @ KLDEMO");
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'KLADMIN' AND OBJECT_NAME = 'demo/Third'"),
        QStringList({ "1" }));

    // loaded again from the source page, out of another folder: that folder is the one shown next time
    javaClass->pagObject->setCurrentWidget(javaClass->tabSource);
    const QString source = javaClass->txtSQL->Lines().join('\n');
    ASSERT_TRUE(source.contains("USING BFILE (JAVA_FILES, 'T3.class')")) << source.toStdString();
    // The source text is const, so a copy is changed. The lower-case name has to come back as
    // JAVA_OTHER when the window is opened again.
    javaClass->txtSQL->SetText(QString(source).replace("JAVA_FILES", "java_other"));
    compile(*javaClass);
    javaClass->FormFrame()->close();
    flushDeletes();
    javaClass = openClass();
    ASSERT_NE(javaClass, nullptr);
    EXPECT_EQ(javaClass->cmbDirectory->currentText(), "JAVA_OTHER");
    EXPECT_EQ(javaClass->txtFileName->text(), "T3.class");
    javaClass->FormFrame()->close();
    flushDeletes();

    // loaded again elsewhere (a second later, as the dictionary tells changes apart), the folder is not known
    QTest::qWait(1100);
    exec(*admin, "CREATE OR REPLACE JAVA CLASS SCHEMA KLADMIN USING BFILE (JAVA_FILES, 'T3.class')");
    javaClass = openClass();
    ASSERT_NE(javaClass, nullptr);
    // The class has changed since the window loaded it, so the remembered folder no longer counts
    // and the boxes stay empty.
    EXPECT_EQ(javaClass->cmbDirectory->currentText(), "");
    EXPECT_EQ(javaClass->txtFileName->text(), "");

    // dropped by the window under its real name, the class leaves no folder behind for a class loaded in its place
    typeInto(*javaClass->cmbDirectory, "JAVA_OTHER");
    typeInto(*javaClass->txtFileName, "T3.class");
    // Loading from JAVA_OTHER records a folder again, so that the drop below has something to
    // clear.
    compile(*javaClass);
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES);
        script.message("オブジェクトが削除されました。", IDOK);
        javaClass->actDeleteExecute();
        EXPECT_TRUE(script.done());
    }
    flushDeletes();
    // The owner is left out of the condition, so a copy of the class in another schema would be
    // counted too.
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_OBJECTS WHERE OBJECT_NAME = 'demo/Third'"), QStringList({ "0" }));
    exec(*admin, "CREATE JAVA CLASS SCHEMA KLADMIN USING BFILE (JAVA_FILES, 'T3.class')");
    javaClass = openClass();
    ASSERT_NE(javaClass, nullptr);
    // The new class has the same owner and name as the dropped one. Had the record outlived the
    // drop, JAVA_OTHER could show here, although this class was loaded from JAVA_FILES.
    EXPECT_EQ(javaClass->cmbDirectory->currentText(), "");
}
