/*
 * Implements a list whose lines each carry a left and a right check box in front of the text. The
 * states live in the item data; the delegate paints them, and mouse and space key change them
 * through ToggleL and ToggleR. These two keep the boxes coupled: clearing the left one clears the
 * right one, and checking the right one checks the left one. Save takes a snapshot of the lines
 * against which IsChanged and GetIsChangedLines compare.
 */
#include "controls/klchklst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Draws a line's two boxes and its text after them; the text is grey while the left box is disabled.
class CheckListDelegate : public QStyledItemDelegate
{
public:
    // The list is also the delegate's parent and deletes it, which setItemDelegate alone would not
    // do.
    explicit CheckListDelegate(TklCheckListBox& list)
        : QStyledItemDelegate(&list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The columns painted here must match the hit test in mousePressEvent. With an indicator
        // of 13 pixels BoxWidth is 15: the boxes take x 0 to 14 and 15 to 29, and the text starts
        // at 30.
        const int box = m_list.BoxWidth();
        const int row = index.row();
        auto drawBox = [&](int left, TklCheckListBox::TCheckBoxState state, bool enabled) {
            QStyleOptionButton check;
            const int size = m_list.style()->pixelMetric(QStyle::PM_IndicatorWidth);
            check.rect = QRect(option.rect.left() + left + (box - size) / 2,
                option.rect.top() + (option.rect.height() - size) / 2, size, size);
            check.state = (state == TklCheckListBox::cbChecked         ? QStyle::State_On
                                  : state == TklCheckListBox::cbGrayed ? QStyle::State_NoChange
                                                                       : QStyle::State_Off)
                | ((enabled && m_list.isEnabled()) ? QStyle::State_Enabled : QStyle::State_None);
            m_list.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, &m_list);
        };
        drawBox(0, m_list.GetStateL(row), m_list.GetItemEnabledL(row));
        drawBox(box, m_list.GetStateR(row), m_list.GetItemEnabledR(row));
        QStyleOptionViewItem text = option;
        text.rect.setLeft(option.rect.left() + 2 * box);
        if (!m_list.GetItemEnabledL(row))
            text.palette.setColor(QPalette::Text, option.palette.color(QPalette::Disabled, QPalette::Text));
        QStyledItemDelegate::paint(painter, text, index);
    }

private:
    TklCheckListBox& m_list;
};

} // namespace

TklCheckListBox::TklCheckListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new CheckListDelegate(*this));
}

int TklCheckListBox::BoxWidth() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2;
}

qint64 TklCheckListBox::value(int index, Role role) const
{
    const QListWidgetItem* line = item(index);
    // A missing line and a role that was never set both read as 0.
    return line ? line->data(role).toLongLong() : 0;
}

void TklCheckListBox::set(int index, Role role, qint64 value)
{
    QListWidgetItem* line = item(index);
    // Unchanged values are not written, so they cause no change notification from the item.
    if (!line || line->data(role).toLongLong() == value)
        return;
    line->setData(role, value);
}

void TklCheckListBox::SetCheckedL(int index, bool checked)
{
    if (checked != GetCheckedL(index))
        SetStateL(index, checked ? cbChecked : cbUnchecked);
}

void TklCheckListBox::SetCheckedR(int index, bool checked)
{
    if (checked != GetCheckedR(index))
        SetStateR(index, checked ? cbChecked : cbUnchecked);
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the grayed step
// is left out. A box that is already grayed goes to checked in both cases.
TklCheckListBox::TCheckBoxState TklCheckListBox::nextState(TCheckBoxState state) const
{
    switch (state) {
    case cbUnchecked:
        return AllowGrayed ? cbGrayed : cbChecked;
    case cbChecked:
        return cbUnchecked;
    default:
        return cbChecked;
    }
}

void TklCheckListBox::ToggleL(int index)
{
    // The range test also absorbs the -1 that currentRow gives when there is no current line.
    if (index < 0 || index >= count() || !GetItemEnabledL(index))
        return;
    SetStateL(index, nextState(GetStateL(index)));
    emit OnClickCheckL();
    // The state is read again after the signal, so a change made by a handler counts. The right
    // box is cleared even if it is disabled, and handlers of OnClickCheckL still see its old
    // state.
    if (GetStateL(index) == cbUnchecked && GetStateR(index) != cbUnchecked) {
        SetStateR(index, cbUnchecked);
        emit OnClickCheckR();
    }
}

void TklCheckListBox::ToggleR(int index)
{
    if (index < 0 || index >= count() || !GetItemEnabledR(index))
        return;
    SetStateR(index, nextState(GetStateR(index)));
    emit OnClickCheckR();
    // Only a fully checked right box pulls the left one along; a grayed one leaves it alone.
    if (GetStateR(index) == cbChecked && GetStateL(index) != cbChecked) {
        SetStateL(index, cbChecked);
        emit OnClickCheckL();
    }
}

void TklCheckListBox::Save()
{
    FSaveChecked.clear();
    for (int i = 0; i < count(); ++i)
        FSaveChecked << word(i);
}

bool TklCheckListBox::IsChanged() const
{
    // Lines are compared by position and value, so toggling a box back to its saved state counts
    // as unchanged again.
    if (count() != FSaveChecked.size())
        return true;
    for (int i = 0; i < count(); ++i) {
        if (word(i) != FSaveChecked[i])
            return true;
    }
    return false;
}

bool TklCheckListBox::GetIsChangedLines(int index) const
{
    // Lines added since the last Save have no saved value and are reported as changed, as is an
    // index outside the list.
    if (index < 0 || index >= count() || index >= FSaveChecked.size())
        return true;
    return word(index) != FSaveChecked[index];
}

void TklCheckListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Measured from the line's own left edge, so the hit test still fits when the list is scrolled
    // sideways.
    const int x = event->position().toPoint().x() - visualRect(index).left();
    if (x < BoxWidth())
        ToggleL(index.row());
    else if (x < 2 * BoxWidth())
        ToggleR(index.row());
}

void TklCheckListBox::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    // Space acts on the left box only; the right one can still change through the coupling in
    // ToggleL.
    if (event->key() == Qt::Key_Space)
        ToggleL(currentRow());
}

void TklCheckListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // With AutoSave each gain of focus replaces the snapshot, so IsChanged then tells what changed
    // since the list last got the focus.
    if (AutoSave)
        Save();
}
