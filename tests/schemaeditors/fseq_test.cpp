#include "schemafixture.h"

#include "controls/klstdctl.h"
#include "schemaeditors/sequence/fseq.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {

const QString kNines27(27, u'9');

QStringList sequenceRow(const QString& owner, const QString& name)
{
    return SchemaEditorTest::adminRow(
        "SELECT TO_CHAR(LAST_NUMBER), TO_CHAR(INCREMENT_BY), TO_CHAR(CACHE_SIZE), CYCLE_FLAG FROM DBA_SEQUENCES "
        "WHERE SEQUENCE_OWNER = :1 AND SEQUENCE_NAME = :2",
        { owner, name });
}

QStringList grantees(const QString& owner, const QString& name)
{
    QStringList result;
    for (const QStringList& row : SchemaEditorTest::adminRows(
             "SELECT GRANTEE || ':' || PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = :1 AND TABLE_NAME = :2 ORDER BY 1",
             { owner, name }))
        result.append(row[0]);
    return result;
}

} // namespace

TEST(SequenceDdl, TheDictionaryRowGivesTheBoxesWithTheLimitsOfTheDirectionAsNone)
{
    struct Case
    {
        TSequenceRow row;
        bool noMin;
        bool noMax;
        QString cache;
    };
    const Case cases[] = {
        { { "8000", "1", kNines27 + "9", "1", "N", "N", "0" }, true, true, "" },
        { { "5", "1", "100", "2", "Y", "N", "20" }, true, false, "20" },
        { { "-1", "-" + kNines27, "-1", "-1", "N", "N", "20" }, true, true, "20" },
        { { "-1", "-500", "-1", "-1", "N", "N", "20" }, false, true, "20" },
        { { "3", "2", kNines27, "1", "N", "Y", "5" }, false, true, "5" },
    };
    for (const Case& c : cases) {
        const TSequenceDefinition sequence = SequenceFromRow(c.row);
        EXPECT_EQ(sequence.NoMin, c.noMin) << c.row.MinValue.toStdString();
        EXPECT_EQ(sequence.NoMax, c.noMax) << c.row.MaxValue.toStdString();
        EXPECT_EQ(sequence.Cache, c.cache);
        EXPECT_EQ(sequence.Cycle, c.row.CycleFlag == "Y");
        EXPECT_EQ(sequence.Order, c.row.OrderFlag == "Y");
    }
}

TEST(SequenceDdl, CreateAlterAndDropTexts)
{
    EXPECT_EQ(SequenceCreateScript(TSequenceDefinition(), "S"),
        QStringList({ "CREATE SEQUENCE S", "INCREMENT BY 1", "START WITH 1", "NOMAXVALUE", "NOMINVALUE", "NOCYCLE ",
            "CACHE 20", "NOORDER ", "/" }));
    TSequenceDefinition limited;
    limited.NoMax = false;
    limited.Max = "100";
    limited.NoMin = false;
    limited.Min = "-5";
    limited.Cache.clear();
    limited.Cycle = true;
    limited.Order = true;
    EXPECT_EQ(SequenceCreateScript(limited, "A.\"s\""),
        QStringList({ "CREATE SEQUENCE A.\"s\"", "INCREMENT BY 1", "START WITH 1", "MAXVALUE 100", "MINVALUE -5",
            "CYCLE ", "NOCACHE", "ORDER ", "/" }));

    TSequenceChanges increment;
    increment.Inc = true;
    TSequenceDefinition changed;
    changed.Inc = "5";
    EXPECT_EQ(SequenceAlterScript(changed, increment, "SCOTT", "EMP_SEQ"),
        QStringList({ "ALTER SEQUENCE SCOTT.EMP_SEQ", "INCREMENT BY 5", "/" }));
    TSequenceChanges cacheAndOrder;
    cacheAndOrder.Cache = true;
    cacheAndOrder.Order = true;
    EXPECT_EQ(SequenceAlterScript(limited, cacheAndOrder, "SCOTT", "EMP_SEQ"),
        QStringList({ "ALTER SEQUENCE SCOTT.EMP_SEQ", "NOCACHE", "ORDER ", "/" }));
    // a NO box unchecked with its number as loaded gives no clause
    TSequenceChanges boxOnly;
    boxOnly.NoMax = true;
    TSequenceDefinition unchecked;
    unchecked.NoMax = false;
    EXPECT_TRUE(SequenceAlterScript(unchecked, boxOnly, "S", "Q").isEmpty());
    TSequenceChanges checkedAgain;
    checkedAgain.NoMax = true;
    checkedAgain.NoMin = true;
    EXPECT_EQ(SequenceAlterScript(TSequenceDefinition(), checkedAgain, "S", "Q"),
        QStringList({ "ALTER SEQUENCE S.Q", "NOMAXVALUE", "NOMINVALUE", "/" }));
    EXPECT_EQ(SequenceDropScript("S", "a b"), QStringList({ "DROP SEQUENCE S.\"a b\"", "/" }));
}

using SequenceEditorTest = SchemaEditorTest;

TEST_F(SequenceEditorTest, OpensAStoredSequenceWithItsCurrentValueAfterTheFirstIncrement)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmSeq>(*window, 58, "SCOTT", "EMP_SEQ");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "SEQUENCE - SCOTT.EMP_SEQ @ KLDEMO");
    EXPECT_EQ(editor->mnuObject->title(), "SEQUENCE(&O)");
    EXPECT_TRUE(editor->mnuObject->actions().contains(editor->actInc));
    EXPECT_EQ(editor->lblLastNo->text(), "最終番号");
    EXPECT_EQ(editor->txtLastNo->text(), "8000");
    EXPECT_EQ(editor->txtInc->text(), "1");
    EXPECT_EQ(editor->txtCache->text(), "");
    EXPECT_TRUE(editor->chkNomax->isChecked());
    EXPECT_FALSE(editor->txtMax->isEnabled());
    EXPECT_TRUE(editor->chkNoMin->isChecked());
    EXPECT_EQ(editor->pnlCurrent->text(), "(不明)");
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->actInc->isEnabled());

    editor->actIncExecute();
    EXPECT_EQ(editor->pnlCurrent->text(), "8000");
    EXPECT_FALSE(editor->Modified());
    editor->actIncExecute();
    EXPECT_EQ(editor->pnlCurrent->text(), "8001");

    // saving without a change finds nothing to run
    editor->OnChange();
    testsupport::DialogScript script;
    script.message("変更箇所が見つかりませんでした。", IDOK);
    editor->Compile(nullptr);
    EXPECT_FALSE(editor->Modified());
}

TEST_F(SequenceEditorTest, ChangedOptionsAreAlteredInPlace)
{
    TfrmObject* window = sales();
    auto* editor = openEditor<TfrmSeq>(*window, 58, "SALES", "ORDER_SEQ");
    ASSERT_NE(editor, nullptr);
    editor->txtInc->setText("2");
    editor->txtCache->setText("");
    EXPECT_TRUE(editor->Modified());
    EXPECT_FALSE(editor->actInc->isEnabled());
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log), QStringList({ "ALTER SEQUENCE SALES.ORDER_SEQ\nINCREMENT BY 2\nNOCACHE" }));
    EXPECT_EQ(sequenceRow("SALES", "ORDER_SEQ").mid(1, 2), QStringList({ "2", "0" }));
    EXPECT_EQ(editor->txtCache->text(), "");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(SequenceEditorTest, ANewStartValueRecreatesTheSequenceWithOnlyItsOwnGrants)
{
    TfrmObject* window = scott();
    // a name whose "_" would match the other sequence's name as a pattern
    window->ExecuteSQL("CREATE SEQUENCE A_B");
    window->ExecuteSQL("CREATE SEQUENCE AXB");
    window->ExecuteSQL("GRANT SELECT ON A_B TO SALES");
    window->ExecuteSQL("GRANT ALTER ON AXB TO KLADMIN");
    auto* editor = openEditor<TfrmSeq>(*window, 58, "SCOTT", "A_B");
    ASSERT_NE(editor, nullptr);
    editor->txtLastNo->setText("500");
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log),
        QStringList({ "DROP SEQUENCE SCOTT.A_B",
            "CREATE SEQUENCE SCOTT.A_B\nINCREMENT BY 1\nSTART WITH 500\nNOMAXVALUE\nNOMINVALUE\nNOCYCLE \nCACHE "
            "20\nNOORDER ",
            "GRANT SELECT ON SCOTT.A_B TO SALES" }));
    EXPECT_EQ(sequenceRow("SCOTT", "A_B").value(0), "500");
    EXPECT_EQ(grantees("SCOTT", "A_B"), QStringList({ "SALES:SELECT" }));
    EXPECT_EQ(grantees("SCOTT", "AXB"), QStringList({ "KLADMIN:ALTER" }));
}

TEST_F(SequenceEditorTest, ANewSequenceIsCreatedFromTheNewWindowAndItsScriptIsWritten)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmSeq>(*window, 58, "SCOTT", "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "SEQUENCE - 新規");
    EXPECT_EQ(editor->lblLastNo->text(), "初 期 値");
    EXPECT_FALSE(editor->pnlCurrent->isVisibleTo(editor));
    EXPECT_FALSE(editor->actInc->isVisible());
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabGrant)));
    editor->txtName->setText("new_seq");
    editor->txtLastNo->setText("10");
    editor->chkCycle->setChecked(true);
    editor->chkNomax->setChecked(false);
    EXPECT_TRUE(editor->txtMax->isEnabled());
    editor->txtMax->setText("99");
    editor->Compile(nullptr);
    EXPECT_EQ(sequenceRow("SCOTT", "NEW_SEQ"), QStringList({ "10", "1", "20", "Y" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "SEQUENCE - SCOTT.NEW_SEQ @ KLDEMO");
    EXPECT_TRUE(editor->actInc->isVisible());

    EXPECT_EQ(TfrmSeq::GetScript(*window, "SCOTT", "NEW_SEQ"),
        QStringList({ "CREATE SEQUENCE SCOTT.NEW_SEQ", "INCREMENT BY 1", "START WITH 10", "MAXVALUE 99", "NOMINVALUE",
            "CYCLE ", "CACHE 20", "NOORDER ", "/" }));
    EXPECT_TRUE(TfrmSeq::GetScript(*window, "SCOTT", "NO_SUCH_SEQ").isEmpty());
}

TEST_F(SequenceEditorTest, TheSourcePageRecreatesFromItsText)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmSeq>(*window, 58, "SCOTT", "EMP_SEQ", omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    EXPECT_EQ(editor->txtSQL->Lines().first(), "CREATE SEQUENCE SCOTT.EMP_SEQ");
    editor->txtSQL->SetLines({ "CREATE SEQUENCE SCOTT.EMP_SEQ START WITH 77", "/" });
    editor->Compile(nullptr);
    EXPECT_EQ(sequenceRow("SCOTT", "EMP_SEQ").value(0), "77");
}
