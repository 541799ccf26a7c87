#include "connections/fobjectfixture.h"
#include "support/dialogscript.h"

#include "admin/inmemory/finmemorymng.h"
#include "admin/inmemory/imsql.h"
#include "admin/listoutput.h"
#include "controls/klcomctrls.h"
#include "platform/db/recorder.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

class InMemoryWindowTest : public ConnectionWindowTest
{
protected:
    static QStringList texts(const QTreeWidgetItem* row)
    {
        QStringList cells;
        for (int c = 0; c < row->columnCount(); ++c)
            cells.append(row->text(c));
        return cells;
    }
};

TEST_F(InMemoryWindowTest, AnEngineWithoutAColumnStoreShowsAnEmptyAreaAndItsParameters)
{
    TfrmObject* admin = kladmin();
    TfrmInMemoryMng* window = TfrmInMemoryMng::ShowWindow(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "インメモリ情報 - KLADMIN @ KLDEMO");
    ASSERT_EQ(window->lstDbInfo->topLevelItemCount(), 1);
    EXPECT_EQ(
        texts(window->lstDbInfo->topLevelItem(0)), QStringList({ "TOTAL SIZE", "0.00", "0.00", "0.00", "0.00 %", "" }))
        << "no pool: no division by zero";
    const auto rows = window->lstImParam->findItems("inmemory_size", Qt::MatchExactly, 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->text(3), "可能");
    EXPECT_TRUE(window->actOutputClipboard->isEnabled());

    window->pagInMemoryMng->setCurrentIndex(1);
    EXPECT_EQ(window->lstImSegment->topLevelItemCount(), 0) << "nothing is populated";
    EXPECT_FALSE(window->actOutputExcel->isEnabled());
    window->pagInMemoryMng->setCurrentIndex(3);
    EXPECT_EQ(window->lstImcu->topLevelItemCount(), 0);

    EXPECT_THROW(TfrmInMemoryMng::ShowWindow(*admin), EAbort) << "the open window comes to the front";
}

TEST_F(InMemoryWindowTest, AUserWhoMayNotReadTheAreaGetsAWarningAndNoWindow)
{
    TfrmObject* scottWindow = scott();
    testsupport::DialogScript script;
    script.message("権限が不足している為、情報を表示する事が出来ません。", IDOK);
    EXPECT_THROW(TfrmInMemoryMng::ShowWindow(*scottWindow), EAbort);
}

TEST_F(InMemoryWindowTest, TheObjectPageListsInMemoryObjectsAndCancelsTheirSetting)
{
    // The objects' commands work in a pluggable database; in the root they are the PDBs'.
    {
        auto sys = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
        exec(*sys, "CREATE PLUGGABLE DATABASE PDB1 ADMIN USER PDBADM IDENTIFIED BY pdbadm");
        exec(*sys, "ALTER PLUGGABLE DATABASE PDB1 OPEN");
    }
    TfrmObject* admin = TfrmObject::Create(frmMain, "PDB1", "SYS", "kldemo", 1, "AL32UTF8", 0);
    EXPECT_EQ(admin->G_wDBType, dbtPDB);
    admin->ExecuteSQL("CREATE USER SCOTT IDENTIFIED BY tiger");
    admin->ExecuteSQL("CREATE TABLE SCOTT.IM_SALES (ID NUMBER) INMEMORY PRIORITY HIGH");
    admin->ExecuteSQL("CREATE TABLE SCOTT.IM_OTHER (ID NUMBER)");
    TfrmInMemoryMng* window = TfrmInMemoryMng::ShowWindow(*admin);
    ASSERT_NE(window, nullptr);
    window->txtFind->setText("sales");
    window->pagInMemoryMng->setCurrentIndex(4);
    ASSERT_EQ(window->lstImObject->topLevelItemCount(), 1);
    QTreeWidgetItem* row = window->lstImObject->topLevelItem(0);
    EXPECT_EQ(row->text(0), "IM_SALES");
    EXPECT_EQ(row->text(2), "SCOTT");
    EXPECT_EQ(row->text(3), "TABLE");
    EXPECT_EQ(row->text(4), "HIGH");
    EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), 45);
    EXPECT_TRUE(window->lstImObject->isColumnHidden(8)) << "no PDB column outside a container root";

    row->setSelected(true);
    window->UpdateActions();
    EXPECT_TRUE(window->actImCancellation->isEnabled());
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("IM列ストアの設定を解除しますか？", IDYES);
        script.message("IM列ストアの設定を解除しました。", IDOK);
        window->CancelInMemory();
    }
    QStringList alters;
    for (const QString& text : log.texts()) {
        if (text.startsWith("ALTER"))
            alters.append(text);
    }
    EXPECT_EQ(alters, QStringList({ "ALTER TABLE SCOTT.IM_SALES NO INMEMORY" }));
    EXPECT_EQ(window->lstImObject->topLevelItemCount(), 0);
}

TEST_F(InMemoryWindowTest, ChangingInMemorySizeGoesToTheParameterFileAndSaysSoAfterTheStatement)
{
    TfrmObject* admin = kladmin();
    TfrmInMemoryMng* window = TfrmInMemoryMng::ShowWindow(*admin);
    ASSERT_NE(window, nullptr);
    const auto rows = window->lstImParam->findItems("inmemory_size", Qt::MatchExactly, 1);
    ASSERT_EQ(rows.size(), 1);
    window->lstImParam->setCurrentItem(rows[0]);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.input("inmemory_sizeの値を変更します。", QStringLiteral("100M"));
        script.message("再起動後に設定が反映されます。", IDOK);
        window->ChangeParameter();
    }
    EXPECT_TRUE(log.texts().contains("ALTER SYSTEM SET inmemory_size=100M SCOPE=SPFILE"));
    const auto after = window->lstImParam->findItems("inmemory_size", Qt::MatchExactly, 1);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0]->text(2), "104857600") << "the value kept for the next start";
}

TEST_F(InMemoryWindowTest, StatementsAndOutputsOfTheCommands)
{
    struct Case
    {
        int picture;
        bool materializedView;
        QString expected;
    };
    const Case cases[] = {
        { 45, false, "ALTER TABLE SCOTT.T NO INMEMORY" },
        { 61, false, "ALTER MATERIALIZED VIEW SCOTT.T NO INMEMORY" },
        { 69, false, "ALTER TABLESPACE T DEFAULT NO INMEMORY" },
        { 73, true, "ALTER MATERIALIZED VIEW SCOTT.T MODIFY PARTITION P1 NO INMEMORY" },
        { 129, false, "ALTER TABLE SCOTT.T MODIFY SUBPARTITION P1 NO INMEMORY" },
        { 46, false, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(imsql::NoInMemory(c.picture, "SCOTT", "T", "P1", c.materializedView), c.expected) << c.picture;
    EXPECT_EQ(imsql::ChangeParameter("inmemory_query", "ENABLE", false), "ALTER SYSTEM SET inmemory_query=ENABLE");
    EXPECT_EQ(imsql::ChangeParameter("x", "1", true), "ALTER SYSTEM SET x=1 DEFERRED");

    TklListView list;
    list.setHeaderLabels({ "A", "B" });
    new QTreeWidgetItem(&list, { "1", "tab\there" });
    new QTreeWidgetItem(&list, { "say \"hi\"", "line\r\nbreak" });
    EXPECT_EQ(listoutput::ListText(list, u'\t', true),
        "A\tB\r\n1\t\"tab\there\"\r\n\"say \"\"hi\"\"\"\t\"line\r\nbreak\"\r\n");
    EXPECT_EQ(listoutput::ListText(list, u',', false), "1,tab\there\r\n\"say \"\"hi\"\"\",\"line\r\nbreak\"\r\n");
}
