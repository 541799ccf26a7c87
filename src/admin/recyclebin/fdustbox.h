#pragma once

#include "admin/ftoolwindow.h"

class QMenu;
class QTreeWidgetItem;
class TklListView;
class TklQuery;

// The recycle bin of a connection: the objects dropped and not yet purged. Dropped tables are restored, tables and
// indexes purged one by one, or the whole recycle bin emptied.
class TfrmDustBox : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmDustBox(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QAction* actFlashBack = nullptr;
    QAction* actPurge = nullptr;
    QAction* actAllPurge = nullptr;
    TklListView* lstDustBox = nullptr;
    QMenu* popDustBox = nullptr;
    TklQuery* qryDustBox = nullptr;

    void Reload(QObject* Sender) override;
    void actFlashBackExecute();
    void actPurgeExecute();
    void actAllPurgeExecute();
    // The commands follow the first selected row and the number of rows.
    void UpdateActions();

private:
    void setupUi();
    // The kind picture of the first selected row, -1 for none.
    int FirstSelectedKind() const;
    // Runs the statement of each selected row that has one, after the question; the list is read again afterwards,
    // also after a failed statement, whose error then reaches the user.
    void RunForSelection(const QString& question, const std::function<QString(QTreeWidgetItem&)>& statementOf,
        const QString& doneMessage);
    void Finish(const QString& doneMessage);
};
