// The object tree and list of a connection window logged on to the demo database.
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "embeddedfixture.h"
#include "platform/db/recorder.h"
#include "platform/db/statementlock.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/settings/klmrulist.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "support/dialogscript.h"
#include "support/qtprinters.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <thread>

using platform::db::DatabaseError;

namespace {

// Shared by WriteTreeKey, which fills the key before a window opens, and by the user filter test,
// which reads back what the window stored there. The last part is the database name that Open logs
// on to, so the two have to agree.
const QString kObjectTreeKey = QStringLiteral("\\Software\\Zentravik\\KL13\\OBJECTTREE\\KLDEMO");

// The tree as indented lines: two blanks per level, a "*" behind the selected node.
QStringList Outline(QTreeWidgetItem* item, int level = 0)
{
    // Goes depth first, parent before children, so the lines come in the order the tree shows
    // them. The selection mark is part of the text: a comparison of outlines checks structure,
    // order and current node at once.
    QStringList lines;
    const auto* tree = item->treeWidget();
    lines.append(QString(level * 2, ' ') + item->text(0) + (tree->currentItem() == item ? "*" : ""));
    for (int i = 0; i < item->childCount(); ++i)
        lines += Outline(item->child(i), level + 1);
    return lines;
}

// Reads the top-level rows in their listed order, so an expected list also checks the sorting. An
// empty listing gives an empty list.
QStringList Column(const TklListView& list, int column)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.append(list.topLevelItem(i)->text(column));
    return texts;
}

// Keeps the first of equal texts and the order of the rest. Tests compare the result with a single
// owner, which fails on a foreign row and on an empty listing alike.
QStringList Distinct(const QStringList& texts)
{
    QStringList distinct = texts;
    distinct.removeDuplicates();
    return distinct;
}

// For listings whose row order is not what the test is about. The sort goes by character code, so
// "EMPLOYEES_OF_SCOTT" comes before "EMP_DEPT_V": "L" is below "_".
QStringList Sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

QStringList Captions(const TklListView& list)
{
    QStringList captions;
    for (int i = 0; i < list.columnCount(); ++i)
        captions.append(list.headerItem()->text(i));
    return captions;
}

// A test sets options and registry first, opens the window with Open, then works on the pane's
// public controls. GlobalOption is shared by the whole program and read again at each listing, so
// a test may change it while the window is open. The window belongs to m_form, and the pane
// reference from Open is valid only as long as that window.
class ObjectPaneTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        testsupport::resetRegistry();
        // The options are saved before they are replaced with defaults; TearDown puts them back,
        // so one test's switches do not reach the next.
        m_saved = GlobalOption;
        GlobalOption = TklOption();
        GlobalOption.TempDir = m_temp.path() + "/";
        // These four kinds are the ones kUserKinds expects below a user. A test that switches
        // kinds on or off has to spell out its own outline.
        GlobalOption.ShowTable = GlobalOption.ShowIndex = GlobalOption.ShowSynonym = GlobalOption.ShowDBLink = true;
        GlobalOption.ShowLevel0 = GlobalOption.ShowLevel1 = true;
    }
    void TearDown() override
    {
        // The window goes first, while the options it ran with and the base fixture are still in
        // place.
        m_form.reset();
        GlobalOption = m_saved;
        EmbeddedTest::TearDown();
    }

    // A second call destroys the window of the first, and references to its pane with it. The
    // login user matters beyond access rights: its node is the one selected when the tree starts
    // with users.
    TObjectPane& Open(const QString& user = "SCOTT", const QString& password = "tiger")
    {
        m_form.reset(TfrmObject::Create(nullptr, "KLDEMO", user, password, 0, QString(), 0));
        return *m_form->ObjectPane();
    }
    // Closes the window as the user does: its settings are stored.
    void Close()
    {
        // Closing leaves the deletion of the window to a deferred delete event, so m_form gives up
        // its pointer instead of deleting it a second time. Sending the posted events at once
        // makes the window gone before the test reads the registry.
        m_form->close();
        m_form.release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Has to run before Open, since the window takes its filter from the key when it is created.
    // The names are joined without a line break at the end, whereas the window itself stores one
    // behind every name.
    static void WriteTreeKey(int disp, const QStringList& schema)
    {
        TklRegistry reg;
        ASSERT_TRUE(reg.openKey(kObjectTreeKey, true));
        reg.writeInteger("Disp", disp);
        reg.writeString("Schema", schema.join("\r\n"));
        reg.closeKey();
    }
    // Selects the node at the path of texts below the root (none: the root) and lists its objects.
    void List(TObjectPane& pane, const QStringList& path = {})
    {
        QTreeWidgetItem* node = pane.lstTree->topLevelItem(0);
        for (const QString& text : path) {
            QTreeWidgetItem* child = nullptr;
            // Stops at the first child with exactly this text. Once a part of the path is missing,
            // node stays null through the remaining parts and the assertion below reports the
            // whole path.
            for (int i = 0; node && i < node->childCount() && !child; ++i)
                child = node->child(i)->text(0) == text ? node->child(i) : nullptr;
            node = child;
        }
        ASSERT_NE(node, nullptr) << path.join('/').toStdString();
        pane.lstTree->setCurrentItem(node);
        // Lists directly instead of waiting for the timer that a tree change starts, so the rows
        // can be checked right after the call.
        pane.ShowObject(false);
    }

    std::unique_ptr<TfrmObject> m_form;
    QTemporaryDir m_temp;
    TklOption m_saved;
};

// In tree order, and matching the options switched on in SetUp.
const QStringList kUserKinds = { "TABLE", "INDEX", "SYNONYM", "DATABASE LINK" };

// Builds the expected lines below the root for a tree with users on the first level. PUBLIC gets
// two kinds instead of four: { "SALES", "PUBLIC" } gives 5 + 3 = 8 lines. With an empty selected
// name no line is marked.
QStringList UserNodes(const QStringList& users, const QString& selected)
{
    QStringList lines;
    for (const QString& user : users) {
        lines.append("  " + user + (user == selected ? "*" : ""));
        if (user != "PUBLIC") {
            for (const QString& kind : kUserKinds)
                lines.append("    " + kind);
        } else {
            lines += { "    SYNONYM", "    DATABASE LINK" };
        }
    }
    return lines;
}

} // namespace

// Runs each filter through a new window. With users first, PUBLIC is a node of its own when all
// users are shown; with kinds first, it appears only if it is among the stored names, and only
// below SYNONYM and DATABASE LINK. The selection starts on the login user or, with kinds first, on
// the root; if the filter leaves the login user out, nothing is selected.
TEST_F(ObjectPaneTest, TreeByUserFilterAndOrder)
{
    struct Case
    {
        const char* name;
        // Both the stored filter and the index in cmbTree: 0 all users, 1 the login user, 2 the
        // chosen users.
        int disp;
        // Names stored with the filter. They are ignored for the login user, and an empty list
        // with filter 2 falls back to all users without PUBLIC.
        QStringList schema;
        // 0 puts users on the first level and kinds below them, 1 the other way round.
        int treeSort;
        bool userFirst;
        QStringList outline;
    };
    const QStringList everyone = { "KLADMIN", "MDSYS", "SALES", "SCOTT", "SYS", "SYSTEM" };
    const QList<Case> cases = {
        { "all users", 0, {}, 0, false,
            QStringList { "KLDEMO" } + UserNodes(everyone + QStringList { "PUBLIC" }, "SCOTT") },
        { "login user first", 0, {}, 0, true,
            QStringList { "KLDEMO" }
                + UserNodes({ "SCOTT", "KLADMIN", "MDSYS", "SALES", "SYS", "SYSTEM", "PUBLIC" }, "SCOTT") },
        { "login user", 1, { "SALES" }, 0, false, QStringList { "KLDEMO" } + UserNodes({ "SCOTT" }, "SCOTT") },
        { "chosen users, none chosen", 2, {}, 0, false, QStringList { "KLDEMO" } + UserNodes(everyone, "SCOTT") },
        { "chosen users with PUBLIC", 2, { "SALES", "PUBLIC" }, 0, false,
            QStringList { "KLDEMO" } + UserNodes({ "SALES", "PUBLIC" }, {}) },
        { "kinds first", 0, {}, 1, false,
            { "KLDEMO*", "  TABLE", "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM",
                "  INDEX", "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM", "  SYNONYM",
                "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM", "  DATABASE LINK",
                "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM" } },
        { "kinds first, chosen users with PUBLIC", 2, { "SCOTT", "PUBLIC" }, 1, false,
            { "KLDEMO*", "  TABLE", "    SCOTT", "  INDEX", "    SCOTT", "  SYNONYM", "    SCOTT", "    PUBLIC",
                "  DATABASE LINK", "    SCOTT", "    PUBLIC" } },
        { "kinds first, all users, PUBLIC chosen", 0, { "PUBLIC" }, 1, false,
            { "KLDEMO*", "  TABLE", "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM",
                "  INDEX", "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM", "  SYNONYM",
                "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM", "    PUBLIC",
                "  DATABASE LINK", "    KLADMIN", "    MDSYS", "    SALES", "    SCOTT", "    SYS", "    SYSTEM",
                "    PUBLIC" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the registry only once per test; without this, a case could start from
        // settings left by the one before.
        testsupport::resetRegistry();
        WriteTreeKey(c.disp, c.schema);
        GlobalOption.TreeSort = c.treeSort;
        GlobalOption.UserFirst = c.userFirst;
        TObjectPane& pane = Open();
        EXPECT_EQ(m_form->Disp, c.disp);
        EXPECT_EQ(pane.cmbTree->currentIndex(), c.disp);
        EXPECT_EQ(Outline(pane.lstTree->topLevelItem(0)), c.outline);
        // Destroys the window before the next round changes the registry and the options under it.
        m_form.reset();
    }
}

// A kind is shown only if its option is on and the database version has it. The version is
// overwritten in the open window and ShowTree builds the tree anew: 80000 drops JAVA SOURCE, 73000
// also TYPE and LIBRARY, while TABLE and CONSTRAINT stay.
TEST_F(ObjectPaneTest, KindsByOptionsAndVersion)
{
    GlobalOption.ShowIndex = GlobalOption.ShowSynonym = GlobalOption.ShowDBLink = false;
    GlobalOption.ShowJavaS = GlobalOption.ShowType = GlobalOption.ShowLibrary = GlobalOption.ShowConst = true;
    WriteTreeKey(1, {});
    TObjectPane& pane = Open();
    EXPECT_EQ(Outline(pane.lstTree->topLevelItem(0)),
        QStringList(
            { "KLDEMO", "  SCOTT*", "    TABLE", "    JAVA SOURCE", "    TYPE", "    LIBRARY", "    CONSTRAINT" }));
    m_form->DBVer = 80000;
    pane.ShowTree();
    EXPECT_EQ(Outline(pane.lstTree->topLevelItem(0)),
        QStringList({ "KLDEMO", "  SCOTT*", "    TABLE", "    TYPE", "    LIBRARY", "    CONSTRAINT" }));
    m_form->DBVer = 73000;
    pane.ShowTree();
    EXPECT_EQ(
        Outline(pane.lstTree->topLevelItem(0)), QStringList({ "KLDEMO", "  SCOTT*", "    TABLE", "    CONSTRAINT" }));
}

// TreeData chooses the layout: off, every node uses the general "SOURCE" columns; on, a node of
// one kind gets the columns of that kind. FViewType names the layout in use.
TEST_F(ObjectPaneTest, ListsTheSelectedNode)
{
    TObjectPane& pane = Open();
    List(pane, { "SCOTT", "TABLE" });
    EXPECT_EQ(pane.FViewType, "SOURCE");
    EXPECT_EQ(Captions(*pane.lstObject),
        QStringList({ "オブジェクト名", "所有者", "タイプ", "状態", "作成日時", "更新日時", "コメント" }));
    EXPECT_EQ(Column(*pane.lstObject, 0), QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
    EXPECT_EQ(Column(*pane.lstObject, 6), QStringList({ "", "部門", "社員", "" }));
    EXPECT_EQ(TObjectPane::ItemKind(pane.lstObject->topLevelItem(0)), 45);
    EXPECT_EQ(pane.ObjectCount(), 4);

    GlobalOption.TreeData = true;
    List(pane, { "SCOTT", "TABLE" });
    EXPECT_EQ(pane.FViewType, "TABLE");
    EXPECT_EQ(pane.lstObject->columnCount(), 11);
    EXPECT_EQ(Column(*pane.lstObject, 10), QStringList({ "", "部門", "社員", "" }));
    EXPECT_EQ(ColumnAlignment(*pane.lstObject, 6), Qt::AlignRight);

    // the index listing leaves the fragmentation placeholder out
    List(pane, { "SCOTT", "INDEX" });
    EXPECT_EQ(pane.FViewType, "INDEX");
    EXPECT_EQ(pane.lstObject->headerItem()->text(4), "テーブル所有者");
    // Five equal values check the number of rows as well as the column. In the column before it,
    // three of the five indexes belong to EMP.
    EXPECT_EQ(Column(*pane.lstObject, 4), QStringList(5, "SCOTT"));
    EXPECT_EQ(Column(*pane.lstObject, 3).count("EMP"), 3);

    // PUBLIC's synonyms, in general and in detail
    for (const bool detail : { false, true }) {
        GlobalOption.TreeData = detail;
        List(pane, { "PUBLIC", "SYNONYM" });
        EXPECT_EQ(pane.FViewType, detail ? "SYNONYM" : "SOURCE");
        EXPECT_TRUE(Column(*pane.lstObject, 0).contains("SALES_PRODUCTS"));
        EXPECT_EQ(Distinct(Column(*pane.lstObject, 1)), QStringList({ "PUBLIC" }));
    }

    // users of the tree: the level 1 node lists every kind of its user
    List(pane, { "SALES" });
    EXPECT_EQ(Distinct(Column(*pane.lstObject, 1)), QStringList({ "SALES" }));
    EXPECT_TRUE(Column(*pane.lstObject, 0).contains("ORDERS"));
}

// The checked button puts an extra column at 4 and moves the table owner from 4 to 5. The column
// stays empty in the listing, because filling it would mean an ANALYZE for each index.
TEST_F(ObjectPaneTest, FragmentationColumnIsListedWithoutValidatingAnyIndex)
{
    GlobalOption.TreeData = true;
    TObjectPane& pane = Open();
    // Set up before the listing, so that the statements the listing runs are among its texts.
    platform::db::StatementLog recorder;
    pane.btnShowFragment->setChecked(true);
    List(pane, { "SCOTT", "INDEX" });
    EXPECT_EQ(pane.lstObject->headerItem()->text(4), "断片化割合");
    EXPECT_EQ(Column(*pane.lstObject, 0),
        QStringList({ "IX_EMP_DEPTNO", "IX_EMP_ENAME", "PK_DEPT", "PK_EMP", "PK_SALGRADE" }));
    EXPECT_EQ(Column(*pane.lstObject, 4), QStringList(5, QString())) << "ratios are read only on request";
    EXPECT_EQ(Column(*pane.lstObject, 5), QStringList(5, "SCOTT"));
    for (const QString& sql : recorder.texts())
        EXPECT_FALSE(sql.contains("ANALYZE")) << sql.toStdString();

    // The button alone is not enough here: the columns are checked after the node has been listed
    // again.
    pane.btnShowFragment->setChecked(false);
    List(pane, { "SCOTT", "INDEX" });
    EXPECT_EQ(pane.lstObject->headerItem()->text(4), "テーブル所有者");
}

// ShowLevel0 governs the root and ShowLevel1 the nodes right below it. A node whose level is
// switched off leaves neither rows nor columns, so nothing remains from the listing before.
TEST_F(ObjectPaneTest, RootAndLevelSwitches)
{
    TObjectPane& pane = Open();
    GlobalOption.ShowLevel0 = false;
    List(pane);
    EXPECT_EQ(pane.ObjectCount(), 0);
    EXPECT_EQ(pane.lstObject->columnCount(), 0);

    GlobalOption.ShowLevel0 = true;
    List(pane);
    const QStringList owners = Column(*pane.lstObject, 1);
    EXPECT_TRUE(owners.contains("SCOTT") && owners.contains("SALES"));

    GlobalOption.ShowLevel1 = false;
    List(pane, { "SCOTT" });
    EXPECT_EQ(pane.ObjectCount(), 0);
    EXPECT_EQ(pane.lstObject->columnCount(), 0);

    // the login user only: the root lists the login user's objects
    m_form->Disp = 1;
    pane.ShowTree();
    List(pane);
    EXPECT_EQ(Distinct(Column(*pane.lstObject, 1)), QStringList({ "SCOTT" }));
}

// A text without a wildcard is found inside names, so "EMP" also lists PK_EMP; a text with its own
// "%" is taken as typed, so "EMP%" does not. Each filtered listing moves its text to the front of
// the history.
TEST_F(ObjectPaneTest, FindBoxAndItsHistory)
{
    GlobalOption.Find = GlobalOption.FindAuto = true;
    // Stored before Open, because the window fills the box from the history when it is created.
    SaveMruList("%", "%", { "DEPT", "EMP%" });
    TObjectPane& pane = Open();
    EXPECT_TRUE(pane.pnlFind->isVisibleTo(m_form.get()));
    EXPECT_EQ(pane.cmbFind->count(), 2);
    EXPECT_EQ(pane.cmbFind->currentText(), "") << "the history does not filter by itself";

    pane.cmbFind->setEditText("EMP");
    List(pane, { "SCOTT", "TABLE" });
    EXPECT_EQ(Column(*pane.lstObject, 0), QStringList({ "EMP" }));
    List(pane, { "SCOTT", "INDEX" });
    EXPECT_EQ(Column(*pane.lstObject, 0), QStringList({ "IX_EMP_DEPTNO", "IX_EMP_ENAME", "PK_EMP" }));
    QStringList history;
    LoadMruList("%", "%", history);
    // "EMP" was used for two listings but is entered once, ahead of the two stored texts.
    EXPECT_EQ(history, QStringList({ "EMP", "DEPT", "EMP%" }));

    pane.cmbFind->setEditText("EMP%");
    List(pane, { "SCOTT" });
    EXPECT_EQ(
        Sorted(Column(*pane.lstObject, 0)), QStringList({ "EMP", "EMPLOYEES_OF_SCOTT", "EMP_DEPT_V", "EMP_SEQ" }));
    LoadMruList("%", "%", history);
    // "EMP%" was last in the history and moves to the front instead of being added a second time,
    // so there are still three entries.
    EXPECT_EQ(history, QStringList({ "EMP%", "EMP", "DEPT" }));
    EXPECT_EQ(pane.cmbFind->currentIndex(), 0);

    // the full-text search lists without the name filter and keeps the history
    pane.cmbFind->setEditText("DEPT");
    pane.ShowObject(true);
    // All objects of SCOTT, the node still selected, although the box says "DEPT".
    EXPECT_EQ(pane.ObjectCount(), 23);
    LoadMruList("%", "%", history);
    EXPECT_EQ(history, QStringList({ "EMP%", "EMP", "DEPT" }));
}

// Widths belong to a layout, not to the list: changing from tables to indexes and back restores
// 123. They are stored under the layout name plus the column number, such as "TABLE10", and a
// later window starts with them.
TEST_F(ObjectPaneTest, ColumnWidthsStayPerLayout)
{
    GlobalOption.TreeData = true;
    {
        TObjectPane& pane = Open();
        List(pane, { "SCOTT", "TABLE" });
        EXPECT_EQ(pane.lstObject->columnWidth(0), 200);
        EXPECT_EQ(pane.lstObject->columnWidth(7), 60);
        pane.lstObject->setColumnWidth(3, 123);
        List(pane, { "SCOTT", "INDEX" });
        EXPECT_EQ(pane.lstObject->columnWidth(3), 200) << "the index layout has its own widths";
        List(pane, { "SCOTT", "TABLE" });
        EXPECT_EQ(pane.lstObject->columnWidth(3), 123);
        pane.lstObject->setColumnWidth(10, 321);
        // Has to be Close and not a reset of m_form, since the stored widths are checked next.
        Close();
    }
    TklRegistry reg;
    ASSERT_TRUE(reg.openKey("\\Software\\Zentravik\\KL13\\GUI\\OBJECT", false));
    EXPECT_EQ(reg.GetInteger("TABLE10", 0), 321);
    EXPECT_EQ(reg.GetInteger("INDEX3", 0), 200);
    reg.closeKey();

    GlobalOption.Progress = true; // rows shown while they are read: the same list at the end
    TObjectPane& pane = Open();
    List(pane, { "SCOTT", "TABLE" });
    EXPECT_EQ(pane.lstObject->columnWidth(3), 123);
    EXPECT_EQ(pane.lstObject->columnWidth(10), 321);
    EXPECT_EQ(Column(*pane.lstObject, 0), QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));

    // a plain list shows the captions only and keeps the stored widths of the columns it hides
    pane.SetObjectListReport(false);
    List(pane, { "SCOTT", "TABLE" });
    EXPECT_TRUE(pane.lstObject->isHeaderHidden());
    EXPECT_TRUE(pane.lstObject->isColumnHidden(3));
    EXPECT_FALSE(pane.lstObject->isColumnHidden(0));
    pane.SetObjectListReport(true);
    EXPECT_FALSE(pane.lstObject->isColumnHidden(3));
    List(pane, { "SCOTT", "TABLE" });
    EXPECT_EQ(pane.lstObject->columnWidth(3), 123);
}

// The statement fails after the columns are set up but before there are rows. The exception
// reaches the caller, yet the list must have its updates on and its query closed, and the change
// event must work again for the next listing.
TEST_F(ObjectPaneTest, FailingStatementLeavesAUsableList)
{
    TObjectPane& pane = Open();
    int changes = 0;
    pane.OnObjectChange = [&] { ++changes; };
    m_form->DBAMODE = true; // the DBA views are closed to SCOTT
    // The fourth child, after KLADMIN, MDSYS and SALES; the assertion below guards this position.
    pane.lstTree->setCurrentItem(pane.lstTree->topLevelItem(0)->child(3));
    ASSERT_EQ(pane.lstTree->currentItem()->text(0), "SCOTT");
    EXPECT_THROW(pane.ShowObject(false), DatabaseError);
    EXPECT_EQ(pane.FViewType, "SOURCE");
    EXPECT_EQ(pane.lstObject->columnCount(), 7);
    EXPECT_TRUE(pane.lstObject->updatesEnabled());
    EXPECT_FALSE(m_form->qryObject->isOpen());
    EXPECT_EQ(changes, 0);
    m_form->DBAMODE = false;
    pane.ShowObject(false);
    pane.lstObject->selectAll();
    EXPECT_GT(changes, 0) << "the change event is attached again";
    EXPECT_EQ(pane.SelectedObjectCount(), 23);
}

// Opening the window selects the login user and starts the same delay as a click does. The log
// therefore sees two listings, the 23 objects of SCOTT and then its 4 tables; a third would mean
// that a node was listed twice.
TEST_F(ObjectPaneTest, TreeChangeListsTheNodeAfterADelay)
{
    TObjectPane& pane = Open();
    ASSERT_EQ(pane.lstTree->currentItem()->text(0), "SCOTT");
    platform::db::StatementLog log;
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.ObjectCount() == 23; }, 5000));
    pane.lstTree->setCurrentItem(pane.lstTree->currentItem()->child(0));
    // No event loop has run since the selection changed, so the timer cannot have fired yet.
    EXPECT_EQ(pane.ObjectCount(), 23) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.ObjectCount() == 4; }, 5000));
    int listings = 0;
    for (const QString& sql : log.texts())
        listings += sql.contains("FROM ALL_OBJECTS") ? 1 : 0;
    EXPECT_EQ(listings, 2);
}

namespace {

// Unlike a direct call of ShowObject, these two ways have no caller that could catch the
// exception, so the error has to appear as a message.
TEST_F(ObjectPaneTest, FailingListingFromTheTreeTimerOrAReloadShowsTheErrorAndGoesOn)
{
    TObjectPane& pane = Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.ObjectCount() == 23; }, 5000));
    m_form->DBAMODE = true; // the DBA views are closed to SCOTT
    testsupport::DialogScript script;
    // One answer for the timer and one for the reload. Waiting for the first message before
    // sending the reload keeps the two apart.
    script.message("ORA-", IDOK).message("ORA-", IDOK);
    pane.lstTree->setCurrentItem(pane.lstTree->currentItem()->child(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.asked().size() == 1; }, 5000)) << "the tree change timer";
    EXPECT_TRUE(SendWindowMessage(m_form.get(), WM_RELOAD));
    EXPECT_TRUE(script.done()) << "the reload";
    m_form->DBAMODE = false;
    EXPECT_TRUE(SendWindowMessage(m_form.get(), WM_RELOAD));
    EXPECT_EQ(pane.ObjectCount(), 4) << "the window still works";
}

// A listing the connection cannot take while another window's statement runs neither freezes the program nor
// asks the user to try again: it comes by itself once that statement ends.
TEST_F(ObjectPaneTest, AListingRefusedWhileAnotherWindowRunsAStatementComesOnceItEnds)
{
    TObjectPane& pane = Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.ObjectCount() == 23; }, 5000));
    platform::db::Connection& connection = m_form->dbsMain;
    // Shared with the thread, hence atomic. The value -1 means that the endless statement has not
    // come back yet.
    std::atomic<int> loopCode = -1;
    std::thread loop([&] { loopCode = oraCode([&] { exec(connection, "BEGIN LOOP NULL; END LOOP; END;"); }); });
    // Waits until the statement really occupies the connection; otherwise the listing could get in
    // first and would not be refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform::db::StatementsIdle(connection); }, 5000));
    testsupport::DialogScript dialogs;
    pane.lstTree->setCurrentItem(pane.lstTree->currentItem()->child(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.ObjectCount() == 0; }, 5000)) << "the listing has begun";
    // Runs the event loop for a second, long enough for a dialog or a partly filled list to show
    // up.
    QTest::qWait(1000);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(pane.ObjectCount(), 0) << "no listing shown in part";
    connection.cancel();
    // Repeats the cancel about every five seconds (250 waits of 20 ms) in case one did not end the
    // statement. Sleeping instead of running the event loop keeps the window from listing before
    // the thread is joined.
    for (int wait = 0; loopCode == -1; ++wait) {
        QThread::msleep(20);
        if (wait % 250 == 249)
            connection.cancel();
    }
    loop.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.ObjectCount() == 4; }, 5000)) << "listed without another click";
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// The user filter "設定" lets the user check the users of the database first; Cancel changes nothing.
TEST_F(ObjectPaneTest, ChosenUsersFilterAsksForTheUsers)
{
    // Starts with one name in the wrong case and one that is no user of the database, to show how
    // each is treated by the dialog and by the next save.
    WriteTreeKey(1, { "scott", "GONE" });
    TObjectPane& pane = Open();
    const auto readSchema = [] {
        TklRegistry reg;
        EXPECT_TRUE(reg.openKey(kObjectTreeKey, false));
        return reg.GetString("Schema", {});
    };
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the signal
    // is sent by hand.
    const auto choose = [&pane] {
        pane.cmbTree->setCurrentIndex(2);
        emit pane.cmbTree->activated(2);
    };
    {
        testsupport::DialogScript dialogs;
        dialogs.window("TfrmProject", [](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("chkUserList");
            QStringList checked;
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->checkState() == Qt::Checked)
                    checked << list->item(i)->text();
            }
            EXPECT_EQ(checked, QStringList { "SCOTT" }) << "stored names match without regard to case";
            EXPECT_EQ(list->item(list->count() - 1)->text(), "PUBLIC");
            return int(QDialog::Rejected);
        });
        choose();
    }
    EXPECT_EQ(pane.cmbTree->currentIndex(), 1) << "cancelled: the filter stays";
    EXPECT_EQ(m_form->Disp, 1);
    // Even the unknown name is still there: cancelling does not tidy up the stored list.
    EXPECT_EQ(readSchema(), "scott\r\nGONE");

    {
        testsupport::DialogScript dialogs;
        dialogs.window("TfrmProject", [](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("chkUserList");
            auto* ok = dialog.findChild<QPushButton*>("btnOk");
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Unchecked);
            ok->click();
            // The click is handled at once: the message scripted below is answered inside it, and
            // the dialog stays open for the second try.
            EXPECT_EQ(dialog.result(), int(QDialog::Rejected)) << "nothing checked: refused";
            for (const QString& user : { "SALES", "PUBLIC" })
                list->findItems(user, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
            ok->click();
            return dialog.result();
        });
        dialogs.message("所属するユーザーを最低一つは選択して下さい。", IDOK);
        choose();
    }
    EXPECT_EQ(m_form->Disp, 2);
    EXPECT_EQ(readSchema(), "SALES\r\nPUBLIC\r\n") << "only existing, checked users, in list order";
    EXPECT_EQ(Outline(pane.lstTree->topLevelItem(0)), QStringList { "KLDEMO" } + UserNodes({ "SALES", "PUBLIC" }, {}));
}

// Each control has to act by itself, so the test calls List only once, to move to the tables, and
// afterwards relies on the Return key and the button to list.
TEST_F(ObjectPaneTest, TreeControlsAndTheFindBoxListAgain)
{
    GlobalOption.Find = true;
    GlobalOption.FindAuto = true;
    TObjectPane& pane = Open();
    ASSERT_EQ(pane.lstTree->currentItem()->text(0), "SCOTT");

    pane.btnTree2->click();
    EXPECT_EQ(GlobalOption.TreeSort, 1);
    EXPECT_EQ(pane.lstTree->topLevelItem(0)->child(0)->text(0), "TABLE") << "kinds first";
    EXPECT_EQ(pane.btnLevel1->toolTip(), "オブジェクトタイプ選択時にオブジェクト一覧を表示する");
    pane.btnTree1->click();
    EXPECT_EQ(GlobalOption.TreeSort, 0);
    EXPECT_EQ(pane.lstTree->topLevelItem(0)->child(0)->text(0), "KLADMIN");

    pane.btnLevel0->click();
    EXPECT_FALSE(GlobalOption.ShowLevel0);

    pane.cmbTree->setCurrentIndex(1);
    emit pane.cmbTree->activated(1);
    EXPECT_EQ(m_form->Disp, 1);
    EXPECT_EQ(pane.lstTree->topLevelItem(0)->childCount(), 1) << "the login user only";

    List(pane, { "SCOTT", "TABLE" });
    pane.cmbFind->setEditText("dep");
    EXPECT_EQ(pane.cmbFind->currentText(), "DEP") << "typed in upper case";
    QTest::keyClick(pane.cmbFind, Qt::Key_Return);
    // "DEP" finds DEPT without a wildcard being typed.
    EXPECT_EQ(Column(*pane.lstObject, 0), QStringList { "DEPT" });
    pane.cmbFind->setEditText("EMP");
    pane.btnWhere->click();
    EXPECT_EQ(Column(*pane.lstObject, 0), QStringList { "EMP" });
}

// Logs on as SALES instead of the default user. The exact count catches a link that is missing as
// well as one listed twice.
TEST_F(ObjectPaneTest, EveryObjectListingShowsADatabaseLinkOnce)
{
    TObjectPane& pane = Open("SALES", "sales");
    List(pane, { "SALES" });
    EXPECT_EQ(Column(*pane.lstObject, 0).count("HQ_LINK"), 1);
}

// Two users own an index of the same name, but only SCOTT's is monitored. Matching usage by index
// name alone would show "YES" for SALES too.
TEST_F(ObjectPaneTest, IndexUsageBelongsOnlyToTheLoginUsersIndexes)
{
    const auto scott = logon("SCOTT", "tiger");
    const auto sales = logon("SALES", "sales");
    for (auto* session : { scott.get(), sales.get() }) {
        exec(*session, "CREATE TABLE WATCHED (ID NUMBER)");
        exec(*session, "CREATE INDEX WATCHED_IX ON WATCHED (ID)");
    }
    // Lets SCOTT see the table of SALES and its index; without it the listing would have only one
    // row to compare.
    exec(*sales, "GRANT SELECT ON WATCHED TO SCOTT");
    exec(*scott, "ALTER INDEX WATCHED_IX MONITORING USAGE");
    GlobalOption.TreeData = true;
    GlobalOption.TreeSort = 1; // kinds first: the INDEX node lists every owner's indexes
    TObjectPane& pane = Open();
    List(pane, { "INDEX" });
    QStringList monitoring;
    for (int i = 0; i < pane.lstObject->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = pane.lstObject->topLevelItem(i);
        if (item->text(0) == "WATCHED_IX")
            monitoring << item->text(1) + " " + item->text(7);
    }
    // The order of the two owners in the listing is not what is tested.
    monitoring.sort();
    EXPECT_EQ(monitoring, QStringList({ "SALES (NULL)", "SCOTT YES" }));
}

} // namespace
