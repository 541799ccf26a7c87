/*
 * Drives the container database window through a SYS connection and checks its tree, its lists,
 * the statements it sends and the files left on disk. A test usually makes its PDB by plain SQL
 * before it opens the window, then runs the window's commands while a dialog script answers what
 * they ask. The fixture's helpers find the window and its tree nodes, select a node and read the
 * picture number kept with it.
 */
#include "connections/fobjectfixture.h"
#include "support/dialogscript.h"

#include "admin/adminwindows.h"
#include "admin/containers/fcontainer.h"
#include "admin/containers/fpdb.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Leaves PDB1 closed; a test that needs it open sends its own ALTER statement.
const QString kCreatePdb = QStringLiteral("CREATE PLUGGABLE DATABASE PDB1 ADMIN USER PDBADM IDENTIFIED BY Secret1");

QStringList texts(const QTreeWidgetItem* row)
{
    QStringList cells;
    for (int c = 0; c < row->columnCount(); ++c)
        cells.append(row->text(c));
    return cells;
}

// Keeps the order of sending and drops the window's queries, so a test can compare the commands as
// one exact list.
QStringList sentPluggable(const platform::db::StatementLog& log)
{
    QStringList found;
    for (const QString& text : log.texts()) {
        if (text.contains(QStringLiteral("PLUGGABLE DATABASE")))
            found.append(text);
    }
    return found;
}

// Answers the open and mode dialog with a mode and the restriction box, noting the modes offered and the one
// preset as "item,item|preset".
std::function<int(QDialog&)> chooseMode(const QString& mode, bool restricted, QString* offered)
{
    // The pointer is captured by value, so the string it points to must outlive the dialog.
    return [=](QDialog& dialog) {
        auto* modes = dialog.findChild<QComboBox*>(QStringLiteral("cmbOpenMode"));
        QStringList items;
        for (int i = 0; i < modes->count(); ++i)
            items.append(modes->itemText(i));
        *offered = items.join(u',') + u'|' + modes->currentText();
        modes->setCurrentText(mode);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkRestricted"))->setChecked(restricted);
        return int(QDialog::Accepted);
    };
}

} // namespace

class ContainerWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        // openWindow looks its opener up in these hooks, so they are filled before the body of a
        // test runs.
        RegisterAdminWindows(shellHooks(), connectionsHooks());
    }
    static TfrmObject* sys() { return open(QStringLiteral("SYS"), QStringLiteral("kldemo"), 1); }
    static TfrmContainer* openWindow(TfrmObject& connection)
    {
        shellHooks().windowOpeners.at("actAdminCDB")(&connection, {});
        // Null when the opener made no window, which is why the tests assert the result before
        // using it.
        return frmMain->findChild<TfrmContainer*>();
    }
    static QTreeWidgetItem* node(TfrmContainer& window, const QString& name)
    {
        // The iterator visits the items of all levels, so the root is found as well as the PDBs
        // below it; the first match wins.
        for (QTreeWidgetItemIterator it(window.lstDbTree); *it; ++it) {
            if ((*it)->text(0) == name)
                return *it;
        }
        return nullptr;
    }
    static void selectNode(TfrmContainer& window, const QString& name)
    {
        window.lstDbTree->setCurrentItem(node(window, name));
        // Called directly, so the lists follow the new node before the helper returns.
        window.ShowSelection();
    }
    static int picture(TfrmContainer& window, const QString& name)
    {
        QTreeWidgetItem* item = node(window, name);
        // A missing node gives -1, which differs from the 0 that an item without a stored number
        // would give.
        return item ? item->data(0, Qt::UserRole).toInt() : -1;
    }
};

TEST_F(ContainerWindowTest, TheRootShowsItsPdbsWithTheirFilesEachOnce)
{
    TfrmObject* connection = sys();
    EXPECT_EQ(connection->G_wDBType, dbtCDB);
    connection->ExecuteSQL(kCreatePdb);
    // The file added below needs an open PDB, and the container list is expected to show this
    // mode.
    connection->ExecuteSQL("ALTER PLUGGABLE DATABASE PDB1 OPEN");
    {
        // A second file in one tablespace of the PDB.
        auto admin = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
        // Without the switch the statement would change the SYSAUX tablespace of the root instead
        // of the PDB's.
        exec(*admin, "ALTER SESSION SET CONTAINER = PDB1");
        exec(*admin, "ALTER TABLESPACE SYSAUX ADD DATAFILE 'users02.dbf' SIZE 10M");
    }
    TfrmContainer* window = openWindow(*connection);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "コンテナDB情報 - SYS @ KLDEMO");
    EXPECT_TRUE(window->pnlName->isHidden());
    QTreeWidgetItem* root = window->lstDbTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "KLDEMO");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "PDB$SEED");
    EXPECT_EQ(picture(*window, "PDB$SEED"), 127);
    EXPECT_EQ(picture(*window, "PDB1"), 127);
    ASSERT_EQ(window->lstDbInfo->topLevelItemCount(), 2);
    const QStringList pdb1 = texts(window->lstDbInfo->topLevelItem(1));
    // The root is container 1 and the seed 2, so the first PDB made gets 3.
    EXPECT_EQ(pdb1.mid(0, 4), QStringList({ "3", "PDB1", "READ WRITE", "" }));
    EXPECT_TRUE(pdb1.value(5).endsWith(" GB")) << pdb1.value(5).toStdString();

    window->pagContainer->setCurrentWidget(window->tabDataFile);
    auto check = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
    // Container 1, the root, is left out on both sides: the list is expected to hold the data and
    // temporary files of the seed and PDB1 alone.
    const int files = value(*check, "SELECT COUNT(*) FROM V$DATAFILE WHERE CON_ID > 1").toInt()
        + value(*check, "SELECT COUNT(*) FROM V$TEMPFILE WHERE CON_ID > 1").toInt();
    EXPECT_EQ(window->lstDataFile->topLevelItemCount(), files);
    // Each file once for each tablespace it holds: the first tablespaces of a container share its database file.
    QStringList names;
    QStringList placed;
    for (int i = 0; i < window->lstDataFile->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = window->lstDataFile->topLevelItem(i);
        names.append(item->text(0));
        // File, container and tablespace together identify a row. A set drops repeats, so equal
        // sizes below prove that no row appears twice, while a file name alone may.
        placed.append(item->text(0) + u'|' + item->text(1) + u'|' + item->text(2));
    }
    // A file named without a folder lies beside the PDB's own file.
    const QString usersFile = m_dir->path() + "/KLDEMO_pdbs/users02.dbf";
    // 10M is 10 * 1024 * 1024 bytes.
    EXPECT_EQ(QFileInfo(usersFile).size(), 10485760);
    EXPECT_EQ(names.count(usersFile), 1);
    EXPECT_EQ(QSet<QString>(placed.begin(), placed.end()).size(), placed.size());

    selectNode(*window, "PDB1");
    // Searches the list anew at each call, because the rows change with the size unit. An absent
    // file gives an empty list, so the comparison fails without an access out of range.
    const auto userFile = [&] {
        for (int i = 0; i < window->lstDataFile->topLevelItemCount(); ++i) {
            if (window->lstDataFile->topLevelItem(i)->text(0) == usersFile)
                return texts(window->lstDataFile->topLevelItem(i));
        }
        return QStringList();
    };
    // 10,485,760 bytes divided by 1024 make 10,240.00, so the window starts with kilobytes.
    EXPECT_EQ(userFile().mid(1, 5), QStringList({ "PDB1", "SYSAUX", "10,240.00", "ONLINE", "READ WRITE" }));
    window->cmbSize->setCurrentText("B");
    // The new unit is applied by showing the selection again.
    window->ShowSelection();
    EXPECT_EQ(userFile().value(3), "10,485,760");
    // Ten megabytes are about 0.00001 TB, which two decimals round to 0.00.
    window->cmbSize->setCurrentText("TB");
    window->ShowSelection();
    EXPECT_EQ(userFile().value(3), "0.00");
}

TEST_F(ContainerWindowTest, ThePdbLifeCycleThroughTheWindowsCommands)
{
    TfrmObject* connection = sys();
    // Made before the window opens, since the window reads the containers at that point.
    connection->ExecuteSQL(kCreatePdb);
    TfrmContainer* window = openWindow(*connection);
    ASSERT_NE(window, nullptr);
    selectNode(*window, "PDB1");
    EXPECT_EQ(window->SelectionState(), 128);
    ASSERT_EQ(window->lstDbInfo->topLevelItemCount(), 13);
    // Rows are numbered from 1, so index 9 carries "10".
    EXPECT_EQ(texts(window->lstDbInfo->topLevelItem(9)), QStringList({ "10", "合計サイズ", "-------" }))
        << "a closed PDB of no size";
    EXPECT_EQ(window->lstDbInfo->topLevelItem(3)->text(2).size(), 32) << "the GUID as hexadecimal digits";
    EXPECT_EQ(texts(window->lstDbInfo->topLevelItem(10)), QStringList({ "11", "ブロック・サイズ", "8192 Byte" }));

    // Started after the CREATE, so the comparison at the end sees just what the window's commands
    // sent.
    platform::db::StatementLog log;
    QString offered;
    {
        // The answers are laid down in the order the dialogs appear and before the command runs,
        // because the command raises them while it is running.
        testsupport::DialogScript script;
        script.window("PDBのオープン - PDB1", chooseMode("READ ONLY", false, &offered));
        script.message("プラガブルDBをオープンしました。", IDOK);
        window->actOpenPdbExecute();
    }
    // UPGRADE is offered for a closed PDB, and READ WRITE is preset although READ ONLY was then
    // chosen.
    EXPECT_EQ(offered, "READ WRITE,READ ONLY,UPGRADE|READ WRITE");
    EXPECT_EQ(window->lstDbTree->currentItem()->text(0), "PDB1") << "the reload keeps the selection";
    // The picture changes from 128 to 127 once the PDB is open, in READ ONLY mode as in READ
    // WRITE.
    EXPECT_EQ(picture(*window, "PDB1"), 127);
    {
        testsupport::DialogScript script;
        script.window("PDBのモード変更 - PDB1", chooseMode("READ WRITE", true, &offered));
        script.message("プラガブルDBのモードを変更しました。", IDOK);
        window->actChangePdbModeExecute();
    }
    EXPECT_EQ(offered, "READ WRITE,READ ONLY|READ ONLY") << "the mode read from the server, no UPGRADE when open";
    {
        testsupport::DialogScript script;
        script.message("PDB1 をクローズしますか？", IDYES, QList<bool> { true });
        script.message("プラガブルDBをクローズしました。", IDOK);
        window->actClosePdbExecute();
    }
    EXPECT_EQ(picture(*window, "PDB1"), 128);
    EXPECT_EQ(window->lstDbTree->currentItem()->text(0), "PDB1");

    // A row of the container view is what the commands act on, whatever the tree shows.
    selectNode(*window, "KLDEMO");
    // The tree stands on the root here. Row 0 of the list is the seed and row 1 is PDB1.
    window->lstDbInfo->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(window->SelectedPdb(), "PDB1");
    EXPECT_EQ(window->SelectionState(), 128);
    {
        testsupport::DialogScript script;
        script.message("PDB1 を削除しますか？", IDYES, QList<bool> { true });
        script.message("プラガブルDBが削除されました。", IDOK);
        window->actDeletePdbExecute();
    }
    // The texts are compared exactly, down to the blank that ends the first one. FORCE lets the
    // server change the mode of a PDB that is already open.
    EXPECT_EQ(sentPluggable(log),
        QStringList({ "ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY ",
            "ALTER PLUGGABLE DATABASE PDB1 OPEN READ WRITE RESTRICTED FORCE",
            "ALTER PLUGGABLE DATABASE PDB1 CLOSE IMMEDIATE", "DROP PLUGGABLE DATABASE PDB1 INCLUDING DATAFILES" }));
    EXPECT_EQ(node(*window, "PDB1"), nullptr);
}

TEST_F(ContainerWindowTest, UnplugWritesTheDefaultManifestAndDropsThePdbKeepingItsFile)
{
    TfrmObject* connection = sys();
    connection->ExecuteSQL(kCreatePdb);
    TfrmContainer* window = openWindow(*connection);
    ASSERT_NE(window, nullptr);
    selectNode(*window, "PDB1");
    // Begins after the CREATE, which would otherwise head the list of statements.
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        // Accepts the dialog as it stands, so the statements below come from its defaults.
        script.window("PDBのアンプラグ - PDB1", [](QDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QLineEdit*>("txtOutputXml")->text(), "UNPLUG_PDB1.xml");
            EXPECT_TRUE(dialog.findChild<QCheckBox*>("chkDropPdb")->isChecked());
            return int(QDialog::Accepted);
        });
        script.message("プラガブルDBをアンプラグしました。", IDOK);
        window->actUnPlugPdbExecute();
    }
    // The order matters: the manifest has to be written while the PDB still exists.
    EXPECT_EQ(sentPluggable(log),
        QStringList({ "ALTER PLUGGABLE DATABASE PDB1 UNPLUG INTO 'UNPLUG_PDB1.xml'",
            "DROP PLUGGABLE DATABASE PDB1 KEEP DATAFILES" }));
    // The manifest was named without a folder and is expected in the test's own directory.
    EXPECT_TRUE(QFileInfo::exists(m_dir->path() + "/UNPLUG_PDB1.xml"));
    // KEEP DATAFILES leaves the database file behind, ready to be plugged in again.
    EXPECT_TRUE(QFileInfo::exists(m_dir->path() + "/KLDEMO_pdbs/PDB1.db"));
    EXPECT_EQ(node(*window, "PDB1"), nullptr);
}

// A PDB made through the creation window the list opened shows in the list at once.
TEST_F(ContainerWindowTest, APdbMadeThroughTheCreationWindowShowsAtOnce)
{
    TfrmObject* connection = sys();
    // Set before the creation runs, as the script below expects the success message and no other
    // dialog.
    GlobalOption.ShowDDL = false;
    GlobalOption.CloseDDL = true;
    TfrmContainer* window = openWindow(*connection);
    ASSERT_NE(window, nullptr);
    window->actCreatePdb->trigger();
    auto* creation = frmMain->findChild<TfrmPdb*>();
    ASSERT_NE(creation, nullptr);
    creation->txtName->setText("PDB3");
    creation->txtUser->setText("PDBADM");
    creation->txtPassword1->setText("Secret1");
    creation->txtPassword2->setText("Secret1");
    {
        testsupport::DialogScript script;
        script.message("PDB3 を作成しました。", IDOK);
        creation->Compile(nullptr);
    }
    // Nothing in the test reloads the list after the creation, so the node must come from the
    // creation itself.
    EXPECT_NE(node(*window, "PDB3"), nullptr);
}

TEST_F(ContainerWindowTest, AFailedCommandShowsTheServersErrorAndNoSuccess)
{
    TfrmObject* connection = sys();
    connection->ExecuteSQL(kCreatePdb);
    TfrmContainer* window = openWindow(*connection);
    ASSERT_NE(window, nullptr);
    selectNode(*window, "PDB1");
    // Another session opens the PDB after the window read it.
    connection->ExecuteSQL("ALTER PLUGGABLE DATABASE PDB1 OPEN");
    // Lives to the end of the test, so that done can show that both messages came.
    testsupport::DialogScript script;
    script.message("PDB1 を削除しますか？", IDYES);
    script.message("ORA-65025", IDOK);
    // Triggering a disabled action does nothing, so this also needs the action to be enabled for
    // the state the window knows.
    window->actDeletePdb->trigger();
    EXPECT_TRUE(script.done());
    // The old 128 is expected although the PDB is open by now.
    EXPECT_EQ(picture(*window, "PDB1"), 128) << "no reload after a failure";
}
