#include "connections/fobjectfixture.h"

#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "tuning/adviser/findexadviser.h"

#include <QTreeWidget>

class IndexAdviserTest : public ConnectionWindowTest
{
protected:
    static QTreeWidgetItem* child(QTreeWidget& tree, const QString& table, const QString& name)
    {
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = tree.topLevelItem(i);
            for (int j = 0; node->text(0) == table && j < node->childCount(); ++j) {
                if (node->child(j)->text(0) == name)
                    return node->child(j);
            }
        }
        return nullptr;
    }
};

TEST_F(IndexAdviserTest, ProposesAnIndexForAnUnindexedConditionAndItsTestLowersTheCost)
{
    TfrmObject* user = scott();
    user->ExecuteSQL("CREATE TABLE ADV_T (ID NUMBER PRIMARY KEY, CODE NUMBER, NOTE VARCHAR2(40))");
    user->ExecuteSQL("INSERT INTO ADV_T SELECT LEVEL, MOD(LEVEL, 10000), 'note ' || LEVEL FROM DUAL CONNECT BY LEVEL "
                     "<= 20000");
    user->ExecuteSQL("COMMIT");
    user->ExecuteSQL("BEGIN DBMS_STATS.GATHER_TABLE_STATS('SCOTT', 'ADV_T'); END;");
    TfrmIndexAdviser* adviser = TfrmIndexAdviser::Create(*user);
    EXPECT_EQ(adviser->windowTitle(), "インデックスアドバイザ - SCOTT @ KLDEMO");
    adviser->txtSQL->setText("SELECT NOTE FROM ADV_T T WHERE T.CODE = 42");
    adviser->actExecExecute();

    ASSERT_EQ(adviser->lstIndex->topLevelItemCount(), 1);
    const QTreeWidgetItem* table = adviser->lstIndex->topLevelItem(0);
    EXPECT_EQ(table->text(0), "ADV_T");
    ASSERT_EQ(table->childCount(), 1);
    EXPECT_EQ(table->child(0)->text(2), "ID");
    EXPECT_EQ(table->child(0)->text(3), "未使用");

    QTreeWidgetItem* proposal = child(*adviser->lstNewIndex, "ADV_T", "IDX_ADV_T");
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(proposal->text(1), "NONUNIQUE INDEX");
    EXPECT_EQ(proposal->text(2), "CODE");
    EXPECT_EQ(proposal->text(3), "未作成");
    adviser->lstNewIndex->setCurrentItem(proposal);
    EXPECT_TRUE(adviser->actTest->isEnabled());

    testsupport::DialogScript script;
    QString result;
    script.message("作成前と作成後でコストを比較します。", IDYES)
        .expect(TModalKind::Message, "【テスト結果】", [&](const TModalPrompt& prompt) {
            result = prompt.text;
            TModalAnswer answer;
            answer.result = IDOK;
            return answer;
        });
    adviser->actTestExecute();
    const QStringList lines = result.split("\r\n");
    ASSERT_GE(lines.size(), 6);
    const qint64 before = lines[2].section(u'　', -1).toLongLong();
    const qint64 after = lines[3].section(u'　', -1).toLongLong();
    EXPECT_LT(after, before) << result.toStdString();
    EXPECT_TRUE(lines[5].contains("-")) << result.toStdString();
    EXPECT_EQ(
        user->OpenSQL("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'IDX_ADV_T'").field(0).asString(), "0")
        << "the test drops its index";
    user->qryExec->close();
}

TEST_F(IndexAdviserTest, RefusesStatementsItCannotAnalyse)
{
    TfrmObject* user = scott();
    TfrmIndexAdviser* adviser = TfrmIndexAdviser::Create(*user);
    struct Case
    {
        const char* sql;
        const char* message;
    };
    const Case cases[] = {
        { "INSERT INTO DEPT VALUES (90, 'X', 'Y')", "この SQL を解析することが出来ません。" },
        { "SELECT SYSDATE FROM DUAL", "(DUALは対象となりません。)" },
    };
    for (const Case& c : cases) {
        testsupport::DialogScript script;
        script.message(c.message, IDOK);
        adviser->txtSQL->setText(c.sql);
        adviser->actExecExecute();
    }
    adviser->txtColCount->setText("");
    testsupport::DialogScript script;
    script.message("作成するインデックス列の上限数は1以上の整数で入力して下さい。", IDOK);
    adviser->actExecExecute();
}
