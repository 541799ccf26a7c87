// The generator window on the demo database: defaults, checks, a run, a test and the saved definition.
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "testdata/datagendocument.h"
#include "testdata/fdatagenerate.h"
#include "testdata/randomsource.h"
#include "testdata/testdatawindows.h"

#include <QFile>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using testsupport::DialogScript;

class GeneratorWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.DataGenCommit = 500;
        QFile::remove(DefinitionFileName("EMP"));
        QFile::remove(DefinitionFileName("GEN"));
    }

    // The column list's texts of a column: type, NOT NULL, rule, parameter.
    static QStringList item(const TfrmDataGenerate& window, int index)
    {
        const QTreeWidgetItem* row = window.lstColumn->topLevelItem(index);
        return { row->text(0), row->text(1), row->text(2), row->text(3), row->text(4) };
    }

    static void choose(TfrmDataGenerate& window, int column, TSetType rule)
    {
        window.lstColumn->setCurrentItem(window.lstColumn->topLevelItem(column));
        window.cmbSetType->setCurrentIndex(window.cmbSetType->findData(int(rule)));
        window.cmbSetTypeSelect();
    }

    static QStringList shownRows(TfrmDataGenerate& window)
    {
        QStringList list;
        platform::db::DataSet& data = window.fraData->dataSet();
        for (int row = 0; row < data.recordCount(); ++row)
            list << data.value(row, 0).toString() + u'|' + data.value(row, 1).toString();
        return list;
    }
};

TEST_F(GeneratorWindowTest, OpensOnEmpWithItsParentTableAndDefaultRules)
{
    TfrmObject* form = scott();
    TfrmDataGenerate window(*form, "SCOTT", "EMP", nullptr);
    window.show();
    EXPECT_TRUE(window.rdoMaster->isChecked()) << "the foreign key to DEPT chooses the parent-table mode";
    EXPECT_EQ(window.cmbMasterTable->currentText(), "DEPT");
    EXPECT_EQ(item(window, 0), (QStringList { "EMPNO", "NUMBER(4,0)", "Y", "連番", "1～(1)" }));
    EXPECT_EQ(item(window, 1), (QStringList { "ENAME", "VARCHAR2(10)", "", "乱数値(文字)", "英字のみ" }));
    EXPECT_EQ(item(window, 4), (QStringList { "HIREDATE", "DATE", "", "未指定", "" }));
    EXPECT_EQ(item(window, 7), (QStringList { "DEPTNO", "NUMBER(2,0)", "", "親テーブル値", "DEPTNO" }));

    window.rdoNormal->setChecked(true);
    window.rdoNormalClick();
    EXPECT_EQ(item(window, 7)[3], "未指定") << "the normal mode drops the parent-table rules";
    window.rdoMaster->setChecked(true);
    window.rdoNormalClick();
    EXPECT_EQ(item(window, 7)[3], "未指定") << "and going back does not restore them";

    window.lstColumn->setCurrentItem(window.lstColumn->topLevelItem(0));
    QStringList offered;
    for (int i = 0; i < window.cmbSetType->count(); ++i)
        offered << window.cmbSetType->itemText(i);
    EXPECT_EQ(offered, (QStringList { "連番", "固定値", "リンクテーブル値", "親テーブル値" }));
    EXPECT_FALSE(window.updNull->isEnabled()) << "a NOT NULL column is never NULL";
}

TEST_F(GeneratorWindowTest, ChecksStopARunWithTheirMessage)
{
    TfrmObject* form = scott();
    TfrmDataGenerate window(*form, "SCOTT", "EMP", nullptr);
    window.show();
    window.rdoNormal->setChecked(true);
    window.rdoNormalClick();
    {
        DialogScript script;
        script.message("作成件数を入力して下さい。", IDOK);
        EXPECT_FALSE(window.InputCheck());
    }
    window.txtCount->SetValueInt(10);
    choose(window, 6, stVar);
    window.txtVariable->SetText("(SELECT MAX(SAL) FROM EMP");
    {
        DialogScript script;
        script.message("固定値として設定された値が無効です。", IDOK);
        EXPECT_FALSE(window.InputCheck());
    }
    EXPECT_EQ(window.lstColumn->currentItem()->text(0), "COMM");
    window.txtVariable->SetText("(SELECT MAX(SAL) FROM EMP)");
    EXPECT_TRUE(window.InputCheck());

    window.rdoUpdate->setChecked(true);
    window.rdoNormalClick();
    TfrmDataGenerate bonus(*form, "SCOTT", "BONUS", nullptr);
    bonus.show();
    bonus.rdoUpdate->setChecked(true);
    DialogScript script;
    script.message("主キーのないテーブルのUPDATEは行えません。", IDOK);
    EXPECT_FALSE(bonus.InputCheck());
}

TEST_F(GeneratorWindowTest, RunInsertsTheRowsAndTheDefinitionComesBack)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE GEN (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10), DEPTNO NUMBER(2) REFERENCES DEPT, "
                     "MADE DATE)");
    TRandomSource random(5);
    {
        TfrmDataGenerate window(*form, "SCOTT", "GEN", nullptr);
        window.SetRandomSource(random);
        window.show();
        window.rdoNormal->setChecked(true);
        window.rdoNormalClick();
        window.txtCount->SetValueInt(1200);
        choose(window, 2, stLink);
        window.cmbLinkTable->setCurrentText("DEPT");
        window.cmbLinkColumn->setCurrentText("DEPTNO");
        window.ApplyRuleEditors();
        choose(window, 3, stRandDate);
        EXPECT_EQ(item(window, 2)[4], "SCOTT.DEPT.DEPTNO");
        DialogScript script;
        script.message("データを生成します。よろしいですか？", IDYES);
        window.btnExecClick();
        EXPECT_EQ(window.pagGenerate->currentWidget(), window.tabLog);
        EXPECT_TRUE(window.txtLog->Text().contains("1200 件のデータを確定"));
    }
    EXPECT_EQ(form->OpenSQL("SELECT COUNT(*), COUNT(DISTINCT ID), COUNT(DEPTNO) FROM GEN").field(2).asString(), "1200");
    EXPECT_EQ(
        form->OpenSQL("SELECT COUNT(*) FROM GEN WHERE DEPTNO NOT IN (SELECT DEPTNO FROM DEPT)").field(0).asString(),
        "0");
    ASSERT_TRUE(QFile::exists(DefinitionFileName("GEN")));

    TfrmDataGenerate again(*form, "SCOTT", "GEN", nullptr);
    DialogScript script;
    script.message("前回の設定値を読み込みますか？", IDYES);
    again.show();
    EXPECT_TRUE(again.rdoNormal->isChecked());
    EXPECT_EQ(again.txtCount->ValueInt(), 1200);
    EXPECT_EQ(item(again, 2)[3], "リンクテーブル値");
    EXPECT_EQ(item(again, 2)[4], "SCOTT.DEPT.DEPTNO");
    EXPECT_EQ(item(again, 3)[3], "乱数値(日時)");
}

// A bound typed into the rule's edit keeps every digit, in the list, the saved rules and the values: random
// numbers spread over the whole range with the column's decimals, NUMBER(38) values carry more than 15 digits
// and TIMESTAMP(9) values nine digits of fraction.
TEST_F(GeneratorWindowTest, TypedBoundsAndGeneratedValuesKeepEveryDigit)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE GEN (ID NUMBER(6) PRIMARY KEY, AMT NUMBER(20,4), BIG NUMBER(38), TS TIMESTAMP(9))");
    {
        TfrmDataGenerate window(*form, "SCOTT", "GEN", nullptr);
        window.show();
        window.txtCount->SetValueInt(1000);
        choose(window, 1, stRandNum);
        ASSERT_TRUE(testsupport::focusWidget(*window.txtNumTo));
        testsupport::typeText("9999999999999999");
        EXPECT_EQ(item(window, 1)[4], "～9999999999999999");
        choose(window, 2, stRandNum);
        choose(window, 3, stRandDate);
        DialogScript script;
        script.message("データを生成します。よろしいですか？", IDYES);
        window.btnExecClick();
    }
    const auto count = [form](const QString& where) {
        return form->OpenSQL("SELECT COUNT(*) FROM GEN WHERE " + where).field(0).asString().toInt();
    };
    EXPECT_EQ(count("AMT >= 0 AND AMT < 1E16"), 1000);
    EXPECT_GT(count("AMT >= 5E15"), 400) << "the values fill the range";
    EXPECT_GT(count("AMT <> TRUNC(AMT)"), 900) << "with the column's decimals";
    EXPECT_GT(count("LENGTH(TO_CHAR(BIG)) > 15"), 900);
    EXPECT_GT(count("TO_CHAR(TS, 'FF9') NOT LIKE '%000000'"), 900);

    TfrmDataGenerate again(*form, "SCOTT", "GEN", nullptr);
    DialogScript script;
    script.message("前回の設定値を読み込みますか？", IDYES);
    again.show();
    again.lstColumn->setCurrentItem(again.lstColumn->topLevelItem(1));
    EXPECT_EQ(again.txtNumTo->text(), "9999999999999999");
}

TEST_F(GeneratorWindowTest, ARunOnAConnectionWithOpenWorkAsksFirst)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE GEN (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10))");
    form->ExecuteSQL("INSERT INTO GEN (ID) VALUES (0)");
    TfrmDataGenerate window(*form, "SCOTT", "GEN", nullptr);
    window.show();
    window.txtCount->SetValueInt(5);
    DialogScript script;
    script.message("データを生成します。よろしいですか？", IDYES).message("確定されていない変更があります", IDNO);
    window.btnExecClick();
    EXPECT_TRUE(form->dbsMain.inTransaction()) << "nothing was committed";
    EXPECT_EQ(form->OpenSQL("SELECT COUNT(*) FROM GEN").field(0).asString(), "1");
}

TEST_F(GeneratorWindowTest, TestShowsGeneratedRowsOnADroppedCopyAndTheSameSeedGivesTheSameRows)
{
    TfrmObject* form = scott();
    const QString before = form->OpenSQL("SELECT COUNT(*) FROM USER_TABLES").field(0).asString();
    QList<QStringList> shown;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TRandomSource random(99);
        TfrmDataGenerate window(*form, "SCOTT", "EMP", nullptr);
        window.SetRandomSource(random);
        {
            DialogScript script;
            if (attempt == 1)
                script.message("前回の設定値を読み込みますか？", IDYES);
            window.show();
        }
        window.rdoNormal->setChecked(true);
        window.rdoNormalClick();
        window.txtCount->SetValueInt(1000);
        choose(window, 0, stSeqNum);
        window.txtNumFrom->SetValueFloat(8000);
        window.txtMarume->SetValueFloat(1);
        window.OnChange();
        DialogScript script;
        script.message("データ生成のテストを行い", IDYES);
        window.btnTestClick();
        EXPECT_TRUE(window.fraData->isVisibleTo(&window));
        EXPECT_EQ(window.fraData->dataSet().recordCount(), 100) << "a test shows at most 100 rows";
        shown << shownRows(window);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_TRUE(shown[0].first().startsWith("8000|"));
    EXPECT_EQ(form->OpenSQL("SELECT COUNT(*) FROM USER_TABLES").field(0).asString(), before) << "the copy is dropped";
    EXPECT_EQ(form->OpenSQL("SELECT COUNT(*) FROM EMP").field(0).asString(), "14") << "the table is untouched";
}

// The window stays on top: its questions belong to it, so that they lie above it; Esc pressed during a long run
// rolls back what is not committed and says so; the window is painted while the run goes on.
TEST_F(GeneratorWindowTest, ALongRunAsksThroughTheWindowAndEndsAtEsc)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE GEN (ID NUMBER(8) PRIMARY KEY, NAME VARCHAR2(10))");
    TfrmDataGenerate window(*form, "SCOTT", "GEN", nullptr);
    window.show();
    ASSERT_TRUE(testsupport::focusWidget(*window.lstColumn));
    window.txtCount->SetValueInt(5000000);
    DialogScript script;
    QWidget* parent = nullptr;
    script.expect(TModalKind::Message, "データを生成します。よろしいですか？", [&parent](const TModalPrompt& prompt) {
        parent = prompt.dialog ? prompt.dialog->parentWidget() : nullptr;
        TModalAnswer answer;
        answer.result = IDYES;
        return answer;
    });
    // Esc once the first batch is committed
    testsupport::KeyDuringRun escape(
        window, Qt::Key_Escape, [&window] { return window.txtLog->Text().contains("500 件のデータを確定"); });
    window.btnExec->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(parent, &window) << "the question belongs to the generator, not to the window behind it";
    EXPECT_TRUE(escape.pressed());
    EXPECT_GT(escape.paintsBeforeKey(), 0) << "the window was painted during the run";
    EXPECT_TRUE(window.isVisible()) << "Esc stops the run, not the window";
    const QString log = window.txtLog->Text();
    EXPECT_TRUE(log.contains("処理を中断しました。")) << log.toStdString();
    const qint64 rows = form->OpenSQL("SELECT COUNT(*) FROM GEN").field(0).asString().toLongLong();
    EXPECT_GE(rows, 500);
    EXPECT_LT(rows, 5000000);
    EXPECT_EQ(rows % 500, 0) << "only the committed batches stay";
}

// The test's copy refuses what the table refuses (a NOT NULL column left without a rule), and a column sized in
// characters is listed so.
TEST_F(GeneratorWindowTest, TestCopyKeepsNotNullAndCharacterSizesAreListed)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE GEN (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20 CHAR) NOT NULL, NOTE VARCHAR2(5))");
    TfrmDataGenerate window(*form, "SCOTT", "GEN", nullptr);
    window.show();
    EXPECT_EQ(item(window, 1)[1], "VARCHAR2(20 CHAR)");
    EXPECT_EQ(item(window, 2)[1], "VARCHAR2(5)");
    window.txtCount->SetValueInt(10);
    choose(window, 1, stNone);
    choose(window, 2, stNone);
    choose(window, 2, stRandStr);
    window.ApplyRuleEditors();
    choose(window, 1, stNone);
    DialogScript script;
    script.message("データ生成のテストを行い", IDYES);
    EXPECT_EQ(oraCode([&] { window.btnTestClick(); }), 1400);
    EXPECT_EQ(form->OpenSQL("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'GEN%'").field(0).asString(), "1")
        << "the copy is dropped";
}

TEST_F(GeneratorWindowTest, RegisteredOpenerShowsTheDialogForTheEditorsObject)
{
    RegisterTestDataWindows(shellHooks());
    TfrmObject* form = scott();
    DialogScript script;
    script.window("TfrmDataGenerate", [](QDialog& dialog) {
        auto& window = dynamic_cast<TfrmDataGenerate&>(dialog);
        EXPECT_EQ(window.txtName->text(), "DEPT");
        EXPECT_EQ(window.cmbSchema->currentText(), "SCOTT");
        return 0;
    });
    shellHooks().windowOpeners.at("actDataGenerate")(form, { "SCOTT", "DEPT" });
    shellHooks().windowOpeners.erase("actDataGenerate");
}

} // namespace
