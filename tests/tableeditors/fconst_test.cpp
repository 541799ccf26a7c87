#include "editorfixture.h"

#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "tableeditors/table/fconst.h"

#include <QListWidget>
#include <QTableWidget>

#include <ostream>

void PrintTo(const TForeignColumn& pair, std::ostream* os)
{
    *os << pair.Parent.toStdString() << " <- " << pair.Child.toStdString();
}

TEST(ConstraintDdlTest, WritesEachKindWithItsEnabledState)
{
    TConstraintDefinition key;
    key.Schema = "APP";
    key.Name = "PK_T";
    key.Table = "T";
    key.Columns = { "ID", "line no" };
    key.Storage.Segment.PctFree = "10";
    TConstraintScriptContext context { "APP.", "APP.", true };
    const QStringList primary = ConstraintCreateScript(key, context);
    EXPECT_EQ(primary.mid(0, 3),
        QStringList({ "ALTER TABLE APP.T ADD CONSTRAINT PK_T", "PRIMARY KEY (ID, \"line no\")", "USING INDEX" }));
    EXPECT_EQ(primary.mid(primary.size() - 2), QStringList({ "ENABLE", "/" }));
    const QStringList storage = ConstraintStorageLines(primary);
    EXPECT_EQ(storage.last(), "        ENABLE");
    EXPECT_TRUE(storage.contains("        PCTFREE 10"));

    TConstraintDefinition foreign = key;
    foreign.Name = "FK_T";
    foreign.Type = ctForeign;
    foreign.RefTable = "parent";
    foreign.Foreign = { { "p id", "ID" } };
    foreign.DeleteAction = daSetNull;
    foreign.Enabled = false;
    EXPECT_EQ(ConstraintCreateScript(foreign, context),
        QStringList({ "ALTER TABLE APP.T ADD CONSTRAINT FK_T",
            "FOREIGN KEY (ID) REFERENCES APP.\"parent\"(\"p id\") ON DELETE SET NULL", "DISABLE", "/" }));
    EXPECT_TRUE(ConstraintStorageLines(ConstraintCreateScript(foreign, context)).isEmpty());

    TConstraintDefinition check = key;
    check.Type = ctCheck;
    check.Condition = "ID > 0\r\nAND ID < 10";
    context.StorageClauses = false;
    EXPECT_EQ(ConstraintCreateScript(check, context).value(1), "CHECK (ID > 0 AND ID < 10)");
    EXPECT_EQ(ConstraintDropScript("APP", "T", "CK"), QStringList({ "ALTER TABLE APP.T DROP CONSTRAINT CK", "/" }));
}

TEST(ConstraintDdlTest, AKeysIndexMayBeLocalOrGloballyPartitioned)
{
    TConstraintDefinition key;
    key.Name = "PK_T";
    key.Table = "T";
    key.Columns = { "ID" };
    TPartitionRow p1;
    p1.Cells = QList<QString>(kPartitionColumns);
    p1.Cells[pcName] = "P1";
    p1.Cells[pcBound] = "100";
    p1.Cells[pcTablespace] = "USERS";
    TPartitionRow p2 = p1;
    p2.Cells[pcName] = "P2";
    p2.Cells[pcBound] = "MAXVALUE";
    p2.Cells[pcTablespace].clear();
    key.Storage.Partitions = { p1, p2 };
    TConstraintScriptContext context { "", "", true };
    context.Storage.DBVer = 190000;
    context.Storage.BaseMode = ptRange;

    key.Storage.Type = ptLocal;
    EXPECT_EQ(ConstraintCreateScript(key, context),
        QStringList({ "ALTER TABLE T ADD CONSTRAINT PK_T", "PRIMARY KEY (ID)", "USING INDEX", "LOCAL (",
            "    PARTITION P1", "        TABLESPACE USERS,", "    PARTITION P2", ")", "ENABLE", "/" }));
    key.Storage.Type = ptRange;
    key.Storage.PartItem = "ID";
    EXPECT_EQ(ConstraintCreateScript(key, context).mid(3, 6),
        QStringList({ "GLOBAL PARTITION BY RANGE(ID)", "(", "    PARTITION P1 VALUES LESS THAN (100)",
            "        TABLESPACE USERS,", "    PARTITION P2 VALUES LESS THAN (MAXVALUE)", ")" }));
}

class ConstraintEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        connectionsHooks().editors[66]
            = { [](TfrmObject& owner, const TOpenArgs& args) { return TfrmConst::Create(owner, args); }, {} };
        window = scott();
        window->ExecuteSQL("CREATE TABLE CP (PID NUMBER PRIMARY KEY, \"Code\" VARCHAR2(5))");
        window->ExecuteSQL("CREATE TABLE CC (ID NUMBER, PARENT_ID NUMBER, \"Ref Code\" VARCHAR2(5))");
        window->ExecuteSQL("ALTER TABLE CP ADD CONSTRAINT UK_CP UNIQUE (PID, \"Code\")");
    }

    TfrmConst* openConst(const QString& name)
    {
        return dynamic_cast<TfrmConst*>(window->OpenObject(66, "SCOTT", name, omDefine, false, 0));
    }
    QStringList constraintRow(const QString& name)
    {
        return rows(*logon("SCOTT", "tiger"),
            "SELECT CONSTRAINT_TYPE, STATUS, R_CONSTRAINT_NAME, DELETE_RULE FROM USER_CONSTRAINTS WHERE "
            "CONSTRAINT_NAME = :1",
            { name })
            .value(0);
    }

    TfrmObject* window = nullptr;
};

TEST_F(ConstraintEditorTest, AddsAForeignKeyWithQuotedParentColumnsAndReadsItBack)
{
    auto* editor = openConst({});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "CONSTRAINT - 新規");
    EXPECT_TRUE(editor->cmbTableName->isEnabled());
    EXPECT_TRUE(editor->cmbConstType->isEnabled());
    editor->txtName->setText("FK_CC");
    editor->cmbTableName->setCurrentText("CC");
    editor->cmbTableNameExit();
    editor->cmbConstType->setCurrentIndex(ctForeign);
    editor->cmbConstTypeChange();
    editor->cmbRefSchema->setCurrentText("SCOTT");
    editor->cmbRefTable->setCurrentText("CP");
    editor->cmbRefIndex->setCurrentText("UK_CP");
    editor->cmbRefSchemaExit();
    ASSERT_EQ(editor->grdForeign->rowCount(), 2);
    qobject_cast<QComboBox*>(editor->grdForeign->cellWidget(0, 1))->setCurrentText("PARENT_ID");
    qobject_cast<QComboBox*>(editor->grdForeign->cellWidget(1, 1))->setCurrentText("Ref Code");
    EXPECT_EQ(editor->State().Foreign, QList<TForeignColumn>({ { "PID", "PARENT_ID" }, { "Code", "Ref Code" } }));
    editor->Compile(nullptr);
    EXPECT_EQ(constraintRow("FK_CC"), QStringList({ "R", "ENABLED", "UK_CP", "CASCADE" }));
    EXPECT_EQ(editor->windowTitle(), "CONSTRAINT - SCOTT.FK_CC @ KLDEMO");
    EXPECT_FALSE(editor->cmbTableName->isEnabled()) << "read only once the constraint exists";
    EXPECT_FALSE(editor->cmbConstType->isEnabled());
    EXPECT_EQ(editor->State().Foreign, QList<TForeignColumn>({ { "PID", "PARENT_ID" }, { "Code", "Ref Code" } }));
    EXPECT_FALSE(editor->Modified());

    // The script output re-adds it as it stands; by the default script options neither its table nor the parent
    // table in the constraint's own schema has a prefix.
    EXPECT_EQ(TfrmConst::GetScript(*window, "SCOTT", "FK_CC"),
        QStringList({ "ALTER TABLE CC ADD CONSTRAINT FK_CC",
            "FOREIGN KEY (PARENT_ID, \"Ref Code\") REFERENCES CP(PID, \"Code\") ON DELETE CASCADE", "ENABLE", "/" }));
}

TEST_F(ConstraintEditorTest, ChangingTheEnabledBoxDropsAndAddsTheKeyAgain)
{
    window->ExecuteSQL("ALTER TABLE CC ADD CONSTRAINT CK_CC CHECK (ID > 0)");
    auto* editor = openConst("CK_CC");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ConstType(), ctCheck);
    EXPECT_EQ(editor->State().Condition, "ID > 0");
    editor->chkEnabled->setChecked(false);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    QStringList ddl;
    for (const QString& text : log.texts())
        if (text.startsWith("ALTER"))
            ddl.append(text);
    EXPECT_EQ(ddl,
        QStringList({ "ALTER TABLE SCOTT.CC DROP CONSTRAINT CK_CC",
            "ALTER TABLE SCOTT.CC ADD CONSTRAINT CK_CC\nCHECK (ID > 0)\nDISABLE" }));
    EXPECT_EQ(constraintRow("CK_CC").value(1), "DISABLED");
}

TEST_F(ConstraintEditorTest, AChangedConditionIsTriedOnTheRowsBeforeTheConstraintIsDropped)
{
    window->ExecuteSQL("INSERT INTO CC (ID) VALUES (1)");
    window->ExecuteSQL("INSERT INTO CC (ID) VALUES (5)");
    window->ExecuteSQL("COMMIT");
    struct Case
    {
        QString condition;
        bool enabled;
        QString refusal; // empty: the constraint is re-created with the condition
    };
    const Case cases[] {
        { "ID >> 0", true, "チェック条件に誤りがある為、制約を変更しませんでした。\nORA-" },
        { "NO_SUCH_COLUMN > 0", true, "チェック条件に誤りがある為、制約を変更しませんでした。\nORA-00904" },
        { "ID > 3", true, "チェック条件を満たさない行が 1 行ある為、制約を変更しませんでした。" },
        { "ID > 3", false, "" },
        { "ID >= 1", true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition.toStdString());
        window->ExecuteSQL("ALTER TABLE CC ADD CONSTRAINT CK_CC CHECK (ID > 0)");
        auto* editor = openConst("CK_CC");
        ASSERT_NE(editor, nullptr);
        editor->txtCheck->SetLines({ c.condition });
        editor->chkEnabled->setChecked(c.enabled);
        platform::db::StatementLog log;
        {
            testsupport::DialogScript script;
            if (!c.refusal.isEmpty())
                script.message(c.refusal, IDOK);
            editor->Compile(nullptr);
        }
        const bool dropped = log.texts().contains("ALTER TABLE SCOTT.CC DROP CONSTRAINT CK_CC");
        EXPECT_EQ(dropped, c.refusal.isEmpty());
        EXPECT_EQ(editor->Modified(), !c.refusal.isEmpty());
        EXPECT_EQ(rows(*logon("SCOTT", "tiger"),
                      "SELECT SEARCH_CONDITION FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'CK_CC'"),
            QList<QStringList>({ { c.refusal.isEmpty() ? c.condition : "ID > 0" } }));
        editor->SetModified(false);
        editor->FormFrame()->close();
        flushDeletes();
        window->ExecuteSQL("ALTER TABLE CC DROP CONSTRAINT CK_CC");
    }
}

TEST_F(ConstraintEditorTest, AFailedReCreationOffersToAddTheConstraintAsItWas)
{
    window->ExecuteSQL("INSERT INTO CC (ID, PARENT_ID) VALUES (1, 7)");
    window->ExecuteSQL("INSERT INTO CC (ID, PARENT_ID) VALUES (2, 7)");
    window->ExecuteSQL("COMMIT");
    window->ExecuteSQL("ALTER TABLE CC ADD CONSTRAINT UK_CC UNIQUE (ID)");
    auto* editor = openConst("UK_CC");
    ASSERT_NE(editor, nullptr);
    editor->btnDelAllClick();
    editor->lstTabCol->findItems("PARENT_ID", Qt::MatchExactly).value(0)->setSelected(true);
    editor->btnInsClick(); // PARENT_ID repeats: the ADD fails after the DROP
    QTimer stopper;
    closeExecutionWindowAtError(stopper);
    testsupport::DialogScript script;
    script.message("処理を中断しますか？", IDYES)
        .message("エラー", IDOK)
        .message("制約の再作成に失敗しました。変更前の定義で制約を作成し直しますか？", IDYES);
    editor->Compile(nullptr);
    EXPECT_EQ(constraintRow("UK_CC").value(0), "U");
    EXPECT_EQ(rows(*logon("SCOTT", "tiger"),
                  "SELECT COLUMN_NAME FROM USER_CONS_COLUMNS WHERE CONSTRAINT_NAME = 'UK_CC' ORDER BY POSITION"),
        QList<QStringList>({ { "ID" } }));
    EXPECT_EQ(editor->State().Columns, QStringList({ "ID" }));
}

TEST_F(ConstraintEditorTest, AKeyGivesItsStorageLinesToTheTableScript)
{
    GlobalScriptOption.Pct = true;
    const QStringList lines = TfrmConst::GetStorageScript(*window, "SCOTT", "UK_CP", smText);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "        ENABLE");
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("        "));
    EXPECT_TRUE(TfrmConst::GetStorageScript(*window, "SCOTT", "NO_SUCH", smText).isEmpty());

    auto* editor = openConst("UK_CP");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ConstType(), ctUnique);
    EXPECT_EQ(editor->State().Columns, QStringList({ "PID", "Code" }));
    editor->lstIdxCol->clear();
    editor->OnChange();
    testsupport::DialogScript script;
    script.message("列を指定して下さい。", IDOK);
    editor->Compile(nullptr);
}
