#include "connections/fobjectfixture.h"

#include "admin/recyclebin/dustboxsql.h"
#include "admin/recyclebin/fdustbox.h"
#include "controls/klcomctrls.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

class DustBoxWindowTest : public ConnectionWindowTest
{
protected:
    static TfrmDustBox* openDustBox(TfrmObject& connection) { return TfrmToolWindow::Open<TfrmDustBox>(connection); }

    static QTreeWidgetItem* row(TfrmDustBox& window, const QString& originalName, const QString& type)
    {
        for (int i = 0; i < window.lstDustBox->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = window.lstDustBox->topLevelItem(i);
            if (item->text(0) == originalName && item->text(4) == type)
                return item;
        }
        return nullptr;
    }

    // The statements sent that start with a word.
    static QStringList sent(const platform::db::StatementLog& log, const QString& word)
    {
        QStringList found;
        for (const QString& text : log.texts()) {
            if (text.startsWith(word))
                found.append(text);
        }
        return found;
    }

    static void select(TfrmDustBox& window, const QList<QTreeWidgetItem*>& rows)
    {
        window.lstDustBox->clearSelection();
        for (QTreeWidgetItem* r : rows)
            r->setSelected(true);
        // The first selected row in list order decides the commands: put the rows in the order given.
        for (int i = 0; i < rows.size(); ++i) {
            window.lstDustBox->takeTopLevelItem(window.lstDustBox->indexOfTopLevelItem(rows[i]));
            window.lstDustBox->insertTopLevelItem(i, rows[i]);
            rows[i]->setSelected(true);
        }
        window.UpdateActions();
    }
};

TEST_F(DustBoxWindowTest, RestoresTablesAndPurgesTablesAndIndexesOfTheSelection)
{
    TfrmObject* scottWindow = scott();
    scottWindow->ExecuteSQL("CREATE TABLE BIN_A (X NUMBER)");
    scottWindow->ExecuteSQL("INSERT INTO BIN_A VALUES (7)");
    scottWindow->ExecuteSQL("CREATE INDEX BIN_A_X ON BIN_A (X)");
    scottWindow->ExecuteSQL("CREATE TABLE BIN_B (X NUMBER)");
    scottWindow->ExecuteSQL("CREATE INDEX BIN_B_X ON BIN_B (X)");
    scottWindow->ExecuteSQL("DROP TABLE BIN_A");
    scottWindow->ExecuteSQL("DROP TABLE BIN_B");
    TfrmDustBox* window = openDustBox(*scottWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "ごみ箱 - SCOTT @ KLDEMO");
    ASSERT_EQ(window->lstDustBox->topLevelItemCount(), 4);
    QTreeWidgetItem* tableA = row(*window, "BIN_A", "TABLE");
    QTreeWidgetItem* indexB = row(*window, "BIN_B_X", "INDEX");
    ASSERT_TRUE(tableA && indexB);
    EXPECT_EQ(tableA->text(1), "SCOTT") << "no DBA role: the login user, in upper case";
    EXPECT_TRUE(tableA->text(2).startsWith("BIN$"));
    EXPECT_GT(tableA->text(11).toInt(), 0);
    EXPECT_TRUE(window->actAllPurge->isEnabled());

    // An index first: no restore; a table first: both.
    select(*window, { indexB, tableA });
    EXPECT_FALSE(window->actFlashBack->isEnabled());
    EXPECT_TRUE(window->actPurge->isEnabled());
    select(*window, { tableA, indexB });
    EXPECT_TRUE(window->actFlashBack->isEnabled());

    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを復元しますか？", IDNO);
        window->actFlashBackExecute();
    }
    EXPECT_TRUE(sent(log, "FLASHBACK").isEmpty());
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを復元しますか？", IDYES);
        script.message("オブジェクトが復元されました。", IDOK);
        window->actFlashBackExecute();
    }
    EXPECT_EQ(sent(log, "FLASHBACK"), QStringList({ "FLASHBACK TABLE SCOTT.BIN_A TO BEFORE DROP" }));
    EXPECT_EQ(scottWindow->OpenSQL("SELECT X FROM BIN_A").field(0).asString(), "7");
    scottWindow->qryExec->close();
    EXPECT_EQ(window->lstDustBox->topLevelItemCount(), 2) << "the list was read again";

    const QString indexBinName = row(*window, "BIN_B_X", "INDEX")->text(2);
    select(*window, { row(*window, "BIN_B_X", "INDEX") });
    log.clear();
    {
        testsupport::DialogScript script;
        script.message("オブジェクトをごみ箱から削除しますか？", IDYES);
        script.message("オブジェクトが削除されました。", IDOK);
        window->actPurgeExecute();
    }
    EXPECT_EQ(sent(log, "PURGE"), QStringList({ QStringLiteral("PURGE INDEX SCOTT.\"%1\"").arg(indexBinName) }));
    ASSERT_EQ(window->lstDustBox->topLevelItemCount(), 1);
    {
        testsupport::DialogScript script;
        script.message("よろしいですか？", IDYES);
        script.message("オブジェクトが削除されました。", IDOK);
        window->actAllPurgeExecute();
    }
    EXPECT_EQ(sent(log, "PURGE").last(), "PURGE RECYCLEBIN");
    EXPECT_EQ(window->lstDustBox->topLevelItemCount(), 0);
    EXPECT_FALSE(window->actAllPurge->isEnabled());
}

TEST_F(DustBoxWindowTest, AFailedRestoreReloadsTheListBeforeTheErrorReachesTheUser)
{
    TfrmObject* scottWindow = scott();
    for (const char* name : { "BIN_C", "BIN_D" }) {
        scottWindow->ExecuteSQL(QStringLiteral("CREATE TABLE %1 (X NUMBER)").arg(QLatin1String(name)));
        scottWindow->ExecuteSQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(name)));
    }
    scottWindow->ExecuteSQL("CREATE TABLE BIN_D (Y NUMBER)");
    TfrmDustBox* window = openDustBox(*scottWindow);
    ASSERT_NE(window, nullptr);
    select(*window, { row(*window, "BIN_C", "TABLE"), row(*window, "BIN_D", "TABLE") });
    testsupport::DialogScript script;
    script.message("オブジェクトを復元しますか？", IDYES);
    try {
        window->actFlashBackExecute();
        ADD_FAILURE() << "the name BIN_D is taken";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_EQ(e.code(), 38312);
    }
    ASSERT_EQ(window->lstDustBox->topLevelItemCount(), 1) << "BIN_C came back before the failure";
    EXPECT_EQ(window->lstDustBox->topLevelItem(0)->text(0), "BIN_D");
}

TEST_F(DustBoxWindowTest, ATableNamedByAReservedWordIsRestored)
{
    TfrmObject* scottWindow = scott();
    scottWindow->ExecuteSQL("CREATE TABLE \"SELECT\" (X NUMBER)");
    scottWindow->ExecuteSQL("DROP TABLE \"SELECT\"");
    TfrmDustBox* window = openDustBox(*scottWindow);
    ASSERT_NE(window, nullptr);
    QTreeWidgetItem* table = row(*window, "SELECT", "TABLE");
    ASSERT_NE(table, nullptr);
    select(*window, { table });
    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.message("オブジェクトを復元しますか？", IDYES).message("オブジェクトが復元されました。", IDOK);
    window->actFlashBackExecute();
    EXPECT_EQ(sent(log, "FLASHBACK"), QStringList({ "FLASHBACK TABLE SCOTT.\"SELECT\" TO BEFORE DROP" }));
    EXPECT_EQ(value(*logon("SCOTT", "tiger"), "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'SELECT'"), "1");
}

TEST(DustBoxSQL, NamesAreQuotedAsTheyNeed)
{
    EXPECT_EQ(dustboxsql::Purge(true, "SCOTT", "BIN$ab\"c$0"), "PURGE TABLE SCOTT.\"BIN$ab\"\"c$0\"");
    EXPECT_EQ(dustboxsql::Flashback("Mixed", "lower"), "FLASHBACK TABLE \"Mixed\".\"lower\" TO BEFORE DROP");
    EXPECT_EQ(dustboxsql::PurgeAll(true), "PURGE DBA_RECYCLEBIN");
    EXPECT_TRUE(dustboxsql::List(false).contains("'' OWNER"));
}
