#include "controls/kldbgrid.h"

#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/records/compositerows.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTransposeProxyModel>
#include <QVBoxLayout>

#include <cmath>

using platform::db::Bookmark;
using platform::db::CompositeRows;
using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::FieldType;

namespace {

// The height of a line of text in the font, with the taller fallback fonts of Japanese text taken in.
int TextLineHeight(const QFont& font)
{
    QTextLayout layout(QStringLiteral("Ag漢字あ"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return std::max(QFontMetrics(font).height(), int(std::ceil(line.height())));
}

const QString kDeleteSelected = QStringLiteral("選択されたレコードをすべて削除してよいですか？");
const QString kClosedDataSet = QStringLiteral("データセットは閉じているため, この操作は実行できません");

// The cell editor's pop-up menu.
namespace kldbgridmsg {
const QString Undo = QStringLiteral("元に戻す(&U)");
const QString Cut = QStringLiteral("切り取り(&T)");
const QString Copy = QStringLiteral("コピー(&C)");
const QString Paste = QStringLiteral("貼り付け(&P)");
const QString Delete = QStringLiteral("削除(&D)");
const QString SelectAll = QStringLiteral("すべて選択(&L)");
} // namespace kldbgridmsg

// Kinds a cell editor cannot change in place.
bool isTextKind(FieldType type)
{
    switch (type) {
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob:
    case FieldType::Clob:
    case FieldType::NClob:
    case FieldType::BFile:
    case FieldType::LongString:
    case FieldType::RowId:
    case FieldType::Object:
    case FieldType::Array:
    case FieldType::NestedTable:
        return false;
    default:
        return true;
    }
}

bool isOracleLob(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Clob || type == FieldType::NClob;
}

// A value as a copy writes it: quoted when it holds a tab, a line break or a double quote.
void appendCopyValue(QString& out, const QString& value)
{
    if (!value.contains(QLatin1Char('\t')) && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))
        && !value.contains(QLatin1Char('"'))) {
        out += value;
        return;
    }
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out += QLatin1Char('"') + v + QLatin1Char('"');
}

// A pasted value: a value that begins with a double quote runs to the next quote that is not doubled.
QString pastedValue(const QString& raw)
{
    if (!raw.startsWith(QLatin1Char('"')))
        return raw;
    QString value;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('"')) {
            if (i + 1 < raw.size() && raw[i + 1] == QLatin1Char('"')) {
                value += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        value += raw[i];
    }
    return value;
}

class AutoCommitScope
{
public:
    explicit AutoCommitScope(DataSet* data)
        : m_connection(data ? data->query().connection() : nullptr)
    {
        if (m_connection && m_connection->isOpen())
            m_connection->setAutoCommit(GlobalOption.UpdateToCommit);
    }
    ~AutoCommitScope()
    {
        if (m_connection && m_connection->isOpen())
            m_connection->setAutoCommit(false);
    }

private:
    platform::db::Connection* m_connection;
};

class ControlsDisabled
{
public:
    explicit ControlsDisabled(DataSet& data)
        : m_data(data)
    {
        m_data.disableControls();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ControlsDisabled()
    {
        m_data.enableControls();
        QGuiApplication::restoreOverrideCursor();
    }

private:
    DataSet& m_data;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// TGridDataLink

TGridDataLink::TGridDataLink(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TGridDataLink::setDataSet(DataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->disconnect(this);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::activeChanged, this, [this](bool active) {
            reset();
            emit activeChanged(active);
        });
        connect(dataSet, &DataSet::dataChanged, this, &TGridDataLink::reset);
        connect(dataSet, &DataSet::rowsFetched, this, [this](int, int) {
            const int count = m_dataSet->recordCount();
            if (count <= m_rows)
                return;
            beginInsertRows({}, m_rows, count - 1);
            m_rows = count;
            endInsertRows();
        });
        connect(dataSet, &DataSet::recordInserted, this, [this](int record) {
            beginInsertRows({}, record, record);
            m_rows = m_dataSet->recordCount();
            endInsertRows();
        });
        connect(dataSet, &DataSet::recordRemoved, this, [this](int record) {
            beginRemoveRows({}, record, record);
            m_rows = m_dataSet->recordCount();
            endRemoveRows();
        });
        connect(dataSet, &DataSet::recordChanged, this, [this](int record) {
            if (record >= 0 && record < m_rows)
                emit dataChanged(index(record, 0), index(record, columnCount() - 1));
        });
    }
    reset();
}

void TGridDataLink::setCustomColumns(const QList<TColumn>& columns)
{
    m_columns = columns;
    m_customized = !columns.isEmpty();
    reset();
}

void TGridDataLink::reset()
{
    beginResetModel();
    m_rows = active() ? m_dataSet->recordCount() : 0;
    remap();
    endResetModel();
    emit layoutRebuilt();
}

void TGridDataLink::remap()
{
    m_map.clear();
    if (m_customized) {
        for (const TColumn& column : m_columns)
            m_map.push_back(active() ? m_dataSet->fieldIndex(column.FieldName) : -1);
        return;
    }
    // Default columns follow the visible fields; a column keeps its settings while its field stays.
    QList<TColumn> previous = m_columns;
    m_columns.clear();
    if (!active())
        return;
    for (int field : m_dataSet->fieldOrder()) {
        if (!m_dataSet->field(field).visible)
            continue;
        const QString name = m_dataSet->field(field).column.name;
        TColumn column;
        column.FieldName = name;
        for (const TColumn& old : previous) {
            if (old.FieldName == name) {
                column = old;
                break;
            }
        }
        m_columns.append(column);
        m_map.push_back(field);
    }
}

void TGridDataLink::moveColumn(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= columnCount() || to >= columnCount())
        return;
    if (m_customized) {
        m_columns.move(from, to);
        reset();
        return;
    }
    const int field = fieldIndex(from);
    const int other = fieldIndex(to);
    if (field >= 0 && other >= 0)
        m_dataSet->moveField(m_dataSet->fieldPosition(field), m_dataSet->fieldPosition(other));
}

int TGridDataLink::fieldIndex(int column) const
{
    return column >= 0 && column < int(m_map.size()) ? m_map[size_t(column)] : -1;
}

int TGridDataLink::columnOfField(int field) const
{
    for (size_t i = 0; i < m_map.size(); ++i) {
        if (m_map[i] == field)
            return int(i);
    }
    return -1;
}

QString TGridDataLink::title(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const TColumn& c = m_columns[column];
    if (!c.Title.Caption.isEmpty())
        return c.Title.Caption;
    const int field = fieldIndex(column);
    return field >= 0 ? m_dataSet->field(field).displayLabel : c.FieldName;
}

int TGridDataLink::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TGridDataLink::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_map.size());
}

QVariant TGridDataLink::data(const QModelIndex& index, int role) const
{
    const int field = fieldIndex(index.column());
    if (field < 0 || !active())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_dataSet->displayText(index.row(), field);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter
            | (platform::db::isNumericType(m_dataSet->field(field).column.type) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant TGridDataLink::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return title(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TGridDataLink::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------------------------------------------------------
// TBookmarkList

TBookmarkList::TBookmarkList(TklDBGrid& grid)
    : m_grid(grid)
{
}

DataSet& TBookmarkList::dataSet() const
{
    if (!m_grid.linkActive())
        throw platform::db::DatabaseError(kClosedDataSet);
    return *m_grid.dataSet();
}

bool TBookmarkList::Find(Bookmark bookmark, int& index) const
{
    const DataSet& data = dataSet();
    int low = 0;
    int high = int(m_list.size()) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = data.compareBookmarks(m_list[mid], bookmark);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    index = low;
    return false;
}

int TBookmarkList::IndexOf(Bookmark bookmark) const
{
    int index = -1;
    return Find(bookmark, index) ? index : -1;
}

void TBookmarkList::add(Bookmark bookmark)
{
    int index = 0;
    if (!bookmark || Find(bookmark, index))
        return;
    m_list.insert(index, bookmark);
    m_set.insert(bookmark);
}

void TBookmarkList::remove(Bookmark bookmark)
{
    int index = 0;
    if (!Find(bookmark, index))
        return;
    m_list.removeAt(index);
    m_set.remove(bookmark);
}

bool TBookmarkList::CurrentRowSelected() const
{
    return m_set.contains(dataSet().currentBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool selected)
{
    const Bookmark current = dataSet().currentBookmark();
    if (!current || m_set.contains(current) == selected)
        return;
    if (selected)
        add(current);
    else
        remove(current);
    m_grid.viewport()->update();
}

void TBookmarkList::Clear()
{
    if (m_list.isEmpty())
        return;
    m_list.clear();
    m_set.clear();
    m_grid.viewport()->update();
}

void TBookmarkList::Delete()
{
    DataSet& data = dataSet();
    ControlsDisabled disabled(data);
    for (int i = int(m_list.size()) - 1; i >= 0; --i) {
        data.gotoBookmark(m_list[i]);
        data.deleteRecord();
        m_set.remove(m_list[i]);
        m_list.removeAt(i);
    }
}

bool TBookmarkList::Refresh()
{
    DataSet& data = dataSet();
    if (data.state() == DataSetState::Edit || data.state() == DataSetState::Insert) {
        if (data.modified())
            data.post();
        else
            data.cancel();
    }
    bool removed = false;
    for (int i = int(m_list.size()) - 1; i >= 0; --i) {
        if (!data.bookmarkValid(m_list[i])) {
            m_set.remove(m_list[i]);
            m_list.removeAt(i);
            removed = true;
        }
    }
    if (removed)
        m_grid.viewport()->update();
    return removed;
}

void TBookmarkList::LinkActive(bool)
{
    m_list.clear();
    m_set.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Delegate and headers

class TDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit TDBGridDelegate(TklDBGrid& grid)
        : QStyledItemDelegate(&grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int record = m_grid.recordOf(index);
        const int column = m_grid.dataColumnOf(index);
        const bool current = index == m_grid.currentIndex();
        const bool highlighted = m_grid.isInBlock(record, column)
            || (current && (m_grid.hasFocus() || (m_grid.Options() & dgAlwaysShowSelection)));
        QColor background
            = highlighted ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base);
        painter->save();
        painter->setPen(
            highlighted ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        if (!m_grid.drawCell(*painter, option.rect, record, column, highlighted, background)) {
            painter->fillRect(option.rect, background);
            const QRect text = option.rect.adjusted(2, 0, -3, 0);
            drawCellText(*painter, text, index.data(Qt::TextAlignmentRole).toInt(), index.data().toString());
        }
        if (current && m_grid.hasFocus())
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new TDBGridInplaceEdit(m_grid, parent);
        m_grid.m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* widget, const QModelIndex& index) const override
    {
        auto* editor = static_cast<TDBGridInplaceEdit*>(widget);
        const int field = m_grid.m_link.fieldIndex(m_grid.dataColumnOf(index));
        const int column = m_grid.dataColumnOf(index);
        editor->setText(field >= 0 ? m_grid.valueText(m_grid.recordOf(index), field) : QString());
        editor->setUserModified(false);
        const TColumn* c = column < m_grid.Columns().size() ? &m_grid.Columns()[column] : nullptr;
        const bool modifiable = field >= 0 && !m_grid.ReadOnly() && !(c && c->ReadOnly)
            && m_grid.dataSet()->fieldCanModify(field) && isTextKind(m_grid.dataSet()->field(field).column.type);
        editor->setReadOnly(!modifiable);
        const bool opensRows = field >= 0 && CompositeRows::opensAsRows(m_grid.dataSet()->field(field).column);
        editor->setEllipsis(c && (c->ButtonStyle == cbsEllipsis || (c->ButtonStyle == cbsAuto && opensRows)));
        if (field >= 0 && m_grid.dataSet()->field(field).column.type == FieldType::String)
            editor->setMaxLength(std::max(1, m_grid.dataSet()->field(field).size));
        editor->selectAll();
    }

    void setModelData(QWidget* widget, QAbstractItemModel*, const QModelIndex&) const override
    {
        auto* editor = static_cast<TDBGridInplaceEdit*>(widget);
        if (editor->userModified())
            m_grid.storeEditText();
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The editor handles its keys itself (they move across cells), and losing the focus does not close it.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TklDBGrid& m_grid;
};

// The indicator of the current, edited, inserted and selected records.
class TDBGridIndicator : public QHeaderView
{
public:
    TDBGridIndicator(Qt::Orientation orientation, TklDBGrid& grid)
        : QHeaderView(orientation, &grid)
        , m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override
    {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        DataSet* data = m_grid.dataSet();
        if (m_grid.linkActive() && section < data->recordCount()) {
            const bool current = section == data->current();
            const bool selected = m_grid.SelectedRecords().Contains(data->bookmark(section));
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->setBrush(palette().color(QPalette::ButtonText));
            const QPoint c = rect.center();
            const bool across = orientation() == Qt::Vertical; // the arrow points at the record
            if (current && data->state() == DataSetState::Edit) {
                painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
                painter->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
                painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
            } else if (current && data->state() == DataSetState::Insert) {
                painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
            } else {
                if (current) {
                    QPolygon arrow;
                    if (across)
                        arrow << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() + 2, c.y())
                              << QPoint(c.x() - 2, c.y() + 4);
                    else
                        arrow << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x(), c.y() + 2)
                              << QPoint(c.x() + 4, c.y() - 2);
                    painter->drawPolygon(arrow);
                }
                if (selected) {
                    const QPoint dot = current ? (across ? QPoint(c.x() - 4, c.y()) : QPoint(c.x(), c.y() - 5)) : c;
                    painter->drawEllipse(dot, 1, 1);
                }
            }
        }
        painter->restore();
    }

    QSize sectionSizeFromContents(int) const override { return { 12, 12 }; }

    // The view makes the pressed record current before the grid hears of the press; the grid's Shift range
    // starts from the record that was current before.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_grid.m_indicatorPress = { m_grid.linkActive() ? m_grid.dataSet()->current() : -1, event->modifiers() };
        QHeaderView::mousePressEvent(event);
    }

private:
    TklDBGrid& m_grid;
};

// ---------------------------------------------------------------------------------------------------------------
// TDBGridInplaceEdit

TDBGridInplaceEdit::TDBGridInplaceEdit(TklDBGrid& grid, QWidget* parent)
    : QLineEdit(parent)
    , m_grid(grid)
{
    setFrame(false);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_modified && !m_grid.canEditModify()) {
            QApplication::beep();
            return;
        }
        m_modified = true;
    });
}

void TDBGridInplaceEdit::setEllipsis(bool on)
{
    if (on && !m_ellipsis) {
        m_ellipsis = addAction(QIcon::fromTheme(QStringLiteral("document-edit")), QLineEdit::TrailingPosition);
        m_ellipsis->setText(QStringLiteral("…"));
        connect(m_ellipsis, &QAction::triggered, this, [this] { m_grid.editButtonClicked(); });
    }
    if (m_ellipsis)
        m_ellipsis->setVisible(on);
}

bool TDBGridInplaceEdit::atEdge(int key) const
{
    if (selectionStart() == 0 && selectedText().size() >= text().size())
        return true;
    if (hasSelectedText())
        return false;
    return (key == Qt::Key_Left || key == Qt::Key_Home) ? cursorPosition() == 0 : cursorPosition() == text().size();
}

bool TDBGridInplaceEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & Qt::AltModifier)) {
            if (m_modified)
                m_grid.storeEditText();
            m_grid.handleGridKey(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TDBGridInplaceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The commands act as their keys do in the cell: copy and paste work on records when the grid has them.
    QMenu menu(this);
    const bool editable = !isReadOnly();
    menu.addAction(kldbgridmsg::Undo, this, &QLineEdit::undo)->setEnabled(editable && isUndoAvailable());
    menu.addSeparator();
    menu.addAction(kldbgridmsg::Cut, this, &QLineEdit::cut)->setEnabled(editable && hasSelectedText());
    const bool records = m_grid.SelectedRecords().Count() > 0;
    const auto copyCell = [this, records] {
        if (records)
            m_grid.CopyBlock();
        else
            copy();
    };
    menu.addAction(kldbgridmsg::Copy, this, copyCell)->setEnabled(hasSelectedText() || records);
    menu.addAction(kldbgridmsg::Paste, this, [this] { m_grid.PasteRecords(); })
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(kldbgridmsg::Delete, this, &QLineEdit::del)->setEnabled(editable && hasSelectedText());
    menu.addSeparator();
    menu.addAction(kldbgridmsg::SelectAll, this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    menu.exec(event->globalPos());
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    // the editor covers the cell, so its double click is the grid's
    if (event->button() == Qt::LeftButton)
        emit m_grid.DblClick();
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Copy) && m_grid.SelectedRecords().Count() > 0) {
        m_grid.CopyBlock();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        m_grid.PasteRecords();
        return;
    }
    if (key == Qt::Key_Delete && !ctrl && m_grid.SelectedRecords().Count() > 0) {
        m_grid.DeleteSelectedRecords();
        return;
    }
    if ((key == Qt::Key_Delete || (key == Qt::Key_Insert && event->modifiers() & Qt::ShiftModifier)) && isReadOnly())
        return;
    if (key == Qt::Key_F2) {
        deselect();
        end(false);
        return;
    }
    // select all marks the records once the whole text is selected, as it is on entering a cell; in a value being
    // edited it stays with the text
    if (event->matches(QKeySequence::SelectAll) && selectedText().size() == text().size() && !isModified()) {
        m_grid.selectAll();
        return;
    }
    const bool toGrid = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Escape
        || (key == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) || (key == Qt::Key_Delete && ctrl)
        || ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End)
            && (ctrl || atEdge(key)));
    if (!toGrid) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (m_modified && key != Qt::Key_Escape)
        m_grid.storeEditText();
    m_grid.handleGridKey(event);
}

// ---------------------------------------------------------------------------------------------------------------
// TNestedGridWindow

// The floating window of a grid that shows the rows inside one value of its owner's record, read from a dataset
// of its own.
class TNestedGridWindow : public QWidget
{
public:
    TNestedGridWindow(TklDBGrid& owner, Bookmark record, int field)
        : QWidget(&owner, Qt::Tool)
        , m_record(record)
        , m_field(field)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_grid = owner.makeNestedGrid(this));
    }
    ~TNestedGridWindow() override { m_grid->setDataSet(nullptr); }

    bool shows(Bookmark record, int field) const { return record == m_record && field == m_field; }
    TklDBGrid& grid() const { return *m_grid; }
    DataSet& data() { return m_data; }

private:
    DataSet m_data;
    TklDBGrid* m_grid;
    Bookmark m_record;
    int m_field;
};

// ---------------------------------------------------------------------------------------------------------------
// TklDBGrid

TklDBGrid::TklDBGrid(bool transposed, QWidget* parent)
    : QTableView(parent)
    , m_transposed(transposed)
    , m_link(this)
    , m_selected(*this)
{
    setItemDelegate(new TDBGridDelegate(*this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    if (transposed) {
        auto* proxy = new QTransposeProxyModel(this);
        proxy->setSourceModel(&m_link);
        setModel(proxy);
        setHorizontalHeader(new TDBGridIndicator(Qt::Horizontal, *this));
        connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TklDBGrid::onTitleClicked);
    } else {
        setModel(&m_link);
        setVerticalHeader(new TDBGridIndicator(Qt::Vertical, *this));
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TklDBGrid::onTitleClicked);
        horizontalHeader()->setSectionsMovable(true);
        connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TklDBGrid::onColumnDragged);
    }
    QHeaderView* indicator = transposed ? horizontalHeader() : verticalHeader();
    connect(indicator, &QHeaderView::sectionPressed, this, [this](int record) {
        if (!linkActive())
            return;
        runWithAutoCommit([&] {
            const auto [before, modifiers] = m_indicatorPress;
            m_modifiers = Qt::NoModifier;
            storeEditText();
            dataSet()->moveTo(record);
            selectByPress(before, record, modifiers, true);
            syncCurrent();
        });
    });
    connect(&m_link, &TGridDataLink::activeChanged, this, [this](bool active) {
        closeNestedGrids();
        m_selected.LinkActive(active);
        m_fieldStart = m_fieldEnd = 0;
        m_wholeRecords = false;
        if (active)
            syncCurrent();
    });
    connect(&m_link, &TGridDataLink::layoutRebuilt, this, [this] {
        applyOptions();
        syncCurrent();
    });
    connect(&m_link, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (first == 0)
            fitNumberColumns(last);
    });
    // A width the user (or the program) gives a column stays with the column across layouts.
    connect(transposed ? verticalHeader() : horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int section, int, int size) {
            if (!m_transposed && section < m_link.columns().size())
                m_link.columns()[section].Width = size;
        });
    QScrollBar* records = transposed ? horizontalScrollBar() : verticalScrollBar();
    connect(records, &QScrollBar::valueChanged, this, &TklDBGrid::fetchWhenNearEnd);
    connect(records, &QScrollBar::rangeChanged, this, &TklDBGrid::fetchWhenNearEnd);
    applyOptions();
}

void TklDBGrid::setDataSet(DataSet* dataSet)
{
    closeNestedGrids();
    m_selected.LinkActive(false);
    if (this->dataSet())
        this->dataSet()->disconnect(this);
    if (dataSet) {
        connect(dataSet, &DataSet::currentChanged, this, [this] { syncCurrent(); });
        connect(dataSet, &DataSet::stateChanged, this,
            [this] { (m_transposed ? horizontalHeader() : verticalHeader())->viewport()->update(); });
    }
    m_link.setDataSet(dataSet);
    syncCurrent();
}

void TklDBGrid::setOptions(TDBGridOptions options)
{
    if (options & dgRowSelect)
        options &= ~(dgEditing | dgAlwaysShowEditor);
    if (!(options & dgMultiSelect))
        m_selected.Clear();
    m_options = options;
    if (!(options & dgEditing) && state() == EditingState)
        closePersistentEditor(currentIndex());
    applyOptions();
}

QFont TklDBGrid::TitleFont() const
{
    return (m_transposed ? verticalHeader() : horizontalHeader())->font();
}

void TklDBGrid::applyOptions()
{
    QHeaderView* titles = m_transposed ? verticalHeader() : horizontalHeader();
    QHeaderView* indicator = m_transposed ? horizontalHeader() : verticalHeader();
    titles->setVisible(m_options & dgTitles);
    setShowGrid(m_options & (dgColLines | dgRowLines));
    setEditTriggers((m_options & dgEditing) ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed)
                                            : QAbstractItemView::NoEditTriggers);
    titles->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    const QFontMetrics metrics(font());
    const int rowHeight = TextLineHeight(font()) + 3 + ((m_options & dgRowLines) ? 1 : 0);
    if (m_transposed) {
        verticalHeader()->setDefaultSectionSize(rowHeight);
        indicator->setVisible(m_options & dgIndicator);
        indicator->setFixedHeight(QFontMetrics(TitleFont()).height() + 4);
        int widest = 64;
        for (int i = 0; i < m_link.fieldCount(); ++i)
            widest = std::max(widest, QFontMetrics(TitleFont()).horizontalAdvance(m_link.title(i)) + 4 + 8);
        verticalHeader()->setFixedWidth(widest);
        indicator->setDefaultSectionSize(std::max(16, m_recordWidth));
    } else {
        verticalHeader()->setDefaultSectionSize(rowHeight);
        verticalHeader()->setMinimumSectionSize(rowHeight);
        indicator->setVisible(m_options & dgIndicator);
        indicator->setFixedWidth(12);
        for (int c = 0; c < m_link.fieldCount(); ++c) {
            const TColumn& column = m_link.columns()[c];
            int width = column.Width;
            if (width < 0) {
                const int field = m_link.fieldIndex(c);
                const int chars = field >= 0 ? dataSet()->field(field).displayWidth : 10;
                // a character column's widest letters take more room than digits in a proportional font
                const bool characters
                    = field >= 0 && platform::db::isCharacterType(dataSet()->field(field).column.type);
                int text = metrics.horizontalAdvance(QLatin1Char(characters ? 'M' : '0')) * chars;
                if (field >= 0)
                    text = std::max({ text, metrics.horizontalAdvance(dataSet()->widestText(field)),
                        widestNumberText(c, dataSet()->recordCount() - 1) });
                width = text + cellMargin();
                if (m_options & dgTitles)
                    width = std::max(width, QFontMetrics(TitleFont()).horizontalAdvance(m_link.title(c)) + 4);
            }
            setColumnWidth(c, width);
        }
    }
}

int TklDBGrid::widestNumberText(int column, int lastRecord) const
{
    constexpr int kRecordsMeasured = 200;
    const int field = m_link.fieldIndex(column);
    if (field < 0 || !platform::db::isNumericType(dataSet()->field(field).column.type))
        return 0;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int r = 0; r <= std::min(lastRecord, kRecordsMeasured - 1); ++r)
        widest = std::max(widest, metrics.horizontalAdvance(m_link.index(r, column).data().toString()));
    return widest;
}

int TklDBGrid::cellMargin() const
{
    // the text keeps the style's margin on both sides of the cell
    return std::max(4, 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1));
}

void TklDBGrid::fitNumberColumns(int lastRecord)
{
    if (m_transposed || !dataSet())
        return;
    for (int c = 0; c < m_link.fieldCount(); ++c) {
        const int width = widestNumberText(c, lastRecord) + cellMargin();
        if (width > columnWidth(c))
            setColumnWidth(c, width);
    }
}

QModelIndex TklDBGrid::cellIndex(int record, int dataColumn) const
{
    return m_transposed ? model()->index(dataColumn, record) : model()->index(record, dataColumn);
}

int TklDBGrid::recordOf(const QModelIndex& index) const
{
    return m_transposed ? index.column() : index.row();
}

int TklDBGrid::dataColumnOf(const QModelIndex& index) const
{
    return m_transposed ? index.row() : index.column();
}

int TklDBGrid::SelectedIndex() const
{
    return std::max(0, dataColumnOf(currentIndex()));
}

void TklDBGrid::setSelectedIndex(int column)
{
    moveToField(column, 0);
}

int TklDBGrid::selectedField() const
{
    return m_link.fieldIndex(SelectedIndex());
}

bool TklDBGrid::EditorMode() const
{
    return state() == EditingState;
}

void TklDBGrid::setFieldRange(int start, int end)
{
    m_fieldStart = start;
    m_fieldEnd = end;
    viewport()->update();
}

void TklDBGrid::selectAll()
{
    if (!linkActive())
        return;
    DataSet& data = *dataSet();
    data.fetchAll([] { return !EscapePressed(); });
    const int keep = data.current();
    for (int r = 0; r < data.recordCount(); ++r) {
        data.moveTo(r);
        m_selected.SetCurrentRowSelected(true);
    }
    data.moveTo(keep);
    m_fieldStart = 0;
    m_fieldEnd = m_link.fieldCount();
    viewport()->update();
}

bool TklDBGrid::isInBlock(int record, int dataColumn) const
{
    if (!linkActive() || record >= dataSet()->recordCount() || !m_selected.Contains(dataSet()->bookmark(record)))
        return false;
    return m_wholeRecords
        || (dataColumn >= std::min(m_fieldStart, m_fieldEnd) && dataColumn <= std::max(m_fieldStart, m_fieldEnd));
}

bool TklDBGrid::drawCell(
    QPainter& painter, const QRect& rect, int record, int dataColumn, bool highlighted, QColor& background)
{
    return m_drawCell && m_drawCell(painter, rect, record, dataColumn, highlighted, background);
}

QString TklDBGrid::valueText(int record, int field) const
{
    return dataSet()->displayText(record, field);
}

void TklDBGrid::syncCurrent()
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (linkActive() && dataSet()->current() >= 0) {
        const QModelIndex target = cellIndex(dataSet()->current(), SelectedIndex());
        if (target.isValid() && target != currentIndex())
            setCurrentIndex(target);
        if (target.isValid())
            scrollTo(target);
    }
    m_syncing = false;
    viewport()->update();
    (m_transposed ? horizontalHeader() : verticalHeader())->viewport()->update();
}

void TklDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_syncing && linkActive() && current.isValid() && recordOf(current) != dataSet()->current()) {
        RunCommand([&] { dataSet()->moveTo(recordOf(current)); });
        syncCurrent();
    }
    if ((m_options & dgEditing) && (m_options & dgAlwaysShowEditor) && current.isValid())
        QMetaObject::invokeMethod(this, &TklDBGrid::showEditorOnCurrent, Qt::QueuedConnection);
}

void TklDBGrid::showEditorOnCurrent()
{
    if (state() != EditingState && currentIndex().isValid() && hasFocus() && (m_options & dgEditing))
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

bool TklDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_readOnly && trigger == AnyKeyPressed)
        return false;
    return QTableView::edit(index, trigger, event);
}

bool TklDBGrid::canEditModify()
{
    if (m_readOnly || !linkActive())
        return false;
    const int column = SelectedIndex();
    const int field = m_link.fieldIndex(column);
    if (field < 0 || (column < m_link.columns().size() && m_link.columns()[column].ReadOnly))
        return false;
    DataSet& data = *dataSet();
    if (!data.fieldCanModify(field) || !isTextKind(data.field(field).column.type))
        return false;
    try {
        data.edit();
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
    return data.state() == DataSetState::Edit || data.state() == DataSetState::Insert;
}

void TklDBGrid::storeEditText()
{
    if (!m_editor || !m_editor->userModified() || !linkActive())
        return;
    const int field = selectedField();
    m_editor->setUserModified(false);
    if (field < 0)
        return;
    try {
        dataSet()->setFieldText(field, m_editor->text());
    } catch (const std::exception&) {
        m_editor->setUserModified(true);
        throw;
    }
}

bool TklDBGrid::HasUnpostedEdit()
{
    if (!linkActive())
        return false;
    storeEditText();
    const DataSetState state = dataSet()->state();
    return (state == DataSetState::Edit || state == DataSetState::Insert) && dataSet()->modified();
}

bool TklDBGrid::PostEdit()
{
    bool posted = false;
    runWithAutoCommit([&] {
        dataSet()->post();
        posted = true;
    });
    return posted;
}

void TklDBGrid::runWithAutoCommit(const std::function<void()>& action)
{
    AutoCommitScope scope(dataSet());
    try {
        action();
    } catch (const std::exception& e) {
        ShowException(e);
        syncCurrent();
    }
}

void TklDBGrid::clearSelection()
{
    if (m_options & dgMultiSelect) {
        m_selected.Clear();
        m_selecting = false;
    }
}

void TklDBGrid::moveToField(int dataColumn, int direction)
{
    const int count = m_link.fieldCount();
    if (count == 0)
        return;
    storeEditText();
    int c = std::clamp(dataColumn, 0, count - 1);
    if (direction != 0) {
        auto hidden = [this](int i) { return m_transposed ? isRowHidden(i) : isColumnHidden(i); };
        while (c >= 0 && c < count && hidden(c))
            c += direction;
        if (c < 0 || c >= count)
            return;
    }
    const auto modifiers = m_modifiers;
    if (linkActive() && dataSet()->current() >= 0) {
        m_syncing = true;
        setCurrentIndex(cellIndex(dataSet()->current(), c));
        m_syncing = false;
        scrollTo(currentIndex());
    }
    if (!(modifiers & Qt::ShiftModifier) || m_tabMove)
        m_fieldStart = c;
    m_fieldEnd = c;
    m_wholeRecords = modifiers & Qt::ControlModifier;
    if (linkActive() && dataSet()->current() >= 0)
        m_selected.SetCurrentRowSelected(m_transposed || !(modifiers & Qt::ControlModifier));
    viewport()->update();
}

void TklDBGrid::selectionStep(int direction, bool select)
{
    DataSet& data = *dataSet();
    const bool shift = m_modifiers & Qt::ShiftModifier;
    bool selectReached = false;
    if ((m_options & dgMultiSelect) && select && shift) {
        if (!m_selecting) {
            m_anchor = data.currentBookmark();
            m_selected.SetCurrentRowSelected(true);
            m_selecting = true;
            selectReached = true;
        } else {
            const int anchor = data.indexOf(m_anchor);
            const bool towardAnchor
                = (data.current() < anchor && direction > 0) || (data.current() > anchor && direction < 0);
            if (towardAnchor)
                m_selected.SetCurrentRowSelected(false);
            selectReached = !towardAnchor;
        }
    } else if (m_options & dgMultiSelect) {
        clearSelection();
    }
    data.moveBy(direction);
    if (selectReached)
        m_selected.SetCurrentRowSelected(true);
}

void TklDBGrid::nextRecord(bool select)
{
    DataSet& data = *dataSet();
    if (data.state() == DataSetState::Insert && !data.modified()) {
        if (data.current() == data.recordCount() - 1 && data.allFetched())
            return;
        data.cancel();
    } else {
        selectionStep(1, select);
    }
    if (data.eof() && data.canModify() && !m_readOnly && (m_options & dgEditing))
        data.append();
}

void TklDBGrid::priorRecord(bool select)
{
    DataSet& data = *dataSet();
    if (data.state() == DataSetState::Insert && !data.modified() && data.current() == data.recordCount() - 1)
        data.cancel();
    else
        selectionStep(-1, select);
}

void TklDBGrid::moveRecord(int distance, bool select)
{
    if (!select)
        clearSelection();
    dataSet()->moveBy(distance);
}

void TklDBGrid::handleGridKey(QKeyEvent* event)
{
    if (!linkActive())
        return;
    runWithAutoCommit([&] { keyForGrid(event); });
    syncCurrent();
}

bool TklDBGrid::keyForGrid(QKeyEvent* event)
{
    DataSet& data = *dataSet();
    m_modifiers = event->modifiers();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int column = SelectedIndex();
    const int last = m_link.fieldCount() - 1;
    const QRect view = viewport()->rect();
    const int firstVisible = m_transposed ? columnAt(0) : rowAt(0);
    int lastVisible = m_transposed ? columnAt(view.right()) : rowAt(view.bottom());
    if (lastVisible < 0)
        lastVisible = data.recordCount() - 1;
    const int page = std::max(1, lastVisible - std::max(firstVisible, 0));
    const bool rowSelect = m_options & dgRowSelect;
    const int key = event->key();
    // The keys that move between fields and between records, whatever the grid's direction.
    const int fieldNext = m_transposed ? Qt::Key_Down : Qt::Key_Right;
    const int fieldPrior = m_transposed ? Qt::Key_Up : Qt::Key_Left;
    const int recordNext = m_transposed ? Qt::Key_Right : Qt::Key_Down;
    const int recordPrior = m_transposed ? Qt::Key_Left : Qt::Key_Up;

    if (ctrl) {
        if (key == recordPrior || key == Qt::Key_PageUp) {
            clearSelection();
            if (!(m_transposed && key == Qt::Key_PageUp))
                data.moveTo(std::max(firstVisible, 0));
        } else if (key == recordNext || key == Qt::Key_PageDown) {
            clearSelection();
            if (!(m_transposed && key == Qt::Key_PageDown))
                data.moveTo(lastVisible);
        } else if (key == Qt::Key_Home) {
            clearSelection();
            data.first();
        } else if (key == Qt::Key_End) {
            clearSelection();
            data.last([] { return !EscapePressed(); });
        } else if (key == fieldPrior) {
            moveToField(0, 1);
        } else if (key == fieldNext) {
            moveToField(last, -1);
        } else if (key == Qt::Key_Delete) {
            deleteWithPrompt();
        } else {
            return false;
        }
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        m_tabMove = true;
        if (key == Qt::Key_Backtab || shift) {
            if (column > 0) {
                moveToField(column - 1, -1);
            } else {
                clearSelection();
                priorRecord(false);
                moveToField(last, -1);
            }
        } else if (column < last) {
            moveToField(column + 1, 1);
        } else {
            clearSelection();
            nextRecord(false);
            moveToField(0, 1);
        }
        m_tabMove = false;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == fieldNext) {
        if (rowSelect)
            nextRecord(false);
        else
            moveToField(column + 1, 1);
    } else if (key == fieldPrior) {
        if (rowSelect)
            priorRecord(false);
        else
            moveToField(column - 1, -1);
    } else if (key == recordPrior) {
        priorRecord(true);
    } else if (key == recordNext) {
        nextRecord(true);
    } else if (key == Qt::Key_PageUp) {
        moveRecord(-page, false);
    } else if (key == Qt::Key_PageDown) {
        moveRecord(page, false);
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        if (last == 0 || rowSelect) {
            clearSelection();
            if (key == Qt::Key_Home)
                data.first();
            else
                data.last([] { return !EscapePressed(); });
        } else {
            moveToField(key == Qt::Key_Home ? 0 : last, key == Qt::Key_Home ? 1 : -1);
        }
    } else if (key == Qt::Key_Escape) {
        if (m_editor)
            m_editor->setUserModified(false);
        data.cancel();
        clearSelection();
        if (m_editor && state() == EditingState)
            itemDelegate()->setEditorData(m_editor, currentIndex());
    } else if (key == Qt::Key_Insert) {
        if (data.canModify() && !m_readOnly && (m_options & dgEditing)) {
            clearSelection();
            data.insert();
        }
    } else if (key == Qt::Key_F2) {
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
    } else {
        return false;
    }
    return true;
}

void TklDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        runWithAutoCommit([this] { CopyBlock(); });
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        runWithAutoCommit([this] { PasteRecords(); });
        return;
    }
    if (linkActive()) {
        bool handled = false;
        runWithAutoCommit([&] { handled = keyForGrid(event); });
        if (handled) {
            syncCurrent();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TklDBGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!linkActive() || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton && m_selected.Count() > 0)
        return;
    setFocus();
    m_modifiers = event->modifiers();
    runWithAutoCommit([&] {
        const auto modifiers = event->modifiers();
        const int before = dataSet()->current();
        if (m_editor && state() == EditingState)
            storeEditText();
        dataSet()->moveTo(recordOf(index));
        syncCurrent();
        moveToField(dataColumnOf(index), 0);
        selectByPress(before, recordOf(index), modifiers, false);
    });
    syncCurrent();
    if (event->button() == Qt::LeftButton && (m_options & dgEditing) && (m_options & dgAlwaysShowEditor))
        showEditorOnCurrent();
}

void TklDBGrid::selectByPress(int before, int target, Qt::KeyboardModifiers modifiers, bool inIndicator)
{
    if (!(m_options & dgMultiSelect))
        return;
    m_selecting = false;
    if (modifiers & Qt::ControlModifier) {
        m_selected.SetCurrentRowSelected(!m_selected.CurrentRowSelected());
        return;
    }
    m_selected.Clear();
    if (modifiers & Qt::ShiftModifier) {
        // Every record from the one current before the press to the pressed one, which ends current.
        const int step = target >= before ? 1 : -1;
        for (int r = std::max(before, 0);; r += step) {
            dataSet()->moveTo(r);
            m_selected.SetCurrentRowSelected(true);
            if (r == target)
                break;
        }
        if (!inIndicator)
            m_fieldEnd = SelectedIndex();
    } else if (inIndicator) {
        m_selected.SetCurrentRowSelected(true);
    }
    m_wholeRecords = inIndicator;
}

void TklDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void TklDBGrid::wheelEvent(QWheelEvent* event)
{
    if (m_transposed || !linkActive()) {
        QTableView::wheelEvent(event);
        return;
    }
    const int notches = event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(notches); ++i) {
        QKeyEvent key(QEvent::KeyPress, notches < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        handleGridKey(&key);
    }
    event->accept();
}

void TklDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    QWidget* next = QApplication::focusWidget();
    if (!linkActive() || (next && (next == this || isAncestorOf(next))))
        return;
    DataSet& data = *dataSet();
    RunCommand([&] {
        if (data.state() == DataSetState::Insert && !data.modified() && (m_options & dgCancelOnExit))
            data.cancel();
        else
            storeEditText();
    });
}

void TklDBGrid::onColumnDragged(int, int oldVisual, int newVisual)
{
    QHeaderView* header = horizontalHeader();
    {
        const QSignalBlocker quiet(header);
        header->moveSection(newVisual, oldVisual);
    }
    m_link.moveColumn(oldVisual, newVisual);
}

void TklDBGrid::onTitleClicked(int section)
{
    emit TitleClick(section);
}

void TklDBGrid::fetchWhenNearEnd()
{
    if (!linkActive() || dataSet()->allFetched())
        return;
    QScrollBar* bar = m_transposed ? horizontalScrollBar() : verticalScrollBar();
    if (bar->value() >= bar->maximum() - 2 * std::max(1, bar->pageStep()))
        dataSet()->fetchMore(dataSet()->recordCount() + 1000);
}

void TklDBGrid::editButtonClicked()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TklDBGrid::EditButtonClick))) {
        emit EditButtonClick();
        return;
    }
    RunCommand([&] { ShowPopupEditor(SelectedIndex()); });
}

// Nested grids

bool TklDBGrid::ShowPopupEditor(int dataColumn, std::optional<QPoint> position)
{
    const int field = m_link.fieldIndex(dataColumn);
    if (field < 0 || !linkActive() || dataSet()->current() < 0)
        return false;
    DataSet& data = *dataSet();
    const platform::db::ColumnInfo& column = data.field(field).column;
    if (!CompositeRows::opensAsRows(column))
        return false;
    const Bookmark record = data.currentBookmark();
    for (const QPointer<TNestedGridWindow>& window : m_nestedWindows) {
        if (window && window->shows(record, field) && window->grid().focusPolicy() != Qt::NoFocus) {
            window->show();
            window->raise();
            window->grid().setFocus();
            return true;
        }
    }
    auto window = std::make_unique<TNestedGridWindow>(*this, record, field);
    DataSet& rows = window->data();
    rows.query().setConnection(data.query().connection());
    rows.query().setResultSet(std::make_shared<CompositeRows>(column, data.value(data.current(), field)));
    rows.setReadOnly(true);
    rows.open();
    TklDBGrid& grid = window->grid();
    grid.setFont(font());
    grid.setPalette(palette());
    grid.setOptions(m_options);
    (grid.m_transposed ? grid.verticalHeader() : grid.horizontalHeader())->setFont(TitleFont());
    grid.setDataSet(&rows);
    window->setWindowTitle(column.name);
    window->setFont(font());
    const QRect cell = visualRect(currentIndex());
    window->move(position.value_or(viewport()->mapToGlobal(cell.isValid() ? cell.bottomRight() : QPoint())));
    const QRect screen = this->screen()->availableGeometry();
    const int right = columnsRight(grid);
    window->resize(right > 0 && right < screen.width() / 2 ? right : screen.width() / 4, screen.height() / 4);
    window->show();
    m_nestedWindows.emplace_back(window.release());
    return true;
}

int TklDBGrid::columnsRight(const TklDBGrid& grid)
{
    const QHeaderView* left = grid.verticalHeader();
    return (left->isHidden() ? 0 : left->width()) + grid.horizontalHeader()->length() + 2 * grid.frameWidth();
}

QList<TklDBGrid*> TklDBGrid::NestedGrids() const
{
    QList<TklDBGrid*> grids;
    for (const QPointer<TNestedGridWindow>& window : m_nestedWindows) {
        if (window)
            grids.append(&window->grid());
    }
    return grids;
}

void TklDBGrid::closeNestedGrids()
{
    for (const QPointer<TNestedGridWindow>& window : std::exchange(m_nestedWindows, {}))
        delete window.data();
}

// Clipboard and records

QString TklDBGrid::blockText()
{
    DataSet& data = *dataSet();
    QString out;
    if (m_selected.Count() == 0) {
        const int field = selectedField();
        return field >= 0 && data.current() >= 0 && !isOracleLob(data.field(field).column.type)
            ? data.displayText(data.current(), field)
            : QString();
    }
    const int low = std::min(m_fieldStart, m_fieldEnd);
    const int high = std::max(m_fieldStart, m_fieldEnd);
    const bool lineEnds = m_selected.Count() > 1;
    for (int i = 0; i < m_selected.Count(); ++i) {
        const int record = data.indexOf(m_selected.Items(i));
        for (int c = 0; c < m_link.fieldCount(); ++c) {
            if (!m_wholeRecords && (c < low || c > high))
                continue;
            if ((m_wholeRecords && c > 0) || (!m_wholeRecords && c > low))
                out += QLatin1Char('\t');
            const int field = m_link.fieldIndex(c);
            if (field >= 0 && !isOracleLob(data.field(field).column.type))
                appendCopyValue(out, data.displayText(record, field));
        }
        if (lineEnds)
            out += QStringLiteral("\r\n");
    }
    return out;
}

void TklDBGrid::CopyBlock()
{
    if (!linkActive())
        return;
    if (m_selected.Count() == 0 && selectedField() < 0)
        return;
    const bool focused = hasFocus() || (m_editor && m_editor->hasFocus());
    QString text;
    {
        ControlsDisabled disabled(*dataSet());
        text = blockText();
    }
    QGuiApplication::clipboard()->setText(text);
    // the cell's editor may have closed while the records were read: the focus stays in the grid
    if (focused && !hasFocus() && !(m_editor && m_editor->hasFocus()))
        setFocus();
}

void TklDBGrid::PasteRecords()
{
    if (!canEditModify())
        return;
    QString text = QGuiApplication::clipboard()->text();
    if (!text.contains(QStringLiteral("\r\n")) && !text.contains(QLatin1Char('\t'))) {
        if (m_editor && state() == EditingState) {
            m_editor->insert(text);
            m_editor->setUserModified(true);
        }
        return;
    }
    DataSet& data = *dataSet();
    AutoCommitScope commit(&data);
    ControlsDisabled disabled(data);
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    storeEditText();
    data.insert();
    const std::vector<int>& order = data.fieldOrder();
    auto store = [&](int field, qsizetype from, qsizetype to) {
        // A value for a field that cannot be written (the ROWID) is dropped like one beyond the last field.
        if (field < int(order.size()) && data.fieldCanModify(order[size_t(field)]))
            data.setFieldText(order[size_t(field)], pastedValue(text.mid(from, to - from)));
    };
    int field = 0;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype p = 0; p < text.size(); ++p) {
        const QChar c = text[p];
        if (c == QLatin1Char('"')) {
            quoted = p == start;
        } else if (c == QLatin1Char('\t') && !quoted) {
            store(field, start, p);
            start = p + 1;
            ++field;
        } else if (c == QLatin1Char('\n') && !quoted) {
            store(field, start, p > start && text[p - 1] == QLatin1Char('\r') ? p - 1 : p);
            start = p + 1;
            data.insert();
            field = 0;
        }
    }
}

void TklDBGrid::DeleteSelectedRecords()
{
    if (!canEditModify())
        return;
    if (m_selected.Count() == 0) {
        if (m_editor)
            m_editor->del();
        return;
    }
    m_selected.Delete();
}

void TklDBGrid::deleteWithPrompt()
{
    DataSet& data = *dataSet();
    if (m_readOnly || data.current() < 0 || !data.canModify())
        return;
    if (m_options & dgConfirmDelete) {
        const QString question = m_selected.Count() < 2 ? kDeleteRecordQuestion : kDeleteSelected;
        if (ShowMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
    }
    if (m_selected.Count() > 0)
        m_selected.Delete();
    else
        data.deleteRecord();
}

// ---------------------------------------------------------------------------------------------------------------

TklDBGridV::TklDBGridV(QWidget* parent)
    : TklDBGrid(false, parent)
{
}

TklDBGrid* TklDBGridV::makeNestedGrid(QWidget* parent) const
{
    return new TklDBGridV(parent);
}

TklDBGridH::TklDBGridH(QWidget* parent)
    : TklDBGrid(true, parent)
{
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TklDBGridH::recordColumnResized);
}

TklDBGrid* TklDBGridH::makeNestedGrid(QWidget* parent) const
{
    auto* grid = new TklDBGridH(parent);
    grid->setDefaultRecordWidth(m_recordWidth);
    return grid;
}

void TklDBGridH::setDefaultRecordWidth(int width)
{
    m_recordWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < model()->columnCount(); ++c)
        setColumnWidth(c, width);
}

void TklDBGridH::recordColumnResized(int, int, int newWidth)
{
    if (m_resizing || newWidth == m_recordWidth)
        return;
    m_resizing = true;
    setDefaultRecordWidth(newWidth);
    m_resizing = false;
}

void drawCellText(QPainter& painter, const QRect& area, int alignment, const QString& text, bool value)
{
    const QFontMetrics metrics(painter.font());
    if (!(value || (alignment & Qt::AlignRight)) || metrics.horizontalAdvance(text) <= area.width()) {
        painter.drawText(area, alignment, text);
        return;
    }
    painter.drawText(area, (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft,
        metrics.elidedText(text, Qt::ElideRight, area.width()));
}

TEditorOptionsApplier DataGridVEditorOptions()
{
    return EditorOptionsApplierFor<TklDBGridV>([](TklDBGridV& grid) { grid.setFont(DataGridFont()); });
}

TEditorOptionsApplier DataGridHEditorOptions()
{
    return EditorOptionsApplierFor<TklDBGridH>([](TklDBGridH& grid) {
        grid.setFont(DataGridFont());
        grid.setDefaultRecordWidth(
            QFontMetrics(grid.font()).horizontalAdvance(QString(std::max(1, GlobalOption.DataColWidthH), u'A')));
    });
}
