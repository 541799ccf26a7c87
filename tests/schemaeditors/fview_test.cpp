#include "schemafixture.h"

#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "controls/reports/xlsdef.h"
#include "schemaeditors/view/fview.h"
#include "schemaeditors/view/viewreport.h"
#include "shell/settings/klmrulist.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/xlsxreader.h"
#include "tableeditors/editor/dataconditions.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "workbench/rexplan.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

QString columnComment(const QString& owner, const QString& table, const QString& column)
{
    return SchemaEditorTest::adminRow(
        "SELECT COMMENTS FROM DBA_COL_COMMENTS WHERE OWNER = :1 AND TABLE_NAME = :2 AND COLUMN_NAME = :3",
        { owner, table, column })
        .value(0);
}

QString triggerStatus(const QString& owner, const QString& name)
{
    return SchemaEditorTest::adminRow(
        "SELECT STATUS FROM DBA_TRIGGERS WHERE OWNER = :1 AND TRIGGER_NAME = :2", { owner, name })
        .value(0);
}

int rowOf(const TklStringGrid& grid, const QString& column)
{
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cells(TfrmView::ccName, row) == column)
            return row;
    }
    return -1;
}

} // namespace

TEST(ViewDdl, TheColumnListWrapsAfterSeventyCharactersAndCommentsFollowTheQuery)
{
    TViewScript view;
    view.QualifiedName = "SCOTT.WIDE_V";
    for (int i = 1; i <= 12; ++i)
        view.ColumnList.append(QStringLiteral("COLUMN_%1").arg(i, 2, 10, QLatin1Char('0')));
    view.Text = "SELECT *\nFROM T";
    view.Comment = "It's wide";
    view.ColumnComments = { { "COLUMN_01", "first" }, { "COLUMN_02", "" } };
    const QStringList lines = ViewCreateScript(view);
    EXPECT_EQ(lines,
        QStringList({ "CREATE OR REPLACE VIEW SCOTT.WIDE_V",
            "    (COLUMN_01,COLUMN_02,COLUMN_03,COLUMN_04,COLUMN_05,COLUMN_06,COLUMN_07,",
            "    COLUMN_08,COLUMN_09,COLUMN_10,COLUMN_11,COLUMN_12)", "AS", "SELECT *", "FROM T", "/",
            "COMMENT ON TABLE SCOTT.WIDE_V IS 'It''s wide'", "/", "COMMENT ON COLUMN SCOTT.WIDE_V.COLUMN_01 IS 'first'",
            "/" }));

    TViewScript plain;
    plain.QualifiedName = "V";
    plain.Force = true;
    plain.Text = "SELECT 1 X FROM DUAL";
    EXPECT_EQ(
        ViewCreateScript(plain), QStringList({ "CREATE OR REPLACE FORCE VIEW V AS", "SELECT 1 X FROM DUAL", "/" }));

    const QString emptied;
    EXPECT_EQ(ViewCommentScript("S.V", &emptied, { { "a b", "" } }),
        QStringList({ "COMMENT ON TABLE S.V IS ''", "/", "COMMENT ON COLUMN S.V.\"a b\" IS ''", "/" }));
    EXPECT_TRUE(ViewCommentScript("S.V", nullptr, {}).isEmpty());
}

class ViewEditorTest : public SchemaEditorTest
{
protected:
    void SetUp() override
    {
        SchemaEditorTest::SetUp();
        RegisterTableScriptGenerators(connectionsHooks());
    }
};

TEST_F(ViewEditorTest, OpensAViewWithItsColumnsAndItsScript)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "VIEW - SCOTT.EMP_DEPT_V @ KLDEMO");
    EXPECT_EQ(editor->mnuObject->title(), "VIEW(&O)");
    EXPECT_EQ(editor->txtComment->text(), "社員と部門");
    EXPECT_EQ(editor->grdColumn->RowCount(), 7);
    EXPECT_EQ(editor->grdColumn->Cells(TfrmView::ccName, 1), "EMPNO");
    EXPECT_EQ(editor->grdColumn->Cells(TfrmView::ccType, 2), "VARCHAR2");
    EXPECT_EQ(editor->grdColumn->Cells(TfrmView::ccLength, 2), "10");
    EXPECT_FALSE(editor->Modified());

    editor->pagObject->setCurrentWidget(editor->tabSource);
    const QStringList lines = editor->txtSQL->Lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), "CREATE OR REPLACE VIEW SCOTT.EMP_DEPT_V AS");
    EXPECT_TRUE(lines.contains("COMMENT ON TABLE SCOTT.EMP_DEPT_V IS '社員と部門'"));

    EXPECT_EQ(TfrmView::GetScript(*window, "SCOTT", "EMP_DEPT_V", "SALES", "COPY_V").first(),
        "CREATE OR REPLACE VIEW SALES.COPY_V AS");
    EXPECT_TRUE(TfrmView::GetScript(*window, "SCOTT", "EMP_DEPT_V", "SALES", "COPY_V")
                    .contains("COMMENT ON TABLE SALES.COPY_V IS '社員と部門'"));
    EXPECT_TRUE(TfrmView::GetScript(*window, "SCOTT", "NO_SUCH_V").isEmpty());
}

TEST_F(ViewEditorTest, AChangedColumnCommentIsAppliedAndADisabledTriggerStaysDisabled)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TRIGGER EMP_DEPT_V_IO INSTEAD OF UPDATE ON EMP_DEPT_V FOR EACH ROW BEGIN NULL; END;");
    window->ExecuteSQL("ALTER TRIGGER EMP_DEPT_V_IO DISABLE");
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V");
    ASSERT_NE(editor, nullptr);
    const int row = rowOf(*editor->grdColumn, "ENAME");
    ASSERT_GT(row, 0);
    editor->grdColumn->SetEditText(TfrmView::ccComment, row, "氏名");
    EXPECT_TRUE(editor->Modified());
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    const QStringList sent = ddlSent(log);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(), "COMMENT ON COLUMN SCOTT.EMP_DEPT_V.ENAME IS '氏名'");
    EXPECT_TRUE(sent.contains("ALTER TRIGGER SCOTT.EMP_DEPT_V_IO DISABLE"));
    EXPECT_EQ(columnComment("SCOTT", "EMP_DEPT_V", "ENAME"), "氏名");
    EXPECT_EQ(triggerStatus("SCOTT", "EMP_DEPT_V_IO"), "DISABLED");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(ViewEditorTest, ATriggerWithoutAScriptIsNamedAndNothingRunsUnlessTheUserGoesOn)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TRIGGER EMP_DEPT_V_IO INSTEAD OF UPDATE ON EMP_DEPT_V FOR EACH ROW BEGIN NULL; END;");
    connectionsHooks().scriptGenerators.erase(57);
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V");
    ASSERT_NE(editor, nullptr);
    editor->txtComment->setText("");
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("TRIGGER SCOTT.EMP_DEPT_V_IO", IDNO);
        editor->Compile(nullptr);
    }
    EXPECT_TRUE(ddlSent(log).isEmpty());
    EXPECT_TRUE(editor->Modified());
}

TEST_F(ViewEditorTest, ANewViewStartsFromItsTemplateOnTheSourcePage)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "VIEW - 新規");
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabDefine)));
    editor->txtName->setText("DEPT_NAMES_V");
    editor->txtNameExit(editor->txtName);
    EXPECT_EQ(editor->txtSQL->Lines(), QStringList({ "CREATE VIEW SCOTT.DEPT_NAMES_V AS", "SELECT" }));
    editor->txtSQL->SetLines({ "CREATE VIEW SCOTT.DEPT_NAMES_V AS", "SELECT DNAME FROM DEPT" });
    editor->Compile(nullptr);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "VIEW - SCOTT.DEPT_NAMES_V @ KLDEMO");
    EXPECT_EQ(TfrmView::GetScript(*window, "SCOTT", "DEPT_NAMES_V").value(1), "SELECT DNAME FROM DEPT");
}

TEST_F(ViewEditorTest, ANameTypedAfterTheSchemaWasLeftReachesTheSourceAndTheViewIsCreated)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "");
    ASSERT_NE(editor, nullptr);
    editor->cmbSchema->setFocus(Qt::TabFocusReason);
    editor->txtName->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(editor->txtSQL->Lines().value(0), "CREATE VIEW SCOTT.\"\" AS");
    QTest::keyClicks(editor->txtName, "DEPT_NAMES_V");
    editor->txtSQL->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(editor->txtSQL->Lines(), QStringList({ "CREATE VIEW SCOTT.DEPT_NAMES_V AS", "SELECT" }));
    editor->txtSQL->SetLines({ "CREATE VIEW SCOTT.DEPT_NAMES_V AS", "SELECT DNAME FROM DEPT" });
    editor->Compile(nullptr);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_VIEWS WHERE OWNER = 'SCOTT' AND VIEW_NAME = 'DEPT_NAMES_V'", {}),
        QStringList({ "1" }));
}

TEST_F(ViewEditorTest, GenerateCommandStandsAfterDeleteAndOpensTheGeneratorForTheView)
{
    TfrmObject* window = scott();
    QStringList opened;
    shellHooks().windowOpeners[QStringLiteral("actDataGenerate")]
        = [&opened](QWidget*, const QStringList& args) { opened = args; };
    const auto unregister = qScopeGuard([] { shellHooks().windowOpeners.erase(QStringLiteral("actDataGenerate")); });
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V");
    ASSERT_NE(editor, nullptr);
    const QList<QAction*> menu = editor->mnuObject->actions();
    ASSERT_GE(menu.size(), 4);
    EXPECT_EQ(menu[2], editor->actDataGenerate);
    EXPECT_TRUE(menu[3]->isSeparator());
    EXPECT_TRUE(editor->actDataGenerate->isEnabled());
    editor->actDataGenerate->trigger();
    EXPECT_EQ(opened, (QStringList { "SCOTT", "EMP_DEPT_V" }));
}

TEST_F(ViewEditorTest, DataPageSelectsTheViewsColumnsAsTheyAreWithConditionsAndSortOrder)
{
    TfrmObject* window = scott();
    platform::db::StatementLog log;
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V", omData);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabData);
    EXPECT_EQ(editor->pagObject->tabText(editor->pagObject->indexOf(editor->tabData)), "データ");
    EXPECT_EQ(editor->pagObject->tabText(editor->pagObject->indexOf(editor->tabExplan)), "実行計画");
    EXPECT_TRUE(log.texts().contains(R"(SELECT * FROM (SELECT "EMPNO", "ENAME", "JOB", "SAL", "DNAME", "LOC" FROM )"
                                     R"("SCOTT"."EMP_DEPT_V") WHERE ROWNUM <= 1000)"))
        << log.texts().join('\n').toStdString();
    EXPECT_EQ(editor->fraData->dataSet().recordCount(), 14);
    EXPECT_EQ(editor->fraData->TableName, "SCOTT.EMP_DEPT_V");
    EXPECT_FALSE(editor->actDelete->isEnabled());

    TklStringGrid& where = *editor->pnlWhere->grdWhere;
    ASSERT_EQ(where.RowCount(), 7);
    EXPECT_EQ(where.Cells(cdColumn, 5), "DNAME");
    where.setCells(cdEqual, 5, "SALES");
    where.setCells(cdLower, 4, "1250");
    where.setCells(cdUpper, 4, "1600");
    where.setCells(cdSort, 4, "2");
    where.setCells(cdSort, 1, "desc 1");
    log.clear();
    editor->Reload(nullptr);
    EXPECT_EQ(where.Cells(cdEqual, 5), "'SALES'");
    EXPECT_EQ(where.Cells(cdSort, 1), "1 DESC");
    EXPECT_EQ(where.Cells(cdSort, 4), "2");
    EXPECT_TRUE(log.texts().contains(R"(SELECT * FROM (SELECT "EMPNO", "ENAME", "JOB", "SAL", "DNAME", "LOC" FROM )"
                                     R"("SCOTT"."EMP_DEPT_V" WHERE SAL BETWEEN 1250 AND 1600 AND DNAME = 'SALES'  )"
                                     R"(ORDER BY EMPNO DESC,SAL) WHERE ROWNUM <= 1000)"))
        << log.texts().join('\n').toStdString();
    // ALLEN 1600, WARD 1250, MARTIN 1250, TURNER 1500
    ASSERT_EQ(editor->fraData->dataSet().recordCount(), 4);
    EXPECT_EQ(editor->fraData->dataSet().displayText(0, 1), "TURNER");
    EXPECT_FALSE(editor->Modified());

    {
        testsupport::DialogScript script;
        script.message("クリップボードに出力しました。", IDOK);
        editor->pnlWhere->btnExecSQL->trigger();
    }
    EXPECT_EQ(QApplication::clipboard()->text(),
        R"(SELECT "EMPNO", "ENAME", "JOB", "SAL", "DNAME", "LOC" FROM "SCOTT"."EMP_DEPT_V" WHERE SAL BETWEEN 1250 )"
        R"(AND 1600 AND DNAME = 'SALES'  ORDER BY EMPNO DESC,SAL)");
}

TEST_F(ViewEditorTest, CloseAttemptClosesTheDataPageResultAndACancelledCloseCanShowItAgain)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V", omData);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->fraData->dataSet().isActive());
    editor->SetModified(true);
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。コンパイルしますか？", IDCANCEL);
        EXPECT_FALSE(editor->CloseQuery());
    }
    EXPECT_FALSE(editor->fraData->dataSet().isActive());
    EXPECT_EQ(editor->fraData->grdData1->dataSet(), nullptr);

    {
        testsupport::DialogScript script;
        script.message("全ての変更を取り消しますか？", IDYES);
        editor->Reload(nullptr);
    }
    EXPECT_EQ(editor->fraData->grdData1->dataSet(), &editor->fraData->dataSet());
    EXPECT_EQ(editor->fraData->grdData1->model()->rowCount(), 14);
}

TEST_F(ViewEditorTest, FreeConditionHistoryAndBindVariablesOfTheDataPage)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V", omData);
    ASSERT_NE(editor, nullptr);
    TDataConditionPanel& panel = *editor->pnlWhere;
    panel.cmbWhere->setCurrentText("SAL >= :LOW");
    editor->Reload(nullptr);
    ASSERT_TRUE(panel.grdParam->isVisibleTo(editor));
    EXPECT_EQ(panel.grdParam->Cells(0, 1), "LOW");
    EXPECT_FALSE(editor->fraData->dataSet().isActive());
    panel.grdParam->setCells(1, 1, "3000");
    editor->Reload(nullptr);
    // SCOTT 3000, KING 5000, FORD 3000
    EXPECT_EQ(editor->fraData->dataSet().recordCount(), 3);

    panel.cmbWhere->setCurrentText("JOB = 'CLERK'");
    editor->Reload(nullptr);
    EXPECT_FALSE(panel.grdParam->isVisibleTo(editor));
    EXPECT_EQ(editor->fraData->dataSet().recordCount(), 4);
    panel.cmbWhere->setCurrentText("SAL >= :LOW");
    panel.txtRecord->setText("");
    editor->Reload(nullptr);
    QStringList history;
    LoadMruList("SCOTT", "EMP_DEPT_V", history);
    EXPECT_EQ(history, QStringList({ "SAL >= :LOW", "JOB = 'CLERK'" }));

    panel.txtRecord->setText("0");
    {
        testsupport::DialogScript script;
        script.message("表示件数には1以上の整数を入力して下さい。", IDOK);
        editor->Reload(nullptr);
    }
}

TEST_F(ViewEditorTest, ExplainPageShowsThePlanOfTheDataPagesSelectWithTheSameConditions)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V", omData);
    ASSERT_NE(editor, nullptr);
    editor->pnlWhere->grdWhere->setCells(cdEqual, 1, "7788");
    platform::db::StatementLog log;
    editor->pagObject->setCurrentWidget(editor->tabExplan);
    EXPECT_EQ(editor->pnlWhere->parentWidget(), editor->splExplan);
    EXPECT_FALSE(editor->fraExplan->lstStat->isVisibleTo(editor));
    const QString explained = log.texts().filter("EXPLAIN PLAN").value(0);
    EXPECT_TRUE(explained.contains(R"( FOR SELECT "EMPNO", "ENAME", "JOB", "SAL", "DNAME", "LOC" FROM )"
                                   R"("SCOTT"."EMP_DEPT_V" WHERE EMPNO = 7788)"))
        << explained.toStdString();
    EXPECT_GT(editor->fraExplan->lstPlan->topLevelItemCount(), 0);
    EXPECT_FALSE(editor->Modified());

    editor->pagObject->setCurrentWidget(editor->tabData);
    EXPECT_EQ(editor->pnlWhere->parentWidget(), editor->splWhere);
    EXPECT_EQ(editor->fraData->dataSet().recordCount(), 1);
}

TEST_F(ViewEditorTest, ReportItemsOfTheWindowWriteTheViewDefinitionReport)
{
    QDir(ReportDefinitionFolder()).removeRecursively();
    TReportDefinition definition;
    definition.BodyTop = 3;
    definition.BodyCount = 1;
    definition.Type = rtView;
    definition.Header = { { 1, 1, rtViewName }, { 1, 2, rtComment } };
    definition.Body = { { 1, 1, rtSeq }, { 1, 2, rtColumnName } };
    WriteReportDefinition("views", definition);
    WriteReportDefinition("views 2", definition);
    QTemporaryDir out;
    GlobalOption.ExcelExt = ".XLSX";
    GlobalOption.ExcelDir = out.path() + u'/';

    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmView>(*window, 47, "SCOTT", "EMP_DEPT_V");
    ASSERT_NE(editor, nullptr);
    for (QMenu* menu : { editor->mnuObject, editor->actOutput->menu() })
        emit menu->aboutToShow();
    // from the last definition to the first
    QStringList captions;
    QAction* item = nullptr;
    for (QAction* action : editor->mnuObject->actions()) {
        if (action->text().startsWith("views"))
            captions.append(action->text());
        if (action->text() == "views")
            item = action;
    }
    EXPECT_EQ(captions, QStringList({ "views 2", "views" }));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    const QString file = out.path() + "/report.xlsx";
    {
        testsupport::DialogScript script;
        script.saveFile("名前を付けて保存", file);
        script.message("ファイルが出力されました。", IDOK);
        item->trigger();
    }
    QString error;
    const QJsonObject book = testsupport::ReadWorkbook(file, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QString sheet = book["sheets"].toArray().at(0).toObject().value("name").toString();
    const auto cell = [&](const char* ref) { return testsupport::SheetCell(book, sheet, ref).value("value"); };
    EXPECT_EQ(cell("A1").toString(), "EMP_DEPT_V");
    EXPECT_EQ(cell("B1").toString(), "社員と部門");
    EXPECT_EQ(cell("B3").toString(), "EMPNO");
    EXPECT_EQ(cell("B8").toString(), "LOC");
    EXPECT_EQ(GlobalOption.ExcelDir, out.path() + u'/');
    QDir(ReportDefinitionFolder()).removeRecursively();
}
