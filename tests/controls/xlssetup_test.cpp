#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/reports/fxlssetup.h"
#include "controls/reports/xlsdef.h"
#include "dialogscript.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klregistry.h"
#include "testenvironment.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTabBar>

#include <QTest>

#include <gtest/gtest.h>

namespace {

class XlsSetupTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir(ReportDefinitionFolder()).removeRecursively(); }
    void TearDown() override { QDir(ReportDefinitionFolder()).removeRecursively(); }

    static void chooseKind(TfrmXLSSetup& window, const QString& caption)
    {
        window.cmbDataType->setCurrentIndex(window.cmbDataType->findText(caption));
        window.cmbDataTypeSelect();
    }
    static void setRow(TklStringGrid* grid, int row, const QString& r, const QString& c, const QString& item)
    {
        grid->SetEditText(0, row, r);
        grid->SetEditText(1, row, c);
        grid->SetEditText(2, row, item);
    }
    static TReportDefinition definition(TklRepData kind)
    {
        TReportDefinition d;
        d.BodyTop = 2;
        d.BodyCount = 1;
        d.Type = kind;
        d.Body = { { 1, 1, rtSeq } };
        return d;
    }
    static QStringList tabs(const TfrmXLSSetup& window)
    {
        QStringList names;
        for (int i = 0; i < window.tabReport->count(); ++i)
            names.append(window.tabReport->tabText(i));
        return names;
    }
};

TEST_F(XlsSetupTest, FirstDefinitionInAnEmptyFolderIsProposedSavedAndListed)
{
    TfrmXLSSetup window;
    window.ListReportDefinitions();
    EXPECT_EQ(window.tabReport->count(), 0);
    EXPECT_FALSE(window.actAdd->isEnabled());
    EXPECT_FALSE(window.actDelete->isEnabled());

    chooseKind(window, "テーブル定義");
    EXPECT_EQ(window.txtName->text(), "テーブル定義");
    EXPECT_TRUE(window.grpOutputType->isEnabled());
    EXPECT_TRUE(window.actOk->isEnabled());
    window.txtBodyTop->setText("3");
    window.txtBodyCount->setText("2");
    window.rdoOutputType->button(1)->setChecked(true);
    setRow(window.grdHeaderCol, 1, "1", "2", "テーブル名");
    EXPECT_EQ(window.grdHeaderCol->RowCount(), 3) << "typing into the entry row appends a new one";
    setRow(window.grdBodyCol1, 1, "1", "1", "カラム名");
    setRow(window.grdBodyCol2, 1, "1", "2", "制約・索引名");
    window.actOkExecute();

    EXPECT_EQ(tabs(window), QStringList { "テーブル定義" });
    TReportDefinition expected;
    expected.BodyTop = 3;
    expected.BodyCount = 2;
    expected.OutputType = 1;
    expected.Type = rtTable;
    expected.Header = { { 1, 2, rtTableName } };
    expected.Body = { { 1, 1, rtColumnName } };
    expected.Body2 = { { 1, 2, rtConstName } };
    EXPECT_EQ(ReadReportDefinition("テーブル定義"), expected);
    EXPECT_FALSE(window.Changed());
    EXPECT_EQ(window.grdHeaderCol->Cells(2, 1), "テーブル名");
}

TEST_F(XlsSetupTest, ProposedNameSkipsNamesInUseIgnoringCaseAndKindRules)
{
    WriteReportDefinition("ビュー定義", definition(rtView));
    WriteReportDefinition("ビュー定義1", definition(rtView));
    TfrmXLSSetup window;
    window.ListReportDefinitions();
    window.actAddExecute();
    chooseKind(window, "ビュー定義");
    EXPECT_EQ(window.txtName->text(), "ビュー定義2");

    chooseKind(window, "オブジェクト一覧");
    EXPECT_FALSE(window.grpOutputType->isEnabled());
    QStringList offered;
    emit window.grdBodyCol2->OnGetPickListitems(2, 1, offered);
    EXPECT_TRUE(offered.isEmpty());
    emit window.grdHeaderCol->OnGetPickListitems(2, 1, offered);
    EXPECT_EQ(offered, (QStringList { "オブジェクトタイプ", "スキーマ" }));
}

TEST_F(XlsSetupTest, InvalidCellsAndNamesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        QString name;
        QString row;
        QString col;
        QString message;
    };
    const Case cases[] = {
        { "r1", "abc", "1", "行の指定が無効です。" },
        { "r2", "1", "0", "桁の指定が無効です。" },
        { "a/b", "1", "1", "Excel定義名に使用できない文字が含まれています。" },
        { "", "1", "1", "Excel定義名を入力して下さい。" },
    };
    for (const Case& c : cases) {
        TfrmXLSSetup window;
        window.ListReportDefinitions();
        chooseKind(window, "ビュー定義");
        window.txtName->setText(c.name);
        window.txtBodyTop->setText("1");
        window.txtBodyCount->setText("1");
        setRow(window.grdBodyCol1, 1, c.row, c.col, "カラム名");
        // a row without an item is neither checked nor written
        setRow(window.grdHeaderCol, 1, "x", "y", "");
        testsupport::DialogScript script;
        script.message(c.message, IDOK);
        EXPECT_FALSE(window.SaveReportDefinition()) << c.message.toStdString();
        EXPECT_TRUE(ReportDefinitionNames().isEmpty());
    }
}

TEST_F(XlsSetupTest, RenameWritesTheNewFileAndThenRemovesTheOldOne)
{
    WriteReportDefinition("old", definition(rtTable));
    TfrmXLSSetup window;
    window.ListReportDefinitions();
    window.txtName->setText("Old");
    window.actOkExecute();
    EXPECT_EQ(ReportDefinitionNames(), QStringList { "Old" });
    EXPECT_EQ(ReadReportDefinition("Old"), definition(rtTable));
}

TEST_F(XlsSetupTest, SavingUnderAnotherDefinitionsNameAsksFirst)
{
    WriteReportDefinition("first", definition(rtTable));
    TReportDefinition view = definition(rtView);
    WriteReportDefinition("second", view);
    TfrmXLSSetup window;
    window.ListReportDefinitions();
    window.txtName->setText("second");
    {
        testsupport::DialogScript script;
        script.message("置き換えますか", IDNO);
        EXPECT_FALSE(window.SaveReportDefinition());
    }
    EXPECT_EQ(ReportDefinitionNames(), (QStringList { "first", "second" }));
    EXPECT_EQ(ReadReportDefinition("second"), view);
    {
        testsupport::DialogScript script;
        script.message("置き換えますか", IDYES);
        EXPECT_TRUE(window.SaveReportDefinition());
    }
    EXPECT_EQ(ReportDefinitionNames(), QStringList { "second" });
    EXPECT_EQ(ReadReportDefinition("second").Type, rtTable);
}

TEST_F(XlsSetupTest, ChangedTabAsksAndCancelKeepsIt)
{
    WriteReportDefinition("a", definition(rtTable));
    WriteReportDefinition("b", definition(rtView));
    TfrmXLSSetup window;
    window.ListReportDefinitions();
    window.txtXlsFile->setText("changed.xlsx");
    ASSERT_TRUE(window.Changed());
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。保存しますか？", IDCANCEL);
        window.tabReport->setCurrentIndex(1);
    }
    EXPECT_EQ(window.tabReport->currentIndex(), 0);
    EXPECT_EQ(window.txtXlsFile->text(), "changed.xlsx");
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。保存しますか？", IDNO);
        window.tabReport->setCurrentIndex(1);
    }
    EXPECT_EQ(window.txtName->text(), "b");
    EXPECT_EQ(window.cmbDataType->currentText(), "ビュー定義");
    EXPECT_EQ(ReadReportDefinition("a").XlsFile, QString());

    // changing the kind clears the cell maps at once
    EXPECT_EQ(window.grdBodyCol1->Cells(2, 1), "連番");
    chooseKind(window, "テーブル定義");
    EXPECT_EQ(window.grdBodyCol1->Cells(2, 1), QString());
    EXPECT_TRUE(window.Changed());
}

TEST_F(XlsSetupTest, DeleteAsksAndRemovesTheFile)
{
    WriteReportDefinition("gone", definition(rtTable));
    TfrmXLSSetup window;
    window.ListReportDefinitions();
    testsupport::DialogScript script;
    script.message("このExcel定義を削除しますか？", IDYES);
    window.actDeleteExecute();
    EXPECT_TRUE(ReportDefinitionNames().isEmpty());
    EXPECT_EQ(window.tabReport->count(), 0);
}

TEST_F(XlsSetupTest, GridColumnWidthsAndSizeComeBackNextTime)
{
    testsupport::resetRegistry();
    InitializeSettingsUnit();
    {
        TfrmXLSSetup window;
        window.resize(700, 500);
        window.grdBodyCol2->setColumnWidth(2, 211);
        window.SaveWindowSettings();
    }
    TfrmXLSSetup window;
    window.LoadWindowSettings();
    EXPECT_EQ(window.grdBodyCol2->columnWidth(2), 211);
    EXPECT_EQ(window.grdHeaderCol->columnWidth(2), 156);
    EXPECT_EQ(window.width(), 700);
    FinalizeSettingsUnit();
}

} // namespace

TEST_F(XlsSetupTest, TheBodyGridsShowSeveralRowsAtTheDefaultSize)
{
    TfrmXLSSetup window(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const TklStringGrid* grid : { window.grdBodyCol1, window.grdBodyCol2 }) {
        const int rowHeight = grid->rowHeight(0);
        EXPECT_GE(grid->viewport()->height(), 4 * rowHeight) << "the title row and three rows";
    }
}
