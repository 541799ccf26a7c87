#include "editorfixture.h"

#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "support/dialogscript.h"
#include "tableeditors/table/ftrigger.h"

#include <QBuffer>
#include <QListWidget>
#include <QTabWidget>

TEST(TriggerDdlTest, WritesTheHeaderFromTheControls)
{
    TTriggerDefinition trigger;
    trigger.Schema = "SCOTT";
    trigger.Name = "T_BIU";
    trigger.Insert = trigger.Update = trigger.EachRow = true;
    trigger.UpdateColumns = "A, B";
    trigger.TableName = "T";
    trigger.Body = { "BEGIN", "  NULL;", "END;" };
    int header = 0;
    EXPECT_EQ(TriggerCreateScript(trigger, { true, "SCOTT.", "SCOTT." }, &header),
        QStringList({ "CREATE TRIGGER SCOTT.T_BIU", "BEFORE INSERT OR UPDATE OF A, B", "ON SCOTT.T",
            "REFERENCING OLD AS OLD NEW AS NEW", "FOR EACH ROW ", "BEGIN", "  NULL;", "END;", "/" }));
    EXPECT_EQ(header, 5);

    trigger.Insert = trigger.EachRow = false;
    trigger.Update = false;
    trigger.Delete = true;
    trigger.Timing = ttAfter;
    trigger.Disabled = true;
    trigger.Body.append(" / ");
    EXPECT_EQ(TriggerCreateScript(trigger, { false, {}, {} }),
        QStringList({ "CREATE OR REPLACE TRIGGER T_BIU", "AFTER DELETE ", "ON T", "BEGIN", "  NULL;", "END;", " / ",
            "ALTER TRIGGER SCOTT.T_BIU DISABLE", "/" }));

    EXPECT_EQ(ReferencingName("REFERENCING NEW AS N OLD AS O", "OLD"), "O");
    EXPECT_EQ(ReferencingName("REFERENCING NEW AS N OLD AS O", "NEW"), "N");
    EXPECT_EQ(CallTriggerBody("proc(1)\n;"), "CALL proc(1)");
    EXPECT_FALSE(CallTriggerBody("proc(1)\r\n;").has_value());
}

class TriggerEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        connectionsHooks().editors[57]
            = { [](TfrmObject& owner, const TOpenArgs& args) { return TfrmTrigger::Create(owner, args); }, {} };
        window = scott();
        window->ExecuteSQL("CREATE TABLE TRG_T (A NUMBER, B VARCHAR2(10))");
    }

    TfrmTrigger* openTrigger(const QString& name)
    {
        return dynamic_cast<TfrmTrigger*>(window->OpenObject(57, "SCOTT", name, omDefine, false, 0));
    }
    QStringList triggerRow(const QString& name)
    {
        return rows(*logon("SCOTT", "tiger"),
            "SELECT STATUS, TRIGGERING_EVENT, TABLE_NAME FROM USER_TRIGGERS WHERE TRIGGER_NAME = :1", { name })
            .value(0);
    }

    TfrmObject* window = nullptr;
};

TEST_F(TriggerEditorTest, CreatesANewTriggerAndOpensItAsExisting)
{
    auto* editor = openTrigger({});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TRIGGER - 新規");
    EXPECT_EQ(editor->fraBodyMemo->txtSQL->Lines(), QStringList({ "BEGIN", "  NULL;", "END;" }));
    editor->txtName->setText("TRG_T_BI");
    editor->cmbTableName->setCurrentText("TRG_T");
    {
        testsupport::DialogScript script;
        script.message("トリガーの起動タイミングを指定して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    editor->chkInsert->setChecked(true);
    editor->chkRow->setChecked(true);
    editor->fraBodyMemo->txtSQL->SetLines({ "BEGIN", "  :NEW.B := 'X';", "END;" });
    {
        testsupport::DialogScript script;
        script.message("コンパイルは正常に終了しました。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_EQ(triggerRow("TRG_T_BI"), QStringList({ "ENABLED", "INSERT", "TRG_T" }));
    EXPECT_EQ(editor->windowTitle(), "TRIGGER - SCOTT.TRG_T_BI @ KLDEMO");
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->chkRow->isChecked());
    EXPECT_TRUE(editor->chkInsert->isChecked());

    window->ExecuteSQL("INSERT INTO TRG_T (A) VALUES (1)");
    window->ExecuteSQL("COMMIT");
    EXPECT_EQ(rows(*logon("SCOTT", "tiger"), "SELECT B FROM TRG_T").value(0).value(0), "X");
}

TEST_F(TriggerEditorTest, ListsTheCompileErrorsAndJumpsToThem)
{
    auto* editor = openTrigger({});
    editor->txtName->setText("TRG_T_BAD");
    editor->cmbTableName->setCurrentText("TRG_T");
    editor->chkInsert->setChecked(true);
    editor->chkRow->setChecked(true);
    editor->fraBodyMemo->txtSQL->SetLines({ "BEGIN", "  :NEW.B := NO_SUCH_THING;", "END;" });
    {
        testsupport::DialogScript script;
        script.message("コンパイルエラーが発生しました。", IDOK);
        editor->Compile(nullptr);
    }
    ASSERT_GT(editor->lstError->count(), 0);
    EXPECT_TRUE(editor->lstError->item(0)->text().contains("NO_SUCH_THING"));
    for (int i = 0; i < editor->lstError->count(); ++i)
        EXPECT_FALSE(editor->lstError->item(i)->text().contains("Statement ignored"));
    EXPECT_TRUE(editor->Modified());
    EXPECT_FALSE(editor->IsNew());

    // An error at line 2, position 13 of the block: the body editor's second row, the source page's row after the
    // five header lines.
    editor->lstError->insertItem(0, "2,13:PLS-00201: identifier 'NO_SUCH_THING' must be declared");
    editor->lstError->setCurrentRow(0);
    editor->lstErrorDblClick();
    int row = -1;
    int column = -1;
    editor->fraBodyMemo->txtSQL->getCursorPosition(&row, &column);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(1, 12));
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。コンパイルしますか？", IDNO);
        editor->pagObject->setCurrentWidget(editor->tabSource);
    }
    editor->lstError->insertItem(0, "2,13:PLS-00201: identifier 'NO_SUCH_THING' must be declared");
    editor->lstError->setCurrentRow(0);
    editor->lstErrorDblClick();
    editor->txtSQL->getCursorPosition(&row, &column);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(6, 12));
    editor->pagObject->setCurrentWidget(editor->tabDefine);

    // Mended and compiled again: the trigger is replaced and the list empties.
    editor->fraBodyMemo->txtSQL->SetLines({ "BEGIN", "  :NEW.B := 'Y';", "END;" });
    testsupport::DialogScript script;
    script.message("コンパイルは正常に終了しました。", IDOK);
    editor->Compile(nullptr);
    EXPECT_EQ(editor->lstError->count(), 0);
    EXPECT_EQ(triggerRow("TRG_T_BAD").value(0), "ENABLED");
}

TEST_F(TriggerEditorTest, ADisabledTriggerStaysDisabledAfterAnEditAndInItsScript)
{
    window->ExecuteSQL("CREATE TRIGGER TRG_T_OFF BEFORE DELETE ON TRG_T BEGIN NULL; END;");
    window->ExecuteSQL("ALTER TRIGGER TRG_T_OFF DISABLE");
    auto* editor = openTrigger("TRG_T_OFF");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->chkDelete->isChecked());
    EXPECT_FALSE(editor->chkRow->isChecked());
    editor->fraBodyMemo->txtSQL->SetLines({ "BEGIN", "  NULL;", "  NULL;", "END;" });
    testsupport::DialogScript script;
    script.message("コンパイルは正常に終了しました。", IDOK);
    editor->Compile(nullptr);
    EXPECT_EQ(triggerRow("TRG_T_OFF").value(0), "DISABLED");

    const QStringList lines = TfrmTrigger::GetScript(*window, "SCOTT", "TRG_T_OFF");
    EXPECT_TRUE(lines.value(0).startsWith("CREATE OR REPLACE TRIGGER "));
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({ "ALTER TRIGGER SCOTT.TRG_T_OFF DISABLE", "/" }));
    EXPECT_TRUE(TfrmTrigger::GetScript(*window, "SCOTT", "NO_SUCH_TRIGGER").isEmpty());
}

TEST_F(TriggerEditorTest, OpensATriggerWithUpdateOfColumnsAndWritesThemBack)
{
    window->ExecuteSQL("CREATE TRIGGER TRG_T_AB BEFORE UPDATE OF A, B ON TRG_T FOR EACH ROW BEGIN NULL; END;");
    EXPECT_EQ(rows(*logon("SCOTT", "tiger"),
                  "SELECT TRIGGER_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_LIST FROM USER_TRIGGER_COLS ORDER BY 1, 3"),
        QList<QStringList>({ { "TRG_EMP_SAL", "EMP", "SAL", "YES" }, { "TRG_T_AB", "TRG_T", "A", "YES" },
            { "TRG_T_AB", "TRG_T", "B", "YES" } }));
    auto* editor = openTrigger("TRG_EMP_SAL");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->chkUpdate->isChecked());
    EXPECT_EQ(editor->txtUpdCol->text(), "SAL");
    const QStringList script = TfrmTrigger::GetScript(*window, "SCOTT", "TRG_T_AB");
    // by the default script options neither the trigger nor its table in the trigger's own schema has a prefix
    EXPECT_EQ(
        script.mid(0, 3), QStringList({ "CREATE OR REPLACE TRIGGER TRG_T_AB", "BEFORE UPDATE OF A,B", "ON TRG_T" }));
}
