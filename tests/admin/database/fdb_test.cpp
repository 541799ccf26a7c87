/*
 * Exercises the database information window, its pages and its dialogs through their own widgets
 * and a connected database. The window tests take a connection from the fixture, open TfrmDB on
 * it, bring a page to the front and compare what the widgets show with the SQL sent or with a
 * query's answer. A DialogScript has to be in place before the call that raises a prompt, and a
 * StatementLog before the action whose statements it should hold. The rate bounds, the value
 * literals and the redo and advice dialogs are checked directly, without opening the window.
 */
#include "connections/fobjectfixture.h"
#include "support/dialogscript.h"

#include "admin/database/alertpage.h"
#include "admin/database/fdb.h"
#include "admin/database/fmemoryadvice.h"
#include "admin/database/fredolog.h"
#include "admin/database/logfilepage.h"
#include "admin/database/memorypage.h"
#include "admin/database/parameterpage.h"
#include "admin/database/sgapage.h"
#include "admin/parametervalues.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "sqleditor/memo/klmemo.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

class DatabaseWindowTest : public ConnectionWindowTest
{
protected:
    // Picks the recorded statements that begin with the given word, in the order they were sent.
    // The log may also hold queries made to fill pages, so tests compare this filtered list. The
    // match is case-sensitive and from the first character.
    static QStringList sent(const platform::db::StatementLog& log, const QString& word)
    {
        QStringList found;
        for (const QString& text : log.texts()) {
            if (text.startsWith(word))
                found.append(text);
        }
        return found;
    }

    // Finds a parameter by the exact text of column 1 and gives null when it is not listed, for
    // instance because the filter hides it. Tests look a row up again after a Reload instead of
    // keeping the pointer.
    static QTreeWidgetItem* parameterRow(TfrmDB& window, const QString& name)
    {
        const auto rows = window.tabParam->lstParameter->findItems(name, Qt::MatchExactly, 1);
        return rows.isEmpty() ? nullptr : rows.front();
    }

    // Leaves exactly one row selected. Making an item current may or may not select it, depending
    // on the list's selection mode, so it is also selected explicitly. The item is dereferenced
    // and must not be null.
    static void selectOnly(QTreeWidget& list, QTreeWidgetItem* item)
    {
        list.clearSelection();
        list.setCurrentItem(item);
        item->setSelected(true);
    }

    // The kept alert folders are a global option, so each test starts with an empty list;
    // otherwise a folder chosen in one test could decide what the alert page reads in another.
    testsupport::ScopedOverride<QStringList> alertFolders { GlobalOption.AlertLogPas, {} };
};

TEST_F(DatabaseWindowTest, TheSgaPageShowsTheEngineFiguresAndFollowsTheBufferCacheSize)
{
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "データベース情報 - KLADMIN @ KLDEMO");
    EXPECT_EQ(window->pagDB->currentWidget(), window->tabSGA);
    const TSgaFigures before = window->tabSGA->Figures();
    EXPECT_EQ(before.FDBBuf, 2048000);
    EXPECT_GT(before.FVariable, 0);
    EXPECT_EQ(before.FJUsed + before.FJFree + before.FIMSize, 0) << "no Java pool and no column store";
    // The label rounds to whole megabytes: 2048000 / 1048576 is about 1.95, shown as 2.
    EXPECT_EQ(window->tabSGA->pnlDBSize->text().trimmed(), "2");
    EXPECT_EQ(window->tabSGA->pnlJVRate->text(), "0.00%");
    EXPECT_EQ(window->tabSGA->pnlRLRate->text().trimmed(), "0");
    EXPECT_TRUE(window->tabSGA->pnlDBHint->text().contains("DB_CACHE_SIZE"));

    // The change goes through the connection, not the window, so the figures are compared only
    // after a Reload. 64M is 64 * 1048576 = 67108864 bytes.
    admin->ExecuteSQL("ALTER SYSTEM SET DB_CACHE_SIZE = 64M");
    window->Reload(window->actRefresh);
    EXPECT_EQ(window->tabSGA->Figures().FDBBuf, 67108864);
    EXPECT_EQ(window->tabSGA->pnlDBSize->text().trimmed(), "64");
    const TSgaFigures& f = window->tabSGA->Figures();
    // The expected total is worked out from the page's own figures, in megabytes with two
    // decimals. Four parts are enough because the Java pool and the column store were found to be
    // zero above.
    EXPECT_EQ(window->tabSGA->pnlTotal->text(),
        QString::number((f.FFixed + f.FVariable + f.FDBBuf + f.FRLBuf) / 1048576, 'f', 2));
}

TEST_F(DatabaseWindowTest, AUserWithoutTheDynamicViewsGetsZerosAndOneWarning)
{
    TfrmObject* scottWindow = scott();
    testsupport::DialogScript script;
    // The figures are read while the window opens, so the answer must be scripted before Open. A
    // single message is scripted: the refusal is reported once for the page, and the figures that
    // could not be read stay at zero.
    script.message("権限が不足している為、一部の値は正しく表示されません。", IDOK);
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*scottWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->tabSGA->Figures().FDBBuf, 0);
    EXPECT_EQ(window->tabSGA->pnlTotal->text(), "0.00");
}

TEST_F(DatabaseWindowTest, RatesAreColouredAtTheirBounds)
{
    struct Case
    {
        // A plain function pointer lets one table serve all five rating functions.
        TRateLevel (*level)(double);
        double value;
        TRateLevel expected;
    };
    // The values sit on or just beside a bound, so a changed comparison shows up. For the library,
    // dictionary and buffer caches a lower rate is worse: 85 is still Watch for the dictionary
    // cache, 84.9 is Act. For free shared pool and redo retries a higher value is worse: 30 is
    // Watch, 30.1 is Act.
    const Case cases[] = {
        { LibraryCacheLevel, 99.2, TRateLevel::Normal },
        { LibraryCacheLevel, 99.1, TRateLevel::Watch },
        { LibraryCacheLevel, 98.9, TRateLevel::Act },
        { DictionaryCacheLevel, 90, TRateLevel::Normal },
        { DictionaryCacheLevel, 85, TRateLevel::Watch },
        { DictionaryCacheLevel, 84.9, TRateLevel::Act },
        { SharedPoolFreeLevel, 15, TRateLevel::Normal },
        { SharedPoolFreeLevel, 30, TRateLevel::Watch },
        { SharedPoolFreeLevel, 30.1, TRateLevel::Act },
        { BufferCacheLevel, 80, TRateLevel::Watch },
        { BufferCacheLevel, 79.9, TRateLevel::Act },
        { RedoRetriesLevel, 0, TRateLevel::Normal },
        { RedoRetriesLevel, 100, TRateLevel::Watch },
        { RedoRetriesLevel, 101, TRateLevel::Act },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.level(c.value), c.expected) << c.value;
    // With no reads at all the rate is 0 rather than a division by zero. Otherwise it is the share
    // of reads that did not miss: (200 - 50) / 200 gives 75 percent.
    EXPECT_EQ(HitRate(0, 0), 0);
    EXPECT_EQ(HitRate(200, 50), 75);
}

TEST_F(DatabaseWindowTest, TheParameterPageFiltersChangesAndCopiesParameters)
{
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    // The filter is typed before the page is brought to the front, so the rows read next must
    // already be narrowed to names containing "pool".
    window->tabParam->txtFind->setText("pool");
    window->pagDB->setCurrentWidget(window->tabParam);
    QStringList names;
    for (int i = 0; i < window->tabParam->lstParameter->topLevelItemCount(); ++i)
        names.append(window->tabParam->lstParameter->topLevelItem(i)->text(1));
    // Sorting keeps the comparison independent of the order in which the page lists its rows.
    names.sort();
    EXPECT_EQ(names,
        QStringList(
            { "buffer_pool_keep", "buffer_pool_recycle", "java_pool_size", "large_pool_size", "memoptimize_pool_size",
                "olap_page_pool_size", "shared_pool_reserved_size", "shared_pool_size", "streams_pool_size" }));

    // Without clearing the filter and reloading, parameters such as db_name would not be in the
    // list and the lookups below would return null.
    window->tabParam->txtFind->clear();
    window->Reload(window->actRefresh);
    // Lives to the end of the test, so the three edits below are gathered in one list and their
    // order can be checked together.
    platform::db::StatementLog log;
    QTreeWidgetItem* fixed = parameterRow(*window, "db_name");
    ASSERT_NE(fixed, nullptr);
    // Column 3 says how a parameter may be changed. This value makes the double click return false
    // before any prompt; the one seen on recyclebin below leads to a DEFERRED change.
    EXPECT_EQ(fixed->text(3), "不可");
    selectOnly(*window->tabParam->lstParameter, fixed);
    EXPECT_FALSE(window->tabParam->lstParameterDblClick(*admin)) << "no prompt for a fixed parameter";

    // Each edit has its own DialogScript in its own scope, so an answer meant for one prompt
    // cannot be taken by the next.
    selectOnly(*window->tabParam->lstParameter, parameterRow(*window, "optimizer_mode"));
    {
        testsupport::DialogScript script;
        script.input("optimizer_modeの値を変更します。", QStringLiteral("FIRST_ROWS"));
        EXPECT_TRUE(window->tabParam->lstParameterDblClick(*admin));
    }
    selectOnly(*window->tabParam->lstParameter, parameterRow(*window, "db_file_multiblock_read_count"));
    {
        testsupport::DialogScript script;
        script.input("db_file_multiblock_read_countの値を変更します。", QStringLiteral("64"));
        EXPECT_TRUE(window->tabParam->lstParameterDblClick(*admin));
    }
    selectOnly(*window->tabParam->lstParameter, parameterRow(*window, "recyclebin"));
    // The copied text is columns 0 to 3 joined by tabs. Column 0 is taken from the row itself, as
    // its content is not what this test is about.
    EXPECT_EQ(window->tabParam->CopyText(), parameterRow(*window, "recyclebin")->text(0) + "\trecyclebin\ton\t遅延");
    {
        testsupport::DialogScript script;
        script.input("recyclebinの値を変更します。", QStringLiteral("off"));
        EXPECT_TRUE(window->tabParam->lstParameterDblClick(*admin));
    }
    // The text parameters go out quoted even though their values are single words, while the
    // numeric one goes out bare. The order is that of the edits, and the fixed parameter has left
    // no statement.
    EXPECT_EQ(sent(log, "ALTER SYSTEM"),
        QStringList({ "ALTER SYSTEM SET optimizer_mode='FIRST_ROWS'",
            "ALTER SYSTEM SET db_file_multiblock_read_count=64", "ALTER SYSTEM SET recyclebin='off' DEFERRED" }));
    window->Reload(window->actRefresh);
    EXPECT_EQ(parameterRow(*window, "optimizer_mode")->text(2), "FIRST_ROWS");
    EXPECT_EQ(parameterRow(*window, "db_file_multiblock_read_count")->text(2), "64");
    // A DEFERRED change reaches only sessions that start later, so the new recyclebin value is
    // read from the system-wide view rather than expected in this session's own settings.
    EXPECT_EQ(
        admin->OpenSQL("SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'recyclebin'").field(0).asString(), "off");
    // Closes the query that the check above left open on the connection.
    admin->qryExec->close();

    window->tabParam->lstParameter->clearSelection();
    EXPECT_TRUE(window->tabParam->CopyText().isEmpty());
}

// Each case holds the parameter's type code as text, the value typed and the SQL expected. A value
// with a blank is quoted whole, so "1 SCOPE=SPFILE" stays one value and cannot add a clause to the
// statement. An apostrophe inside the literal is doubled.
TEST_F(DatabaseWindowTest, AParameterValueIsSentAsALiteralUnlessItIsOnePlainWord)
{
    const QList<QStringList> cases = {
        { "2", "O'Hara", "'O''Hara'" },
        { "6", "64M", "64M" },
        { "1", "TRUE", "TRUE" },
        { "3", "1 SCOPE=SPFILE", "'1 SCOPE=SPFILE'" },
        { "3", "300", "300" },
    };
    for (const QStringList& c : cases)
        EXPECT_EQ(parametervalues::SqlValue(c[0], c[1]), c[2]) << c[1].toStdString();
}

TEST_F(DatabaseWindowTest, TheLogFilePageShowsTheCurrentGroupInRedAndSwitchesIt)
{
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    window->pagDB->setCurrentWidget(window->tabLogFile);
    QTreeWidget* tree = window->tabLogFile->lstLogFile;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // Groups are the top-level rows and their files the children. The state in column 5 and the
    // red colour are checked on the file's row, not on the group's.
    QTreeWidgetItem* group = tree->topLevelItem(0);
    EXPECT_EQ(group->text(0), "1");
    ASSERT_EQ(group->childCount(), 1);
    QTreeWidgetItem* member = group->child(0);
    EXPECT_TRUE(member->text(0).endsWith("-wal"));
    EXPECT_EQ(member->text(5), "CURRENT");
    EXPECT_EQ(member->foreground(0).color(), QColor(Qt::red));

    selectOnly(*tree, member);
    // The popup handler sets which menu items are enabled from the present selection, so it is
    // called again after every change of row. Dropping a member needs a file row; adding one is
    // possible from the group row.
    window->tabLogFile->popLogFilePopup();
    EXPECT_TRUE(window->tabLogFile->mnuDropMember->isEnabled());
    EXPECT_EQ(window->tabLogFile->SelectedGroup(), "1") << "a member's group";
    selectOnly(*tree, group);
    window->tabLogFile->popLogFilePopup();
    EXPECT_FALSE(window->tabLogFile->mnuDropMember->isEnabled());
    EXPECT_TRUE(window->tabLogFile->mnuAddMember->isEnabled());

    // Reads the sequence number of the current log from the database, so the switch is proved
    // there and not only by what the page shows. The query is closed before the value is used.
    const auto sequence = [&] {
        const QString value
            = admin->OpenSQL("SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'").field(0).asString();
        admin->qryExec->close();
        return value.toInt();
    };
    const int before = sequence();
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        // Answering No makes the handler return false and send nothing. The single SWITCH LOGFILE
        // found below, after two clicks, confirms it.
        script.message("REDOロググループを切替ますか？", IDNO);
        EXPECT_FALSE(window->tabLogFile->mnuSwitchClick());
        script.message("REDOロググループを切替ますか？", IDYES);
        EXPECT_TRUE(window->tabLogFile->mnuSwitchClick());
    }
    EXPECT_EQ(sent(log, "ALTER SYSTEM"), QStringList({ "ALTER SYSTEM SWITCH LOGFILE" }));
    EXPECT_EQ(sequence(), before + 1);

    // The selected row is a file, yet the statement names its parent group, number 1.
    selectOnly(*tree, member);
    testsupport::DialogScript script;
    script.message("REDOロググループを削除しますか？", IDYES);
    // The handler is called directly, so the database's refusal arrives here as an exception.
    // Reaching the line after the call means the drop went through, which must fail the test.
    try {
        window->tabLogFile->mnuDropGroupClick();
        ADD_FAILURE() << "the group just left is needed for recovery";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_EQ(e.code(), 1624);
    }
    // The refused statement is in the log too: it records what was sent, not what succeeded.
    EXPECT_EQ(sent(log, "ALTER DATABASE"), QStringList({ "ALTER DATABASE DROP LOGFILE GROUP 1" }));
}

// A switch makes the second group the current one, and the red goes with it.
TEST_F(DatabaseWindowTest, TheRedFollowsTheCurrentGroupThroughASwitch)
{
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    window->pagDB->setCurrentWidget(window->tabLogFile);
    QTreeWidget* tree = window->tabLogFile->lstLogFile;
    // Walks the whole tree and notes every red file as "group:state". Comparing the full list
    // proves both that the current group is red and that no other one is.
    const auto redGroups = [tree] {
        QStringList groups;
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            for (int m = 0; m < group->childCount(); ++m) {
                if (group->child(m)->foreground(0).color() == QColor(Qt::red))
                    groups.append(group->text(0) + ':' + group->child(m)->text(5));
            }
        }
        return groups;
    };
    EXPECT_EQ(redGroups(), QStringList({ "1:CURRENT" }));
    {
        testsupport::DialogScript script;
        script.message("REDOロググループを切替ますか？", IDYES);
        // Triggers the menu action instead of calling the handler, so the redrawing of the tree
        // that follows a switch is covered as well.
        window->tabLogFile->mnuSwitch->trigger();
    }
    EXPECT_EQ(redGroups(), QStringList({ "2:CURRENT" }));
}

TEST_F(DatabaseWindowTest, TheRedoLogDialogBuildsItsStatementFromTheFields)
{
    TfrmObject* admin = kladmin();
    // The second argument chooses the statement: 1 adds a log group, 2 adds a file to an existing
    // group.
    TfrmRedoLog group(*admin, 1);
    {
        testsupport::DialogScript script;
        // The fields are checked one at a time, file name first. With both empty only the name is
        // asked for, and the empty result means there is nothing to run.
        script.message("ファイル名を指定して下さい。", IDOK);
        EXPECT_TRUE(group.Statement().isEmpty());
    }
    group.txtFileName->setText("/u01/redo04.log");
    {
        testsupport::DialogScript script;
        script.message("ファイルサイズを指定して下さい。", IDOK);
        EXPECT_TRUE(group.Statement().isEmpty());
    }
    group.txtSize->setText("100");
    // Thread and group were left blank, so their clauses are missing. The unit was not touched,
    // which makes 100 into 100K.
    EXPECT_EQ(group.Statement(), "ALTER DATABASE ADD LOGFILE '/u01/redo04.log' SIZE 100K");
    group.txtThread->setText("1");
    group.txtGroup->setText("4");
    group.cmbSize->setCurrentText("MB");
    group.chkReuse->setChecked(true);
    EXPECT_EQ(group.Statement(), "ALTER DATABASE ADD LOGFILE THREAD 1 GROUP 4 '/u01/redo04.log' SIZE 100M REUSE");

    // A member needs no size, so none is filled in and no message is scripted. The apostrophe in
    // the path is doubled inside the literal.
    TfrmRedoLog member(*admin, 2);
    member.txtGroup->setText("1");
    member.txtFileName->setText("/u01/it's.log");
    EXPECT_EQ(member.Statement(), "ALTER DATABASE ADD LOGFILE MEMBER '/u01/it''s.log' TO GROUP 1");

    // On this kind of connection the group is added through a procedure that takes only a size in
    // bytes, so no file name is needed. 2 GB is 2 * 1024 * 1024 * 1024 = 2147483648, one more than
    // a signed 32-bit integer can hold.
    TfrmObject* rds = open("KLADMIN", "kladmin", 0, "AL32UTF8", 1);
    TfrmRedoLog rdsGroup(*rds, 1);
    rdsGroup.txtSize->setText("2");
    rdsGroup.cmbSize->setCurrentText("GB");
    EXPECT_EQ(rdsGroup.Statement(), "BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(2147483648); END;");
}

TEST_F(DatabaseWindowTest, TheVersionPageListsTheBanner)
{
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    window->pagDB->setCurrentWidget(window->tabVersion);
    ASSERT_EQ(window->lstVersion->count(), 1);
    // Only the start of the banner is compared, so the test does not depend on the release of the
    // server.
    EXPECT_TRUE(window->lstVersion->item(0)->text().startsWith("Oracle Database"));
}

// The alert page starts at the database's own trace folder, which holds its alert log; another folder chosen is
// kept and read from then on.
TEST_F(DatabaseWindowTest, TheAlertPageStartsAtTheDatabasesTraceFolderAndShowsTheFirstLogOfTheFolderKept)
{
    QTemporaryDir folder;
    // The files are created out of name order, and one has another extension. The page must pick
    // a.log by name, not the file written first.
    for (const char* name : { "b.log", "a.log", "c.trc" }) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file starts with a UTF-8 byte order mark. The texts compared below do not contain
        // it, so the page has to drop it when reading.
        file.write(QByteArray("\xEF\xBB\xBF") + QByteArray(name) + " アラート");
    }
    const QString diagnostics
        = value(*logon("KLADMIN", "kladmin"), "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'");
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    // Before the page is first shown it has read no folder, and choosing one is disabled while
    // another page is in front.
    EXPECT_EQ(window->tabAlertLog->txtLog->text(), "指定先にアラートファイルが存在しません。");
    EXPECT_FALSE(window->actSelectFolder->isEnabled());
    window->pagDB->setCurrentWidget(window->tabAlertLog);
    EXPECT_TRUE(window->actSelectFolder->isEnabled());
    // Each entry is "database=folder/", with the slash added at the end. Merely showing the page
    // stores the default folder.
    EXPECT_EQ(GlobalOption.AlertLogPas, QStringList({ "KLDEMO=" + diagnostics + "/" }));
    EXPECT_TRUE(window->tabAlertLog->txtLog->text().contains("Starting ORACLE instance"))
        << window->tabAlertLog->txtLog->text().toStdString();
    {
        testsupport::DialogScript script;
        // An empty path stands for a cancelled folder dialog.
        script.folder("アラートログファイル格納フォルダの選択", QString());
        window->actSelectFolderExecute();
    }
    EXPECT_EQ(GlobalOption.AlertLogPas, QStringList({ "KLDEMO=" + diagnostics + "/" }))
        << "a cancelled choice keeps the folder";
    {
        testsupport::DialogScript script;
        script.folder("アラートログファイル格納フォルダの選択", folder.path());
        window->actSelectFolderExecute();
    }
    // The new folder replaces the entry for KLDEMO; the list still has one element.
    EXPECT_EQ(GlobalOption.AlertLogPas, QStringList({ "KLDEMO=" + folder.path() + "/" }));
    EXPECT_EQ(window->tabAlertLog->txtLog->text(), "a.log アラート");
    // Once kept, the folder is not asked for again.
    window->Reload(window->actRefresh);
    EXPECT_EQ(window->tabAlertLog->txtLog->text(), "a.log アラート");
}

TEST_F(DatabaseWindowTest, TheMemoryPageShowsSizesAndChangesTheFieldsOfTheChosenRange)
{
    TfrmObject* admin = kladmin();
    TfrmDB* window = TfrmToolWindow::Open<TfrmDB>(*admin);
    ASSERT_NE(window, nullptr);
    window->pagDB->setCurrentWidget(window->tabMemory);
    TMemoryPage& page = *window->tabMemory;
    EXPECT_EQ(page.SgaSize.edit->text(), "768");
    EXPECT_EQ(page.SgaSize.unit->currentText(), "MB");
    // Zero is a stored value and shows as 0 GB, while a parameter missing from the server
    // parameter file leaves its field empty, as MemorySize does below.
    EXPECT_EQ(page.BufferCache.edit->text(), "0");
    EXPECT_EQ(page.BufferCache.unit->currentText(), "GB");
    EXPECT_TRUE(page.MemorySize.edit->text().isEmpty()) << "not in the server parameter file";
    EXPECT_TRUE(page.pnlSGAUsed2->text().endsWith(" MB"));
    EXPECT_TRUE(page.pnlSharedPoolSize3->text().endsWith(" MB"));
    EXPECT_TRUE(page.btnCommit->isEnabled());
    EXPECT_TRUE(page.MemorySize.edit->isEnabled());
    EXPECT_FALSE(page.SharedPool.edit->isEnabled());

    // A field left empty sends nothing, even with a unit chosen.
    page.MemorySize.unit->setCurrentText("GB");
    EXPECT_TRUE(page.ChangeStatements().isEmpty());
    // The unit is already GB from the step above, so this makes 1G. The maximum comes first in the
    // statements although it is filled in last, because the target may not exceed it.
    page.MemorySize.edit->setText("1");
    page.MemoryMaxSize.edit->setText("2");
    page.MemoryMaxSize.unit->setCurrentText("GB");
    EXPECT_EQ(page.ChangeStatements(),
        QStringList({ "ALTER SYSTEM SET MEMORY_MAX_TARGET = 2G SCOPE = SPFILE",
            "ALTER SYSTEM SET MEMORY_TARGET = 1G SCOPE = SPFILE" }));
    {
        testsupport::DialogScript script;
        // Changes written only to the server parameter file get the message about a restart. The
        // buffer cache change further down is applied at once and gets the short one.
        script.message("設定値を変更しました。\r\n変更した内容はインスタンス再起動後に有効になります。", IDOK);
        page.btnCommitClick();
    }
    EXPECT_EQ(page.MemorySize.edit->text(), "1");
    EXPECT_EQ(page.MemoryMaxSize.edit->text(), "2");

    // Checking a button from code emits no click signal, so the handler that enables the fields of
    // the chosen range has to be called by hand.
    page.rdoKind->button(TMemoryPage::rkSgaPga)->setChecked(true);
    page.rdoKindClick();
    EXPECT_TRUE(page.SgaSize.edit->isEnabled());
    EXPECT_FALSE(page.MemorySize.edit->isEnabled());
    // Number and unit are compared as one size: 768 is untouched, but 768 MB has become 768 GB.
    // Setting the unit back afterwards leaves no such change pending.
    page.SgaSize.unit->setCurrentText("GB");
    EXPECT_EQ(page.ChangeStatements(), QStringList({ "ALTER SYSTEM SET SGA_TARGET = 768G" })) << "a unit alone changes";
    page.SgaSize.unit->setCurrentText("MB");

    page.rdoKind->button(TMemoryPage::rkIndividual)->setChecked(true);
    page.rdoKindClick();
    EXPECT_TRUE(page.SharedPool.edit->isEnabled());
    EXPECT_TRUE(page.InMemory.edit->isEnabled());
    page.BufferCache.edit->setText("32");
    page.BufferCache.unit->setCurrentText("MB");
    {
        testsupport::DialogScript script;
        script.message("設定値を変更しました。", IDOK);
        page.btnCommitClick();
    }
    EXPECT_EQ(page.BufferCache.edit->text(), "32");
    // Bringing the page to the front is enough to read the figures again; no Reload is needed. 32
    // * 1048576 is 33554432.
    window->pagDB->setCurrentWidget(window->tabSGA);
    EXPECT_EQ(window->tabSGA->Figures().FDBBuf, 33554432);
    window->pagDB->setCurrentWidget(window->tabMemory);
    page.btnCommitClick(); // nothing changed: nothing asked
}

TEST_F(DatabaseWindowTest, TheAdviceDialogsShowTheEngineAdvisoriesWithTheCurrentRowInBlue)
{
    TfrmObject* admin = kladmin();
    TfrmCacheAdvice cache(*admin);
    cache.Fill();
    EXPECT_FALSE(cache.pnlLogicalReads2->text().trimmed().isEmpty());
    EXPECT_TRUE(cache.pnlHitRate2->text().endsWith(" %"));
    EXPECT_TRUE(cache.chkCacheAdvice->isChecked());
    EXPECT_FALSE(cache.chkCacheAdvice->isEnabled());
    ASSERT_EQ(cache.grdData->rowCount(), 20);
    int blue = 0;
    for (int r = 0; r < cache.grdData->rowCount(); ++r) {
        // The row with size factor 1.0000 is the present size. Blue is checked both ways, so a
        // missing colour and a stray one both fail, and the count after the loop rules out a list
        // with no such row.
        const bool current = cache.grdData->item(r, 3)->text().trimmed() == "1.0000";
        EXPECT_EQ(cache.grdData->item(r, 0)->foreground().color() == QColor(0, 0, 255), current) << r;
        blue += current ? 1 : 0;
    }
    EXPECT_GE(blue, 1);
    admin->ExecuteSQL("ALTER SYSTEM SET DB_CACHE_ADVICE = OFF");
    // A new dialog is filled after the change, since the first one still holds what it read
    // before. With the advice off its grid is empty.
    TfrmCacheAdvice off(*admin);
    off.Fill();
    EXPECT_FALSE(off.chkCacheAdvice->isChecked());
    EXPECT_EQ(off.grdData->rowCount(), 0);

    TfrmSharedAdvice shared(*admin);
    shared.Fill();
    ASSERT_EQ(shared.grdHits->rowCount(), 1);
    EXPECT_EQ(shared.grdHits->item(0, 0)->text(), "SQL AREA");
    ASSERT_GE(shared.grdData->rowCount(), 2);
    QStringList blueFactors;
    for (int r = 0; r < shared.grdData->rowCount(); ++r) {
        if (shared.grdData->item(r, 0)->foreground().color() == QColor(0, 0, 255))
            blueFactors.append(shared.grdData->item(r, 1)->text().trimmed());
    }
    EXPECT_EQ(blueFactors, QStringList { "1.0000" });

    // The target the database was created with is 256 MB: the advice goes from an eighth of it to eight times it.
    const auto pgaRows = [&](qint64 current) {
        TfrmPGAAdvice pga(*admin, current);
        pga.Fill();
        QStringList blue;
        for (int r = 0; r < pga.grdData->rowCount(); ++r) {
            if (pga.grdData->item(r, 0)->foreground().color() == QColor(0, 0, 255))
                blue.append(pga.grdData->item(r, 0)->text().trimmed());
        }
        EXPECT_EQ(pga.grdData->rowCount(), 14);
        EXPECT_EQ(pga.grdData->item(0, 0)->text().trimmed(), "32");
        return blue;
    };
    // 256 shifted left by 20 bits is 256 MB in bytes and matches the row "256". 100 MB falls
    // between rows, and then none is coloured, not even the nearest.
    EXPECT_EQ(pgaRows(qint64(256) << 20), QStringList { "256" });
    EXPECT_EQ(pgaRows(qint64(1) << 30), QStringList { "1024" });
    EXPECT_EQ(pgaRows(qint64(100) << 20), QStringList {}) << "no row of that size";

    // The entries form a flat list: one flagged false starts a heading, one flagged true goes
    // under the heading before it. Four entries therefore give two top-level rows, which start
    // expanded.
    TfrmPerformHint hint(admin,
        { { "V$SGA値", "", false }, { "Fixed Size", "100", true }, { "V$SGASTAT値", "", false },
            { "free memory", "0", true } });
    ASSERT_EQ(hint.hedValues->topLevelItemCount(), 2);
    EXPECT_EQ(hint.hedValues->topLevelItem(0)->child(0)->text(1), "100");
    EXPECT_TRUE(hint.hedValues->topLevelItem(1)->isExpanded());
}
