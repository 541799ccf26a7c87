// The view-definition report of the connection window's report command.
#include "connections/fobjectfixture.h"

#include "controls/reports/xlsdef.h"
#include "controls/reports/xlsreport.h"
#include "schemaeditors/view/viewreport.h"
#include "support/xlsxreader.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

class ViewReportTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        QDir(ReportDefinitionFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(ReportDefinitionFolder()).removeRecursively();
        ConnectionWindowTest::TearDown();
    }
    QTemporaryDir out;
};

TEST_F(ViewReportTest, OneRecordPerColumnAndTheScriptInItsCell)
{
    TfrmObject* window = scott();
    for (const char* statement : { "CREATE VIEW V_RPT AS SELECT DEPTNO, DNAME FROM DEPT",
             "COMMENT ON TABLE V_RPT IS '部門'", "COMMENT ON COLUMN V_RPT.DNAME IS '=名前'" })
        window->ExecuteSQL(statement);
    TReportDefinition definition;
    definition.BodyTop = 4;
    definition.BodyCount = 1;
    definition.Type = rtView;
    definition.Header = { { 1, 1, rtViewName }, { 1, 2, rtComment }, { 2, 1, rtDDL }, { 1, 3, rtTableName } };
    definition.Body = { { 1, 1, rtSeq }, { 1, 2, rtColumnName }, { 1, 3, rtComment }, { 1, 4, rtIsPrimaryKey } };
    WriteReportDefinition("views", definition);
    const QString file = out.path() + "/v.xlsx";
    RunViewReport(*window, "SCOTT", "V_RPT", [&](const TViewReportSource& source) {
        WriteReportWorkbook(
            "views", file, [&](platform::excel::Worksheet& sheet) { WriteViewReportSheet(source, "views", sheet); });
    });

    QString error;
    const QJsonObject book = testsupport::ReadWorkbook(file, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QString sheet = book["sheets"].toArray().at(0).toObject().value("name").toString();
    const auto cell = [&](const char* ref) { return testsupport::SheetCell(book, sheet, ref).value("value"); };
    EXPECT_EQ(cell("A1").toString(), "V_RPT");
    EXPECT_EQ(cell("B1").toString(), "部門");
    EXPECT_TRUE(cell("C1").isUndefined()) << "a table item is not written in a view report";
    const QString script = cell("A2").toString();
    EXPECT_TRUE(script.startsWith("CREATE OR REPLACE VIEW SCOTT.V_RPT\r\n    (DEPTNO,DNAME)\r\nAS\r\n"))
        << script.toStdString();
    EXPECT_TRUE(script.endsWith("COMMENT ON COLUMN SCOTT.V_RPT.DNAME IS '=名前'\r\n/\r\n")) << script.toStdString();
    EXPECT_EQ(cell("A4").toDouble(), 1);
    EXPECT_EQ(cell("B4").toString(), "DEPTNO");
    EXPECT_EQ(cell("A5").toDouble(), 2);
    EXPECT_EQ(cell("C5").toString(), "=名前");
    EXPECT_TRUE(cell("D4").isUndefined());
    EXPECT_TRUE(cell("A6").isUndefined());
}

} // namespace
