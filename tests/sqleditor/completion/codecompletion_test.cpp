#include "platform/db/recorder.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/klreserve.h"
#include "sqleditor/memo/klmemo.h"
#include "support/embeddedfixture.h"

#include <QApplication>

#include <QTest>
#include <QTreeWidget>
#include <algorithm>

using namespace platform::db;

namespace {

struct Row
{
    QString name;
    QString second;
    int picture;
};

class CodeCompletionTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        GlobalOption.CodeAssist = true;
        GlobalOption.UseLowerName = false;
        ReserveWords.clear();
        LoadReservedWords(ReserveWords);
        window.resize(800, 400);
        memo = new TklMemo(&window);
        memo->resize(780, 380);
        EditorPropWithWords();
        window.show();
        QApplication::setActiveWindow(&window);
        memo->setFocus();
    }

    void EditorPropWithWords()
    {
        platform::editorkit::EditorProp prop = memo->Prop();
        prop.reserveWordList = ReserveWords;
        memo->ApplyProp(prop);
    }

    // Puts the text in the editor with the caret at "|", asks for completion as the user.
    void Complete(Connection& connection, const QString& user, const QString& textWithCaret)
    {
        const qsizetype caret = textWithCaret.indexOf(u'|');
        QString text = textWithCaret;
        text.remove(caret, 1);
        memo->SetText(text);
        memo->SetCaretCharIndex(0, int(caret));
        Query query(&connection);
        RunCodeAssist(memo, &window, query, user, 190000, false, 10, 10);
    }

    QList<Row> Rows() const
    {
        QList<Row> rows;
        if (!memo->CodeAssist)
            return rows;
        for (int i = 0; i < memo->CodeAssist->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = memo->CodeAssist->topLevelItem(i);
            rows.append({ item->text(0), item->text(1), memo->CodeAssist->ImageListW.value(i, -2) });
        }
        return rows;
    }

    static const Row* Find(const QList<Row>& rows, const QString& name)
    {
        for (const Row& row : rows) {
            if (row.name == name)
                return &row;
        }
        return nullptr;
    }

    QWidget window;
    TklMemo* memo = nullptr;
};

TEST_F(CodeCompletionTest, TableNameListsItsColumnsWithTypesAndPrimaryKey)
{
    auto scott = logon("SCOTT", "tiger");
    StatementLog log;
    Complete(*scott, "SCOTT", "SELECT * FROM T WHERE EMP.|");
    const QList<Row> rows = Rows();
    ASSERT_GE(rows.size(), 9);
    EXPECT_EQ(rows[0].name, "*");
    EXPECT_EQ(rows[0].second, "");
    EXPECT_EQ(rows[1].name, "EMPNO");
    EXPECT_EQ(rows[1].second, "NUMBER(4,0)");
    EXPECT_EQ(rows[1].picture, 46);
    EXPECT_EQ(rows[2].name, "ENAME");
    EXPECT_EQ(rows[2].second, "VARCHAR2(10)");
    EXPECT_EQ(rows[2].picture, -1);
    EXPECT_EQ(Find(rows, "SAL")->second, "NUMBER(7,2)");
    EXPECT_EQ(Find(rows, "HIREDATE")->second, "DATE");
    EXPECT_EQ(memo->CodeAssist->headerItem()->text(0), QStringLiteral("列名"));

    bool bound = false;
    for (const RecordedStatement& statement : log.entries()) {
        if (statement.sql.startsWith(
                "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME")) {
            bound = true;
            EXPECT_EQ(statement.params.size(), 2);
        }
    }
    EXPECT_TRUE(bound) << log.texts().join('\n').toStdString();
}

TEST_F(CodeCompletionTest, AliasOfTheStatementListsAndFiltersColumns)
{
    auto scott = logon("SCOTT", "tiger");
    Complete(*scott, "SCOTT", "SELECT E.| FROM EMP E");
    EXPECT_EQ(Rows().size(), 9);
    memo->CloseCodeAssist();

    Complete(*scott, "SCOTT", "SELECT e.SA| FROM EMP e");
    EXPECT_EQ(memo->CodeAssist, nullptr) << "the one match is accepted at once";
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT e.SAL FROM EMP e"));
}

TEST_F(CodeCompletionTest, UserNameListsTheUsersObjectsWithoutKeywords)
{
    auto scott = logon("SCOTT", "tiger");
    Complete(*scott, "SCOTT", "SCOTT.|");
    const QList<Row> rows = Rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front().picture, 45) << "tables first";
    ASSERT_TRUE(Find(rows, "EMP"));
    EXPECT_EQ(Find(rows, "EMP")->second, "TABLE");
    const auto constraint = std::find_if(
        rows.begin(), rows.end(), [](const Row& row) { return row.name == "PK_EMP" && row.second == "CONSTRAINT"; });
    ASSERT_NE(constraint, rows.end());
    EXPECT_EQ(constraint->picture, 66);
    EXPECT_EQ(Find(rows, "IX_EMP_ENAME")->picture, 46);
    EXPECT_FALSE(Find(rows, "SELECT"));
    memo->CloseCodeAssist();

    Complete(*scott, "SCOTT", "SCOTT.EM|");
    for (const Row& row : Rows())
        EXPECT_TRUE(row.name.startsWith("EM")) << row.name.toStdString();
}

TEST_F(CodeCompletionTest, PartialWordListsObjectsAndKeywords)
{
    auto scott = logon("SCOTT", "tiger");
    Complete(*scott, "SCOTT", "sel|");
    const QList<Row> rows = Rows();
    ASSERT_TRUE(Find(rows, "SELECT"));
    EXPECT_EQ(Find(rows, "SELECT")->second, "KEYWORD");
    EXPECT_EQ(Find(rows, "SELECT")->picture, 10);
    for (const Row& row : rows)
        EXPECT_TRUE(row.name.startsWith("SEL"));
    EXPECT_EQ(memo->CodeAssist->headerItem()->text(0), QStringLiteral("オブジェクト名"));
}

TEST_F(CodeCompletionTest, PackageListsItsSubprograms)
{
    auto sales = logon("SALES", "sales");
    Complete(*sales, "SALES", "ORDER_PKG.|");
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("ORDER_PKG.ORDER_TOTAL"));
}

TEST_F(CodeCompletionTest, TokensThatNameNothingGiveNoPopup)
{
    auto scott = logon("SCOTT", "tiger");
    for (const QString text : { "A.B.C.D.E|", "SELECT ...|", "XYZ.|", "SELECT .|" }) {
        Complete(*scott, "SCOTT", text);
        EXPECT_EQ(memo->CodeAssist, nullptr) << text.toStdString();
    }
}

TEST_F(CodeCompletionTest, SecondRequestWhileThePopupIsOpenDoesNothing)
{
    auto scott = logon("SCOTT", "tiger");
    Complete(*scott, "SCOTT", "DEPT.|");
    TklCodeAssist* first = memo->CodeAssist;
    ASSERT_TRUE(first);
    StatementLog log;
    Query query(scott.get());
    RunCodeAssist(memo, &window, query, "SCOTT", 190000, false, 10, 10);
    EXPECT_EQ(memo->CodeAssist, first);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(CodeCompletionTest, TypingInThePopupNarrowsTheRowsAndTypesIntoTheEditor)
{
    auto scott = logon("SCOTT", "tiger");
    Complete(*scott, "SCOTT", "DEPT.|");
    ASSERT_TRUE(memo->CodeAssist);
    QTest::keyClicks(memo->CodeAssist, "D");
    EXPECT_EQ(memo->Text(), QStringLiteral("DEPT.D"));
    ASSERT_TRUE(memo->CodeAssist);
    EXPECT_EQ(Rows().size(), 2);
    QTest::keyClicks(memo->CodeAssist, "N");
    ASSERT_TRUE(memo->CodeAssist);
    QTest::keyClick(memo->CodeAssist, Qt::Key_Return);
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("DEPT.DNAME"));
}

TEST(CodeAssistQuoting, MixedCaseAndSpecialCharactersAreQuoted)
{
    const std::pair<QString, QString> cases[] = {
        { "EMP", "EMP" },
        { "Emp", "\"Emp\"" },
        { "A-B", "\"A-B\"" },
        { "A B", "\"A B\"" },
        { "\"Done\"", "\"Done\"" },
        { "\"A(1)\"", "\"\"\"A(1)\"\"\"" },
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(CodeAssistQuotedName(name), quoted) << name.toStdString();
}

} // namespace
