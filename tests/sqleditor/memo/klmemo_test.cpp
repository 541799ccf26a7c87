#include "shell/forms/klmessage.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmacrofile.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/search/searchdialogbase.h"
#include "support/dialogscript.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::editorkit;
using testsupport::DialogScript;

namespace {

class MemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        memo.resize(600, 300);
        memo.show();
        memo.setFocus();
    }

    void Caret(int row, int index) { memo.SetCaretCharIndex(row, index); }

    TklMemo memo;
};

TEST_F(MemoTest, JumpClampsToTheNumberedLines)
{
    memo.SetText(QStringLiteral("a\r\nb\r\nc"));
    const std::pair<int, int> lineToRow[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 99, 2 } };
    for (const auto& [line, row] : lineToRow) {
        memo.Jump(line);
        EXPECT_EQ(memo.Row(), row) << line;
        EXPECT_EQ(memo.CaretCharIndex(), 0);
    }
    EditorProp prop = memo.Prop();
    prop.leftbar.zeroBase = true;
    memo.ApplyProp(prop);
    memo.Jump(3);
    EXPECT_EQ(memo.Row(), 2) << "the line just above the last, counted from 0";
    memo.Jump(0);
    EXPECT_EQ(memo.Row(), 0);
}

TEST_F(MemoTest, WordRuleStopsAtTheDelimitersOnly)
{
    memo.SetText(QStringLiteral("SELECT EMP.ENAME, MY_COL2 FROM (T)"));
    struct Case
    {
        int index;
        QString selected;
    };
    const Case cases[] = {
        { 13, "ENAME" }, // inside the column part of a qualified name
        { 11, "" }, // right behind the full stop
        { 22, "MY_COL2" }, // the underscore belongs to the name
        { 0, "" }, // nothing left of the point
        { 33, "T" },
    };
    for (const Case& c : cases) {
        memo.CleanSelection();
        memo.SetCaretCharIndex(0, c.index);
        memo.SelectWordFromCaret();
        EXPECT_EQ(memo.SelText(), c.selected) << c.index;
    }
}

TEST_F(MemoTest, CompletionTokenIsThePartialQualifiedNameBeforeTheCaret)
{
    struct Case
    {
        QString line;
        int caret;
        QString token;
    };
    const Case cases[] = {
        { "SELECT E.EN", 11, "E.EN" },
        { "SELECT E.", 9, "E." },
        { "SELECT ", 7, "" },
        { "SELECT .", 8, "." },
        { "x \"Scott\".\"Em", 13, "\"Scott\".\"Em" },
        { "f(A", 3, "A" },
        { "a,", 2, "" },
        { "csv \"a\".", 8, "." },
        { "", 0, "" },
    };
    for (const Case& c : cases) {
        memo.SetText(c.line);
        Caret(0, c.caret);
        EXPECT_EQ(memo.GetCodeAssistToken(), c.token) << c.line.toStdString();
    }
}

TEST_F(MemoTest, UndoMessageRedoesWithOneAndIsIgnoredWhenReadOnly)
{
    QTest::keyClicks(&memo, QStringLiteral("ab"));
    memo.UndoMessage(0);
    EXPECT_EQ(memo.Text(), QString());
    memo.UndoMessage(1);
    EXPECT_EQ(memo.Text(), QStringLiteral("ab"));
    memo.setReadOnly(true);
    memo.UndoMessage(0);
    EXPECT_EQ(memo.Text(), QStringLiteral("ab"));
}

TEST_F(MemoTest, CompletionRequestGoesToTheOwnerWithTheCaretPoint)
{
    struct Owner : QObject
    {
        bool event(QEvent* e) override
        {
            if (e->type() != WM_CODEASSIST)
                return QObject::event(e);
            const auto* message = static_cast<TklWindowMessage*>(e);
            points.append(QPoint(int(message->wParam), int(message->lParam)));
            return true;
        }
        QList<QPoint> points;
    } owner;
    memo.SetOwner(&owner);
    QTest::keyClicks(&memo, QStringLiteral("abc"));
    const QPoint caret = memo.CaretPoint();
    QTest::keyClick(&memo, Qt::Key_F6);
    ASSERT_EQ(owner.points.size(), 1);
    EXPECT_EQ(owner.points.front(), caret);
}

TEST_F(MemoTest, WheelNotchScrollsOneRow)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString::number(i);
    memo.SetLines(lines);
    QWheelEvent down(QPointF(10, 10), memo.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &down);
    EXPECT_EQ(memo.TopRow(), 2);
}

// ---- key macros

class MacroTest : public MemoTest
{
protected:
    void SetUp() override
    {
        MemoTest::SetUp();
        memo.SetMacroList(&list);
    }

    TklMacroList list;
    QTemporaryDir dir;
};

TEST_F(MacroTest, RecordedKeysPlayBackIntoAnotherEditor)
{
    memo.BeginMacroRec();
    QTest::keyClicks(&memo, QStringLiteral("ab"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("表"));
    QApplication::sendEvent(&memo, &ime);
    memo.EndMacroRec();
    EXPECT_EQ(list.Status(), msWaiting);
    const QString typed = memo.Text();
    ASSERT_EQ(typed, QStringLiteral("ab表")) << "the character replaced the line break that Shift+Left selected";

    TklMemo other;
    other.SetMacroList(&list);
    other.show();
    other.ExecMacro();
    EXPECT_EQ(other.Text(), typed) << "the input-method character is played once";
    EXPECT_EQ(list.Status(), msWaiting);
}

TEST_F(MacroTest, FileLinesHoldSixQuotedFields)
{
    EXPECT_EQ(MacroFileLine(TKeyMacroData { CN_KEYDOWN, 65, 1966081, 0, 128, 0 }),
        QStringLiteral("\"48384\",\"65\",\"1966081\",\"0\",\"128\",\"0\""));
    struct Case
    {
        QString line;
        bool valid;
    };
    const Case cases[] = {
        { "\"48384\",\"65\",\"1\",\"0\",\"0\",\"0\"", true },
        { "48384,65,1,0,0,0", true },
        { "48384 65 1 0 0 0", true },
        { "\"48384\",\"65\",\"1\",\"0\",\"0\"", false },
        { "\"48384\",\"\",\"1\",\"0\",\"0\",\"0\"", false },
        { "\"48384\",\"A\",\"1\",\"0\",\"0\",\"0\"", false },
        { "", false },
    };
    for (const Case& c : cases) {
        TKeyMacroData event;
        EXPECT_EQ(ParseMacroFileLine(c.line, event), c.valid) << c.line.toStdString();
    }
    TKeyMacroData event;
    ASSERT_TRUE(ParseMacroFileLine(QStringLiteral("\"646\",\"70000\",\"-1\",\"384\",\"0\",\"1\""), event));
    EXPECT_EQ(event.Msg, WM_IME_CHAR);
    EXPECT_EQ(event.CharCode, quint16(70000));
    EXPECT_EQ(event.KeyData, -1);
    EXPECT_EQ(event.Shift, quint8(384));
}

TEST_F(MacroTest, SaveAndLoadRoundTripAndBadFilesEmptyTheList)
{
    const QString file = dir.filePath("macro.klmcr");
    memo.SaveMacroFile(file);
    EXPECT_FALSE(QFile::exists(file)) << "an empty list writes no file";

    memo.BeginMacroRec();
    QTest::keyClicks(&memo, QStringLiteral("xy"));
    memo.SaveMacroFile(file);
    EXPECT_EQ(list.Status(), msWaiting);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("\"48384\",\"88\","));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), 4);

    ASSERT_TRUE(memo.LoadMacroFile(file));
    EXPECT_EQ(list.Count(), 4);

    const QString broken = dir.filePath("broken.klmcr");
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\"48384\",\"88\",\"1\",\"0\",\"0\",\"0\"\r\n\r\n\"48386\",\"120\",\"1\",\"0\",\"0\",\"0\"\r\n");
    out.close();
    EXPECT_FALSE(memo.LoadMacroFile(broken)) << "an empty line in the middle";
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Status(), msWaiting);
}

TEST_F(MacroTest, LoadingWhileRecordingAppendsAndEndsTheRecording)
{
    const QString file = dir.filePath("one.klmcr");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("48386,120,1,0,0,0\r\n");
    out.close();
    memo.BeginMacroRec();
    QTest::keyClicks(&memo, QStringLiteral("a"));
    ASSERT_TRUE(memo.LoadMacroFile(file));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Status(), msWaiting);
}

// ---- search and replace

class SearchTest : public MemoTest
{
};

TEST_F(SearchTest, NextSearchWrapsOnlyWhenAsked)
{
    memo.SetText(QStringLiteral("ab ab ab"));
    EXPECT_EQ(memo.NextSearch(), 7) << "no search text, no message";
    memo.SearchValue = QStringLiteral("ab");
    Caret(0, 7);
    EXPECT_EQ(memo.NextSearch(), 7);
    memo.Research = true;
    EXPECT_EQ(memo.NextSearch(), 6);
    EXPECT_EQ(memo.SelStart(), 0);
    EXPECT_EQ(memo.PrevSearch(), 6);
    EXPECT_EQ(memo.SelStart(), 6) << "backward from the first hit wraps to the last";

    memo.Research = false;
    memo.NotFindMsg = true;
    Caret(0, 7);
    DialogScript script;
    script.message(QStringLiteral("検索文字列  「ab」\r\nは見つかりませんでした。"), IDOK);
    EXPECT_EQ(memo.NextSearch(), 7);
}

TEST_F(SearchTest, ReplaceAllReplacesEveryOccurrenceOnce)
{
    memo.SetText(QStringLiteral("a-a-a"));
    DialogScript script;
    script.window(QStringLiteral("置換"), [](QDialog& dialog) {
        auto& replace = static_cast<TfrmEditSearchBase&>(dialog);
        replace.cmbSearch->setEditText(QStringLiteral("a"));
        dialog.findChild<QComboBox*>(QStringLiteral("cmbReplace"))->setEditText(QStringLiteral("aa"));
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("すべて置換(&A)"))
                button->click();
        }
        return dialog.result();
    });
    memo.ShowReplaceDialog();
    EXPECT_EQ(memo.Text(), QStringLiteral("aa-aa-aa"));
}

TEST_F(SearchTest, SingleReplaceWithWrapStopsAfterOnePass)
{
    memo.SetText(QStringLiteral("x a x a"));
    DialogScript script;
    script.window(QStringLiteral("置換"), [](QDialog& dialog) {
        auto& replace = static_cast<TfrmEditSearchBase&>(dialog);
        replace.cmbSearch->setEditText(QStringLiteral("a"));
        replace.chkResearch->setChecked(true);
        dialog.findChild<QComboBox*>(QStringLiteral("cmbReplace"))->setEditText(QStringLiteral("[a]"));
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("置換え動作の確認(&P)"))
                box->setChecked(false);
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text().contains(QStringLiteral("置換(&R)")))
                button->click();
        }
        return dialog.result();
    });
    memo.ShowReplaceDialog();
    EXPECT_EQ(memo.Text(), QStringLiteral("x [a] x [a]"));
}

TEST_F(SearchTest, CaseSensitiveSearchHighlightsOnlyTheHit)
{
    memo.SetText(QStringLiteral("Emp emp EMP"));
    DialogScript script;
    script.window(QStringLiteral("検索"), [](QDialog& dialog) {
        auto& search = static_cast<TfrmEditSearchBase&>(dialog);
        search.cmbSearch->setEditText(QStringLiteral("emp"));
        search.chkMatchCase->setChecked(true);
        dialog.findChildren<QPushButton*>().front()->click();
        return dialog.result();
    });
    memo.ShowSearchDialog();
    EXPECT_EQ(memo.SelStart(), 4);
    EXPECT_EQ(memo.HitText(), QString());
    EXPECT_TRUE(memo.SearchOptions & sfrMatchCase);
}

} // namespace

// The find and replace dialogs open over the editor's window the first time, stay whole on the screen at a stored
// position, and their labels' mnemonics lead to the combo boxes.
TEST_F(SearchTest, FindAndReplaceDialogsOpenOverTheEditorWithWorkingMnemonics)
{
    memo.move(120, 90);
    const struct
    {
        const char* caption;
        const char* key;
        QMap<QString, QString> buddies;
    } dialogs[] = {
        { "検索", "SEARCH", { { "検索する文字列(&T):", "cmbSearch" } } },
        { "置換", "REPLACE", { { "検索する文字列(&T):", "cmbSearch" }, { "置換える文字列(&R):", "cmbReplace" } } },
    };
    for (const auto& d : dialogs) {
        for (const QPoint stored : { QPoint(0, 0), QPoint(5000, 5000) }) {
            SCOPED_TRACE(std::string(d.key) + (stored.isNull() ? " first use" : " stored off the screen"));
            TklRegistry registry;
            ASSERT_TRUE(registry.openKey(QStringLiteral("\\Software\\Zentravik\\KL13\\EDITOR\\") + d.key, true));
            registry.writeString(QStringLiteral("Left"), QString::number(stored.x()));
            registry.writeString(QStringLiteral("Top"), QString::number(stored.y()));
            registry.closeKey();
            QRect placed;
            QMap<QString, QString> buddies;
            DialogScript script;
            script.window(QString::fromUtf8(d.caption), [&](QDialog& dialog) {
                placed = QRect(dialog.pos(), dialog.size());
                for (const QLabel* label : dialog.findChildren<QLabel*>())
                    buddies.insert(label->text(), label->buddy() ? label->buddy()->objectName() : QString());
                return int(QDialog::Rejected);
            });
            if (QByteArrayView(d.key) == "SEARCH")
                memo.ShowSearchDialog();
            else
                memo.ShowReplaceDialog();
            ASSERT_TRUE(script.done());
            EXPECT_EQ(buddies, d.buddies);
            if (stored.isNull())
                EXPECT_LE((placed.center() - memo.window()->frameGeometry().center()).manhattanLength(), 2);
            else
                EXPECT_TRUE(memo.screen()->availableGeometry().contains(placed));
        }
    }
}
