#pragma once

#include "controls/kltextfilters.h"
#include "controls/kltrackingcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QRadioButton>

#include <functional>
#include <optional>

// The program's own input controls. Every object editor fills them, calls Save, and when the user applies
// the changes builds its statements only for the controls reporting IsChanged, choosing between a value and
// NULL through IsNull. Inside windows they give dialog-style keys: Enter moves to the next control (but stays
// with an edit whose Enter the window acts on), arrow keys leave an edit at the edges of its text. A dialog's
// visible default button still takes Enter first.

// The text converted with the program's number format ("." as decimal point, no thousands separators,
// blanks around the number allowed); defaultValue when the text is no finite number, empty text included.
double TextToFloatDef(const QString& text, double defaultValue);

// A single-line edit whose value is its whole text.
class TklLineEditControl : public TklTextTrackingControl<QLineEdit>
{
public:
    using TklTextTrackingControl<QLineEdit>::TklTextTrackingControl;

protected:
    QString currentValue() const override { return text(); }
    controls::FocusStep arrowStep(int key) const override { return controls::LineEditArrowStep(*this, key); }
    // An edit whose returnPressed the window listens to keeps Enter, so that the window hears it.
    bool keepsEnter() const override { return isSignalConnected(QMetaMethod::fromSignal(&QLineEdit::returnPressed)); }
};

class TklStrEdit : public TklLineEditControl
{
    Q_OBJECT
public:
    explicit TklStrEdit(QWidget* parent = nullptr);

    // Upper or lower case forces every text put into the edit, typed or set, into that case.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);

private:
    TEditCharCase FCharCase = ecNormal;
};

// An edit for a number. Every change of its text passes the number filter (TklNumberFilter) before
// textChanged is emitted. An empty numeric edit stands for NULL: writing 0 into it keeps it empty.
class TklNumEdit : public TklLineEditControl
{
    Q_OBJECT
public:
    explicit TklNumEdit(QWidget* parent = nullptr);

    // A minus sign typed anywhere is kept, in front of the number.
    bool AllowMinus() const;
    void SetAllowMinus(bool value);

    // The text as a number; 0 when empty or no number.
    double ValueFloat() const;
    // Shows the number with up to 15 significant digits, always without an exponent.
    void SetValueFloat(double value);
    // Shows a number's decimal text as it stands, every digit kept.
    void SetValueText(const QString& decimalText);
    // The number rounded to the nearest integer, halves to the even neighbour; limited to the 32-bit range.
    qint32 ValueInt() const;
    void SetValueInt(qint32 value);

protected:
    // Entering the edit selects its whole text.
    void focusEntered() override { selectAll(); }

private:
    // Writes a number's decimal text (none when the number has no text): an empty edit stays empty for "0"
    // and for a number without text; otherwise the text is replaced, by "0" when the number has none.
    void writeNumber(const std::optional<QString>& decimalText);

    TklNumberFilter* FFilter;
};

// A combo box whose value is its text (the edit field's text, or the chosen item's text of a drop-down
// list). It shows 20 rows when dropped down and never completes typed text from its items.
class TklComboBox : public TklTextTrackingControl<QComboBox>
{
    Q_OBJECT
public:
    explicit TklComboBox(QWidget* parent = nullptr);

    // Hides QComboBox::setEditable: the edit field it creates gets no completion and takes CharCase.
    void setEditable(bool editable);

    // Upper or lower case forces the text of the edit field into that case (the items stay as added).
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);

    // Runs each time the list drops down, before it shows: a window fills the items there from what its other
    // controls hold at that moment.
    std::function<void()> OnDropDown;
    void showPopup() override;

protected:
    QString currentValue() const override { return currentText(); }
    // A drop-down list leaves with Left and Right at once, an editable one at the edges of its text; Up and
    // Down keep choosing items.
    controls::FocusStep arrowStep(int key) const override;

private:
    void applyCharCase();

    TEditCharCase FCharCase = ecNormal;
};

// A check box tracking its three-valued state.
class TklCheckBox : public TklTrackingControl<QCheckBox, Qt::CheckState>
{
    Q_OBJECT
public:
    using TklTrackingControl<QCheckBox, Qt::CheckState>::TklTrackingControl;
    explicit TklCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    Qt::CheckState currentValue() const override { return checkState(); }
};

class TklRadioButton : public TklTrackingControl<QRadioButton, bool>
{
    Q_OBJECT
public:
    using TklTrackingControl<QRadioButton, bool>::TklTrackingControl;
    explicit TklRadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    bool currentValue() const override { return isChecked(); }
};

// The program's list box. The main window's Select All reaches it through selectAll(), which selects every
// item of a multi-select list and leaves a single-select list as it is.
class TklListBox : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;
};

// Gives a TklStrEdit or TklComboBox normal character case; other controls are left alone. The program installs
// it as the window base's handler for windows built while lower-case names are in use.
void SetNormalCharCase(QWidget* control);
