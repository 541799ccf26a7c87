#include "../fobjectfixture.h"

#include "connections/commands/objectmenu.h"
#include "connections/objectpane.h"
#include "connections/options/foption.h"
#include "connections/options/objectshortcuts.h"
#include "controls/klcomctrls.h"
#include "controls/klshortcutlist.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/klshortcuts.h"
#include "support/dialogscript.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::DialogScript;

namespace {

class OptionDialogTest : public ConnectionWindowTest
{
protected:
    // Presses OK; the dialog's result tells whether it closed.
    static bool pressOk(TfrmOption& dialog)
    {
        dialog.btnOkClick();
        return dialog.result() == QDialog::Accepted;
    }
};

TEST_F(OptionDialogTest, EveryPageShowsItsOptionsAndOkWithoutChangesKeepsThem)
{
    const QString font = QFontDatabase::families().value(0);
    ASSERT_FALSE(font.isEmpty());
    auto& o = GlobalOption;
    o.TreeSort = 1;
    o.ShowIndex = false;
    o.ShowConst = false;
    o.FindAuto = false;
    o.OpenMode = omData;
    o.SaveAfterSrc = true;
    o.SaveAfterSrcDir = QStringLiteral("/tmp/after/");
    o.SQLBuf = 77;
    o.SQLPlusOP = QStringLiteral("SET LINESIZE 200\nSET PAGESIZE 0");
    o.DataFontName = font;
    o.DataFontSize = 13;
    o.DataShowMode = 2;
    o.DateFormat = QStringLiteral("dd/MM/yyyy");
    o.TimeClient = QStringLiteral("HH:mm");
    o.NLSDateFormat = 2;
    o.DefTopRecord = 250;
    o.ExcelTop = 0;
    o.ExcelLeft = 27;
    o.PasteTitle = tmNone;
    o.Encoding = 3;
    o.PlanTableID = QStringLiteral("KL_PLAN");
    o.PerformMode = pmNone;
    o.PerformDay = 9;
    o.KeepAliveEnabled = true;
    o.KeepAliveInterval = 45;
    o.NotCheckInternet = true;
    const TklOption before = o;

    TfrmOption dialog;
    EXPECT_EQ(dialog.pagOption->currentIndex(), TfrmOption::pgObjectList);
    EXPECT_EQ(dialog.rdoSort->checkedId(), 1);
    ASSERT_EQ(dialog.btnKinds.size(), 22);
    EXPECT_TRUE(dialog.btnKinds[0]->isChecked());
    EXPECT_FALSE(dialog.btnKinds[1]->isChecked());
    EXPECT_FALSE(dialog.btnKinds[21]->isChecked());
    EXPECT_EQ(dialog.btnKinds[21]->toolTip(), "制約");
    EXPECT_EQ(dialog.cmbOpenMode->currentText(), "データ");
    EXPECT_TRUE(dialog.grpAfterSource->isEnabled());
    EXPECT_FALSE(dialog.grpBeforeSource->isEnabled());
    EXPECT_EQ(dialog.txtSQLPlusOP->toPlainText(), o.SQLPlusOP);
    EXPECT_EQ(dialog.lstDataFont->currentItem()->text(), font);
    EXPECT_EQ(dialog.txtDataSample->font().pointSize(), 13);
    EXPECT_EQ(dialog.cmbDateFormat->currentText(), "dd/MM/yyyy");
    EXPECT_EQ(dialog.cmbNLSDateFormat->currentText(), "前項で指定した日付書式のみをセット");
    EXPECT_EQ(dialog.txtSQLTop->text(), "1") << "the start row shows the option plus 1";
    EXPECT_EQ(dialog.cmbSQLLeft->currentText(), "AB");
    EXPECT_EQ(dialog.cmbSQLLeft->count(), 256);
    EXPECT_EQ(dialog.cmbSQLLeft->itemText(255), "IV");
    EXPECT_EQ(dialog.cmbEncoding->currentText(), "UTF-16 (LE)");
    EXPECT_EQ(dialog.rdoPasteTitle->checkedId(), 2);
    EXPECT_FALSE(dialog.spnPerformDay->isEnabled());
    EXPECT_TRUE(dialog.txtKAInterval->isEnabled());
    EXPECT_EQ(dialog.txtKAInterval->text(), "45");
    EXPECT_FALSE(dialog.grpSqlBuilder->isVisibleTo(&dialog)) << "the SQL builder is off";

    ASSERT_TRUE(pressOk(dialog));
    EXPECT_EQ(o.TreeSort, before.TreeSort);
    EXPECT_EQ(o.ShowTable, before.ShowTable);
    EXPECT_EQ(o.ShowIndex, before.ShowIndex);
    EXPECT_EQ(o.ShowConst, before.ShowConst);
    EXPECT_EQ(o.FindAuto, before.FindAuto);
    EXPECT_EQ(o.OpenMode, before.OpenMode);
    EXPECT_EQ(o.SaveAfterSrcDir, before.SaveAfterSrcDir);
    EXPECT_EQ(o.SQLBuf, before.SQLBuf);
    EXPECT_EQ(o.SQLPlusOP, before.SQLPlusOP);
    EXPECT_EQ(o.DataFontName, before.DataFontName);
    EXPECT_EQ(o.DataFontSize, before.DataFontSize);
    EXPECT_EQ(o.DiagramFontName, before.DiagramFontName) << "a font that is not installed is kept";
    EXPECT_EQ(o.DataShowMode, before.DataShowMode);
    EXPECT_EQ(o.NLSDateFormat, before.NLSDateFormat);
    EXPECT_EQ(o.DefTopRecord, before.DefTopRecord);
    EXPECT_EQ(o.ExcelTop, 0);
    EXPECT_EQ(o.ExcelLeft, 27);
    EXPECT_EQ(o.PasteTitle, tmNone);
    EXPECT_EQ(o.Encoding, 3);
    EXPECT_EQ(o.PlanTableID, before.PlanTableID);
    EXPECT_EQ(o.PerformMode, pmNone);
    EXPECT_EQ(o.PerformDay, 9);
    EXPECT_EQ(o.KeepAliveInterval, 45);
    EXPECT_TRUE(o.NotCheckInternet);
    EXPECT_EQ(o.TimeOracle, "hh24:mi");
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/MM/yyyy") << "the date format holds at once";
    EXPECT_EQ(FormatSettings.LongTimeFormat, "HH:mm");
}

TEST_F(OptionDialogTest, ChangedControlsReachTheirOptions)
{
    struct Case
    {
        const char* name;
        std::function<void(TfrmOption&)> change;
        std::function<bool()> stored;
    };
    const QList<Case> cases = {
        { "tree order", [](TfrmOption& d) { d.rdoSort->button(1)->setChecked(true); },
            [] { return GlobalOption.TreeSort == 1; } },
        { "kind button", [](TfrmOption& d) { d.btnKinds[2]->setChecked(false); },
            [] { return !GlobalOption.ShowView; } },
        { "open mode", [](TfrmOption& d) { d.cmbOpenMode->setCurrentIndex(1); },
            [] { return GlobalOption.OpenMode == omSource; } },
        { "start row", [](TfrmOption& d) { d.txtSQLTop->setText("10"); }, [] { return GlobalOption.ExcelTop == 9; } },
        { "column", [](TfrmOption& d) { d.cmbSQLLeft->setCurrentText("IV"); },
            [] { return GlobalOption.ExcelLeft == 255; } },
        { "empty number", [](TfrmOption& d) { d.txtDataColWidthV->clear(); },
            [] { return GlobalOption.DataColWidthV == 0; } },
        { "excel title", [](TfrmOption& d) { d.rdoExcelTitle->button(1)->setChecked(true); },
            [] { return GlobalOption.ExcelTitle == tmComment; } },
        { "perform day", [](TfrmOption& d) { d.spnPerformDay->setValue(30); },
            [] { return GlobalOption.PerformDay == 30; } },
        { "work folder cleared", [](TfrmOption& d) { d.txtTempDir->clear(); },
            [] { return GlobalOption.TempDir == DefaultTempDir(); } },
        { "file folder without separator", [](TfrmOption& d) { d.txtFileDir->setText(" /tmp/out "); },
            [] { return GlobalOption.FileDir == "/tmp/out/"; } },
        { "data font", [](TfrmOption& d) { d.lstDataFont->setCurrentRow(d.lstDataFont->count() - 1); },
            [] { return GlobalOption.DataFontName == QFontDatabase::families().constLast(); } },
        { "time format", [](TfrmOption& d) { d.cmbTimeFormat->setCurrentText("hh:mm"); },
            [] { return GlobalOption.TimeOracle == "hh24:mi"; } },
        { "internet check", [](TfrmOption& d) { d.chkNotCheckInternet->setChecked(true); },
            [] { return GlobalOption.NotCheckInternet; } },
    };
    const TklOption defaults = GlobalOption;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalOption = defaults;
        TfrmOption dialog;
        c.change(dialog);
        ASSERT_TRUE(pressOk(dialog));
        EXPECT_TRUE(c.stored());
    }
    GlobalOption = defaults;
    TfrmOption cancelled;
    cancelled.rdoSort->button(1)->setChecked(true);
    cancelled.reject();
    EXPECT_EQ(GlobalOption.TreeSort, defaults.TreeSort) << "cancel changes nothing";
}

TEST_F(OptionDialogTest, OkRefusesBadValuesOnTheirPage)
{
    QTemporaryDir home;
    struct Case
    {
        const char* name;
        std::function<void(TfrmOption&)> change;
        TfrmOption::Page page;
        QString message;
    };
    const QList<Case> cases = {
        { "data font size", [](TfrmOption& d) { d.txtDataFontSize->setText("0"); }, TfrmOption::pgData,
            "サイズ(pt)は1以上の整数で入力して下さい。" },
        { "row count", [](TfrmOption& d) { d.txtDefTopRecord->clear(); }, TfrmOption::pgData,
            "件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。" },
        { "start row past the sheet", [](TfrmOption& d) { d.txtSQLTop->setText("65536"); }, TfrmOption::pgOutput,
            "開始行は1から65535までの整数で入力して下さい。" },
        { "matrix columns", [](TfrmOption& d) { d.txtMatrixCol->setText("256"); }, TfrmOption::pgOutput,
            "桁数は1から255までの整数で入力して下さい。" },
        { "output buffer", [](TfrmOption& d) { d.txtOutputBuf->clear(); }, TfrmOption::pgDetail,
            "DBMS_OUTPUT バッファは1以上の整数で入力して下さい。" },
        { "missing home", [](TfrmOption& d) { d.txtOracleHome->setText("/no/such/home"); }, TfrmOption::pgDetail,
            "指定されたフォルダが見つかりません。" },
        { "home without client", [&home](TfrmOption& d) { d.txtOracleHome->setText(home.path()); },
            TfrmOption::pgDetail, "OCI_DLLが見つかりません\n" + home.path() + "/lib/libclntsh.so" },
        { "missing SQL*Plus", [](TfrmOption& d) { d.txtSQLPlus->setText("/no/such/sqlplus"); }, TfrmOption::pgDetail,
            "指定したSQL*Plusが存在していません。" },
        { "rebuild threshold", [](TfrmOption& d) { d.txtIdxReBuild->setText("101"); }, TfrmOption::pgDetail,
            "INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。" },
        { "history size 0", [](TfrmOption& d) { d.txtSQLBuf->setText("0"); }, TfrmOption::pgSQL,
            "SQL履歴数は1以上の整数で入力して下さい。" },
        { "cross-reference depth 0", [](TfrmOption& d) { d.txtCrossLevel->setText("0"); }, TfrmOption::pgDetail,
            "クロスリファレンス 最大階層は1以上の整数で入力して下さい。" },
        { "commit count 0", [](TfrmOption& d) { d.txtDataGenCommit->setText("0"); }, TfrmOption::pgDetail,
            "データ生成ツール コミット件数は1以上の整数で入力して下さい。" },
        { "keep-alive interval 0",
            [](TfrmOption& d) {
                d.chkKAEnabled->setChecked(true);
                d.txtKAInterval->setText("0");
            },
            TfrmOption::pgDetail2, "キープアライブの間隔は1以上の整数で入力して下さい。" },
    };
    const TklOption defaults = GlobalOption;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmOption dialog;
        c.change(dialog);
        {
            DialogScript script;
            script.message(c.message, IDOK);
            EXPECT_FALSE(pressOk(dialog));
            ASSERT_EQ(script.asked().size(), 1);
            EXPECT_EQ(script.asked()[0].flags & MB_ICONMASK, MB_ICONWARNING);
        }
        EXPECT_EQ(dialog.pagOption->currentIndex(), c.page);
        EXPECT_EQ(GlobalOption.DataFontSize, defaults.DataFontSize) << "nothing is stored";
    }
    TfrmOption idle;
    idle.chkKAEnabled->setChecked(false);
    idle.txtKAInterval->setText("0");
    EXPECT_TRUE(pressOk(idle)) << "the interval of a keep-alive turned off is not checked";
}

TEST_F(OptionDialogTest, AMissingSQLPlusIsReplacedWhenTheDialogOpensEvenIfCancelled)
{
    QTemporaryDir client;
    ASSERT_TRUE(QDir(client.path()).mkpath("bin"));
    QFile program(client.path() + "/bin/sqlplus");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    OracleClientHome = client.path();
    GlobalOption.SQLPlus = "/gone/sqlplus";
    {
        TfrmOption dialog;
        EXPECT_EQ(dialog.txtSQLPlus->text(), program.fileName());
        dialog.reject();
    }
    EXPECT_EQ(GlobalOption.SQLPlus, program.fileName());
    OracleClientHome = "/no/client";
    GlobalOption.SQLPlus = "/gone/sqlplus";
    TfrmOption cleared;
    EXPECT_EQ(GlobalOption.SQLPlus, "");
}

TEST_F(OptionDialogTest, OkAppliesTreeOrderSearchSelectionShortcutsAndKeepAliveToOpenWindows)
{
    GlobalOption.TreeSort = 0;
    GlobalOption.Find = true;
    GlobalOption.KeepAliveEnabled = false;
    shellHooks().applyKeepAliveOption = ApplyKeepAliveToConnectionWindows;
    shellHooks().setShortCut = [](QWidget* child) {
        if (auto* connection = qobject_cast<TfrmObject*>(child))
            SetShortCut(*connection);
    };
    TfrmObject* window = scott();
    ASSERT_TRUE(window);
    TObjectPane* pane = window->ObjectPane();
    EXPECT_FALSE(window->tmrConnect->isActive());
    const auto firstBranch = [pane] { return pane->lstTree->topLevelItem(0)->child(0)->text(0); };
    const QPersistentModelIndex root = pane->lstTree->model()->index(0, 0);
    {
        TfrmOption unchanged;
        ASSERT_TRUE(pressOk(unchanged));
    }
    EXPECT_TRUE(root.isValid()) << "an unchanged order rebuilds no tree";

    TfrmOption dialog;
    dialog.rdoSort->button(1)->setChecked(true);
    dialog.chkFind->setChecked(false);
    dialog.chkRowSelect->setChecked(true);
    dialog.chkKAEnabled->setChecked(true);
    dialog.txtKAInterval->setText("60");
    TklTreeNode* open = nullptr;
    for (QTreeWidgetItemIterator it(dialog.lstShortCut); *it; ++it) {
        if (TklShortcutList::CommandOf(*it) == "actOpen")
            open = TklTreeNode::From(*it);
    }
    ASSERT_TRUE(open);
    dialog.lstShortCut->setCurrentItem(open);
    dialog.lstShortCut->ShortCutKey(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pressOk(dialog));

    EXPECT_FALSE(root.isValid());
    EXPECT_EQ(firstBranch(), "TABLE") << "the tree is rebuilt by object kind";
    EXPECT_TRUE(pane->btnTree2->isChecked());
    EXPECT_FALSE(pane->pnlFind->isVisibleTo(window));
    EXPECT_EQ(pane->lstObject->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(window->tmrConnect->isActive());
    EXPECT_EQ(window->tmrConnect->interval(), 60000);
    const QAction* command = window->ObjectMenu()->findChild<QAction*>("actOpen");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->shortcut(), QKeySequence("Ctrl+Shift+O"));
    GlobalShortcutKeys().setShortcut("actOpen", {});
}

TEST_F(OptionDialogTest, AWindowsFontNameSelectsTheInstalledFontThatStandsForItAndIsKept)
{
    const QString used = QStringLiteral("Noto Sans Mono CJK JP");
    ASSERT_TRUE(QFontDatabase::families().contains(used)) << "the set-up installs the CJK fonts";
    GlobalOption.DataFontName = QStringLiteral("ＭＳ ゴシック");
    GlobalOption.DataFontSize = 12;
    {
        TfrmOption dialog;
        ASSERT_NE(dialog.lstDataFont->currentItem(), nullptr);
        EXPECT_EQ(dialog.lstDataFont->currentItem()->text(), used);
        EXPECT_TRUE(dialog.lstDataFont->currentItem()->isSelected());
        EXPECT_EQ(QFontInfo(dialog.txtDataSample->font()).family(), used) << "the sample shows the font used";
        ASSERT_TRUE(pressOk(dialog));
        EXPECT_EQ(GlobalOption.DataFontName, "ＭＳ ゴシック") << "the stored name stays while it is chosen";
    }
    TfrmOption dialog;
    const QString other = QFontDatabase::families().value(QFontDatabase::families().value(0) == used ? 1 : 0);
    dialog.lstDataFont->setCurrentItem(dialog.lstDataFont->findItems(other, Qt::MatchExactly).value(0));
    ASSERT_TRUE(pressOk(dialog));
    EXPECT_EQ(GlobalOption.DataFontName, other);
}

} // namespace
