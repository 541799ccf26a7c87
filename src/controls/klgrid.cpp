#include "controls/klgrid.h"

#include "controls/klchklst.h"
#include "shell/klfindnext.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

bool isCheckStyle(TklGridEditStyle style)
{
    return style == geCheckBox || style == geViewCheckBox;
}

QString latinUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return text;
}

} // namespace

// Draws check-box cells and fixed cells, and makes the grid's own cell editors.
class TklStringGridDelegate : public QStyledItemDelegate
{
public:
    explicit TklStringGridDelegate(TklStringGrid& grid)
        : QStyledItemDelegate(&grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool fixed = index.row() < m_grid.FixedRows() || index.column() < m_grid.FixedCols();
        if (fixed)
            painter->fillRect(option.rect, option.palette.color(QPalette::Button));
        if (fixed || !isCheckStyle(m_grid.GetEditStyles(index.column()))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = index.data().toString();
        QStyleOptionButton check;
        const int size = m_grid.style()->pixelMetric(QStyle::PM_IndicatorWidth);
        check.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
        check.state = QStyle::State_Enabled
            | (text == u"1"        ? QStyle::State_On
                    : text == u"2" ? QStyle::State_NoChange
                                   : QStyle::State_Off);
        m_grid.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, &m_grid);
        if (m_grid.FlatCheckBox) {
            painter->setPen(option.palette.color(QPalette::Dark));
            painter->drawRect(check.rect.adjusted(0, 0, -1, -1));
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new TklInplaceEditor(m_grid, index.column(), index.row(), parent);
        m_grid.m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* widget, const QModelIndex& index) const override
    {
        auto* editor = static_cast<TklInplaceEditor*>(widget);
        editor->setText(index.data().toString());
        editor->selectAll();
        if (m_grid.GetEditStyles(index.column()) == geDropList)
            editor->setMaxLength(32767);
        emit m_grid.OnShowEditor(index.column(), index.row(), editor);
    }

    void setModelData(QWidget* widget, QAbstractItemModel*, const QModelIndex&) const override
    {
        static_cast<TklInplaceEditor*>(widget)->InputComplite();
    }

    // Enter in an editor that moves on by itself never reaches the stock handling, which would queue a second
    // commit and close for an editor the grid has already let go.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const auto* editor = qobject_cast<TklInplaceEditor*>(object);
            if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter) && editor->MovesOnEnter())
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TklStringGrid& m_grid;
};

// TklInplaceEditor

TklInplaceEditor::TklInplaceEditor(TklStringGrid& grid, int col, int row, QWidget* parent)
    : QLineEdit(parent)
    , m_grid(grid)
    , m_col(col)
    , m_row(row)
    , m_style(grid.GetEditStyles(col))
{
    setFrame(false);
    if (m_style == geEllipsis) {
        QAction* button = addAction(QIcon::fromTheme(QStringLiteral("document-edit")), QLineEdit::TrailingPosition);
        button->setText(QStringLiteral("…"));
        connect(button, &QAction::triggered, &grid, [&grid] { emit grid.OnEditButtonClick(); });
    }
    // a list to choose from shows its drop-down button, as the mouse's way to the list
    if (m_style == gePickList || m_style == geDropList) {
        QAction* button = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        connect(button, &QAction::triggered, this, [this] { DropDown(); });
    }
}

void TklInplaceEditor::InputComplite()
{
    if (m_grid.Cells(m_col, m_row) != text())
        m_grid.SetEditText(m_col, m_row, text());
}

void TklInplaceEditor::loadPickList()
{
    if (m_loaded)
        return;
    m_loaded = true;
    emit m_grid.OnGetPickListitems(m_col, m_row, m_items);
}

bool TklInplaceEditor::complete(const QString& typed)
{
    loadPickList();
    const QString prefix = latinUpper(typed);
    for (const QString& item : m_items) {
        if (latinUpper(item).startsWith(prefix)) {
            setText(item);
            setSelection(int(typed.size()), int(item.size() - typed.size()));
            return true;
        }
    }
    return false;
}

void TklInplaceEditor::DropDown()
{
    loadPickList();
    if (!m_completer) {
        m_completer = new QCompleter(new QStringListModel(m_items, this), this);
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setMaxVisibleItems(DropDownRows);
        m_completer->setWidget(this);
        connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& i) {
            setText(i.data().toString());
            InputComplite();
            emit m_grid.OnSelectListItems(m_col, m_row, i.row());
        });
    }
    m_completer->complete();
}

void TklInplaceEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_style != gePickList && m_style != geDropList) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    loadPickList();
    if (m_items.size() < 2)
        return;
    const int next = (m_items.indexOf(text()) + 1) % int(m_items.size());
    setText(m_items[next]);
}

bool TklInplaceEditor::MovesOnEnter() const
{
    return m_grid.GridMode() == geAccess || (m_grid.GridMode() == geExcel && m_style == geSimple);
}

void TklInplaceEditor::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const TklGridEditorMode mode = m_grid.GridMode();
    const bool pickList = m_style == gePickList || m_style == geDropList;
    const bool wholeSelected = selectionStart() <= 0 && selectedText().size() == text().size();
    if (pickList && key == Qt::Key_Down && (mode != geAccess || (event->modifiers() & Qt::AltModifier))) {
        DropDown();
        return;
    }
    if (mode == geAccess && (key == Qt::Key_Left || key == Qt::Key_Right) && wholeSelected) {
        InputComplite();
        m_grid.moveBy(key == Qt::Key_Left ? -1 : 1, 0);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && MovesOnEnter()) {
        if (mode == geAccess)
            InputComplite();
        m_grid.gridEnter(event->modifiers() & Qt::ShiftModifier);
        return;
    }
    const QString typed = event->text();
    if (pickList && typed.size() == 1 && typed[0].isPrint()) {
        const QString prefix = (hasSelectedText() ? text().left(selectionStart()) : text()) + typed;
        if (complete(prefix))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

// TklStringGrid

TklStringGrid::TklStringGrid(QWidget* parent)
    : QTableWidget(5, 5, parent)
{
    setItemDelegate(new TklStringGridDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    FEditStyles.assign(5, geSimple);
    horizontalHeader()->setSectionsClickable(false);
    connect(this, &QTableWidget::itemChanged, this, [this](const QTableWidgetItem* cell) {
        if (cell->row() == 0)
            syncHeading(cell->column());
    });
    syncFixed();
}

void TklStringGrid::setRowCount(int rows)
{
    QTableWidget::setRowCount(rows);
    syncFixed();
}

void TklStringGrid::setColCount(int cols)
{
    QTableWidget::setColumnCount(cols);
    FEditStyles.resize(size_t(cols), geSimple);
    syncFixed();
}

void TklStringGrid::setFixedRows(int rows)
{
    m_fixedRows = rows;
    syncFixed();
}

void TklStringGrid::setFixedCols(int cols)
{
    m_fixedCols = cols;
    syncFixed();
}

void TklStringGrid::syncFixed()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* cell = item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                setItem(r, c, cell);
            }
            const bool fixed = r < m_fixedRows || c < m_fixedCols;
            cell->setFlags(fixed ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
        }
    }
    // One fixed row is the headings: shown in the header, it stays in place while the rows scroll.
    const bool headings = m_fixedRows == 1 && rowCount() > 0;
    horizontalHeader()->setVisible(headings);
    for (int r = 0; r < rowCount(); ++r)
        setRowHidden(r, headings && r == 0);
    for (int c = 0; c < columnCount(); ++c)
        syncHeading(c);
}

void TklStringGrid::syncHeading(int col)
{
    if (!horizontalHeaderItem(col))
        setHorizontalHeaderItem(col, new QTableWidgetItem);
    horizontalHeaderItem(col)->setText(Cells(col, 0));
}

QString TklStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TklStringGrid::setCells(int col, int row, const QString& text)
{
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
    }
    cell->setText(text);
}

QStringList TklStringGrid::Header() const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << Cells(c, 0);
    return texts;
}

void TklStringGrid::setHeader(const QStringList& texts)
{
    for (int c = 0; c < std::min<int>(columnCount(), texts.size()); ++c)
        setCells(c, 0, texts[c]);
}

void TklStringGrid::WidenColumnsToHeader()
{
    // the delegate's text margins on both sides and the grid line
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    for (int c = 0; c < columnCount(); ++c) {
        const int needed = fontMetrics().horizontalAdvance(Cells(c, 0)) + margins;
        if (columnWidth(c) < needed)
            setColumnWidth(c, needed);
    }
}

TklGridEditStyle TklStringGrid::GetEditStyles(int index) const
{
    return index >= 0 && size_t(index) < FEditStyles.size() ? FEditStyles[size_t(index)] : geSimple;
}

void TklStringGrid::SetEditStyles(int index, TklGridEditStyle style)
{
    if (index >= 0 && size_t(index) < FEditStyles.size())
        FEditStyles[size_t(index)] = style;
}

bool TklStringGrid::GetChecked(int col, int row) const
{
    return isCheckStyle(GetEditStyles(col)) && Cells(col, row) == u"1";
}

void TklStringGrid::SetChecked(int col, int row, bool value)
{
    if (!isCheckStyle(GetEditStyles(col)))
        return;
    SetEditText(col, row, value ? QStringLiteral("1") : QString());
}

void TklStringGrid::SetEditText(int col, int row, const QString& value)
{
    QString text = value;
    emit OnBeforeSetEditText(col, row, text);
    setCells(col, row, text);
    emit OnSetEditText(col, row, text);
}

bool TklStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (isCheckStyle(GetEditStyles(index.column())))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void TklStringGrid::Clear()
{
    setUpdatesEnabled(false);
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        for (int c = m_fixedCols; c < columnCount(); ++c)
            setCells(c, r, QString());
    }
    setRowCount(m_fixedRows + 1);
    if (m_fixedRows < rowCount() && m_fixedCols < columnCount())
        setCurrentCell(m_fixedCols, m_fixedRows);
    setUpdatesEnabled(true);
}

void TklStringGrid::InsertRow(int index)
{
    insertRow(index);
    syncFixed();
}

void TklStringGrid::DeleteRow(int index)
{
    const bool editing = state() == EditingState;
    removeRow(index);
    if (index < rowCount() - 1)
        setCurrentCell(std::max(Col(), 0), index);
    // an edit of a row that stays goes on; one that went with its row may open on the current cell
    if (editing && state() != EditingState && currentIndex().isValid())
        edit(currentIndex(), AllEditTriggers, nullptr);
}

void TklStringGrid::MoveRow(int from, int to)
{
    // The cells move whole, with whatever data the caller keeps in them.
    QList<QTableWidgetItem*> cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << takeItem(from, c);
    removeRow(from);
    insertRow(to);
    syncFixed();
    for (int c = 0; c < columnCount(); ++c) {
        if (cells[c])
            setItem(to, c, cells[c]);
    }
}

void TklStringGrid::InsertCol(int index)
{
    insertColumn(index);
    FEditStyles.push_back(geSimple);
    syncFixed();
    setCurrentCell(index, std::max(Row(), m_fixedRows));
}

void TklStringGrid::Save()
{
    FSaveRows.clear();
    for (int r = 0; r < rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < columnCount(); ++c)
            texts << Cells(c, r);
        FSaveRows.push_back(texts);
    }
}

QString TklStringGrid::rowText(int row) const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << Cells(c, row);
    return texts.join(u'\n');
}

bool TklStringGrid::IsChanged() const
{
    if (rowCount() != SaveRowCount())
        return true;
    for (int r = 0; r < rowCount(); ++r) {
        if (rowText(r) != FSaveRows[size_t(r)].join(u'\n'))
            return true;
    }
    return false;
}

bool TklStringGrid::GetIsChangedRow(int row) const
{
    const QString now = row < rowCount() ? rowText(row) : QString();
    const QString saved = row < SaveRowCount() ? FSaveRows[size_t(row)].join(u'\n') : QString();
    return now != saved;
}

bool TklStringGrid::GetIsChangedCol(int col) const
{
    if (rowCount() != SaveRowCount() || col >= columnCount() || FSaveRows.empty() || col >= FSaveRows[0].size())
        return true;
    for (int r = 0; r < rowCount(); ++r) {
        if (Cells(col, r) != FSaveRows[size_t(r)].value(col))
            return true;
    }
    return false;
}

bool TklStringGrid::GetIsChangedCell(int col, int row) const
{
    const QString now = row < rowCount() && col < columnCount() ? Cells(col, row) : QString();
    const QString saved = row < SaveRowCount() ? FSaveRows[size_t(row)].value(col) : QString();
    return now != saved;
}

bool TklStringGrid::GetIsNull(int col, int row) const
{
    QString text = Cells(col, row);
    while (!text.isEmpty() && text.front().unicode() <= 0x20)
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().unicode() <= 0x20)
        text.chop(1);
    return text.isEmpty();
}

const QStringList& TklStringGrid::GetSaveCols(int col)
{
    FSaveCols.clear();
    for (const QStringList& row : FSaveRows)
        FSaveCols << row.value(col);
    return FSaveCols;
}

void TklStringGrid::moveBy(int cols, int rows)
{
    const int col = std::clamp(Col() + cols, m_fixedCols, columnCount() - 1);
    const int row = std::clamp(Row() + rows, m_fixedRows, rowCount() - 1);
    setCurrentCell(col, row);
}

void TklStringGrid::gridEnter(bool shift)
{
    if (m_gridMode == geAccess) {
        if (Col() < columnCount() - 1)
            moveBy(1, 0);
        return;
    }
    if (m_gridMode != geExcel || GetEditStyles(Col()) != geSimple)
        return;
    if (state() == EditingState && m_editor)
        m_editor->InputComplite();
    setState(NoState);
    if (m_editor)
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    if (shift && Row() > 1)
        moveBy(0, -1);
    else if (!shift && Row() < rowCount() - 1)
        moveBy(0, 1);
}

void TklStringGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_gridMode == geNormal)
            QTableWidget::keyPressEvent(event);
        else
            gridEnter(event->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(Cells(Col(), Row()));
        return;
    }
    if (GetEditStyles(Col()) == geCheckBox && event->text().size() == 1 && event->text()[0].unicode() >= 32
        && event->text()[0].unicode() <= 126 && Row() >= m_fixedRows) {
        SetChecked(Col(), Row(), !GetChecked(Col(), Row()));
        return;
    }
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        const int visible = std::max(1, rowAt(viewport()->height() - 1) - rowAt(0));
        verticalScrollBar()->setValue(
            verticalScrollBar()->value() + (key == Qt::Key_PageDown ? 1 : -1) * (visible / 2));
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TklStringGrid::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() >= m_fixedRows && GetEditStyles(index.column()) == geCheckBox
        && index == currentIndex())
        SetChecked(index.column(), index.row(), !GetChecked(index.column(), index.row()));
}

void FindNextInGrid(QLineEdit& search, TklStringGrid& grid, int col, int startRow)
{
    search.setFocus();
    const QString text = search.text();
    if (text.isEmpty())
        return;
    int hit = -1;
    for (int r = startRow + 1; r < grid.RowCount() && hit < 0; ++r) {
        if (FindNextMatches(grid.Cells(col, r), text))
            hit = r;
    }
    for (int r = 0; r < grid.RowCount() && hit < 0; ++r) {
        if (FindNextMatches(grid.Cells(col, r), text))
            hit = r;
    }
    // The search leaves the cell editor but not the grid's editing option, so the grid stays editable.
    if (grid.InplaceEditor())
        grid.InplaceEditor()->InputComplite();
    if (hit < 0) {
        FindNextNotFound();
        return;
    }
    grid.setCurrentCell(col, hit);
}

void FindNextInCheckList(QLineEdit& search, TklCheckListBox& list)
{
    FindNextInListBox(search, list);
}
