#pragma once

#include "admin/ftoolwindow.h"

class QMenu;
class QToolButton;
class QTreeWidgetItem;
class TklListView;
class TklQuery;

// The jobs of the database's DBMS_JOB queue. New and open go through the job editor; remove, run now, break and
// un-break call DBMS_JOB for the selected job.
class TfrmJobList : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmJobList(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actDel = nullptr;
    QAction* actRun = nullptr;
    QAction* actBroken = nullptr;
    QAction* actUnBroken = nullptr;
    TklListView* lstJob = nullptr;
    QMenu* popObject = nullptr;
    TklQuery* qryJob = nullptr;

    void Reload(QObject* Sender) override;
    void mnuNewClick();
    void mnuOpenClick();
    void mnuDelClick();
    void mnuRunClick();
    void mnuBrokenClick();
    void mnuUnBrokenClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    // Runs a DBMS_JOB call for the selected job after the question, deselects the row and reads the list again.
    void CallForSelection(const QString& question, const QString& sql);
    QTreeWidgetItem* SelectedRow() const;
};
