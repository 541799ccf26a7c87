#include "schemafixture.h"

#include "controls/klstdctl.h"
#include "schemaeditors/refresh/frefresh.h"
#include "support/dialogscript.h"

#include <QTreeWidget>

TEST(RefreshDdl, MakeDestroyAndTheStartDateOfAStoredGroup)
{
    TRefreshGroup group;
    group.Name = "KLADMIN.G1";
    group.Members = { "SCOTT.DEPT_MV", "scott.my mv" };
    group.Interval = "SYSDATE + 1";
    EXPECT_EQ(RefreshMakeScript(group),
        QStringList({ "BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'KLADMIN.G1',",
            "    'SCOTT.DEPT_MV, \"scott\".\"my mv\"',", "    NULL,", "    'SYSDATE + 1',", "    FALSE,", "    TRUE,",
            "    0,", "    NULL,", "    TRUE,", "    FALSE", "  );", "END;", "/" }));
    group.Members.clear();
    group.StartDate = "SYSDATE";
    group.RollbackSegment = "RBS1";
    const QStringList lines = RefreshMakeScript(group);
    EXPECT_EQ(lines[3], "    '',");
    EXPECT_EQ(lines[4], "    SYSDATE,");
    EXPECT_EQ(lines[9], "    'RBS1',");
    EXPECT_EQ(RefreshDestroyScript("S", "g"), QStringList({ "BEGIN SYS.DBMS_REFRESH.DESTROY('S.\"g\"');END;", "/" }));
    EXPECT_EQ(RefreshDeleteStatement("S", "G"), "BEGIN SYS.DBMS_REFRESH.DESTROY('S.G');COMMIT;END;");
    EXPECT_EQ(RefreshGroupCall("S", "G"), "BEGIN SYS.DBMS_REFRESH.REFRESH('S.G');COMMIT;END;");

    EXPECT_EQ(RefreshStartDateText(QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "yyyy/MM/dd", "HH:mm:ss", "HH24:mi:ss"),
        "TO_DATE('2026/01/02', 'yyyy/MM/dd')");
    EXPECT_EQ(RefreshStartDateText(QDateTime(QDate(2026, 1, 2), QTime(13, 5)), "yyyy/MM/dd", "HH:mm:ss", "HH24:mi:ss"),
        "TO_DATE('2026/01/02 13:05:00', 'yyyy/MM/dd HH24:mi:ss')");
    EXPECT_EQ(RefreshStartDateText(QDateTime(), "yyyy/MM/dd", "HH:mm:ss", "HH24:mi:ss"), "");
}

class RefreshEditorTest : public SchemaEditorTest
{
protected:
    static TfrmObject* adminWithViews()
    {
        TfrmObject* window = kladmin();
        window->ExecuteSQL("CREATE MATERIALIZED VIEW SCOTT.DEPT_MV REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME "
                           "FROM SCOTT.DEPT");
        window->ExecuteSQL("CREATE MATERIALIZED VIEW SCOTT.EMP_MV REFRESH COMPLETE ON DEMAND AS SELECT EMPNO FROM "
                           "SCOTT.EMP");
        return window;
    }
    static QStringList members(const QString& owner, const QString& group)
    {
        QStringList names;
        for (const QStringList& row :
            adminRows("SELECT NAME FROM DBA_REFRESH_CHILDREN WHERE ROWNER = :1 AND RNAME = :2 ORDER BY NAME",
                { owner, group }))
            names.append(row[0]);
        return names;
    }
};

TEST_F(RefreshEditorTest, ANewGroupIsMadeAndAChangedOneDestroyedAndMadeAgain)
{
    TfrmObject* window = adminWithViews();
    auto* editor = openEditor<TfrmRefresh>(*window, 63, "KLADMIN", "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "REFRESH GROUP - 新規");
    EXPECT_TRUE(editor->chk1->isChecked());
    EXPECT_GE(editor->lstSnap->topLevelItemCount(), 2);
    editor->txtName->setText("G1");
    editor->txtNextDate->setText("SYSDATE + 1");
    for (int i = 0; i < editor->lstSnap->topLevelItemCount(); ++i)
        editor->lstSnap->topLevelItem(i)->setSelected(editor->lstSnap->topLevelItem(i)->text(1) == "DEPT_MV");
    editor->btnInsClick();
    ASSERT_EQ(editor->lstChild->topLevelItemCount(), 1);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(members("KLADMIN", "G1"), QStringList({ "DEPT_MV" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "REFRESH GROUP - KLADMIN.G1 @ KLDEMO");
    EXPECT_EQ(editor->lstChild->topLevelItemCount(), 1);
    EXPECT_EQ(editor->txtNextDate->text(), "SYSDATE + 1");

    const int available = editor->lstSnap->topLevelItemCount();
    editor->btnInsAllClick();
    EXPECT_EQ(editor->lstSnap->topLevelItemCount(), 0);
    EXPECT_EQ(editor->lstChild->topLevelItemCount(), available + 1);
    EXPECT_FALSE(editor->Modified());
    editor->OnChange();
    log.clear();
    editor->Compile(nullptr);
    const QStringList sent = log.texts().filter("DBMS_REFRESH");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].startsWith("BEGIN SYS.DBMS_REFRESH.DESTROY('KLADMIN.G1')"));
    EXPECT_TRUE(sent[1].contains("SYS.DBMS_REFRESH.MAKE("));
    EXPECT_TRUE(members("KLADMIN", "G1").contains("EMP_MV"));

    {
        testsupport::DialogScript script;
        script.message("最新の情報に更新しました。", IDOK);
        editor->actUpdateExecute();
    }
    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES).message("オブジェクトが削除されました。", IDOK);
    editor->actDeleteExecute();
    EXPECT_TRUE(members("KLADMIN", "G1").isEmpty());
}
