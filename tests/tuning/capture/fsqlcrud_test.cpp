#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"
#include "tuning/capture/fsqlcrud.h"

#include <QCheckBox>
#include <QListWidget>

class SQLCRUDWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalTrcOption = {};
    }
    static void storeTraceFolder(TfrmObject& connection)
    {
        platform::db::Query& query = connection.OpenSQL("SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'");
        const QString folder = query.field(0).asString();
        query.close();
        GlobalTrcOption.Path = { "KLDEMO=" + folder + "/" };
    }
    static QList<QStringList> matrix(const TfrmSQLCRUD& window)
    {
        QList<QStringList> rows;
        for (int i = 0; i < window.lstCRUD->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window.lstCRUD->topLevelItem(i);
            rows.append({ row->text(0), row->text(1), row->text(2), row->text(3), row->text(4), row->text(5) });
        }
        return rows;
    }
};

TEST_F(SQLCRUDWindowTest, TracedStatementsShowWhichTablesTheyCreateReadUpdateAndDelete)
{
    TfrmObject* user = scott();
    storeTraceFolder(*user);
    user->ExecuteSQL("CREATE TABLE DEPT_COPY AS SELECT * FROM DEPT WHERE 1 = 0");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    user->ExecuteSQL("INSERT INTO DEPT_COPY SELECT * FROM DEPT");
    user->ExecuteSQL("SELECT DNAME FROM DEPT");
    user->ExecuteSQL("UPDATE EMP SET SAL = SAL WHERE DEPTNO = 10");
    user->ExecuteSQL("UPDATE EMP SET SAL = SAL WHERE DEPTNO = 20");
    user->ExecuteSQL("DELETE FROM BONUS");
    user->ExecuteSQL("BEGIN NULL; END;");
    user->ExecuteSQL("ROLLBACK");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");

    TfrmSQLCRUD* window = TfrmToolWindow::Open<TfrmSQLCRUD>(*user);
    EXPECT_EQ(window->windowTitle(), "テーブルアクセス表 - SCOTT @ KLDEMO");
    EXPECT_EQ(window->cmbOwner->currentText(), "SCOTT");
    ASSERT_GT(window->lstTable->count(), 1);
    EXPECT_EQ(window->lstTable->item(0)->text(), "*");
    EXPECT_EQ(window->lstTable->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(matrix(*window).isEmpty());

    window->Reload(window->actRefresh);
    const QList<QStringList> rows = matrix(*window);
    EXPECT_TRUE(
        rows.contains(QStringList { "DEPT_COPY", "*", "", "", "", "INSERT INTO DEPT_COPY SELECT * FROM DEPT" }));
    EXPECT_TRUE(rows.contains(QStringList { "DEPT", "", "F", "", "", "SELECT DNAME FROM DEPT" }));
    EXPECT_TRUE(rows.contains(QStringList { "EMP", "", "", "*", "", "UPDATE EMP SET SAL = SAL WHERE DEPTNO = 0" }))
        << "the two updates are one statement once masked";
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const QStringList& r) { return r[0] == "EMP"; }), 1);
    EXPECT_TRUE(rows.contains(QStringList { "BONUS", "", "", "", "*", "DELETE FROM BONUS" }));
    EXPECT_EQ(user->OpenSQL("SELECT COUNT(*) FROM PLAN_TABLE").field(0).asString(), "0")
        << "the plan rows are rolled back";
    user->qryExec->close();

    // Only DEPT checked; without masking the updates stay apart but touch no chosen table.
    window->lstTable->item(0)->setCheckState(Qt::Unchecked);
    for (int i = 1; i < window->lstTable->count(); ++i) {
        if (window->lstTable->item(i)->text() == "DEPT")
            window->lstTable->item(i)->setCheckState(Qt::Checked);
    }
    window->chkPerseSQL->setChecked(false);
    window->Reload(window->actRefresh);
    EXPECT_EQ(matrix(*window),
        (QList<QStringList> { { "DEPT", "", "F", "", "", "INSERT INTO DEPT_COPY SELECT * FROM DEPT" },
            { "DEPT", "", "F", "", "", "SELECT DNAME FROM DEPT" } }))
        << "the insert reads the table of its query";

    for (int i = 0; i < window->lstTable->count(); ++i)
        window->lstTable->item(i)->setCheckState(Qt::Unchecked);
    testsupport::DialogScript script;
    script.message("対象テーブルを選択して下さい。", IDOK);
    window->Reload(window->actRefresh);
    EXPECT_EQ(matrix(*window).size(), 2) << "the matrix stays as it was";
}

// The matrix of another user's statements: each is explained in the schema it was parsed in, so none is dropped.
TEST_F(SQLCRUDWindowTest, StatementsParsedInAnotherSchemaAreKept)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmObject* user = scott();
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    user->ExecuteSQL("SELECT DNAME FROM DEPT");
    user->ExecuteSQL("DELETE FROM BONUS");
    user->ExecuteSQL("ROLLBACK");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");

    TfrmSQLCRUD* window = TfrmToolWindow::Open<TfrmSQLCRUD>(*admin);
    window->cmbOwner->setCurrentText("SCOTT");
    window->Reload(window->actRefresh);
    const QList<QStringList> rows = matrix(*window);
    EXPECT_TRUE(rows.contains(QStringList { "DEPT", "", "F", "", "", "SELECT DNAME FROM DEPT" }));
    EXPECT_TRUE(rows.contains(QStringList { "BONUS", "", "", "", "*", "DELETE FROM BONUS" }));
    EXPECT_EQ(
        admin->OpenSQL("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL").field(0).asString(), "KLADMIN");
    admin->qryExec->close();
}

TEST_F(SQLCRUDWindowTest, APlanTableOptionThatIsNoNameIsRefusedBeforeUse)
{
    TfrmObject* user = scott();
    storeTraceFolder(*user);
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    user->ExecuteSQL("SELECT * FROM DEPT");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");
    GlobalOption.PlanTable = "PLAN_TABLE; DROP TABLE EMP";
    TfrmSQLCRUD* window = TfrmToolWindow::Open<TfrmSQLCRUD>(*user);
    {
        testsupport::DialogScript script;
        script.message("PLAN_TABLE; DROP TABLE EMPを使用できません。", IDOK);
        window->Reload(window->actRefresh);
    }
    EXPECT_EQ(window->lstCRUD->topLevelItemCount(), 0);
    EXPECT_EQ(user->OpenSQL("SELECT COUNT(*) FROM EMP").field(0).asString(), "14");
    user->qryExec->close();
}
