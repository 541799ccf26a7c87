/*
 * Exercises the storage window on a connected database: its lists of tablespaces, data files and
 * directories, its layout, and the commands that open, drop, switch and script what a row names.
 * Tests pick a page of pagStorage, select rows by caption, run an action and then check the
 * statements logged, a query from a separate logon or a file on disk. One list widget serves the
 * pages and is refilled for each, so row pointers and column numbers hold only for the page and
 * reading at hand. Where a command is expected to end in an error message, it runs inside
 * RunCommand with the answer scripted beforehand.
 */
#include "connections/fobjectfixture.h"

#include "admin/fstorage.h"
#include "connections/script/fscriptoption.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tableeditors/indexspace/ftbs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

class StorageWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        // Registers the tablespace editor for kind 69, which the window's New and Open commands
        // need in order to create one. The hooks are shared, so the entry is set for every test,
        // after the base set-up.
        connectionsHooks().editors[69] = { TfrmTBS::Create, {} };
    }

    static TfrmStorage* openStorage(TfrmObject& connection) { return TfrmToolWindow::Open<TfrmStorage>(connection); }

    // Finds a row by the exact text of its first column: a tablespace name, a full file path or a
    // directory name, depending on the page. It gives null when there is none. Call it again after
    // each refresh, since the rows are built anew.
    static QTreeWidgetItem* row(TfrmStorage& window, const QString& caption)
    {
        const QList<QTreeWidgetItem*> found = window.lstObject->findItems(caption, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }

    // Lists the captions of every column the list has, without asking whether one is hidden. A
    // column switched off must therefore be gone from the list, not just invisible.
    static QStringList headers(TfrmStorage& window)
    {
        QStringList texts;
        for (int c = 0; c < window.lstObject->columnCount(); ++c)
            texts.append(window.lstObject->headerItem()->text(c));
        return texts;
    }

    // Counts the storage windows among the main window's children, which also include connection
    // windows and editors; each successful cast adds one.
    static int storageWindows()
    {
        int count = 0;
        for (QWidget* child : frmMain->MDIChildren())
            count += dynamic_cast<TfrmStorage*>(child) != nullptr;
        return count;
    }
};

TEST_F(StorageWindowTest, ListsTheTablespacesWithTheirUseAndOpensOnePerConnection)
{
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "表領域情報 - KLADMIN @ KLDEMO");
    EXPECT_EQ(headers(*window),
        (QStringList { "領域名", "サイズ", "最大値", "使用済", "使用率", "未使用", "IM列ストア", "状態" }));
    QTreeWidgetItem* users = row(*window, "USERS");
    ASSERT_NE(users, nullptr);
    // The figures carry padding and thousands separators, which are removed before conversion. A
    // text that still cannot be read becomes -1 and fails the checks below. The use in column 4 is
    // a fraction, so it is compared with used / size directly.
    const double size = TextToFloatDef(users->text(1).remove(',').trimmed(), -1);
    const double used = TextToFloatDef(users->text(3).remove(',').trimmed(), -1);
    const double ratio = TextToFloatDef(users->text(4), -1);
    EXPECT_GT(size, 0);
    EXPECT_GT(used, 0);
    EXPECT_NEAR(ratio, used / size, 0.001);
    EXPECT_EQ(users->text(6), "DISABLED");
    EXPECT_EQ(users->text(7), "ONLINE");
    ASSERT_NE(row(*window, "TEMP"), nullptr);

    // Bytes show whole numbers.
    window->cmbSize->setCurrentText("B");
    window->Reload(window->cmbSize);
    // The row is fetched again because the Reload has rebuilt the list.
    EXPECT_FALSE(row(*window, "USERS")->text(1).contains('.'));

    // The same connection again: the open window comes to the front.
    EXPECT_THROW(openStorage(*admin), EAbort);
    EXPECT_EQ(storageWindows(), 1);
    TfrmObject* scottWindow = scott();
    TfrmStorage* other = nullptr;
    {
        // SCOTT may not read the DBA views.
        testsupport::DialogScript script;
        script.message("権限が不足している為、情報を表示する事が出来ません。", IDOK);
        other = openStorage(*scottWindow);
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->lstObject->topLevelItemCount(), 0);
    EXPECT_EQ(other->windowTitle(), "表領域情報 - SCOTT @ KLDEMO");
    EXPECT_EQ(storageWindows(), 2);
}

TEST_F(StorageWindowTest, HiddenColumnsAndWidthsAreKeptAndThePagesChangeTheList)
{
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    // The menu offers 21 columns, of which eight are shown at first. The first item is disabled,
    // so the name column, by which rows are found, cannot be switched off.
    const QList<QAction*> items = window->mnuColList->actions();
    ASSERT_EQ(items.size(), 21);
    EXPECT_FALSE(items[0]->isEnabled());
    // The index counts all the columns of the menu, not those shown, and a click toggles the
    // column. That is why 8 still means CONTENTS after column 6 has been removed.
    window->ColListClick(6);
    EXPECT_FALSE(headers(*window).contains("IM列ストア"));
    window->ColListClick(8);
    EXPECT_TRUE(headers(*window).contains("CONTENTS"));
    window->lstObject->setColumnWidth(0, 222);

    window->pagStorage->setCurrentWidget(window->tabFile);
    // The list is moved into the page that comes to the front, so its parent shows which page it
    // serves.
    EXPECT_EQ(window->lstObject->parentWidget(), window->tabFile);
    EXPECT_EQ(headers(*window).value(0), "ファイル名");
    EXPECT_GE(window->lstObject->topLevelItemCount(), 3);
    window->pagStorage->setCurrentWidget(window->tabDir);
    EXPECT_EQ(headers(*window), (QStringList { "ディレクトリ名", "ディレクトリパス" }));

    // The connection closes while the directory page is in front. The tablespace page's columns
    // and its width of 222 must therefore have been kept for that page, separately from the layout
    // last shown.
    closeWindow(admin);
    EXPECT_EQ(storageWindows(), 0) << "the window closes with its connection";
    TfrmStorage* again = openStorage(*kladmin());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(headers(*again).contains("IM列ストア"));
    EXPECT_TRUE(headers(*again).contains("CONTENTS"));
    EXPECT_EQ(again->lstObject->columnWidth(0), 222);
    EXPECT_EQ(again->cmbSize->currentText(), "KB");
}

TEST_F(StorageWindowTest, NewOpenAndDropGoToTheTablespaceEditorAndTheDictionary)
{
    TfrmObject* admin = kladmin();
    // Created before the window opens, so it is already in the first listing.
    admin->ExecuteSQL("CREATE TABLESPACE KL_GONE DATAFILE 'gone01.dbf' SIZE 2M");
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->actOpen->isEnabled());

    window->actNewExecute();
    // A newly opened editor is expected first among the children. With no child, value(0) gives
    // null, the cast stays null and the assertion stops the test.
    auto* created = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsNew());

    row(*window, "USERS")->setSelected(true);
    window->actOpenExecute();
    auto* users = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->txtName->text(), "USERS");
    // Opening clears the selection, so the rows chosen later are not joined by USERS.
    EXPECT_TRUE(window->lstObject->selectedItems().isEmpty());

    // A data file row opens its tablespace.
    window->pagStorage->setCurrentWidget(window->tabFile);
    // The file was created with a bare name, but the page lists it by its full path in the test's
    // folder.
    row(*window, m_dir->path() + "/gone01.dbf")->setSelected(true);
    window->actOpenExecute();
    auto* gone = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->txtName->text(), "KL_GONE");
    gone->FormFrame()->close();
    // Closing leaves the editor to a deferred delete; flushing completes that before the
    // tablespace it shows is dropped.
    flushDeletes();

    // Only the cascade box checked: a plain DROP; a failing row stays, the others go.
    window->pagStorage->setCurrentWidget(window->tabTBS);
    row(*window, "KL_GONE")->setSelected(true);
    row(*window, "SYSTEM")->setSelected(true);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES, QList<bool> { true, false, true });
        script.message("ORA-", IDOK);
        // SYSTEM cannot be dropped. Inside RunCommand that error ends in a message box, which the
        // script answers, instead of an exception that would leave the test.
        RunCommand([window] { window->actDeleteExecute(); });
    }
    EXPECT_TRUE(log.texts().contains("DROP TABLESPACE KL_GONE"));
    EXPECT_TRUE(log.texts().contains("DROP TABLESPACE SYSTEM"));
    EXPECT_EQ(row(*window, "KL_GONE"), nullptr);
    ASSERT_NE(row(*window, "SYSTEM"), nullptr);
    // The row that failed remains selected, while the dropped one has left the list without a
    // Reload by the test.
    EXPECT_TRUE(row(*window, "SYSTEM")->isSelected());
    // Asks the dictionary through a new session, so the check does not rest on what the window
    // shows.
    EXPECT_EQ(rows(*logon("KLADMIN", "kladmin"), "SELECT 1 FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'KL_GONE'"),
        QList<QStringList> {});
}

TEST_F(StorageWindowTest, ATablespaceCreatedFromTheWindowIsListedWithoutARefresh)
{
    // No dialog is scripted in this test, so these options are set beforehand to let the compile
    // run without one.
    GlobalOption.ShowDDL = false;
    GlobalOption.CloseDDL = true;
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    // The real tool bar buttons are clicked, not the handlers called, which also covers the link
    // between button and action. A null here means the action is not on the bar.
    QWidget* newButton = window->tolCmd->widgetForAction(window->actNew);
    ASSERT_NE(newButton, nullptr);
    ASSERT_TRUE(testsupport::activateWindow(*window));
    testsupport::click(*newButton);
    auto* editor = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(editor, nullptr);
    editor->txtName->setText("KL_FRESH");
    editor->grdFile->setCells(0, 1, m_dir->path() + "/fresh01.dbf");
    editor->grdFile->setCells(1, 1, "2");
    QWidget* compile = editor->tolCmd->widgetForAction(editor->actCompile);
    ASSERT_NE(compile, nullptr);
    ASSERT_TRUE(testsupport::activateWindow(*editor));
    testsupport::click(*compile);
    // The title takes the new name once the tablespace has been created, so this stops the test
    // early if the compile failed.
    ASSERT_EQ(editor->windowTitle(), "TABLESPACE - KL_FRESH @ KLDEMO");
    // The list is refreshed some time after the click, not within it, so the test waits. The row
    // is looked up afresh on each pass, and nothing here asks the window to reload.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(*window, "KL_FRESH") != nullptr; }, testsupport::kWindowWaitMs));
}

TEST_F(StorageWindowTest, OnlineOfflineAndShrinkRunPerSelectedRowAndStopAtTheFirstError)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE TABLESPACE KL_SW1 DATAFILE 'sw1.dbf' SIZE 2M");
    admin->ExecuteSQL("CREATE TABLESPACE KL_SW2 DATAFILE 'sw2.dbf' SIZE 2M");
    // The name sorts after SYSTEM, while the KL_ names sort before it. The walk below that stops
    // at SYSTEM depends on this order.
    admin->ExecuteSQL("CREATE TABLESPACE ZZ_SW3 DATAFILE 'sw3.dbf' SIZE 2M");
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->actOffline->isEnabled());
    // Logs on anew for each question, so the state comes from the database and not from the
    // window. If no row is found, the chained value(0) calls give an empty string.
    const auto status = [](const QString& name) {
        return rows(
            *logon("KLADMIN", "kladmin"), "SELECT STATUS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :1", { name })
            .value(0)
            .value(0);
    };

    row(*window, "KL_SW1")->setSelected(true);
    row(*window, "KL_SW2")->setSelected(true);
    EXPECT_FALSE(window->actShrink->isEnabled()) << "shrinking is for rollback segments only";
    {
        // The log is limited to this block, so it holds this command alone. Keeping only texts
        // with "ALTER " drops the queries that refresh the list.
        platform::db::StatementLog log;
        window->actOfflineExecute();
        EXPECT_EQ(log.texts().filter("ALTER "),
            QStringList({ "ALTER TABLESPACE KL_SW1 OFFLINE", "ALTER TABLESPACE KL_SW2 OFFLINE" }));
    }
    EXPECT_EQ(status("KL_SW1"), "OFFLINE");
    EXPECT_EQ(status("KL_SW2"), "OFFLINE");
    EXPECT_TRUE(window->lstObject->selectedItems().isEmpty()) << "the list is read again";

    // The refresh after the first command cleared the selection, so both rows have to be chosen
    // again.
    row(*window, "KL_SW1")->setSelected(true);
    row(*window, "KL_SW2")->setSelected(true);
    window->actOnlineExecute();
    EXPECT_EQ(status("KL_SW1"), "ONLINE");
    EXPECT_EQ(status("KL_SW2"), "ONLINE");

    // SYSTEM cannot go offline: its error ends the walk before the row after it.
    row(*window, "KL_SW1")->setSelected(true);
    row(*window, "SYSTEM")->setSelected(true);
    row(*window, "ZZ_SW3")->setSelected(true);
    {
        testsupport::DialogScript script;
        script.message("ORA-01541", IDOK);
        platform::db::StatementLog log;
        RunCommand([window] { window->actOfflineExecute(); });
        EXPECT_EQ(log.texts().filter("ALTER "),
            QStringList({ "ALTER TABLESPACE KL_SW1 OFFLINE", "ALTER TABLESPACE SYSTEM OFFLINE" }));
    }
    // The walk is not undone: the row before the error stays offline and loses its selection,
    // while the row after it is untouched and still selected. What is left selected is thus what
    // remains to be done.
    EXPECT_EQ(status("KL_SW1"), "OFFLINE");
    EXPECT_EQ(status("ZZ_SW3"), "ONLINE");
    EXPECT_FALSE(row(*window, "KL_SW1")->isSelected());
    EXPECT_TRUE(row(*window, "ZZ_SW3")->isSelected());
    // Removes the rows the stopped walk left selected before going to another page.
    window->lstObject->clearSelection();

    // A data file row names its file.
    window->pagStorage->setCurrentWidget(window->tabFile);
    row(*window, m_dir->path() + "/sw1.dbf")->setSelected(true);
    {
        platform::db::StatementLog log;
        window->actOfflineExecute();
        EXPECT_EQ(log.texts().filter("ALTER "),
            QStringList({ "ALTER DATABASE DATAFILE '" + m_dir->path() + "/sw1.dbf' OFFLINE" }));
    }
}

TEST_F(StorageWindowTest, ScriptOutputWritesADataFilesTablespaceIntoItsKindsFolder)
{
    // SetUp registers only the editor, so a script generator for kind 69 is added here. It works
    // from the requested object name, which for a data file row must be the name of its
    // tablespace.
    connectionsHooks().scriptGenerators[69] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmTBS::GetScript(owner, request.ObjectName);
    };
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE TABLESPACE KL_SCR DATAFILE 'scr1.dbf' SIZE 2M, "
                      "'scr2.dbf' SIZE 3M");
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    window->pagStorage->setCurrentWidget(window->tabFile);
    // Both files belong to KL_SCR, so the two rows lead to the same tablespace script and the same
    // output file.
    row(*window, m_dir->path() + "/scr1.dbf")->setSelected(true);
    row(*window, m_dir->path() + "/scr2.dbf")->setSelected(true);
    const QString folder = m_dir->filePath("out");
    testsupport::DialogScript script;
    script.window("TfrmScriptOption", [&](QDialog& dialog) {
        auto& options = static_cast<TfrmScriptOption&>(dialog);
        // One file is written per object, and the second box puts it in a subfolder named after
        // its kind, giving out/TABLESPACE/KL_SCR.SQL.
        options.chkOneScript->setChecked(false);
        options.chkDir->setChecked(true);
        options.txtDir->setText(folder);
        // The OK handler reports whether it accepted the entries; only then does the dialog count
        // as accepted and the output go ahead.
        return options.btnOKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    script.message("スクリプトが出力されました。", IDOK);
    window->actScriptExecute();
    QFile written(folder + "/TABLESPACE/KL_SCR.SQL");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // Appending would have left two CREATE statements. One statement that still mentions scr2.dbf
    // shows that the whole tablespace is scripted, not just the file of a row.
    EXPECT_EQ(text.count("CREATE TABLESPACE"), 1) << "the second row writes the same file anew";
    EXPECT_TRUE(text.contains("scr2.dbf")) << text.toStdString();
    EXPECT_TRUE(window->lstObject->selectedItems().isEmpty());
}

TEST_F(StorageWindowTest, OpensWideEnoughForItsColumnsAndASavedSizeWins)
{
    // A large main window leaves room for the size the storage window asks for. Pending events are
    // processed so that the layout has settled before it is measured.
    main->resize(1600, 1000);
    QCoreApplication::processEvents();
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    // A header no longer than the viewport means no column needs scrolling to. The height must
    // leave room for at least ten rows.
    EXPECT_LE(window->lstObject->header()->length(), window->lstObject->viewport()->width());
    EXPECT_GE(window->lstObject->viewport()->height(), 10 * window->lstObject->sizeHintForRow(0));

    window->FormFrame()->resize(720, 360);
    window->FormFrame()->close();
    // The first window has to be really gone, or opening again on the same connection would find
    // it and raise EAbort.
    flushDeletes();
    TfrmStorage* again = openStorage(*admin);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FormFrame()->size(), QSize(720, 360));
}

// However narrow the window, every command of its tool bar shows and the connection selector keeps its place.
TEST_F(StorageWindowTest, ANarrowWindowKeepsEveryCommandOnItsToolBar)
{
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    for (const int width : { 1200, 760 }) {
        SCOPED_TRACE(width);
        window->FormFrame()->resize(width, 400);
        QCoreApplication::processEvents();
        for (QAction* command : window->tolCmd->actions()) {
            // Separators and actions hidden on purpose have no button that must be visible.
            if (command->isSeparator() || !command->isVisible())
                continue;
            QWidget* button = window->tolCmd->widgetForAction(command);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << command->objectName().toStdString();
            // Being visible is not enough: the button's whole rectangle must lie inside the bar,
            // so one cut off at the edge fails too.
            EXPECT_TRUE(window->tolCmd->rect().contains(button->geometry())) << command->objectName().toStdString();
        }
        // Both rectangles are converted to the window's coordinates, since positions relative to
        // different parents cannot be compared.
        const QRect bar(window->tolCmd->mapTo(window, QPoint()), window->tolCmd->size());
        const QRect selector(window->cmbDBName->mapTo(window, QPoint()), window->cmbDBName->size());
        EXPECT_FALSE(bar.intersects(selector));
        EXPECT_TRUE(window->rect().contains(selector));
    }
}

// Maximised, whether its tool bar stands beside the connection selector or above it, the window gives the room under
// its bars to its pages.
TEST_F(StorageWindowTest, AMaximisedWindowsPagesBeginUnderItsBars)
{
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    window->FormFrame()->showMaximized();
    // The two widths are meant to give the two arrangements of the bars. The window is maximised,
    // so resizing the main window resizes it as well.
    for (const QSize size : { QSize(1600, 1000), QSize(900, 900) }) {
        SCOPED_TRACE(size.width());
        main->resize(size);
        QCoreApplication::processEvents();
        // The lower of the two bottom edges is where the bars end: side by side they end close
        // together, stacked the lower one decides. Four pixels of spacing are allowed below it.
        const int barsBottom = std::max(window->tolCmd->mapTo(window, QPoint(0, window->tolCmd->height())).y(),
            window->pnlName->mapTo(window, QPoint(0, window->pnlName->height())).y());
        EXPECT_LE(window->pagStorage->mapTo(window, QPoint()).y(), barsBottom + 4);
    }
}

TEST_F(StorageWindowTest, ScriptOutputThatReadsNothingLeavesNoFileAndClaimsNoSuccess)
{
    // With no generator for this kind, the directory's definition cannot be read, which is the
    // case under test.
    connectionsHooks().scriptGenerators.erase(72);
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    window->pagStorage->setCurrentWidget(window->tabDir);
    row(*window, "KL_EXPORT_DIR")->setSelected(true);
    const QString folder = m_dir->filePath("out");
    {
        testsupport::DialogScript script;
        script.window("TfrmScriptOption", [&](QDialog& dialog) {
            auto& options = static_cast<TfrmScriptOption&>(dialog);
            options.chkOneScript->setChecked(false);
            // Without a subfolder per kind the file would be written straight into the folder,
            // which is the path checked at the end.
            options.chkDir->setChecked(false);
            options.txtDir->setText(folder);
            return options.btnOKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Only this message is scripted, not the one that reports success.
        script.message("KL_EXPORT_DIR: 定義情報を読み込めませんでした。", IDOK);
        RunCommand([window] { window->actScriptExecute(); });
    }
    EXPECT_FALSE(QFile::exists(folder + "/KL_EXPORT_DIR.SQL"));
}

// The figures follow the work done: a table filled in USERS grows what the window shows as used there, after F5.
TEST_F(StorageWindowTest, FillingATableGrowsTheUsedFigureOfItsTablespace)
{
    TfrmObject* admin = kladmin();
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    // In bytes the figures are whole numbers, so the growth can be compared without rounding to
    // KB.
    window->cmbSize->setCurrentText("B");
    window->Reload(window->cmbSize);
    // Gives -1 both when the row is missing and when its text is not a number, so the assertion on
    // the first reading catches either.
    const auto usedInUsers = [&] {
        QTreeWidgetItem* users = row(*window, "USERS");
        return users ? TextToFloatDef(users->text(3).remove(',').trimmed(), -1) : -1.0;
    };
    const double before = usedInUsers();
    ASSERT_GE(before, 0);

    // The rows are written and committed by another session, as they would be by other work, and
    // the window learns of them only when refreshed.
    auto scottSession = logon("SCOTT", "tiger");
    exec(*scottSession, "CREATE TABLE FILLED_UP (ID NUMBER, PAD VARCHAR2(500))");
    exec(*scottSession, "INSERT INTO FILLED_UP SELECT LEVEL, RPAD('x', 500, 'x') FROM DUAL CONNECT BY LEVEL <= 2000");
    exec(*scottSession, "COMMIT");

    // The key goes to the active window, so this one must be active before F5 is pressed.
    ASSERT_TRUE(testsupport::activateWindow(*window));
    testsupport::pressKey(Qt::Key_F5);
    // 2000 rows with 500 characters each take at least 1000000 bytes. It is a lower bound, because
    // space is also needed for row and block overhead.
    EXPECT_GE(usedInUsers() - before, 2000 * 500);
}

TEST_F(StorageWindowTest, AFileOfItsOwnShowsItsSizeOnDiskAndWhatItsSegmentsTake)
{
    TfrmObject* admin = kladmin();
    // A tablespace with a single file of its own keeps other objects out of the figures, so any
    // growth comes from the rows inserted below.
    admin->ExecuteSQL("CREATE TABLESPACE KL_FIG DATAFILE 'fig01.dbf' SIZE 2M");
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    window->cmbSize->setCurrentText("B");
    window->Reload(window->cmbSize);
    window->pagStorage->setCurrentWidget(window->tabFile);
    const QString file = m_dir->path() + "/fig01.dbf";
    // Size, used and unused of the file's row.
    const auto figure = [&](int column) {
        QTreeWidgetItem* item = row(*window, file);
        return item ? qint64(TextToFloatDef(item->text(column).remove(',').trimmed(), -1)) : qint64(-1);
    };
    // 2M is 2 * 1048576 = 2097152 bytes, and the file on disk must have exactly the size the
    // window shows.
    EXPECT_EQ(figure(2), 2097152);
    EXPECT_EQ(QFileInfo(file).size(), 2097152);
    const qint64 usedEmpty = figure(4);
    EXPECT_GT(usedEmpty, 0) << "the file's header blocks";

    auto session = logon("KLADMIN", "kladmin");
    exec(*session, "CREATE TABLE FIG_ROWS (PAD VARCHAR2(500)) TABLESPACE KL_FIG");
    exec(*session, "INSERT INTO FIG_ROWS SELECT RPAD('x', 500, 'x') FROM DUAL CONNECT BY LEVEL <= 1000");
    exec(*session, "COMMIT");
    // Enlarging the file after filling it changes the size and the use before one refresh, so both
    // must be read again. 3M is 3145728 bytes.
    exec(*session, "ALTER DATABASE DATAFILE '" + file + "' RESIZE 3M");

    ASSERT_TRUE(testsupport::activateWindow(*window));
    testsupport::pressKey(Qt::Key_F5);
    EXPECT_EQ(figure(2), 3145728);
    EXPECT_EQ(QFileInfo(file).size(), 3145728);
    // The gain over the empty file is compared, because its header blocks already count as used.
    // 1000 rows of 500 characters need at least 500000 bytes.
    EXPECT_GE(figure(4) - usedEmpty, 1000 * 500);
    // Used and unused space must add up to the file's size, here after the resize.
    EXPECT_EQ(figure(4) + figure(6), figure(2));
}
