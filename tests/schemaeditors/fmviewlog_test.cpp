#include "schemafixture.h"

#include "controls/klstdctl.h"
#include "platform/db/records/dataset.h"
#include "schemaeditors/mviewlog/fmviewlog.h"
#include "support/dialogscript.h"

#include <QTabWidget>

TEST(MViewLogDdl, KeysStatementsAndTheLogTableNamedAsTheDictionaryNamesIt)
{
    EXPECT_EQ(MViewLogKey("NO", "YES"), mkPrimaryKey);
    EXPECT_EQ(MViewLogKey("YES", "NO"), mkRowid);
    EXPECT_EQ(MViewLogKey("YES", "YES"), mkBoth);
    EXPECT_EQ(MViewLogKey("NO", "NO"), mkNone);
    EXPECT_EQ(MViewLogCreateScript("S.T", { "TABLESPACE USERS" }, mkBoth, 190000),
        QStringList({ "CREATE MATERIALIZED VIEW LOG ON S.T", "TABLESPACE USERS", "WITH PRIMARY KEY, ROWID", "/" }));
    EXPECT_EQ(MViewLogCreateScript("T", {}, mkNone, 190000), QStringList({ "CREATE MATERIALIZED VIEW LOG ON T", "/" }));
    EXPECT_EQ(MViewLogCreateScript("T", {}, mkRowid, 73000), QStringList({ "CREATE MATERIALIZED VIEW LOG ON T", "/" }));
    EXPECT_TRUE(MViewLogAlterScript("S", "T", {}).isEmpty());
    EXPECT_EQ(MViewLogAlterScript("S", "T", { "PCTFREE 5" }),
        QStringList({ "ALTER MATERIALIZED VIEW LOG ON S.T", "PCTFREE 5", "/" }));
    EXPECT_EQ(MViewLogDropScript("S", "t"), QStringList({ "DROP MATERIALIZED VIEW LOG ON S.\"t\"", "/" }));
    EXPECT_EQ(MViewLogRowsSQL("Lo", "MLOG$_t", "S", "t"),
        "SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM \"Lo\".\"MLOG$_t\" A, S.\"t\" B WHERE A.M_ROW$$ = "
        "B.ROWID(+)");
    EXPECT_EQ(MViewLogTableSQL("S", "MLOG$_T"), "SELECT * FROM S.MLOG$_T");
}

class MViewLogEditorTest : public SchemaEditorTest
{
protected:
    static TfrmObject* adminWithLog()
    {
        TfrmObject* window = kladmin();
        window->ExecuteSQL("CREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT WITH PRIMARY KEY");
        return window;
    }
    static QStringList logRow(const QString& owner, const QString& master)
    {
        return adminRow(
            "SELECT ROWIDS, PRIMARY_KEY FROM DBA_MVIEW_LOGS WHERE LOG_OWNER = :1 AND MASTER = :2", { owner, master });
    }
};

TEST_F(MViewLogEditorTest, OpensALogWithItsKeysAndShowsItsRows)
{
    TfrmObject* window = adminWithLog();
    auto* editor = openEditor<TfrmMViewlog>(*window, 62, "SCOTT", "DEPT");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.DEPT @ KLDEMO");
    EXPECT_EQ(editor->cmbTableOwner->currentText(), "SCOTT");
    EXPECT_EQ(editor->cmbTableName->currentText(), "DEPT");
    EXPECT_EQ(editor->cmbKey->currentIndex(), int(mkPrimaryKey));
    EXPECT_FALSE(editor->Modified());

    window->ExecuteSQL("INSERT INTO SCOTT.DEPT (DEPTNO, DNAME) VALUES (91, 'LOGGED')");
    window->ExecuteSQL("COMMIT");
    editor->pagObject->setCurrentWidget(editor->tabLog);
    EXPECT_TRUE(editor->qryLog->isActive());
    EXPECT_GE(editor->qryLog->recordCount(), 1);
    EXPECT_FALSE(editor->actDelete->isEnabled());
}

TEST_F(MViewLogEditorTest, AnotherKeyOrTableRecreatesTheLog)
{
    TfrmObject* window = adminWithLog();
    auto* editor = openEditor<TfrmMViewlog>(*window, 62, "SCOTT", "DEPT");
    ASSERT_NE(editor, nullptr);
    editor->cmbKey->setCurrentIndex(mkBoth);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    const QStringList sent = ddlSent(log);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "DROP MATERIALIZED VIEW LOG ON SCOTT.DEPT");
    EXPECT_TRUE(sent[1].startsWith("CREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT"));
    EXPECT_TRUE(sent[1].endsWith("WITH PRIMARY KEY, ROWID"));
    EXPECT_EQ(logRow("SCOTT", "DEPT"), QStringList({ "YES", "YES" }));

    log.clear();
    editor->cmbTableName->setCurrentText("EMP");
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log).value(0), "DROP MATERIALIZED VIEW LOG ON SCOTT.DEPT");
    EXPECT_TRUE(logRow("SCOTT", "DEPT").isEmpty());
    EXPECT_EQ(logRow("SCOTT", "EMP"), QStringList({ "YES", "YES" }));
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.EMP @ KLDEMO");
}
