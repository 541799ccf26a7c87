#include "controls/klstdctl.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window that records the keys reaching it from its controls.
class RecordingForm : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// A shown, active window whose controls form the tab order first, edit, number, combo, list, check, radio,
// framed (inside a frame), last.
class KeyboardTest : public ::testing::Test
{
protected:
    KeyboardTest()
    {
        layout = new QVBoxLayout(&form);
        first = add<QLineEdit>();
        edit = add<TklStrEdit>();
        number = add<TklNumEdit>();
        combo = add<TklComboBox>();
        combo->setEditable(true);
        combo->addItems({ "A", "B", "C" });
        list = add<TklComboBox>();
        list->addItems({ "NONE", "LOW", "HIGH" });
        check = add<TklCheckBox>();
        radio = add<TklRadioButton>();
        auto* frame = add<QFrame>();
        framed = new TklStrEdit;
        (new QVBoxLayout(frame))->addWidget(framed);
        last = add<QLineEdit>();
        form.show();
        QApplication::setActiveWindow(&form);
    }

    template <class Widget> Widget* add()
    {
        auto* widget = new Widget;
        layout->addWidget(widget);
        return widget;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
    }

    static void enterText(QLineEdit* target, const QString& text, int caret)
    {
        target->setFocus();
        target->setText(text);
        target->setCursorPosition(caret);
    }

    RecordingForm form;
    QVBoxLayout* layout;
    QLineEdit* first;
    TklStrEdit* edit;
    TklNumEdit* number;
    TklComboBox* combo;
    TklComboBox* list;
    TklCheckBox* check;
    TklRadioButton* radio;
    TklStrEdit* framed;
    QLineEdit* last;
};

TEST_F(KeyboardTest, EnterWalksThroughEveryControlAndIsSwallowed)
{
    const QList<QWidget*> chain { edit, number, combo, list, check, radio, framed, last };
    edit->setFocus();
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        ASSERT_EQ(focused(), chain[i]) << i;
        press(Qt::Key_Return);
    }
    EXPECT_EQ(focused(), last);
    number->setFocus();
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focused(), combo);
    EXPECT_TRUE(form.keys.isEmpty());
}

TEST_F(KeyboardTest, WithoutWantReturnsEnterStaysAndReachesTheForm)
{
    edit->SetWantReturns(false);
    edit->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), edit);
    EXPECT_EQ(form.keys, QList<int> { Qt::Key_Return });
}

TEST_F(KeyboardTest, CtrlEnterDoesNotMove)
{
    edit->setFocus();
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(focused(), edit);
}

struct ArrowCase
{
    const char* text;
    int caret;
    int key;
    bool selectAll;
    int expectedFocus; // -1 previous, 0 stays, 1 next
    int expectedCaret; // when the focus stays; -1 leaves the caret to the edit's own handling
};

TEST_F(KeyboardTest, ArrowsLeaveAnEditOnlyAtItsEdges)
{
    const ArrowCase cases[] = {
        { "abc", 1, Qt::Key_Right, false, 0, 2 },
        { "abc", 3, Qt::Key_Right, false, 1, 0 },
        { "", 0, Qt::Key_Right, false, 1, 0 },
        { "abc", 1, Qt::Key_Left, false, 0, 0 },
        { "abc", 0, Qt::Key_Left, false, -1, 0 },
        { "abc", 0, Qt::Key_Left, true, 0, -1 },
        { "abc", 3, Qt::Key_Right, true, 0, -1 },
        { "abc", 1, Qt::Key_Up, false, -1, 0 },
        { "abc", 1, Qt::Key_Down, false, 1, 0 },
    };
    for (QLineEdit* target : { static_cast<QLineEdit*>(edit), static_cast<QLineEdit*>(number) }) {
        QWidget* previous = target->previousInFocusChain();
        QWidget* next = target->nextInFocusChain();
        for (const auto& c : cases) {
            const QString text = target == number ? QString(c.text).replace("abc", "123") : QString(c.text);
            enterText(target, text, c.caret);
            if (c.selectAll)
                target->selectAll();
            press(c.key);
            QWidget* expected = c.expectedFocus < 0 ? previous : c.expectedFocus > 0 ? next : target;
            EXPECT_EQ(focused(), expected) << target->metaObject()->className() << " " << c.text << " caret " << c.caret
                                           << " key " << c.key << " all " << c.selectAll;
            if (c.expectedFocus == 0 && c.expectedCaret >= 0) {
                EXPECT_EQ(target->cursorPosition(), c.expectedCaret);
            }
        }
    }
}

TEST_F(KeyboardTest, WithoutWantArrowTheKeysStayInTheEdit)
{
    edit->SetWantArrow(false);
    for (int key : { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right }) {
        enterText(edit, "ab", key == Qt::Key_Left ? 0 : 2);
        press(key);
        EXPECT_EQ(focused(), edit) << key;
    }
}

TEST_F(KeyboardTest, EditableComboLeavesAtTheEdgesOfItsText)
{
    combo->setFocus();
    combo->setEditText("xy");
    combo->lineEdit()->setCursorPosition(1);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), combo);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), list);
    combo->setFocus();
    combo->lineEdit()->setCursorPosition(0);
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), number);
}

TEST_F(KeyboardTest, ComboUpAndDownChooseItems)
{
    for (TklComboBox* target : { combo, list }) {
        target->setFocus();
        target->setCurrentIndex(0);
        press(Qt::Key_Down);
        EXPECT_EQ(focused(), target);
        EXPECT_EQ(target->currentIndex(), 1);
        press(Qt::Key_Up);
        EXPECT_EQ(target->currentIndex(), 0);
    }
}

TEST_F(KeyboardTest, DropDownListLeavesWithLeftAndRightWithoutChangingItsItem)
{
    list->setFocus();
    list->setCurrentIndex(1);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), check);
    list->setFocus();
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), combo);
    EXPECT_EQ(list->currentIndex(), 1);
}

TEST_F(KeyboardTest, WantTabsKeepsTabInTheControl)
{
    edit->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), number);
    edit->SetWantTabs(true);
    edit->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), edit);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), edit);
    EXPECT_FALSE(form.keys.contains(Qt::Key_Tab));
    EXPECT_FALSE(form.keys.contains(Qt::Key_Backtab));
}

TEST_F(KeyboardTest, NumericEditSelectsItsTextOnEntry)
{
    number->setText("1234");
    number->setFocus();
    EXPECT_EQ(number->selectedText(), "1234");
}

TEST(DialogKeys, DefaultButtonTakesEnterBeforeTheControls)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* user = new TklStrEdit;
    auto* password = new TklStrEdit;
    auto* ok = new QPushButton("OK");
    layout->addWidget(user);
    layout->addWidget(password);
    layout->addWidget(ok);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });
    ok->setDefault(true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), password);

    ok->hide();
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), password);
}

} // namespace
