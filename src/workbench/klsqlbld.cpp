/*
 * Drives a visual SQL builder: table boxes with join lines between them on a scrolling background,
 * a criteria grid, and a memo holding the statement. FDesign is the model they share. A user
 * action typically copies the grid into it, changes it, refills the grid and then generates the
 * text, while a statement edited by hand is parsed back when the focus enters the designer or the
 * grid. FSQLDesign is set during a conversion so that the signals it causes do not start another
 * one. FSaveSQL keeps the text that last matched the design. Both conversions do nothing until
 * connection, grid and memo are all set.
 */
#include "workbench/klsqlbld.h"

#include "controls/klgrid.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/sqlbuilddictionary.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The payload is the table id, but the drop handlers test and read the source widget itself, so a
// drag works only inside this process.
const QString kColumnMime = QStringLiteral("application/x-kl-sqlbuild-column");
// Length in pixels of the horizontal piece that leaves a box before the line slants towards the
// other one.
constexpr int kStub = 16;
// Width of the strip at the right and bottom edge that resizes a box. Half of it goes to the frame
// line and half to the layout margin, so no child widget covers the strip.
constexpr int kFrameGrip = 6;
const QString kStar = QStringLiteral("*");

const QStringList& GridHeadings(TklSQLType kind)
{
    static const QStringList select { QStringLiteral("項目名/式"), QStringLiteral("別名"), QStringLiteral("表示"),
        QStringLiteral("ソート"), QStringLiteral("ソート順序"), QStringLiteral("グルーピング"),
        QStringLiteral("抽出条件") };
    // Copies the SELECT headings once and replaces a single text, so bcAlias must stay a valid
    // index into that list.
    static const QStringList values = [] {
        QStringList texts = select;
        texts[bcAlias] = QStringLiteral("値");
        return texts;
    }();
    return kind == sqltSelect || kind == sqltCreateView ? select : values;
}

// A null on either side gives false, which lets callers pass a missing focus widget or grid.
// isAncestorOf does not count the widget itself, hence the separate comparison.
bool IsWithin(const QWidget* widget, const QWidget* ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

// p[0] and p[1] belong to the from box, p[2] and p[3] to the to box, whichever lies further left.
// Boxes 120 wide at x 16 (from) and 200 (to) give x values 136, 152, 184 and 200; with the roles
// swapped they are 200, 184, 152 and 136. Equal left edges take the second branch.
TklSQLBuildConnectLines CalcConnectLines(const QRect& fromBox, int fromY, const QRect& toBox, int toY)
{
    TklSQLBuildConnectLines p;
    if (toBox.left() < fromBox.left()) {
        p[0] = QPoint(fromBox.left(), fromY);
        p[1] = QPoint(p[0].x() - kStub, fromY);
        p[3] = QPoint(toBox.left() + toBox.width(), toY);
        p[2] = QPoint(p[3].x() + kStub, toY);
    } else {
        p[0] = QPoint(fromBox.left() + fromBox.width(), fromY);
        p[1] = QPoint(p[0].x() + kStub, fromY);
        p[3] = QPoint(toBox.left(), toY);
        p[2] = QPoint(p[3].x() - kStub, toY);
    }
    return p;
}

bool ConnectLinesHit(const TklSQLBuildConnectLines& lines, const QPoint& point)
{
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const int dx = lines[i + 1].x() - lines[i].x();
        const int dy = lines[i + 1].y() - lines[i].y();
        // Lines of a join that has not been drawn yet are all zero points, so they are skipped
        // here and cannot be hit.
        if (dx == 0 && dy == 0)
            continue;
        // Estimates the segment length without a square root: dx 40 and dy 30 give 40 + 15 = 55,
        // where the exact length is 50.
        const int approxLength = std::max(std::abs(dx), std::abs(dy)) + std::min(std::abs(dx), std::abs(dy)) / 2;
        // The cross product is the distance from the line through both points multiplied by the
        // segment length. Comparing it with the length therefore accepts points about one pixel
        // away.
        if (std::abs(dy * (lines[i].x() - point.x()) - (lines[i].y() - point.y()) * dx) < approxLength)
            return true;
    }
    return false;
}

// The label is read from left to right on screen, so the operator is mirrored when the from box is
// on the right: from > to is then shown as <. The (+) stands beside the to table for a left outer
// join and beside the from table for a right outer join. A left outer > with from on the right
// gives "(+)< ".
QString ConnectLabel(TklSQLBuildConnectType connectType, TklSQLBuildJoinType joinType, bool fromOnLeft)
{
    static const char* const leftToRight[] = { "=", ">", ">=", "<", "<=", "!=" };
    static const char* const rightToLeft[] = { "=", "<", "<=", ">", ">=", "!=" };
    // The enum value is the array index, so both arrays must keep the order of
    // TklSQLBuildConnectType.
    const QString op = QString::fromLatin1((fromOnLeft ? leftToRight : rightToLeft)[connectType]);
    const QString outer = QStringLiteral("(+)");
    const QString markedLeft = outer + op + u' ';
    const QString markedRight = u' ' + op + outer;
    switch (joinType) {
    case jtLeftOuter:
        return fromOnLeft ? markedRight : markedLeft;
    case jtRightOuter:
        return fromOnLeft ? markedLeft : markedRight;
    case jtInner:
        break;
    }
    return u' ' + op + u' ';
}

// Tries places from left to right and then row by row until nothing overlaps. With a designer
// width of 400 and a start at x 16, the tries are 16, 166 and 316; 466 is past the width, so the
// search goes on at x 16, 176 pixels lower.
QRect PlaceTableBox(QRect candidate, const QList<QRect>& others, int designerWidth)
{
    for (;;) {
        const auto hit = std::find_if(
            others.begin(), others.end(), [&](const QRect& other) { return other.intersects(candidate); });
        if (hit == others.end())
            return candidate;
        candidate.translate(150, 0);
        if (designerWidth < candidate.left())
            candidate.moveTo(16, candidate.top() + 176);
    }
}

// TListBoxEx

TListBoxEx::TListBoxEx(TklSQLDesigner& designer, int tableId, QWidget* parent)
    : TklListBox(parent)
    , m_designer(designer)
    , m_tableId(tableId)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

// Join lines end at the height of their column's row, so scrolling a list moves them. repaint
// draws them at once, together with the scrolled rows.
void TListBoxEx::scrollContentsBy(int dx, int dy)
{
    TklListBox::scrollContentsBy(dx, dy);
    m_designer.Background()->repaint();
}

void TListBoxEx::startDrag(Qt::DropActions)
{
    if (selectedItems().isEmpty())
        return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(kColumnMime, QByteArray::number(m_tableId));
    drag->setMimeData(data);
    drag->exec(Qt::LinkAction | Qt::CopyAction);
}

// Decides for both dragMoveEvent and dropEvent, so the cursor and the result agree. The joined
// column is the source's current item, not its selection, so dragging several columns makes one
// join. A star on either side, a drop on the same list or one below the last row gives null.
QListWidgetItem* TListBoxEx::JoinTarget(QDropEvent* event) const
{
    auto* source = qobject_cast<TListBoxEx*>(event->source());
    if (!source || source == this || !m_designer.IsDesignColumnList(source) || !source->currentItem()
        || source->currentItem()->text() == kStar)
        return nullptr;
    QListWidgetItem* target = itemAt(event->position().toPoint());
    return target && target->text() != kStar ? target : nullptr;
}

void TListBoxEx::dragEnterEvent(QDragEnterEvent* event)
{
    // Tests only the kind of drag, because the position is judged in dragMoveEvent, and Qt sends
    // move events only after the enter event was accepted.
    event->setAccepted(event->mimeData()->hasFormat(kColumnMime) && event->source() != this);
}

void TListBoxEx::dragMoveEvent(QDragMoveEvent* event)
{
    event->setAccepted(JoinTarget(event) != nullptr);
}

void TListBoxEx::dropEvent(QDropEvent* event)
{
    QListWidgetItem* target = JoinTarget(event);
    if (!target)
        return;
    // The cast holds because JoinTarget returns an item only after its own qobject_cast of this
    // source succeeded. The dragged column becomes the from side of the join.
    auto* source = static_cast<TListBoxEx*>(event->source());
    event->acceptProposedAction();
    m_designer.AddJoin(source->TableId(), source->currentItem()->text(), m_tableId, target->text());
}

void TListBoxEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    TklListBox::mouseDoubleClickEvent(event);
    // Collected by row index, so the new grid rows follow the order of the list and not the order
    // of the clicks.
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected())
            items.append(item(i)->text());
    }
    m_designer.AddColumnRows(m_tableId, items);
}

void TListBoxEx::focusOutEvent(QFocusEvent* event)
{
    TklListBox::focusOutEvent(event);
    // Keeps the highlight to the list in use; the current item is not changed by this.
    clearSelection();
}

// TklSQLBuildTable

TklSQLBuildTable::TklSQLBuildTable(TklSQLDesigner& designer, const TSqlBuildTable& table, QWidget* parent)
    : QFrame(parent)
    , FOwner(designer)
    , m_tableId(table.Id)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(kFrameGrip / 2);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrameGrip / 2, kFrameGrip / 2, kFrameGrip / 2, kFrameGrip / 2);
    layout->setSpacing(0);
    FHeaderPanel
        = new QLabel(table.TableSchema.isEmpty() ? table.TableName : table.TableSchema + u'.' + table.TableName, this);
    // Presses on the header fall through to the frame, which makes the header the handle for
    // moving the box.
    FHeaderPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FHeaderPanel->setAutoFillBackground(true);
    FHeaderPanel->setFixedHeight(FHeaderPanel->fontMetrics().height() + 4);
    FAlias = new QLineEdit(table.Alias, this);
    // The edit and the list viewport take their own mouse presses, so the filter is what tells the
    // designer that this box was pressed.
    FAlias->installEventFilter(this);
    FItemList = new TListBoxEx(designer, table.Id, this);
    FItemList->viewport()->installEventFilter(this);
    for (const QString& column : table.Items) {
        auto* item = new QListWidgetItem(column, FItemList);
        if (table.KeyColumns.contains(column)) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    layout->addWidget(FHeaderPanel);
    layout->addWidget(FAlias);
    layout->addWidget(FItemList, 1);
    const int itemHeight = FItemList->fontMetrics().height() + 2;
    // Room for about five columns. The position is just the first candidate that CreateBox hands
    // to PlaceTableBox.
    setGeometry(16, 16, 120, 5 * itemHeight + FHeaderPanel->height() + FAlias->sizeHint().height() + 8 + kFrameGrip);
    FPrevAliasName = table.AliasName();
    // AliasEdited needs the name from before this keystroke to rename references, and it updates
    // the model. Only then is the new name read back as the previous one for the next keystroke.
    connect(FAlias, &QLineEdit::textChanged, this, [this] {
        FOwner.AliasEdited(m_tableId, FPrevAliasName);
        const TSqlBuildTable* model = FOwner.Design().Table(m_tableId);
        FPrevAliasName = model ? model->AliasName() : QString();
    });
    SetSelectedLook(false);
}

void TklSQLBuildTable::SetSelectedLook(bool selected)
{
    QPalette colours = FHeaderPanel->palette();
    colours.setColor(QPalette::Window, palette().color(selected ? QPalette::Highlight : QPalette::Button));
    colours.setColor(QPalette::WindowText, selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    FHeaderPanel->setPalette(colours);
}

void TklSQLBuildTable::mousePressEvent(QMouseEvent* event)
{
    raise();
    // If the focus was outside the designer and the grid, this also schedules the read-back of an
    // edited statement through OnFocusChanged.
    FOwner.setFocus();
    FOwner.BoxPressed(m_tableId);
    const QPoint pos = event->position().toPoint();
    m_sizing = pos.x() >= width() - kFrameGrip || pos.y() >= height() - kFrameGrip;
    // When sizing, the offset is the distance to the bottom right corner; when moving, it is the
    // point grabbed inside the box. In a box of 120 by 200, a press at (117, 50) is in the strip
    // (117 >= 114) and stores (3, 150). Dragging to (137, 50) then gives 140 by 200.
    m_pressOffset = m_sizing ? QPoint(width() - pos.x(), height() - pos.y()) : pos;
}

void TklSQLBuildTable::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    if (m_sizing) {
        resize(std::max(60, pos.x() + m_pressOffset.x()), std::max(60, pos.y() + m_pressOffset.y()));
        return;
    }
    const QPoint target = mapToParent(pos) - m_pressOffset;
    // The lower bound of 0 keeps the box from leaving the background at the top or left, where
    // scrolling could not reach it.
    move(std::max(0, target.x()), std::max(0, target.y()));
}

void TklSQLBuildTable::mouseReleaseEvent(QMouseEvent*)
{
    m_sizing = false;
}

void TklSQLBuildTable::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    FOwner.BoxMoved();
}

void TklSQLBuildTable::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FOwner.BoxMoved();
}

bool TklSQLBuildTable::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        FOwner.BoxPressed(m_tableId);
    if (watched == FAlias && event->type() == QEvent::FocusIn) {
        const TSqlBuildTable* model = FOwner.Design().Table(m_tableId);
        FPrevAliasName = model ? model->AliasName() : QString();
        // Delayed until the current event is done, since the mouse press that brings the focus
        // would set the cursor and drop the selection.
        QTimer::singleShot(0, FAlias, &QLineEdit::selectAll);
    }
    return QFrame::eventFilter(watched, event);
}

// TklGraphicControl

TklGraphicControl::TklGraphicControl(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over a join line.
    setMouseTracking(true);
}

void TklGraphicControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (OnPaint)
        OnPaint(painter);
}

void TklGraphicControl::mouseMoveEvent(QMouseEvent* event)
{
    const bool onConnect = IsOnConnect && IsOnConnect(event->position().toPoint());
    setCursor(onConnect ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TklGraphicControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDblClick)
        OnDblClick(event->position().toPoint());
}

void TklGraphicControl::dragEnterEvent(QDragEnterEvent* event)
{
    // An empty table list means that the source is not a valid one. Move and drop ask the same
    // callback, so all three stages agree.
    event->setAccepted(DroppedTables && !DroppedTables(event->source()).isEmpty());
}

void TklGraphicControl::dragMoveEvent(QDragMoveEvent* event)
{
    event->setAccepted(DroppedTables && !DroppedTables(event->source()).isEmpty());
}

void TklGraphicControl::dropEvent(QDropEvent* event)
{
    const QStringList tables = DroppedTables ? DroppedTables(event->source()) : QStringList();
    if (tables.isEmpty())
        return;
    event->acceptProposedAction();
    if (OnDropTables)
        OnDropTables(tables);
}

// TklSQLDesigner

TklSQLDesigner::TklSQLDesigner(QWidget* parent)
    : QScrollArea(parent)
    , FBackGround(new TklGraphicControl(this))
{
    FBackGround->resize(kScrollRange, kScrollRange);
    FBackGround->OnPaint = [this](QPainter& painter) { PaintConnects(painter); };
    FBackGround->IsOnConnect = [this](const QPoint& point) { return ConnectAt(point) >= 0; };
    FBackGround->OnDblClick = [this](const QPoint& point) {
        if (const int join = ConnectAt(point); join >= 0)
            emit OnConnectDblClick(join);
    };
    FBackGround->setAcceptDrops(true);
    FBackGround->DroppedTables
        = [this](const QObject* source) { return DroppedTables ? DroppedTables(source) : QStringList(); };
    FBackGround->OnDropTables = [this](const QStringList& tables) {
        RunCommand([&] {
            // Runs when the lambda is left, even if AddTable throws, so tables added before the
            // failure still reach the statement. It also makes one regeneration serve the whole
            // drop.
            const auto regenerate = qScopeGuard([this] { DesignToSQL(); });
            for (const QString& table : tables)
                AddTable(table);
        });
    };
    // A press on the background gives the designer the focus.
    FBackGround->setFocusPolicy(Qt::ClickFocus);
    FBackGround->setFocusProxy(this);
    setWidget(FBackGround);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : { horizontalScrollBar(), verticalScrollBar() })
        bar->setSingleStep(32);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &TklSQLDesigner::OnFocusChanged);
}

TklSQLDesigner::~TklSQLDesigner()
{
    // Deleting a box that holds the focus emits focusChanged, so the connection is cut before the
    // boxes go, and the flag keeps the conversions from starting meanwhile.
    disconnect(m_focusConnection);
    FSQLDesign = true;
    DeleteBoxes();
}

// Replaces the dictionary together with the connection. A null connection leaves none, and Ready
// then turns both conversions off.
void TklSQLDesigner::SetDatabase(platform::db::Connection* database, const QString& userName)
{
    FDatabase = database;
    FDesign.UserName = userName;
    FDictionary = database ? std::make_unique<TSqlBuildDictionary>(*database) : nullptr;
}

// Row 0 holds the headings and row 1 is the first entry row. Drops arrive at the grid's viewport,
// which is why the event filter is installed there and not on the grid.
void TklSQLDesigner::SetGrid(TklStringGrid* grid)
{
    FGrid = grid;
    if (!grid)
        return;
    grid->setColCount(bcCellCount);
    grid->setRowCount(2);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->viewport()->setAcceptDrops(true);
    grid->viewport()->installEventFilter(this);
    connect(grid, &TklStringGrid::currentCellChanged, this, &TklSQLDesigner::GridSelectCell);
    connect(grid, &TklStringGrid::OnSetEditText, this, &TklSQLDesigner::GridSetEditText);
    connect(grid, &TklStringGrid::OnGetPickListitems, this, &TklSQLDesigner::GridPickList);
    ApplySQLTypeToGrid();
    grid->Save();
}

void TklSQLDesigner::SetSQLText(TklMemo* memo)
{
    FSQLText = memo;
    if (memo)
        connect(memo, &QsciScintilla::textChanged, this, &TklSQLDesigner::UpdateBoxesEnabled);
}

bool TklSQLDesigner::Ready() const
{
    return FDatabase && FGrid && FSQLText;
}

void TklSQLDesigner::SetSQLType(TklSQLType kind)
{
    if (kind == FDesign.SQLType)
        return;
    // During a conversion the design is being worked on, so it is kept and adapted to the new
    // kind. Otherwise the boxes and the text are discarded and the grid is refilled from the reset
    // design.
    if (FSQLDesign) {
        GridToDesign();
        FDesign.SetSQLType(kind, true);
    } else {
        FSQLDesign = true;
        SetSelected(0);
        DeleteBoxes();
        FDesign.SetSQLType(kind, false);
        DesignToGrid();
        if (FSQLText)
            FSQLText->SetText(QString());
        // Marks the emptied memo as matching the design, so the next focus change does not parse
        // it.
        RememberSQL(QString());
        FSQLDesign = false;
    }
    ApplySQLTypeToGrid();
    emit Changed();
}

// An id of 0 stands for no selection.
void TklSQLDesigner::SetSelected(int tableId)
{
    if (tableId == FSelected)
        return;
    FSelected = tableId;
    for (const auto& [id, box] : FBoxes)
        box->SetSelectedLook(id == tableId);
    emit Changed();
}

TklSQLBuildTable* TklSQLDesigner::Box(int tableId) const
{
    const auto found = FBoxes.find(tableId);
    return found == FBoxes.end() ? nullptr : found->second;
}

// The new table is already in FDesign.Tables but has no entry in FBoxes yet, so the loop does not
// compare it with itself. Storing the box before the placement would break that.
TklSQLBuildTable* TklSQLDesigner::CreateBox(const TSqlBuildTable& table)
{
    auto* box = new TklSQLBuildTable(*this, table, FBackGround);
    QList<QRect> others;
    for (const TSqlBuildTable& other : FDesign.Tables) {
        if (TklSQLBuildTable* placed = Box(other.Id))
            others.append(placed->geometry());
    }
    box->setGeometry(PlaceTableBox(box->geometry(), others, viewport()->width()));
    FBoxes[table.Id] = box;
    box->show();
    return box;
}

void TklSQLDesigner::DeleteBoxes()
{
    for (const auto& [id, box] : FBoxes)
        delete box;
    FBoxes.clear();
    // Clears the cached lines too, so ConnectAt finds nothing until the next paint.
    FLines.clear();
}

int TklSQLDesigner::AddTable(const QString& tableName)
{
    return AddTable(tableName, FDesign.IsSelectKind() ? FDesign.NextTableAlias() : QString());
}

// Leaves the statement unchanged; the caller runs DesignToSQL, once for a batch of tables.
int TklSQLDesigner::AddTable(const QString& tableName, const QString& alias)
{
    GridToDesign();
    try {
        FDesign.AddTable(tableName, alias, FDictionary.get());
    } catch (...) {
        // Relies on the design having appended the table before it threw, so that the table still
        // gets its box. The error then goes on to the caller.
        CreateBox(FDesign.Tables.back());
        throw;
    }
    return CreateBox(FDesign.Tables.back())->TableId();
}

void TklSQLDesigner::RemoveTable(int tableId)
{
    if (tableId == FSelected)
        SetSelected(0);
    GridToDesign();
    FDesign.RemoveTable(tableId);
    delete Box(tableId);
    FBoxes.erase(tableId);
    // The grid must be refilled before DesignToSQL, which starts by reading the grid and would
    // otherwise bring the old rows back. For the same reason GridToDesign comes before the
    // removal, so that typed text is kept.
    DesignToGrid();
    FBackGround->update();
    DesignToSQL();
}

void TklSQLDesigner::Clear()
{
    SetSelected(0);
    DeleteBoxes();
    FDesign.Clear();
    FBackGround->update();
}

// index must be a valid position in Joins, such as ConnectAt returns. The statement is not
// regenerated here.
void TklSQLDesigner::DeleteJoin(int index)
{
    FDesign.Joins.erase(FDesign.Joins.begin() + index);
    FBackGround->update();
}

void TklSQLDesigner::AddJoin(int fromTable, const QString& fromColumn, int toTable, const QString& toColumn)
{
    // Only a join between two named columns is stored; its operator and join type are the defaults
    // of TSqlBuildJoin.
    if (!fromColumn.isEmpty() && fromColumn != kStar && !toColumn.isEmpty() && toColumn != kStar) {
        TSqlBuildJoin join;
        join.FromTable = fromTable;
        join.ToTable = toTable;
        join.FromColumn = fromColumn;
        join.ToColumn = toColumn;
        FDesign.Joins.push_back(join);
        FBackGround->update();
    }
    DesignToSQL();
}

void TklSQLDesigner::AddColumnRows(int tableId, const QStringList& items)
{
    const TSqlBuildTable* table = FDesign.Table(tableId);
    if (FSQLDesign || !FGrid || !table || items.isEmpty())
        return;
    GridToDesign();
    FDesign.AddColumnRows(*table, items);
    DesignToGrid();
    DesignToSQL();
}

// Compares widgets by identity, so lists of another designer are refused.
bool TklSQLDesigner::IsDesignColumnList(const QObject* source) const
{
    return std::any_of(
        FBoxes.begin(), FBoxes.end(), [source](const auto& entry) { return entry.second->ItemList() == source; });
}

void TklSQLDesigner::BoxPressed(int tableId)
{
    SetSelected(tableId);
}

void TklSQLDesigner::BoxMoved()
{
    FBackGround->update();
}

void TklSQLDesigner::AliasEdited(int tableId, const QString& previousAliasName)
{
    TSqlBuildTable* table = FDesign.Table(tableId);
    TklSQLBuildTable* box = Box(tableId);
    if (!table || !box)
        return;
    // Stored even when the rename below is skipped. Grid references are rewritten only if the
    // effective name changed, there was a previous one and no conversion is running.
    table->Alias = box->AliasEdit()->text();
    if (table->AliasName() == previousAliasName || FSQLDesign || !FGrid || previousAliasName.isEmpty())
        return;
    GridToDesign();
    FDesign.RenameAlias(previousAliasName, table->AliasName());
    DesignToGrid();
    DesignToSQL();
}

// Gives the middle of the visible part of the column's row in background coordinates. In a
// viewport 80 high, a row from -10 to 5 is cut to 0 to 5 and gives 2; a row at 100 to 115 is
// pinned to the bottom edge at 80. The name is matched without regard to case, and an unknown
// column gives no value.
std::optional<int> TklSQLDesigner::ColumnY(const TklSQLBuildTable& box, const QString& column) const
{
    const QList<QListWidgetItem*> found = box.ItemList()->findItems(column, Qt::MatchFixedString);
    if (found.isEmpty())
        return std::nullopt;
    const QRect rect = box.ItemList()->visualItemRect(found.first());
    const int clientHeight = box.ItemList()->viewport()->height();
    const int top = std::clamp(rect.top(), 0, clientHeight);
    const int bottom = std::clamp(rect.bottom(), 0, clientHeight);
    return box.ItemList()->viewport()->mapTo(FBackGround, QPoint(0, top + (bottom - top) / 2)).y();
}

void TklSQLDesigner::PaintConnects(QPainter& painter)
{
    painter.fillRect(FBackGround->rect(), palette().color(QPalette::Button));
    // FLines runs parallel to Joins and is what ConnectAt tests, so hits refer to the lines as
    // last painted.
    FLines.resize(FDesign.Joins.size());
    for (size_t i = 0; i < FDesign.Joins.size(); ++i) {
        const TSqlBuildJoin& join = FDesign.Joins[i];
        const TklSQLBuildTable* from = Box(join.FromTable);
        const TklSQLBuildTable* to = Box(join.ToTable);
        if (!from || !to)
            continue;
        // If the column is not in the list, the line end keeps the height of the last paint.
        const int y1 = ColumnY(*from, join.FromColumn).value_or(FLines[i][0].y());
        const int y2 = ColumnY(*to, join.ToColumn).value_or(FLines[i][3].y());
        FLines[i] = CalcConnectLines(from->geometry(), y1, to->geometry(), y2);
        const TklSQLBuildConnectLines& p = FLines[i];
        painter.setPen(Qt::black);
        painter.drawPolyline(p.data(), int(p.size()));
        // Uses the same left or right rule as CalcConnectLines, so the label matches the direction
        // of the line.
        const QString label = ConnectLabel(join.ConnectType, join.JoinType, to->x() >= from->x());
        const QFontMetrics metrics(painter.font());
        const QSize size(metrics.horizontalAdvance(label), metrics.height());
        const QRect labelRect(p[1].x() + (p[2].x() - p[1].x()) / 2 - size.width() / 2,
            p[1].y() + (p[2].y() - p[1].y()) / 2 - size.height() / 2, size.width(), size.height());
        painter.fillRect(labelRect, palette().color(QPalette::Button));
        painter.drawText(labelRect, Qt::AlignCenter, label);
    }
}

int TklSQLDesigner::ConnectAt(const QPoint& point)
{
    // Bounded by both sizes because joins can be added or removed between two paints. Where lines
    // cross, the lowest index wins.
    for (size_t i = 0; i < FLines.size() && i < FDesign.Joins.size(); ++i) {
        if (ConnectLinesHit(FLines[i], point))
            return int(i);
    }
    return -1;
}

void TklSQLDesigner::GridToDesign()
{
    if (!FGrid)
        return;
    // Rebuilds the rows from nothing and keeps at least one. Grid row r maps to Rows[r - 1],
    // because row 0 holds the headings.
    FDesign.Rows.assign(size_t(std::max(1, FGrid->RowCount() - 1)), TSqlBuildRow());
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        for (int c = 0; c < bcCellCount; ++c)
            FDesign.Rows[size_t(r - 1)].SetCell(c, FGrid->Cells(c, r));
    }
}

void TklSQLDesigner::DesignToGrid()
{
    if (!FGrid)
        return;
    // Filling cells must not look like user input, or GridSetEditText would react to it.
    const QSignalBlocker blocker(FGrid);
    FGrid->setRowCount(int(FDesign.Rows.size()) + 1);
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        for (int c = 0; c < bcCellCount; ++c)
            FGrid->setCells(c, r, FDesign.Rows[size_t(r - 1)].Cell(c));
    }
    PaintUnusedCells();
}

void TklSQLDesigner::PaintUnusedCells()
{
    const QColor disabled = palette().color(QPalette::Button);
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        for (int c = 0; c < bcCellCount; ++c) {
            const bool inUse = sqlbuild::CellInUse(FDesign.SQLType, c);
            FGrid->item(r, c)->setBackground(inUse ? QBrush() : QBrush(disabled));
        }
    }
}

void TklSQLDesigner::ApplySQLTypeToGrid()
{
    if (!FGrid)
        return;
    FGrid->setHeader(GridHeadings(FDesign.SQLType));
    FGrid->SetEditStyles(bcDisplay, FDesign.IsSelectKind() ? geCheckBox : geViewCheckBox);
    PaintUnusedCells();
    FGrid->viewport()->update();
}

void TklSQLDesigner::DesignToSQL()
{
    if (FSQLDesign || !Ready())
        return;
    FSQLDesign = true;
    {
        TSqlWaitCursor busy;
        GridToDesign();
        const QString text = ::DesignToSQL(FDesign);
        FSQLText->BeginUpdate();
        FSQLText->SetText(text);
        FSQLText->EndUpdate();
        DesignToGrid();
    }
    if (!FSQLText->isModified() && !FSQLText->Text().isEmpty())
        FSQLText->setModified(true);
    FSQLText->SetRowCol(0, 0);
    // Remembers what the memo returns, not the generated string, because later comparisons read
    // the memo as well.
    RememberSQL(FSQLText->Text());
    FGrid->Save();
    FSQLDesign = false;
    // SetText already triggered this through textChanged, but against the old FSaveSQL. It is
    // repeated now that the new text is remembered, so the boxes become enabled.
    UpdateBoxesEnabled();
    emit Changed();
}

void TklSQLDesigner::SQLToDesign()
{
    if (FSQLDesign || !Ready())
        return;
    const QString text = FSQLText->Text();
    if (text == FSaveSQL)
        return;
    FSQLDesign = true;
    QString refusal;
    // Shared by success, parse error and any other exception, so in each case the boxes match the
    // tables the design now holds and FSQLDesign is released.
    const auto finish = [&] {
        for (const TSqlBuildTable& table : FDesign.Tables)
            CreateBox(table);
        DesignToGrid();
        ApplySQLTypeToGrid();
        FBackGround->update();
        // Remembered after a refusal too, so the same faulty statement is not parsed and reported
        // again until it is edited.
        RememberSQL(text);
        FGrid->Save();
        FSQLDesign = false;
        UpdateBoxesEnabled();
        emit Changed();
    };
    {
        TSqlWaitCursor busy;
        SetSelected(0);
        DeleteBoxes();
        try {
            ::SQLToDesign(text, FDesign, FDictionary.get());
        } catch (const ESQLParseError& e) {
            refusal = e.Message();
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }
    // Shown after the wait cursor is gone and the flag is released. When the dialog gives the
    // focus back, SQLToDesign finds the text unchanged and returns.
    if (!refusal.isEmpty())
        ShowMessageDialog(refusal, MB_OK | MB_ICONWARNING);
}

void TklSQLDesigner::RememberSQL(const QString& text)
{
    FSaveSQL = text;
    // The editor's length() counts bytes, so the size is kept in UTF-8: "SELECT 値" has 8
    // characters but 10 bytes.
    FSaveSQLBytes = text.toUtf8().size();
}

void TklSQLDesigner::UpdateBoxesEnabled()
{
    if (!FSQLText)
        return;
    // The length is compared first, which avoids fetching the whole text on most keystrokes.
    const bool inStep = FSQLText->length() == FSaveSQLBytes && FSQLText->Text() == FSaveSQL;
    const QWidget* focused = QApplication::focusWidget();
    for (const auto& [id, box] : FBoxes) {
        // Disabling the box that holds the focus would push the focus out of it, so that box is
        // left as it is.
        if (!IsWithin(focused, box))
            box->setEnabled(inStep);
    }
}

void TklSQLDesigner::OnFocusChanged(QWidget* old, QWidget* now)
{
    const auto inDesign = [this](const QWidget* widget) { return IsWithin(widget, this) || IsWithin(widget, FGrid); };
    // Acts only when the focus enters from outside; moving between designer and grid changes
    // nothing in the memo.
    if (!inDesign(now) || inDesign(old))
        return;
    // Read back once the event that moved the focus is done with the boxes it may reach.
    QTimer::singleShot(0, this, [this] { RunCommand([this] { SQLToDesign(); }); });
}

void TklSQLDesigner::GridSelectCell(int row, int col)
{
    if (row < 1 || col < 0)
        return;
    const bool inUse = sqlbuild::CellInUse(FDesign.SQLType, col);
    FGrid->setEditTriggers(inUse ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                 : QAbstractItemView::NoEditTriggers);
    // Closes an editor that is still open when the selection reaches a column the statement kind
    // does not use.
    if (!inUse && FGrid->InplaceEditor())
        FGrid->closePersistentEditor(FGrid->currentItem());
}

void TklSQLDesigner::GridSetEditText(int col, int row, const QString& value)
{
    if (FSQLDesign || !FGrid->IsChanged())
        return;
    // Sort and sort order are cleared as a pair, so neither remains without the other.
    if (value.trimmed().isEmpty() && (col == bcSort || col == bcSortOrder))
        FGrid->setCells(col == bcSort ? bcSortOrder : bcSort, row, QString());
    const bool lastRow = row == FGrid->RowCount() - 1;
    // Keeps an empty entry row at the end: with 4 rows, text in row 3 raises the count to 5. For
    // SELECT kinds the filled row is also marked as displayed, unless the edit was in that column
    // itself.
    if (lastRow && (!FGrid->GetIsNull(bcItem, row) || !FGrid->GetIsNull(bcAlias, row))) {
        FGrid->setRowCount(FGrid->RowCount() + 1);
        if (col != bcDisplay && FDesign.IsSelectKind())
            FGrid->setCells(bcDisplay, row, QStringLiteral("1"));
    }
    DesignToSQL();
}

void TklSQLDesigner::GridPickList(int col, int, QStringList& items)
{
    if (col == bcSort) {
        items = sqlbuild::SortChoices();
    } else if (col == bcGrouping) {
        items = sqlbuild::GroupingChoices();
    } else if (col == bcItem) {
        items.clear();
        for (const TSqlBuildTable& table : FDesign.Tables) {
            for (const QString& item : table.Items)
                items.append(FDesign.ColumnReference(table, item));
        }
    }
}

// Returns true in all cases, so the grid's own drag handling does not run. The drop position is
// not used; AddColumnRows receives just the table and its selected columns.
bool TklSQLDesigner::GridDrop(QEvent* event)
{
    auto* drop = static_cast<QDropEvent*>(event);
    auto* source = qobject_cast<TListBoxEx*>(drop->source());
    const bool accepted = source && IsDesignColumnList(source) && !source->selectedItems().isEmpty();
    drop->setAccepted(accepted);
    if (!accepted || event->type() != QEvent::Drop)
        return true;
    QStringList items;
    for (int i = 0; i < source->count(); ++i) {
        if (source->item(i)->isSelected())
            items.append(source->item(i)->text());
    }
    AddColumnRows(source->TableId(), items);
    return true;
}

bool TklSQLDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (FGrid && watched == FGrid->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return GridDrop(event);
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
