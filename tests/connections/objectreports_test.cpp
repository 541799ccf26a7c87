// The report command of a connection window: the object-list report of the selected objects.
#include "fobjectfixture.h"

#include "connections/commands/objectreports.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "controls/reports/reportmenu.h"
#include "controls/reports/xlsdef.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "support/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ObjectReportsTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        QDir(ReportDefinitionFolder()).removeRecursively();
        GlobalOption.TreeSort = 0;
        GlobalOption.ExcelExt = ".XLSX";
        GlobalOption.ExcelDir = out.path() + u'/';
        TReportDefinition definition;
        definition.BodyTop = 3;
        definition.BodyCount = 1;
        definition.Type = rtObject;
        definition.Header = { { 1, 1, rtObjectType }, { 1, 2, rtSchema } };
        definition.Body = { { 1, 1, rtSeq }, { 1, 2, rtObjectName }, { 2, 2, rtCreateDate }, { 2, 3, rtUpdateDate },
            { 1, 3, rtComment } };
        WriteReportDefinition("objects", definition);
    }
    void TearDown() override
    {
        QDir(ReportDefinitionFolder()).removeRecursively();
        ConnectionWindowTest::TearDown();
    }

    QTemporaryDir out;
};

TEST_F(ObjectReportsTest, SelectedTablesGoIntoOneSheetNumberedInNameOrder)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("COMMENT ON TABLE EMP IS '=社員'");
    selectListed(*form, "TABLE", { "EMP", "DEPT" });
    const QString file = out.path() + "/report.xlsx";
    {
        testsupport::DialogScript script;
        script.saveFile("名前を付けて保存", file);
        script.message("objects の出力が完了しました。", IDOK);
        TObjectReports(*form).ReportClick("objects", 0);
    }
    EXPECT_EQ(form->SelectedObjectCount(), 0) << "the selection is consumed";
    EXPECT_EQ(GlobalOption.ExcelDir, out.path() + u'/');

    QString error;
    const QJsonObject book = testsupport::ReadWorkbook(file, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].toObject().value("name").toString(), "TABLE.SCOTT");
    const auto cell = [&](const char* ref) { return testsupport::SheetCell(book, "TABLE.SCOTT", ref); };
    EXPECT_EQ(cell("A1").value("value").toString(), "TABLE");
    EXPECT_EQ(cell("B1").value("value").toString(), "SCOTT");
    EXPECT_EQ(cell("A3").value("value").toDouble(), 1);
    EXPECT_EQ(cell("B3").value("value").toString(), "DEPT");
    EXPECT_EQ(cell("B4").value("type").toString(), "d");
    EXPECT_EQ(cell("A5").value("value").toDouble(), 2);
    EXPECT_EQ(cell("B5").value("value").toString(), "EMP");
    EXPECT_EQ(cell("C5").value("type").toString(), "s");
    EXPECT_EQ(cell("C5").value("value").toString(), "=社員");
}

TEST_F(ObjectReportsTest, KindsGetSheetsOfTheirOwnBeforeTheFirstGroup)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE VIEW V_REPORT AS SELECT * FROM DEPT");
    selectListed(*form, QString(), { "V_REPORT", "EMP", "DEPT" });
    ASSERT_EQ(form->SelectedObjectCount(), 3);
    const QString file = out.path() + "/all.xlsx";
    TObjectReports(*form).OutputExcelReport("objects", file);

    const QJsonObject book = testsupport::ReadWorkbook(file);
    QStringList names;
    for (const QJsonValue& sheet : book["sheets"].toArray())
        names.append(sheet.toObject().value("name").toString());
    EXPECT_EQ(names, (QStringList { "VIEW.SCOTT", "TABLE.SCOTT" }));
    EXPECT_EQ(testsupport::SheetCell(book, "VIEW.SCOTT", "B3").value("value").toString(), "V_REPORT");
    EXPECT_EQ(testsupport::SheetCell(book, "VIEW.SCOTT", "A1").value("value").toString(), "VIEW");
    EXPECT_EQ(testsupport::SheetCell(book, "TABLE.SCOTT", "B5").value("value").toString(), "EMP");
    EXPECT_EQ(testsupport::SheetCell(book, "TABLE.SCOTT", "A7").value("value").toString(), QString());
}

TEST_F(ObjectReportsTest, MainReportMenuListsTheDefinitionsAndTheWindowsMenuCopiesThem)
{
    TReportDefinition tables;
    tables.BodyTop = tables.BodyCount = 1;
    tables.Type = rtTable;
    tables.OutputType = 1;
    WriteReportDefinition("Tables", tables);
    SetReportList();
    const QList<TReportMenuItem> items = ReportMenuItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Caption, "objects");
    EXPECT_EQ(items[0].Tag, 0);
    EXPECT_EQ(items[1].Caption, "Tables");
    EXPECT_EQ(items[1].Tag, 2);

    TfrmObject* form = scott();
    QMenu copy;
    FillReportMenu(copy, *form);
    ASSERT_EQ(copy.actions().size(), 2);
    EXPECT_EQ(copy.actions()[1]->text(), "Tables");
    // a definition removed from the folder leaves the menus at the next rebuild
    QFile::remove(ReportDefinitionFile("Tables"));
    SetReportList();
    FillReportMenu(copy, *form);
    EXPECT_EQ(copy.actions().size(), 1);
}

} // namespace
