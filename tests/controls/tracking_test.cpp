/*
 * Checks the edit, combo box, check box, radio button and list controls, mainly their change
 * tracking: Save stores the present value as a baseline and IsChanged compares against it. The
 * typed tests run one body over several control types; Kind supplies what differs between them,
 * and a fixture provides an active window in which focus can move. With AutoSave on, gaining focus
 * takes a new baseline, except when focus returns from a popup, a menu bar or another window. The
 * rest covers enabled colours, forced letter case and list selection.
 */
#include "controls/klstdctl.h"

#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// How the tests read and change each kind of tracking control.
template <class Control> struct Kind;

template <> struct Kind<TklStrEdit>
{
    static void setText(TklStrEdit& control, const QString& text) { control.setText(text); }
    static void change(TklStrEdit& control) { control.setText(control.text() + "x"); }
};

template <> struct Kind<TklNumEdit>
{
    static void setText(TklNumEdit& control, const QString& text) { control.setText(text); }
    // A digit keeps the text numeric; from an empty edit this gives 1.
    static void change(TklNumEdit& control) { control.setText(control.text() + "1"); }
};

template <> struct Kind<TklComboBox>
{
    // Without an edit field setEditText does nothing, so the box has to be editable before setText
    // or change is used.
    static void prepare(TklComboBox& control) { control.setEditable(true); }
    static void setText(TklComboBox& control, const QString& text) { control.setEditText(text); }
    static void change(TklComboBox& control) { control.setEditText(control.currentText() + "x"); }
};

template <> struct Kind<TklCheckBox>
{
    static void prepare(TklCheckBox& control) { control.setTristate(true); }
    // Unlike the text controls, this sets a fixed state: it differs from the initial Unchecked,
    // but a second call changes nothing more.
    static void change(TklCheckBox& control) { control.setCheckState(Qt::PartiallyChecked); }
};

template <> struct Kind<TklRadioButton>
{
    static void change(TklRadioButton& control) { control.setChecked(true); }
};

template <class Control> void prepare(Control& control)
{
    // Only the kinds that declare prepare get the call; for the others the requires test is false
    // and the function does nothing.
    if constexpr (requires { Kind<Control>::prepare(control); })
        Kind<Control>::prepare(control);
}

// A shown, active window holding the control under test after another control.
template <class Control> class TrackingControlTest : public ::testing::Test
{
protected:
    TrackingControlTest()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(&before);
        layout->addWidget(&control);
        prepare(control);
        form.show();
        // A widget has keyboard focus only in the active window. Focus is then parked on the other
        // edit, so that a later setFocus on the control is a real entry.
        QApplication::setActiveWindow(&form);
        before.setFocus();
    }

    // The declaration order matters. The layout makes both controls children of form, and members
    // are destroyed in reverse, so the controls leave their parent first; were form destroyed
    // before them, it would delete members that were never allocated with new.
    QWidget form;
    QLineEdit before;
    Control control;
};

using TrackingKinds = ::testing::Types<TklStrEdit, TklNumEdit, TklComboBox, TklCheckBox, TklRadioButton>;
TYPED_TEST_SUITE(TrackingControlTest, TrackingKinds);

TYPED_TEST(TrackingControlTest, ReportsAChangeAgainstTheSavedValue)
{
    auto& control = this->control;
    control.Save();
    EXPECT_FALSE(control.IsChanged());
    Kind<TypeParam>::change(control);
    EXPECT_TRUE(control.IsChanged());
    control.Save();
    EXPECT_FALSE(control.IsChanged());
}

TYPED_TEST(TrackingControlTest, AutoSaveTakesTheBaselineAtEveryFocusEntry)
{
    auto& control = this->control;
    control.SetAutoSave(true);
    Kind<TypeParam>::change(control);
    // Turning AutoSave on and changing the value save nothing by themselves; the baseline is still
    // the one from construction until focus arrives.
    ASSERT_TRUE(control.IsChanged());
    control.setFocus();
    ASSERT_TRUE(control.hasFocus());
    EXPECT_FALSE(control.IsChanged());
}

TYPED_TEST(TrackingControlTest, WithoutAutoSaveFocusKeepsTheBaseline)
{
    auto& control = this->control;
    Kind<TypeParam>::change(control);
    control.setFocus();
    ASSERT_TRUE(control.hasFocus());
    EXPECT_TRUE(control.IsChanged());
}

TYPED_TEST(TrackingControlTest, FocusBackFromAPopupIsNoEntry)
{
    auto& control = this->control;
    control.SetAutoSave(true);
    Kind<TypeParam>::change(control);
    for (Qt::FocusReason reason : { Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::MenuBarFocusReason }) {
        // The events are made by hand, so each reason can be tried without opening a popup or
        // menu. sendEvent delivers at once, so the event can live on the stack.
        QFocusEvent focusIn(QEvent::FocusIn, reason);
        QApplication::sendEvent(&control, &focusIn);
        EXPECT_TRUE(control.IsChanged()) << reason;
    }
}

TYPED_TEST(TrackingControlTest, StartsWithTheDocumentedDefaults)
{
    const auto& control = this->control;
    EXPECT_FALSE(control.AutoSave());
    EXPECT_TRUE(control.WantArrow());
    EXPECT_TRUE(control.WantReturns());
    EXPECT_FALSE(control.WantTabs());
}

// The text controls compare their whole text exactly and call a text of blanks and control characters null.
template <class Control> class TextControlTest : public TrackingControlTest<Control>
{
};

using TextKinds = ::testing::Types<TklStrEdit, TklComboBox>;
TYPED_TEST_SUITE(TextControlTest, TextKinds);

// changed compares current with saved, while null looks at current alone, so both can be true:
// going from an empty text to three blanks is a change, yet the result is null.
struct TextCase
{
    const char* saved;
    const char* current;
    bool changed;
    bool null;
};

TYPED_TEST(TextControlTest, ComparesExactlyAndTrimsOnlyControlCharacters)
{
    const TextCase cases[] = {
        { "abc", "abc", false, false },
        { "abc", "ABC", true, false },
        { "abc", " abc", true, false },
        { "abc", "abc ", true, false },
        { "", "", false, true },
        { "", "   ", true, true },
        { "", "\t \x01", true, true },
        { "", "\xe3\x80\x80", true, false }, // a full-width blank is a value
        { "", " x ", true, false },
    };
    auto& control = this->control;
    for (const auto& c : cases) {
        Kind<TypeParam>::setText(control, QString::fromUtf8(c.saved));
        control.Save();
        Kind<TypeParam>::setText(control, QString::fromUtf8(c.current));
        EXPECT_EQ(control.IsChanged(), c.changed) << c.saved << " -> " << c.current;
        EXPECT_EQ(control.IsNull(), c.null) << c.current;
    }
}

TYPED_TEST(TextControlTest, SaveValueCanBeSetByTheProgram)
{
    auto& control = this->control;
    Kind<TypeParam>::setText(control, "EMP");
    control.SetSaveValue("DEPT");
    EXPECT_EQ(control.SaveValue(), "DEPT");
    EXPECT_TRUE(control.IsChanged());
    Kind<TypeParam>::setText(control, "DEPT");
    EXPECT_FALSE(control.IsChanged());
}

// Edits take the window colour while enabled and the button-face colour while disabled.
template <class Control> class EnabledLookTest : public ::testing::Test
{
};

using EditKinds = ::testing::Types<TklStrEdit, TklNumEdit, TklComboBox>;
TYPED_TEST_SUITE(EnabledLookTest, EditKinds);

TYPED_TEST(EnabledLookTest, BackgroundFollowsTheEnabledState)
{
    TypeParam control;
    prepare(control);
    const QPalette system = QApplication::palette(&control);
    // With equal colours the checks below would pass without the control doing anything.
    ASSERT_NE(system.color(QPalette::Base), system.color(QPalette::Button));
    const auto backgrounds = [&control] {
        QList<QColor> colors { control.palette().color(QPalette::Base) };
        // An editable combo box shows its text in a child line edit with a palette of its own, so
        // that colour must follow too. The template keyword is needed because the control's type
        // depends on TypeParam.
        for (const QLineEdit* edit : control.template findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            colors << edit->palette().color(QPalette::Base);
        return colors;
    };
    control.setEnabled(false);
    for (const QColor& color : backgrounds())
        EXPECT_EQ(color, system.color(QPalette::Button));
    control.setEnabled(true);
    for (const QColor& color : backgrounds())
        EXPECT_EQ(color, system.color(QPalette::Base));
}

TEST(TklCheckBox, ComparesTheThreeValuedState)
{
    TklCheckBox box("check");
    box.setTristate(true);
    EXPECT_EQ(box.SaveValue(), Qt::Unchecked);
    box.setCheckState(Qt::PartiallyChecked);
    box.Save();
    // Qt's isChecked is true for both Checked and PartiallyChecked, so only a comparison of the
    // full state sees this change.
    box.setCheckState(Qt::Checked);
    EXPECT_TRUE(box.IsChanged());
    box.setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(box.IsChanged());
    box.setCheckState(Qt::Unchecked);
    EXPECT_TRUE(box.IsChanged());
}

TEST(TklRadioButton, ComparesItsCheckedState)
{
    QWidget group;
    auto* first = new TklRadioButton("first", &group);
    auto* second = new TklRadioButton("second", &group);
    first->setChecked(true);
    first->Save();
    second->Save();
    // Radio buttons with the same parent exclude each other, so this one call also clears first,
    // and both now differ from their saved values.
    second->setChecked(true);
    EXPECT_TRUE(first->IsChanged());
    EXPECT_TRUE(second->IsChanged());
    EXPECT_TRUE(second->SaveValue() == false);
}

TEST(TklComboBox, DropDownListTracksTheChosenItem)
{
    TklComboBox combo;
    combo.addItems({ "NONE", "LOW", "HIGH" });
    combo.setCurrentIndex(1);
    combo.Save();
    EXPECT_EQ(combo.SaveValue(), "LOW");
    combo.setCurrentIndex(2);
    EXPECT_TRUE(combo.IsChanged());
    combo.setCurrentIndex(-1);
    EXPECT_TRUE(combo.IsNull());
}

TEST(TklComboBox, ShowsTwentyRowsAndNeverCompletesTypedText)
{
    TklComboBox combo;
    combo.addItems({ "SCOTT", "SYS", "SYSTEM" });
    combo.setEditable(true);
    EXPECT_EQ(combo.maxVisibleItems(), 20);
    // Qt gives an editable combo box a completer by default, which would extend the typed SY to
    // SYS.
    EXPECT_EQ(combo.lineEdit()->completer(), nullptr);
    // The edit field starts with the current item, SCOTT; uncleared, the typed letters would be
    // added to it.
    combo.setEditText("");
    QTest::keyClicks(&combo, "SY");
    EXPECT_EQ(combo.currentText(), "SY");
}

struct CharCaseCase
{
    TEditCharCase charCase;
    const char* input;
    const char* expected;
};

TEST(CharCase, ForcesTypedAndSetTextIntoTheCase)
{
    // ecUpperNames raises only what is outside double quotes: in the last input the quoted a stays
    // as it is and the b after it becomes B.
    const CharCaseCase cases[] = {
        { ecUpperCase, "scott.emp_1", "SCOTT.EMP_1" },
        { ecLowerCase, "Scott.EMP", "scott.emp" },
        { ecNormal, "Scott.Emp", "Scott.Emp" },
        { ecUpperNames, "\"Code\", region, \"a\"b", "\"Code\", REGION, \"a\"B" },
    };
    for (const auto& c : cases) {
        TklStrEdit typed;
        typed.SetCharCase(c.charCase);
        // Keys arrive one at a time, so text after an opening quote has to keep its case before
        // the closing quote is there. The second control gets the whole text at once.
        QTest::keyClicks(&typed, c.input);
        EXPECT_EQ(typed.text(), c.expected) << c.input;
        TklStrEdit set;
        set.SetCharCase(c.charCase);
        set.setText(c.input);
        EXPECT_EQ(set.text(), c.expected) << c.input;
    }
}

TEST(CharCase, ReachesTheEditFieldOfAComboBoxMadeEditableLater)
{
    TklComboBox combo;
    // There is no edit field yet, so the case has to be remembered and applied when setEditable
    // creates one.
    combo.SetCharCase(ecUpperCase);
    combo.setEditable(true);
    QTest::keyClicks(&combo, "scott");
    EXPECT_EQ(combo.currentText(), "SCOTT");
    combo.SetCharCase(ecNormal);
    combo.setEditText("Scott");
    EXPECT_EQ(combo.currentText(), "Scott");
}

TEST(CharCase, NormalCaseHandlerReachesEditsAndComboBoxesOnly)
{
    TklStrEdit edit;
    edit.SetCharCase(ecUpperCase);
    TklComboBox combo;
    combo.setEditable(true);
    combo.SetCharCase(ecUpperCase);
    QLineEdit plain;
    // The list type is spelled out because the three pointers differ in type and a bare braced
    // list couldn't be deduced.
    for (QWidget* control : std::initializer_list<QWidget*> { &edit, &combo, &plain })
        SetNormalCharCase(control);
    QTest::keyClicks(&edit, "Scott");
    QTest::keyClicks(&combo, "Emp");
    EXPECT_EQ(edit.text(), "Scott");
    EXPECT_EQ(combo.currentText(), "Emp");
}

TEST(CharCase, NormalCaseLeavesAValidatorOfTheFormAlone)
{
    TklStrEdit edit;
    QIntValidator formValidator;
    edit.setValidator(&formValidator);
    // No case was forced before, so there is nothing to undo and the form's validator stays. After
    // a turn through ecUpperCase the validator ends up null: the form's own is not brought back.
    edit.SetCharCase(ecNormal);
    EXPECT_EQ(edit.validator(), &formValidator);
    edit.SetCharCase(ecUpperCase);
    edit.SetCharCase(ecNormal);
    EXPECT_EQ(edit.validator(), nullptr);
    edit.setText("Scott");
    EXPECT_EQ(edit.text(), "Scott");
}

struct SelectAllCase
{
    QAbstractItemView::SelectionMode mode;
    int selected;
};

TEST(TklListBox, SelectAllSelectsEveryItemOfAMultiSelectList)
{
    // Single selection can't hold all three items, and selectAll then selects none instead of
    // picking one.
    const SelectAllCase cases[] = {
        { QAbstractItemView::ExtendedSelection, 3 },
        { QAbstractItemView::MultiSelection, 3 },
        { QAbstractItemView::SingleSelection, 0 },
    };
    for (const auto& c : cases) {
        TklListBox list;
        list.addItems({ "A", "B", "C" });
        list.setSelectionMode(c.mode);
        list.selectAll();
        EXPECT_EQ(list.selectedItems().size(), c.selected) << c.mode;
    }
}

} // namespace
