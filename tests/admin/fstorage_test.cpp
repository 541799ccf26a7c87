#include "connections/fobjectfixture.h"

#include "admin/fstorage.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "tableeditors/ftbs.h"

#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>

class StorageWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        connectionsHooks().editors[69] = { TfrmTBS::Create, {} };
    }

    static TfrmStorage* openStorage(TfrmObject& connection) { return TfrmToolWindow::Open<TfrmStorage>(connection); }

    static QTreeWidgetItem* row(TfrmStorage& window, const QString& caption)
    {
        const QList<QTreeWidgetItem*> found = window.lstObject->findItems(caption, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }

    static QStringList headers(TfrmStorage& window)
    {
        QStringList texts;
        for (int c = 0; c < window.lstObject->columnCount(); ++c)
            texts.append(window.lstObject->headerItem()->text(c));
        return texts;
    }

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
    const QList<QAction*> items = window->mnuColList->actions();
    ASSERT_EQ(items.size(), 21);
    EXPECT_FALSE(items[0]->isEnabled());
    window->ColListClick(6);
    EXPECT_FALSE(headers(*window).contains("IM列ストア"));
    window->ColListClick(8);
    EXPECT_TRUE(headers(*window).contains("CONTENTS"));
    window->lstObject->setColumnWidth(0, 222);

    window->pagStorage->setCurrentWidget(window->tabFile);
    EXPECT_EQ(window->lstObject->parentWidget(), window->tabFile);
    EXPECT_EQ(headers(*window).value(0), "ファイル名");
    EXPECT_GE(window->lstObject->topLevelItemCount(), 3);
    window->pagStorage->setCurrentWidget(window->tabDir);
    EXPECT_EQ(headers(*window), (QStringList { "ディレクトリ名", "ディレクトリパス" }));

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
    admin->ExecuteSQL("CREATE TABLESPACE KL_GONE DATAFILE '/u01/oradata/KLDEMO/gone01.dbf' SIZE 2M");
    TfrmStorage* window = openStorage(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->actOpen->isEnabled());

    window->actNewExecute();
    auto* created = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsNew());

    row(*window, "USERS")->setSelected(true);
    window->actOpenExecute();
    auto* users = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->txtName->text(), "USERS");
    EXPECT_TRUE(window->lstObject->selectedItems().isEmpty());

    // A data file row opens its tablespace.
    window->pagStorage->setCurrentWidget(window->tabFile);
    row(*window, "/u01/oradata/KLDEMO/gone01.dbf")->setSelected(true);
    window->actOpenExecute();
    auto* gone = dynamic_cast<TfrmTBS*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->txtName->text(), "KL_GONE");
    gone->FormFrame()->close();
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
        RunCommand([window] { window->actDeleteExecute(); });
    }
    EXPECT_TRUE(log.texts().contains("DROP TABLESPACE KL_GONE"));
    EXPECT_TRUE(log.texts().contains("DROP TABLESPACE SYSTEM"));
    EXPECT_EQ(row(*window, "KL_GONE"), nullptr);
    ASSERT_NE(row(*window, "SYSTEM"), nullptr);
    EXPECT_TRUE(row(*window, "SYSTEM")->isSelected());
    EXPECT_EQ(rows(*logon("KLADMIN", "kladmin"), "SELECT 1 FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'KL_GONE'"),
        QList<QStringList> {});
}
