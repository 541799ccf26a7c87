#pragma once

#include <QListWidget>

// A list of text lines with two check boxes in front of each: the left one for a grant, the right one for
// the grant with its admin or grant option. The user's toggling couples them (a right box cannot stay set
// while its left box is cleared); the setters do not. A snapshot of both states per line answers whether
// anything changed.
class TklCheckListBox : public QListWidget
{
    Q_OBJECT

public:
    enum TCheckBoxState { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

    explicit TklCheckListBox(QWidget* parent = nullptr);

    bool AllowGrayed = false;
    bool AutoSave = false;
    bool Flat = true;

    TCheckBoxState GetStateL(int index) const { return TCheckBoxState(value(index, StateL)); }
    TCheckBoxState GetStateR(int index) const { return TCheckBoxState(value(index, StateR)); }
    void SetStateL(int index, TCheckBoxState state) { set(index, StateL, state); }
    void SetStateR(int index, TCheckBoxState state) { set(index, StateR, state); }
    bool GetCheckedL(int index) const { return GetStateL(index) == cbChecked; }
    bool GetCheckedR(int index) const { return GetStateR(index) == cbChecked; }
    void SetCheckedL(int index, bool checked);
    void SetCheckedR(int index, bool checked);
    bool GetItemEnabledL(int index) const { return !value(index, DisabledL); }
    bool GetItemEnabledR(int index) const { return !value(index, DisabledR); }
    void SetItemEnabledL(int index, bool enabled) { set(index, DisabledL, !enabled); }
    void SetItemEnabledR(int index, bool enabled) { set(index, DisabledR, !enabled); }
    // The caller's own data word of a line.
    qint64 ItemData(int index) const { return value(index, Data); }
    void SetItemData(int index, qint64 data) { set(index, Data, data); }

    void Save();
    bool IsChanged() const;
    bool GetIsChangedLines(int index) const;

    // The user's toggling, as a click on a box or Space does it.
    void ToggleL(int index);
    void ToggleR(int index);
    // The width of one box.
    int BoxWidth() const;

signals:
    void OnClickCheckL();
    void OnClickCheckR();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    enum Role { StateL = Qt::UserRole + 1, StateR, DisabledL, DisabledR, Data };
    qint64 value(int index, Role role) const;
    void set(int index, Role role, qint64 value);
    TCheckBoxState nextState(TCheckBoxState state) const;
    quint32 word(int index) const { return quint32(GetStateL(index)) * 65536u + quint32(GetStateR(index)); }

    QList<quint32> FSaveChecked;
};
