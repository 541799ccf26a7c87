#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klappvalues.h"
#include "support/dialogscript.h"
#include "support/xlsxreader.h"
#include "workbench/rexplan.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace {

// A window of the window base holding the frame, bound to a connection window.
class PlanWindow : public TklForm
{
public:
    explicit PlanWindow(QWidget* owner)
        : TklForm(owner)
    {
        fraExplan = new TfraExplan(this);
    }
    TfraExplan* fraExplan = nullptr;
};

QString statistic(const TfraExplan& frame, int row)
{
    return frame.lstStat->topLevelItem(row)->text(1);
}

} // namespace

class ExplainFrameTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.PlanTable = "PLAN_TABLE";
        GlobalOption.PlanTableID = "ZKL";
        connection = kladmin();
        window = TklForm::Create<PlanWindow>(connection);
        frame = window->fraExplan;
    }

    TfrmObject* connection = nullptr;
    PlanWindow* window = nullptr;
    TfraExplan* frame = nullptr;
};

TEST_F(ExplainFrameTest, ShowsThePlanTreeAndTheStatisticsOfAQuery)
{
    frame->SetSQL("SELECT * FROM SCOTT.EMP ORDER BY SAL");
    frame->ShowData();
    ASSERT_EQ(frame->lstPlan->topLevelItemCount(), 1);
    const QTreeWidgetItem* root = frame->lstPlan->topLevelItem(0);
    EXPECT_EQ(root->text(0), "SELECT STATEMENT");
    EXPECT_EQ(root->text(1), "OPTIMIZER_MODE = ALL_ROWS");
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "SORT ORDER BY");
    const QTreeWidgetItem* scan = root->child(0)->child(0);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->text(0), "TABLE ACCESS FULL");
    EXPECT_EQ(scan->text(1), "SCOTT.EMP");
    EXPECT_EQ(scan->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(frame->lstPlan->HeaderControl(), frame->hedPlan) << "the columns are named above the tree";
    EXPECT_EQ(frame->PlanText(u','),
        "SELECT STATEMENT,OPTIMIZER_MODE = ALL_ROWS," + root->text(2) + "," + root->text(3) + "\r\n  ┗SORT ORDER BY,,"
            + root->child(0)->text(2) + "," + root->child(0)->text(3) + "\r\n    ┗TABLE ACCESS FULL,SCOTT.EMP,"
            + scan->text(2) + "," + scan->text(3) + "\r\n");

    EXPECT_EQ(statistic(*frame, 10), "14");
    EXPECT_GT(statistic(*frame, 2).toLongLong(), 0) << "consistent gets";
    EXPECT_GT(statistic(*frame, 5).toLongLong(), 0) << "bytes sent";
    // The plan table keeps nothing of the frame's.
    EXPECT_EQ(value(connection->dbsMain, "SELECT COUNT(*) FROM PLAN_TABLE"), "0");
}

TEST_F(ExplainFrameTest, DmlIsCountedAndUndoneDdlIsNeverRun)
{
    frame->SetSQL("DELETE FROM SCOTT.EMP WHERE DEPTNO = 10");
    frame->ShowData();
    EXPECT_EQ(statistic(*frame, 10), "3");
    EXPECT_EQ(value(connection->dbsMain, "SELECT COUNT(*) FROM SCOTT.EMP"), "14");

    // Pending work of the session stays pending: a CREATE is explained at most, never run.
    connection->ExecuteSQL("INSERT INTO SCOTT.DEPT VALUES (99, 'PENDING', 'X')");
    frame->SetSQL("CREATE INDEX SCOTT.IX_ENAME ON SCOTT.EMP (ENAME)");
    frame->ShowStat();
    EXPECT_EQ(statistic(*frame, 10), "");
    EXPECT_EQ(value(connection->dbsMain, "SELECT COUNT(*) FROM ALL_INDEXES WHERE INDEX_NAME = 'IX_ENAME'"), "0");
    connection->ExecuteSQL("ROLLBACK");
    EXPECT_EQ(value(connection->dbsMain, "SELECT COUNT(*) FROM SCOTT.DEPT WHERE DEPTNO = 99"), "0");
}

TEST_F(ExplainFrameTest, APlanOrAMeasuredStatementLeavesNoTransactionForOthersToWaitOn)
{
    const auto other = logon("SCOTT", "tiger");
    for (const QString sql : { "SELECT * FROM SCOTT.EMP", "UPDATE SCOTT.EMP SET SAL = SAL + 1 WHERE EMPNO = 7369" }) {
        frame->SetSQL(sql);
        frame->ShowData();
        EXPECT_GT(frame->lstPlan->topLevelItemCount(), 0) << sql.toStdString();
        EXPECT_FALSE(connection->MainConnection().inTransaction()) << sql.toStdString();
        EXPECT_EQ(oraCode([&] { exec(*other, "UPDATE EMP SET COMM = COMM WHERE EMPNO = 7499"); }), 0)
            << sql.toStdString();
        EXPECT_EQ(oraCode([&] { exec(*other, "DELETE FROM PLAN_TABLE"); }), 0) << sql.toStdString();
        other->commit();
    }
    EXPECT_EQ(value(*other, "SELECT SAL FROM EMP WHERE EMPNO = 7369"), "800");
}

TEST_F(ExplainFrameTest, AnUnusablePlanTableOptionIsReportedAndNeverSent)
{
    for (const QString& option : { QString("PLAN_TABLE WHERE 1=1; DROP TABLE SCOTT.EMP"), QString("NO_SUCH_TABLE") }) {
        GlobalOption.PlanTable = option;
        frame->SetSQL("SELECT * FROM DUAL");
        testsupport::DialogScript script;
        script.message(option + "を使用できません。", IDOK);
        frame->ShowPlan();
        EXPECT_EQ(frame->lstPlan->topLevelItemCount(), 0);
    }
    EXPECT_EQ(value(connection->dbsMain, "SELECT COUNT(*) FROM SCOTT.EMP"), "14");
}

TEST_F(ExplainFrameTest, StatisticsNeedTheDictionaryRole)
{
    TfrmObject* scottWindow = scott();
    auto* scottPlans = TklForm::Create<PlanWindow>(scottWindow);
    scottPlans->fraExplan->SetSQL("SELECT * FROM EMP");
    testsupport::DialogScript script;
    script.message("権限が不足している為、情報を表示する事が出来ません。", IDOK);
    scottPlans->fraExplan->ShowData();
    EXPECT_GT(scottPlans->fraExplan->lstPlan->topLevelItemCount(), 0);
    EXPECT_TRUE(script.done());
    // said once: the next run shows the plan without asking again, until the statistics are switched on
    EXPECT_FALSE(scottPlans->fraExplan->btnStat->isChecked());
    scottPlans->fraExplan->lstPlan->clear();
    scottPlans->fraExplan->ShowData();
    EXPECT_GT(scottPlans->fraExplan->lstPlan->topLevelItemCount(), 0);
}

TEST(ExplainFrame, AFrameOutsideAWindowOfAConnectionDoesNothing)
{
    TfraExplan frame(nullptr);
    frame.SetSQL("SELECT * FROM DUAL");
    EXPECT_THROW(frame.ShowData(), EAbort);
}

TEST_F(ExplainFrameTest, ThePlanGoesIntoAWorkbookAsTheCopyLaysItOut)
{
    frame->SetSQL("SELECT * FROM SCOTT.EMP ORDER BY SAL");
    frame->ShowData();
    GlobalOption.ExcelExt = ".XLSX";
    ExcelFileFilter = QStringLiteral("Excelファイル(*.xlsx)|*.xlsx");
    GlobalOption.ExcelDir = m_dir->path() + "/plans";
    const QString file = m_dir->path() + "/plans/PLAN";
    testsupport::DialogScript script;
    script.expect(TModalKind::SaveFile, "名前を付けて保存", [&](const TModalPrompt& prompt) {
        EXPECT_EQ(prompt.value, "EXECUTEPLAN.xlsx");
        TModalAnswer answer;
        answer.result = 1;
        answer.files = QStringList { file };
        return answer;
    });
    script.message("ファイルに出力しました。", IDOK);
    frame->btnExcelClick();
    QString error;
    const QJsonObject book = testsupport::ReadWorkbook(file + ".xlsx", &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    EXPECT_EQ(
        testsupport::SheetCell(book, "Sheet1", "A1").value("value").toString(), frame->lstPlan->headerItem()->text(0));
    EXPECT_EQ(testsupport::SheetCell(book, "Sheet1", "A4").value("value").toString(), "    ┗TABLE ACCESS FULL");
    EXPECT_EQ(testsupport::SheetCell(book, "Sheet1", "B4").value("value").toString(), "SCOTT.EMP");
    EXPECT_EQ(GlobalOption.ExcelDir, QFileInfo(file).absolutePath() + "/");
}
