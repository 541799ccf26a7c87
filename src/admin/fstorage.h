#pragma once

#include "admin/ftoolwindow.h"
#include "admin/storagelist.h"

#include <array>

class QMenu;
class QTabWidget;
class QTreeWidgetItem;
class TklComboBox;
class TklListView;
class TklQuery;

// The storage of one connection on four pages: tablespaces with their size and how full they are, rollback
// segments, data and temporary files, and directories. The user picks the unit of the sizes and the columns of each
// page, and creates, opens and drops the objects of the selected rows.
class TfrmStorage : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmStorage(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QTabWidget* pagStorage = nullptr;
    QWidget* tabTBS = nullptr;
    QWidget* tabRBS = nullptr;
    QWidget* tabFile = nullptr;
    QWidget* tabDir = nullptr;
    TklListView* lstObject = nullptr;
    TklComboBox* cmbSize = nullptr;
    QMenu* mnuObject = nullptr;
    QMenu* mnuColList = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actDelete = nullptr;
    TklQuery* qryObject = nullptr;
    TklQuery* qryAny = nullptr;

    TStoragePage ActivePage() const;
    // The columns of a page as the window keeps them.
    const QList<TklListColumn>& Columns(TStoragePage page) const { return FColumns[int(page)]; }

    void Reload(QObject* Sender) override;
    void ColListClick(int index);
    // A new object of the page's kind; the editors of the selected rows; the drop of the selected rows.
    void actNewExecute();
    void actOpenExecute();
    void actDeleteExecute();

protected:
    void ConnectionChanged() override;
    void ReadSettings(const TklRegistry& reg) override;
    void WriteSettings(TklRegistry& reg) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void pagStorageChange(int index);
    // Takes the widths of the shown columns into the active page's table.
    void KeepColumnWidths();
    void BuildColumns();
    void FillRows();
    void UpdateActions();
    QList<QTreeWidgetItem*> SelectedRows() const;
    // The statement that drops the object of a row.
    QString DropStatement(const QTreeWidgetItem& row, bool contents, bool cascade) const;
    // Whether the page is the rollback segment page of a database that manages undo itself (the user is told).
    bool RollbackSegmentsUnusable();

    std::array<QList<TklListColumn>, 4> FColumns;
    // The table index shown in each list column.
    QList<int> FShownColumns;
    TStoragePage FPage = TStoragePage::Tablespace;
};
