// The object tree's popup menu of a connection window logged on to the demo database.
#include "fobjectfixture.h"

#include "connections/flogon.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "support/dialogscript.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

class TreePopupTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.ShowTable = GlobalOption.ShowSeq = true;
        GlobalOption.TreeSort = 0;
        connectionsHooks().editors[45] = { [this](TfrmObject&, const TOpenArgs& args) -> QWidget* {
                                              created.append(args);
                                              return nullptr;
                                          },
            {} };
    }

    // Selects the node at the path of texts below the root (none: the root) and asks for the popup there.
    QMenu* popupAt(TfrmObject& form, const QStringList& path)
    {
        TklTreeView* tree = form.ObjectPane()->lstTree;
        QTreeWidgetItem* node = tree->topLevelItem(0);
        for (const QString& text : path) {
            QTreeWidgetItem* child = nullptr;
            for (int i = 0; node && i < node->childCount() && !child; ++i)
                child = node->child(i)->text(0) == text ? node->child(i) : nullptr;
            node = child;
        }
        EXPECT_NE(node, nullptr) << path.join('/').toStdString();
        tree->setCurrentItem(node);
        auto* menu = form.findChild<QMenu*>("popTree");
        menu->hide();
        emit tree->customContextMenuRequested(tree->visualItemRect(node).center());
        return menu;
    }

    static QAction* action(QMenu& menu, const char* name)
    {
        for (QAction* entry : menu.actions()) {
            if (entry->objectName() == QLatin1String(name))
                return entry;
        }
        ADD_FAILURE() << "no entry " << name;
        return nullptr;
    }

    // The names of the visible entries of the popup, "-" for a separator, "!" before a disabled command.
    static QStringList shown(QMenu& menu)
    {
        QStringList names;
        for (const QAction* entry : menu.actions()) {
            if (entry->isVisible())
                names.append(entry->isSeparator() ? "-" : (entry->isEnabled() ? "" : "!") + entry->objectName());
        }
        return names;
    }

    QList<TOpenArgs> created;
};

TEST_F(TreePopupTest, MenuFollowsTheNodeUnderTheMouse)
{
    QList<QWidget*> storageOpenedOn;
    shellHooks().windowOpeners["actAdminStorage"]
        = [&](QWidget* form, const QStringList&) { storageOpenedOn.append(form); };
    TfrmObject* form = scott();
    QMenu* menu = form->findChild<QMenu*>("popTree");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 11);
    EXPECT_EQ(action(*menu, "actSession")->text(), "セッション情報(&S)");
    EXPECT_EQ(action(*menu, "actDBExportdp")->statusTip(), "選択中のデータベースまたはユーザーをエクスポートします。");
    EXPECT_EQ(action(*menu, "actLogon")->text(), "接続(&C)");
    EXPECT_EQ(action(*menu, "actLogon")->statusTip(), "選択したユーザーで新たにデータベースに接続します。");
    EXPECT_EQ(action(*menu, "actNew")->text(), "新規作成(&N)");
    EXPECT_EQ(action(*menu, "actStorage")->text(), "表領域情報(&T)");
    EXPECT_EQ(action(*menu, "actStorage")->statusTip(), "表領域情報を表示します。");

    struct Case
    {
        int treeSort;
        QStringList path;
        QStringList entries;
        bool popsUp;
    };
    // the windows of the root: only the registered storage window can be opened
    const QStringList kRootEntries = { "!actUser", "actStorage", "!actSession", "!actLock", "!actJob", "!actDatabase",
        "!actDBExport", "!actDBExportdp" };
    const Case cases[] = {
        { 0, {}, kRootEntries, true },
        { 0, { "SCOTT" }, { "actLogon", "-", "!actDBExport", "!actDBExportdp" }, true },
        { 0, { "SALES" }, { "actLogon", "-", "!actDBExport", "!actDBExportdp" }, true },
        // no one logs on as the owner of public synonyms
        { 0, { "PUBLIC" }, {}, false },
        { 0, { "SALES", "TABLE" }, { "actNew" }, true },
        // a kind without an editor
        { 0, { "SCOTT", "SEQUENCE" }, { "!actNew" }, true },
        { 1, {}, kRootEntries, true },
        { 1, { "TABLE" }, { "actNew" }, true },
        { 1, { "TABLE", "SALES" }, { "actLogon", "actNew", "-", "!actDBExport", "!actDBExportdp" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString() + " in order " + std::to_string(c.treeSort));
        form->ObjectPane()->btnTree2->setChecked(c.treeSort == 1);
        form->ObjectPane()->btnTree1->setChecked(c.treeSort == 0);
        form->ObjectPane()->ShowTree();
        popupAt(*form, c.path);
        EXPECT_EQ(shown(*menu), c.entries);
        EXPECT_EQ(menu->isVisible(), c.popsUp);
        menu->hide();
    }

    // a new table goes to the login user's schema, also from another user's kind node
    popupAt(*form, { "TABLE", "SALES" });
    action(*menu, "actNew")->trigger();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].ObjectType, 45);
    EXPECT_EQ(created[0].Schema, "SCOTT");
    EXPECT_TRUE(created[0].ObjectName.isEmpty());
    EXPECT_EQ(created[0].OpenMode, omDefine);

    popupAt(*form, {});
    action(*menu, "actStorage")->trigger();
    EXPECT_EQ(storageOpenedOn, QList<QWidget*> { form });
}

TEST_F(TreePopupTest, ExportsTheWholeDatabaseFromTheRootAndAUserFromItsNode)
{
    QList<QStringList> exports;
    shellHooks().windowOpeners["actAdminExport"] = [&](QWidget*, const QStringList& args) { exports.append(args); };
    TfrmObject* form = scott();
    QMenu* menu = popupAt(*form, {});
    action(*menu, "actDBExport")->trigger();
    menu = popupAt(*form, { "SALES" });
    EXPECT_TRUE(action(*menu, "actDBExport")->isEnabled());
    EXPECT_FALSE(action(*menu, "actDBExportdp")->isEnabled()) << "no Data Pump window registered";
    action(*menu, "actDBExport")->trigger();
    EXPECT_EQ(exports, QList<QStringList>({ { "0" }, { "1", "SALES" } }));
}

TEST_F(TreePopupTest, StorageWindowIsOfferedOnlyWhenItCanBeOpened)
{
    TfrmObject* form = scott();
    QMenu* menu = popupAt(*form, {});
    EXPECT_EQ(shown(*menu),
        QStringList({ "!actUser", "!actStorage", "!actSession", "!actLock", "!actJob", "!actDatabase", "!actDBExport",
            "!actDBExportdp" }));
}

TEST_F(TreePopupTest, LogonAsTheNodesUserOpensASecondConnectionWindow)
{
    TfrmObject* form = scott();
    QMenu* menu = popupAt(*form, { "KLADMIN" });
    testsupport::DialogScript script;
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        EXPECT_EQ(dialog.txtUserID->text(), "KLADMIN");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMO");
        EXPECT_EQ(dialog.txtPassword->text(), "");
        dialog.txtPassword->setText("kladmin");
        dialog.actOk->trigger();
        return dialog.result();
    });
    action(*menu, "actLogon")->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(selectorTexts(), QStringList({ "SCOTT @ KLDEMO", "KLADMIN @ KLDEMO" }));
}

} // namespace
