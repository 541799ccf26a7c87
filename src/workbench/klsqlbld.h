#pragma once

#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/sqlbuilddesign.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class TklSQLDesigner;
class TSqlBuildDictionary;

namespace platform::db {
class Connection;
}

// The polyline of a join line: out of the from-box, a 16-pixel stub, a slanted middle and a stub into the to-box.
using TklSQLBuildConnectLines = std::array<QPoint, 4>;

// The join line between two box outlines, the columns' heights given: it leaves and enters each box at the
// side facing the other box.
TklSQLBuildConnectLines CalcConnectLines(const QRect& fromBox, int fromY, const QRect& toBox, int toY);
// Whether a point lies within about one pixel of the straight line through one of the polyline's segments.
bool ConnectLinesHit(const TklSQLBuildConnectLines& lines, const QPoint& point);
// The label of a join line, written to read from the left-hand box to the right-hand box.
QString ConnectLabel(TklSQLBuildConnectType connectType, TklSQLBuildJoinType joinType, bool fromOnLeft);
// Where a new box goes: moved right in steps of 150 pixels past the boxes it would cover, and to the next row
// (176 pixels lower) once it passes the designer's width.
QRect PlaceTableBox(QRect candidate, const QList<QRect>& others, int designerWidth);

// The column list of a table box; the join lines follow its scrolling at once.
class TListBoxEx : public TklListBox
{
    Q_OBJECT
public:
    TListBoxEx(TklSQLDesigner& designer, int tableId, QWidget* parent);

    int TableId() const { return m_tableId; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The column under the pointer when the drag may end there as a join.
    QListWidgetItem* JoinTarget(QDropEvent* event) const;

    TklSQLDesigner& m_designer;
    int m_tableId;
};

// One table box: header (owner and table), alias edit and column list. It is moved by its header and sized
// by its frame.
class TklSQLBuildTable : public QFrame
{
    Q_OBJECT
public:
    TklSQLBuildTable(TklSQLDesigner& designer, const TSqlBuildTable& table, QWidget* parent);

    int TableId() const { return m_tableId; }
    TListBoxEx* ItemList() const { return FItemList; }
    QLineEdit* AliasEdit() const { return FAlias; }
    void SetSelectedLook(bool selected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TklSQLDesigner& FOwner;
    int m_tableId;
    QLabel* FHeaderPanel;
    QLineEdit* FAlias;
    TListBoxEx* FItemList;
    QString FPrevAliasName;
    QPoint m_pressOffset;
    bool m_sizing = false;
};

// The background of the design: the scroll range on which the join lines are painted.
class TklGraphicControl : public QWidget
{
    Q_OBJECT
public:
    explicit TklGraphicControl(QWidget* parent);

    std::function<void(QPainter&)> OnPaint;
    std::function<void(const QPoint&)> OnDblClick;
    std::function<bool(const QPoint&)> IsOnConnect;
    // The tables a drag from another list would add (as owner.name); none refuses the drag.
    std::function<QStringList(const QObject* source)> DroppedTables;
    std::function<void(const QStringList&)> OnDropTables;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The SQL builder's design surface: table boxes with join lines between their columns, kept in step with a
// column grid and with the SQL text of an editor (each change of the design rewrites the text; the text is
// read back when the focus comes to the design or its grid).
class TklSQLDesigner : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kScrollRange = 1024;

    explicit TklSQLDesigner(QWidget* parent = nullptr);
    ~TklSQLDesigner() override;

    // The connection whose dictionary lists the columns, with its login user.
    void SetDatabase(platform::db::Connection* database, const QString& userName);
    void SetGrid(TklStringGrid* grid);
    void SetSQLText(TklMemo* memo);
    TklStringGrid* Grid() const { return FGrid; }

    TklSQLType SQLType() const { return FDesign.SQLType; }
    // A new kind starts an empty design unless SQLDesign is set around the change.
    void SetSQLType(TklSQLType kind);
    QString ViewName() const { return FDesign.ViewName; }
    void SetViewName(const QString& name) { FDesign.ViewName = name; }
    bool SQLDesign() const { return FSQLDesign; }
    void SetSQLDesign(bool on) { FSQLDesign = on; }

    // The selected box's id, 0 for none.
    int Selected() const { return FSelected; }
    void SetSelected(int tableId);
    // A new box for [owner.]table, or a query in parentheses; the text is not regenerated. Database errors
    // reach the caller and leave the box in the design.
    int AddTable(const QString& tableName);
    int AddTable(const QString& tableName, const QString& alias);
    // Removes a box with its joins and grid rows and regenerates the text.
    void RemoveTable(int tableId);
    void Clear();

    void DesignToSQL();
    void SQLToDesign();

    const TSqlBuildDesign& Design() const { return FDesign; }
    TSqlBuildJoin& Join(int index) { return FDesign.Joins.at(size_t(index)); }
    void DeleteJoin(int index);
    TklSQLBuildTable* Box(int tableId) const;
    // The join line the pointer (in background coordinates) is on; -1 for none.
    int ConnectAt(const QPoint& point);
    TklGraphicControl* Background() const { return FBackGround; }

    // Called by the boxes.
    void BoxPressed(int tableId);
    void BoxMoved();
    void AliasEdited(int tableId, const QString& previousAliasName);
    void AddJoin(int fromTable, const QString& fromColumn, int toTable, const QString& toColumn);
    void AddColumnRows(int tableId, const QStringList& items);
    bool IsDesignColumnList(const QObject* source) const;

    // The tables dragged from another list that the design takes (as owner.name); none: the drag is refused.
    std::function<QStringList(const QObject* source)> DroppedTables;

signals:
    void OnConnectDblClick(int joinIndex);
    // The selection, the boxes or the kind of statement changed.
    void Changed();

private:
    bool Ready() const;
    TklSQLBuildTable* CreateBox(const TSqlBuildTable& table);
    void DeleteBoxes();
    void PaintConnects(QPainter& painter);
    // The height at which a column's line meets the box; none when the list does not hold the column.
    std::optional<int> ColumnY(const TklSQLBuildTable& box, const QString& column) const;
    void GridToDesign();
    void RememberSQL(const QString& text);
    void DesignToGrid();
    void PaintUnusedCells();
    void ApplySQLTypeToGrid();
    void UpdateBoxesEnabled();
    void OnFocusChanged(QWidget* old, QWidget* now);
    void GridSelectCell(int row, int col);
    void GridSetEditText(int col, int row, const QString& value);
    void GridPickList(int col, int row, QStringList& items);
    bool GridDrop(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TSqlBuildDesign FDesign;
    std::unique_ptr<TSqlBuildDictionary> FDictionary;
    platform::db::Connection* FDatabase = nullptr;
    QPointer<TklStringGrid> FGrid;
    QPointer<TklMemo> FSQLText;
    // The SQL text the design was last in step with, and its length in the editor (UTF-8 bytes), which tells
    // most changes without reading a long text.
    QString FSaveSQL;
    qsizetype FSaveSQLBytes = 0;
    bool FSQLDesign = false;
    TklGraphicControl* FBackGround;
    int FSelected = 0;
    std::map<int, TklSQLBuildTable*> FBoxes;
    std::vector<TklSQLBuildConnectLines> FLines;
    QMetaObject::Connection m_focusConnection;
};
