/*
 * Follows work space entries from the shared WorkSpaceList through the registry into the main
 * window's list and back. Tests store entries, let ShowWorkSpace build the visible rows from those
 * whose connection is open, then drive the window's handlers and reread the registry to see what
 * was written. Opening objects, running programs and resolving a drag go through shellHooks(),
 * where the tests put lambdas that record the calls. An entry is tied to its connection by text,
 * so Connect must equal the caption in cmbDBName.
 */
#include "shell/windowfixture.h"

#include "shell/mainwindow/klworkspace.h"
#include "shell/mainwindow/workspacelist.h"
#include "shell/settings/kloption.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Title stays unset because AppendWorkSpaceObjects builds it from name and schema, for example
// "DEPT (SCOTT)".
TklWorkSpace object(int kind, const QString& schema, const QString& name, const QString& connect = {})
{
    TklWorkSpace entry;
    entry.ObjectType = kind;
    entry.Schema = schema;
    entry.ObjectName = name;
    entry.Connect = connect;
    return entry;
}

QStringList titlesOf(const TklWorkSpaceView& list)
{
    QStringList titles;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        titles.append(list.topLevelItem(row)->text(0));
    return titles;
}

// Works on the process-wide WorkSpaceList and its stored copy together; the helpers keep the two
// in step.
class WorkSpaceListTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Saving the emptied list also clears the stored entries, so both start empty whatever ran
        // before.
        WorkSpaceList.clear();
        SaveWorkSpace();
    }

    // Stores entries as if they had been added in an earlier run.
    static void store(const QList<TklWorkSpace>& entries)
    {
        WorkSpaceList.clear();
        // Appending returns false when nothing new was added, so entries must hold at least one
        // object.
        ASSERT_TRUE(AppendWorkSpaceObjects(entries));
        SaveWorkSpace();
    }

    static QList<TklWorkSpace> stored()
    {
        // Loading replaces WorkSpaceList, so a call also discards changes in memory that were not
        // saved. Indexes used on WorkSpaceList afterwards refer to the stored order.
        LoadWorkSpace();
        return WorkSpaceList;
    }

    void select(const QString& title)
    {
        for (int row = 0; row < window->lstWorkSpace->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = window->lstWorkSpace->topLevelItem(row);
            // Rows with another title are deselected, which leaves a single selected row when
            // titles are unique. With no match the selection ends up empty and the current item is
            // not set here.
            item->setSelected(item->text(0) == title);
            if (item->isSelected())
                window->lstWorkSpace->setCurrentItem(item);
        }
    }
};

TEST(WorkSpaceEntries, AppendSkipsObjectsAlreadyListedForTheSameConnection)
{
    // No fixture resets the shared list for this test, so it is emptied here and again at the end.
    WorkSpaceList.clear();
    EXPECT_TRUE(AppendWorkSpaceObjects({ object(45, "SCOTT", "EMP", "SCOTT @ KLDEMO") }));
    // Of these three, only the repeated EMP of the same connection is skipped. EMP under SALES
    // counts as another object, which makes 1 + 2 = 3 entries. One new object is enough for the
    // result true.
    EXPECT_TRUE(AppendWorkSpaceObjects({ object(45, "SCOTT", "DEPT", "SCOTT @ KLDEMO"),
        object(45, "SCOTT", "EMP", "SCOTT @ KLDEMO"), object(45, "SCOTT", "EMP", "SALES @ KLDEMO") }));
    EXPECT_FALSE(AppendWorkSpaceObjects({ object(45, "SCOTT", "EMP", "SCOTT @ KLDEMO") }));
    ASSERT_EQ(WorkSpaceList.size(), 3);
    EXPECT_EQ(WorkSpaceList[1].Title, "DEPT (SCOTT)");
    EXPECT_EQ(WorkSpaceList[2].Connect, "SALES @ KLDEMO");
    // a renamed entry is still the same object
    WorkSpaceList[0].Title = "employees";
    EXPECT_EQ(IndexOfWorkSpace(object(45, "SCOTT", "EMP", "SCOTT @ KLDEMO")), 0);
    // The kind is part of the identity: the same name, schema and connection with kind 47 instead
    // of 45 is not found.
    EXPECT_EQ(IndexOfWorkSpace(object(47, "SCOTT", "EMP", "SCOTT @ KLDEMO")), -1);
    WorkSpaceList.clear();
}

TEST_F(WorkSpaceListTest, ShowsTheEntriesOfOpenConnectionsSortedByTitleAndDropsThoseOfAClosingOne)
{
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    const QString scottText = window->cmbDBName->itemText(0);
    // The third entry belongs to a connection without a window, so it is stored but must not be
    // shown.
    store({ object(45, "SCOTT", "EMP", scottText), object(45, "SCOTT", "DEPT", scottText),
        object(51, "SALES", "POST", "SALES @ OTHERDB") });

    window->ShowWorkSpace(nullptr);
    EXPECT_EQ(titlesOf(*window->lstWorkSpace), QStringList({ "DEPT (SCOTT)", "EMP (SCOTT)" }));

    // The argument is a window that is closing but still registered; its entries have to be left
    // out although the connection still counts as open.
    window->ShowWorkSpace(scott);
    EXPECT_TRUE(titlesOf(*window->lstWorkSpace).isEmpty());
    EXPECT_EQ(stored().size(), 3); // the registry keeps the entries of connections that are not open
}

TEST_F(WorkSpaceListTest, DropAddsTheDraggedObjectsOnceAndOnlyFromAConnectionWindowsList)
{
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    const QString scottText = window->cmbDBName->itemText(0);
    store({ object(45, "SCOTT", "EMP", scottText) });
    // A bare QObject can stand for the dragged list, since the source is only compared by address
    // in the hook below.
    QObject objectList;
    shellHooks().draggedObjects = [&](const QObject* source) {
        ShellHooks::TDraggedObjects dragged;
        if (source == &objectList) {
            dragged.connectionWindow = scott;
            // These objects carry no connection. The drop has to fill it in from connectionWindow
            // before looking for duplicates; otherwise EMP would not match the stored entry and
            // would be added twice.
            dragged.objects = { object(45, "SCOTT", "EMP"), object(45, "SCOTT", "DEPT"), object(52, "SCOTT", "HALF") };
        }
        return dragged;
    };

    QObject elsewhere;
    EXPECT_FALSE(window->lstWorkSpaceDragOver(&elsewhere));
    ASSERT_TRUE(window->lstWorkSpaceDragOver(&objectList));
    window->lstWorkSpaceDrop(&objectList);

    const QList<TklWorkSpace> entries = stored();
    // One entry was stored and three were dragged, of which EMP was already there: 1 + 2 = 3, with
    // HALF last.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[2].Title, "HALF (SCOTT)");
    EXPECT_EQ(entries[2].Connect, scottText);
    EXPECT_EQ(titlesOf(*window->lstWorkSpace), QStringList({ "DEPT (SCOTT)", "EMP (SCOTT)", "HALF (SCOTT)" }));
}

TEST_F(WorkSpaceListTest, RenameWritesOnlyANewTitleAndDeleteRemovesTheSelectedEntries)
{
    addConnection("SCOTT", "KLDEMO");
    const QString scottText = window->cmbDBName->itemText(0);
    store({ object(45, "SCOTT", "EMP", scottText), object(45, "SCOTT", "DEPT", scottText) });
    window->ShowWorkSpace(nullptr);

    select("EMP (SCOTT)");
    // Setting the text raises the widget's change signal at once, so the rename is handled and
    // stored before the next statement runs.
    window->lstWorkSpace->currentItem()->setText(0, "Employees");
    EXPECT_EQ(stored()[0].Title, "Employees");
    EXPECT_EQ(titlesOf(*window->lstWorkSpace), QStringList({ "DEPT (SCOTT)", "Employees" })); // not rebuilt

    // the same title again leaves the registry alone: a changed stored title would survive otherwise
    WorkSpaceList[0].Title = "changed elsewhere";
    // Puts a title into the registry that the visible row does not have. If setting the unchanged
    // text wrote again, "Employees" would replace it.
    SaveWorkSpace();
    window->lstWorkSpace->currentItem()->setText(0, "Employees");
    EXPECT_EQ(stored()[0].Title, "changed elsewhere");

    // The row still shows "Employees"; rebuilding brings in the title stored meanwhile, which the
    // last check relies on.
    window->ShowWorkSpace(nullptr);
    select("DEPT (SCOTT)");
    window->mnuWorkSpaceDeleteClick();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].ObjectName, "EMP");
    EXPECT_EQ(titlesOf(*window->lstWorkSpace), QStringList({ "changed elsewhere" }));
}

TEST_F(WorkSpaceListTest, PopupEnablesWhatTheSelectedKindAllowsAndOpensOnTheEntrysConnection)
{
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    const QString scottText = window->cmbDBName->itemText(0);
    store({ object(45, "SCOTT", "EMP", scottText), object(51, "SCOTT", "RAISE_SALARY", scottText) });
    window->ShowWorkSpace(nullptr);
    struct Opened
    {
        QWidget* window;
        QString name;
        TOpenMode mode;
    };
    QList<Opened> opened;
    QStringList run;
    // The lambdas record their arguments in the local lists, so the hooks must not be called once
    // this test has returned.
    shellHooks().openObject = [&](QWidget* connection, const TklWorkSpace& entry, TOpenMode mode, int) {
        opened.append({ connection, entry.ObjectName, mode });
    };
    shellHooks().runStoredProgram = [&](QWidget*, const TklWorkSpace& entry) { run.append(entry.ObjectName); };

    const struct
    {
        const char* title;
        bool data;
        bool exec;
    } cases[] = { { "EMP (SCOTT)", true, false }, { "RAISE_SALARY (SCOTT)", false, true } };
    for (const auto& c : cases) {
        select(c.title);
        // The handler that fills in the enabled states also shows the menu, so it is hidden again
        // before the states are read.
        window->popWorkSpacePopup({});
        window->popWorkSpace->hide();
        EXPECT_EQ(window->mnuWorkSpaceOpenData->isEnabled(), c.data) << c.title;
        EXPECT_EQ(window->mnuWorkSpaceOpenDataTop->isEnabled(), c.data) << c.title;
        EXPECT_EQ(window->mnuWorkSpaceExec->isEnabled(), c.exec) << c.title;
        EXPECT_TRUE(window->mnuWorkSpaceOpenSource->isEnabled()) << c.title;
    }

    // The loop leaves RAISE_SALARY selected, so both actions apply to that entry.
    window->mnuWorkSpaceOpenSource->trigger();
    window->mnuWorkSpaceExec->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].window, scott);
    EXPECT_EQ(opened[0].name, "RAISE_SALARY");
    EXPECT_EQ(opened[0].mode, omSource);
    EXPECT_EQ(run, QStringList({ "RAISE_SALARY" }));

    // an entry whose connection window has closed since the rebuild is passed over
    window->mdiArea->closeAllSubWindows();
    // Closed windows are deleted later through the event queue; the deletions have to run first so
    // that the connection window is really gone while its row is still listed.
    flushDeletes();
    window->OpenWorkSpaceObjects(omDefine);
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
