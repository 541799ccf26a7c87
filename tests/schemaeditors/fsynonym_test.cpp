#include "schemafixture.h"

#include "controls/klstdctl.h"
#include "schemaeditors/sequence/fseq.h"
#include "schemaeditors/synonym/fsynonym.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/realinput.h"

#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace {

QStringList synonymRow(const QString& owner, const QString& name)
{
    return SchemaEditorTest::adminRow(
        "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE OWNER = :1 AND SYNONYM_NAME = :2",
        { owner, name });
}

} // namespace

TEST(SynonymDdl, CreateAndDropTexts)
{
    TSynonymDefinition synonym { false, "SCOTT", "E", "HR", "EMP", "" };
    EXPECT_EQ(SynonymCreateScript(synonym, { "SCOTT.", "HR." }),
        QStringList({ "CREATE SYNONYM SCOTT.E", " FOR HR.EMP", "/" }));
    synonym.Public = true;
    synonym.Name = "e x";
    synonym.DBLink = "HQ_LINK.KLDEMO";
    EXPECT_EQ(SynonymCreateScript(synonym, { "SCOTT.", "" }),
        QStringList({ "CREATE PUBLIC SYNONYM \"e x\"", " FOR EMP@HQ_LINK.KLDEMO", "/" }));
    EXPECT_EQ(SynonymDropScript("PUBLIC", "P"), QStringList({ "DROP PUBLIC SYNONYM P", "/" }));
    EXPECT_EQ(SynonymDropScript("SCOTT", "P"), QStringList({ "DROP SYNONYM SCOTT.P", "/" }));

    const QStringList listed = SynonymObjectTypes(190000);
    EXPECT_EQ(SynonymObjectType({ "PACKAGE BODY", "PACKAGE" }, listed), "PACKAGE");
    EXPECT_EQ(SynonymObjectType({ "INDEX" }, listed), "");
    EXPECT_FALSE(SynonymObjectTypes(73000).contains("TYPE"));
}

using SynonymEditorTest = SchemaEditorTest;

TEST_F(SynonymEditorTest, OpensPrivateAndPublicSynonymsWithTheirObjects)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmSynonym>(*window, 60, "SCOTT", "EMPLOYEES_OF_SCOTT");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "SYNONYM - SCOTT.EMPLOYEES_OF_SCOTT @ KLDEMO");
    EXPECT_EQ(editor->mnuObject->title(), "SYNONYM(&O)");
    EXPECT_EQ(
        editor->mnuObject->actions(), QList<QAction*>({ editor->actCompile, editor->actOpen, editor->actDelete }));
    EXPECT_EQ(editor->cmbTableOwner->currentText(), "SCOTT");
    EXPECT_EQ(editor->cmbTableName->currentText(), "EMP");
    EXPECT_EQ(editor->cmbType->currentText(), "TABLE");
    EXPECT_EQ(editor->cmbDBLink->currentText(), "");
    EXPECT_FALSE(editor->chkPublic->isChecked());
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->actOpen->isEnabled());

    auto* publicSynonym = openEditor<TfrmSynonym>(*window, 60, "PUBLIC", "SALES_PRODUCTS", omSource);
    ASSERT_NE(publicSynonym, nullptr);
    EXPECT_TRUE(publicSynonym->chkPublic->isChecked());
    EXPECT_FALSE(publicSynonym->chkPublic->isEnabled());
    EXPECT_FALSE(publicSynonym->cmbSchema->isEnabled());
    EXPECT_EQ(publicSynonym->txtSQL->Lines(),
        QStringList({ "CREATE PUBLIC SYNONYM SALES_PRODUCTS", " FOR SALES.PRODUCTS", "/" }));

    testsupport::DialogScript script;
    script.message("定義情報を読み込めませんでした。", IDOK);
    EXPECT_EQ(openEditor<TfrmSynonym>(*window, 60, "SCOTT", "NO_SUCH_SYNONYM"), nullptr);
}

TEST_F(SynonymEditorTest, AChangedObjectDropsAndCreatesTheSynonym)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmSynonym>(*window, 60, "SCOTT", "EMPLOYEES_OF_SCOTT");
    ASSERT_NE(editor, nullptr);
    editor->cmbTableName->setCurrentText("DEPT");
    EXPECT_FALSE(editor->actOpen->isEnabled());
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log),
        QStringList(
            { "DROP SYNONYM SCOTT.EMPLOYEES_OF_SCOTT", "CREATE SYNONYM SCOTT.EMPLOYEES_OF_SCOTT\n FOR SCOTT.DEPT" }));
    EXPECT_EQ(synonymRow("SCOTT", "EMPLOYEES_OF_SCOTT"), QStringList({ "SCOTT", "DEPT", "<null>" }));
    EXPECT_FALSE(editor->Modified());

    editor->cmbTableName->setCurrentText("");
    testsupport::DialogScript script;
    script.message("オブジェクト名を入力して下さい。", IDOK);
    editor->Compile(nullptr);
    EXPECT_TRUE(editor->Modified());
}

TEST_F(SynonymEditorTest, TheFollowActionOpensTheNamedObjectExceptOverALink)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE SYNONYM NEXT_NO FOR EMP_SEQ");
    const int children = int(frmMain->MDIChildren().size());
    auto* synonym = window->OpenObject(60, "SCOTT", "NEXT_NO", omDefine, true, 0);
    ASSERT_NE(synonym, nullptr);
    EXPECT_EQ(int(frmMain->MDIChildren().size()), children + 2);
    const auto children2 = frmMain->MDIChildren();
    const bool sequenceOpen = std::any_of(children2.cbegin(), children2.cend(), [](QWidget* child) {
        return child->windowTitle() == "SEQUENCE - SCOTT.EMP_SEQ @ KLDEMO" && qobject_cast<TfrmSeq*>(child);
    });
    EXPECT_TRUE(sequenceOpen);

    window->ExecuteSQL("CREATE SYNONYM REMOTE_EMP FOR EMP@SOMEWHERE");
    auto* remote = openEditor<TfrmSynonym>(*window, 60, "SCOTT", "REMOTE_EMP");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->cmbDBLink->currentText(), "SOMEWHERE");
    const int before = int(frmMain->MDIChildren().size());
    testsupport::DialogScript script;
    script.message("データベースリンクを使用したシノニムについては、\n参照オブジェクトを開くことは出来ません。", IDOK);
    remote->actOpenExecute();
    EXPECT_EQ(int(frmMain->MDIChildren().size()), before);
}

TEST_F(SynonymEditorTest, ANewSynonymForASelectedObjectIsFilledInAndCreatedAtOnce)
{
    TfrmObject* window = kladmin();
    auto* editor = qobject_cast<TfrmSynonym*>(TfrmSynonym::CreateFor(*window, "SCOTT", "DEPT", "TABLE"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "SYNONYM - 新規");
    EXPECT_EQ(editor->txtName->text(), "DEPT");
    EXPECT_EQ(editor->cmbTableOwner->currentText(), "SCOTT");
    EXPECT_EQ(editor->cmbType->currentText(), "TABLE");
    EXPECT_TRUE(editor->Modified());
    EXPECT_TRUE(editor->actCompile->isEnabled());
    editor->chkPublic->click();
    EXPECT_EQ(editor->cmbSchema->currentText(), "PUBLIC");
    editor->txtName->setText("ALL_DEPTS");
    editor->Compile(nullptr);
    EXPECT_EQ(synonymRow("PUBLIC", "ALL_DEPTS"), QStringList({ "SCOTT", "DEPT", "<null>" }));
    EXPECT_EQ(editor->windowTitle(), "SYNONYM - PUBLIC.ALL_DEPTS @ KLDEMO");

    EXPECT_EQ(TfrmSynonym::GetScript(*window, "PUBLIC", "ALL_DEPTS"),
        QStringList({ "CREATE PUBLIC SYNONYM ALL_DEPTS", " FOR SCOTT.DEPT", "/" }));
}

// The object a synonym names keeps its stored case when the synonym is made again unchanged; a name the user types
// into the box is taken in upper case.
TEST_F(SynonymEditorTest, TheNamedObjectKeepsItsStoredNameAndATypedOneIsUpperCased)
{
    GlobalOption.UseLowerName = false;
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE \"O'Brien\" (ID NUMBER)");
    window->ExecuteSQL("CREATE SYNONYM OB FOR \"O'Brien\"");
    auto* editor = openEditor<TfrmSynonym>(*window, 60, "SCOTT", "OB", omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cmbTableName->currentText(), "O'Brien");
    editor->Compile(nullptr);
    EXPECT_EQ(synonymRow("SCOTT", "OB"), QStringList({ "SCOTT", "O'Brien", "<null>" }));

    editor->pagObject->setCurrentWidget(editor->tabDefine);
    ASSERT_TRUE(testsupport::focusWidget(*editor->cmbTableName));
    editor->cmbTableName->lineEdit()->selectAll();
    testsupport::typeText("dept");
    editor->Compile(nullptr);
    EXPECT_EQ(synonymRow("SCOTT", "OB"), QStringList({ "SCOTT", "DEPT", "<null>" }));
}
