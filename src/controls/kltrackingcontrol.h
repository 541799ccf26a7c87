#pragma once

#include "controls/klcontrolkeys.h"

#include <QFocusEvent>
#include <QKeyEvent>

// What the program's input controls add to the Qt widget they extend (Base):
// - change tracking: Save remembers the current value (of type Value) as SaveValue, IsChanged tells whether
//   the value now differs from it; with AutoSave the baseline is taken again at every focus entry;
// - dialog-style keyboard movement: Enter moves to the next control (WantReturns) unless the control keeps it
//   (an edit whose Enter the window acts on, such as a search box), arrow keys leave the
//   control at the edges of its text (WantArrow; the control says where through arrowStep), and WantTabs
//   lets Tab reach the control instead of moving the focus.
template <class Base, class Value> class TklTrackingControl : public Base
{
public:
    explicit TklTrackingControl(QWidget* parent = nullptr)
        : Base(parent)
    {
    }

    const Value& SaveValue() const { return FSaveValue; }
    void SetSaveValue(const Value& value) { FSaveValue = value; }
    void Save() { FSaveValue = currentValue(); }
    bool IsChanged() const { return currentValue() != FSaveValue; }

    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    bool WantArrow() const { return FWantArrow; }
    void SetWantArrow(bool value) { FWantArrow = value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }

protected:
    virtual Value currentValue() const = 0;
    // Where an arrow key leaves the control from its present state; controls without arrow movement keep the
    // widget's own handling.
    virtual controls::FocusStep arrowStep(int /*key*/) const { return controls::FocusStep::None; }
    // Runs after each focus entry, once the baseline has been taken.
    virtual void focusEntered() { }
    // Whether Enter is the control's own (the window acts on it) rather than a move to the next control.
    virtual bool keepsEnter() const { return false; }

    bool event(QEvent* event) override
    {
        if (FWantTabs && event->type() == QEvent::KeyPress && controls::IsTabKey(*static_cast<QKeyEvent*>(event))) {
            this->keyPressEvent(static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        }
        return Base::event(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        Base::focusInEvent(event);
        if (!controls::IsFocusEntry(event->reason()))
            return;
        if (FAutoSave)
            Save();
        focusEntered();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const controls::FocusStep step = focusStepFor(*event);
        if (step == controls::FocusStep::None) {
            Base::keyPressEvent(event);
            return;
        }
        this->focusNextPrevChild(step == controls::FocusStep::Next);
        event->accept();
    }

private:
    controls::FocusStep focusStepFor(const QKeyEvent& event) const
    {
        if (controls::IsEnterKey(event))
            return FWantReturns && !keepsEnter() && !controls::DialogTakesEnter(*this) ? controls::FocusStep::Next
                                                                                       : controls::FocusStep::None;
        return FWantArrow ? arrowStep(event.key()) : controls::FocusStep::None;
    }

    Value FSaveValue {};
    bool FAutoSave = false;
    bool FWantArrow = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

// The tracking controls holding a text: IsNull tells an empty value, and their background follows the
// enabled state.
template <class Base> class TklTextTrackingControl : public TklTrackingControl<Base, QString>
{
public:
    using TklTrackingControl<Base, QString>::TklTrackingControl;

    bool IsNull() const { return controls::IsBlankText(this->currentValue()); }

protected:
    void changeEvent(QEvent* event) override
    {
        Base::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            controls::ApplyEnabledLook(*this);
    }
};
