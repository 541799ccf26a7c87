#include "platform/db/recorder.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/klreserve.h"
#include "sqleditor/memo/klmemo.h"
#include "support/embeddedfixture.h"
#include "support/realinput.h"

#include <QApplication>
#include <QInputMethodEvent>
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

// Each key the popup handles, typed through the window system while the popup lists SCOTT's objects after
// "SELECT * FROM SCOTT.": the editor's text, whether the popup stays open, and its filter.
TEST_F(CodeCompletionTest, KeysTypedIntoThePopupReachTheFilterAndTheEditor)
{
    using namespace testsupport;
    const QString start = QStringLiteral("SELECT * FROM SCOTT.");
    const auto commit = [](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
    };
    struct Case
    {
        const char* name;
        std::function<void()> input;
        QString text; // "<first>" and "<second>" stand for the first and second row's name
        bool open;
        QString filter;
    };
    const Case cases[] = {
        { "letters", [] { typeText("BO"); }, start + "BO", true, "BO" },
        // a capital comes with Shift held: the Shift press itself is a key no filter takes
        { "a letter with Shift", [] { pressKey(Qt::Key_B, Qt::ShiftModifier); }, start + "b", true, "b" },
        { "Backspace",
            [] {
                typeText("D");
                pressKey(Qt::Key_Backspace);
            },
            start, true, "" },
        { "Backspace at the filter's start", [] { pressKey(Qt::Key_Backspace); }, "SELECT * FROM SCOTT", false, "" },
        { "Delete",
            [] {
                typeText("DX");
                pressKey(Qt::Key_Left);
                pressKey(Qt::Key_Delete);
            },
            start + "D", true, "D" },
        { "Left within the filter",
            [] {
                typeText("D");
                pressKey(Qt::Key_Left);
                typeText("E");
            },
            start + "ED", true, "ED" },
        { "Left at the filter's start",
            [] {
                pressKey(Qt::Key_Left);
                typeText("X");
            },
            "SELECT * FROM SCOTTX.", false, "" },
        { "Right at the filter's end",
            [] {
                typeText("D");
                pressKey(Qt::Key_Right);
            },
            start + "D", false, "" },
        { "Return", [] { pressKey(Qt::Key_Return); }, start + "<first>", false, "" },
        { "Down and Return",
            [] {
                pressKey(Qt::Key_Down);
                pressKey(Qt::Key_Return);
            },
            start + "<second>", false, "" },
        { "Esc",
            [] {
                typeText("D");
                pressKey(Qt::Key_Escape);
            },
            start + "D", false, "" },
        { "input method commit", [&] { commit(QStringLiteral("DE")); }, start + "DE", true, "DE" },
    };
    auto scott = logon("SCOTT", "tiger");
    ASSERT_TRUE(activateWindow(window));
    for (const Case& c : cases) {
        memo->CloseCodeAssist();
        Complete(*scott, "SCOTT", start + u'|');
        ASSERT_TRUE(memo->CodeAssist) << c.name;
        ASSERT_TRUE(focusWidget(*memo->CodeAssist)) << c.name;
        const QList<Row> before = Rows();
        ASSERT_GE(before.size(), 2);
        c.input();
        QString expected = c.text;
        expected.replace("<first>", before[0].name).replace("<second>", before[1].name);
        EXPECT_EQ(memo->Text(), expected) << c.name;
        EXPECT_EQ(memo->CodeAssist != nullptr, c.open) << c.name;
        if (!memo->CodeAssist)
            continue;
        EXPECT_EQ(memo->CodeAssist->Buffer(), c.filter) << c.name;
        EXPECT_TRUE(memo->CodeAssist->hasFocus()) << c.name;
        for (const Row& row : Rows())
            EXPECT_TRUE(row.name.startsWith(c.filter, Qt::CaseInsensitive)) << c.name << ": " << row.name.toStdString();
    }
}

// Names that are not plain upper-case names, chosen from SCOTT's objects, go into the editor quoted.
TEST_F(CodeCompletionTest, ChosenNamesAreQuotedAsSqlNeedsThem)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, QStringLiteral("CREATE TABLE \"顧客　マスタ\" (ID NUMBER)"));
    exec(*scott, "CREATE TABLE \"SELECT\" (ID NUMBER)");
    Complete(*scott, "SCOTT", QStringLiteral("DELETE FROM SCOTT.顧|"));
    EXPECT_EQ(memo->Text(), QStringLiteral("DELETE FROM SCOTT.\"顧客　マスタ\""));
    Complete(*scott, "SCOTT", "DELETE FROM SCOTT.SEL|");
    EXPECT_EQ(memo->Text(), "DELETE FROM SCOTT.\"SELECT\"");
}

TEST(CodeAssistQuoting, NamesOtherThanPlainUpperCaseOnesAreQuoted)
{
    const std::pair<QString, QString> cases[] = {
        { "EMP", "EMP" },
        { "SYS$X#", "SYS$X#" },
        { "Emp", "\"Emp\"" },
        { "A-B", "\"A-B\"" },
        { "A B", "\"A B\"" },
        { "O'Brien", "\"O'Brien\"" },
        { "A;B", "\"A;B\"" },
        { "A\\B", "\"A\\B\"" },
        { "SELECT", "\"SELECT\"" },
        { "顧客　マスタ", "\"顧客　マスタ\"" },
        { "ＥＭＰ", "\"ＥＭＰ\"" },
        { "\"Done\"", "\"\"\"Done\"\"\"" },
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(CodeAssistQuotedName(name), quoted) << name.toStdString();
}

} // namespace
