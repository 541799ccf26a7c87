#pragma once

#include "admin/ftoolwindow.h"

class QAction;
class QSplitter;
class QToolButton;
class TklListView;
class TklQuery;

// The locks held and requested in the instance of a connection, with the session, the locked object and the lock
// modes; the locks that block another session and the requests that wait are marked in red. On demand, the deadlocks
// the alert logs of the database's alert-log folder report, each opening its trace file.
class TfrmLock : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmLock(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QToolButton* btnUser = nullptr;
    QToolButton* btnBG = nullptr;
    QToolButton* btnDeadLock = nullptr;
    QSplitter* splLock = nullptr;
    TklListView* lstLock = nullptr;
    TklListView* lstDeadLock = nullptr;
    QAction* actTraceView = nullptr;
    QAction* actSelectFolder = nullptr;
    TklQuery* qryLock = nullptr;

    void Reload(QObject* Sender) override;
    void btnUserClick(QToolButton* Sender);
    void btnDeadLockClick();
    void actTraceViewExecute();
    void actSelectFolderExecute();

private:
    void setupUi();
    QToolButton* AddToggle(const char* name, const QString& hint, int picture, bool pressed);
    void setupDeadLockPanel();
    QString DatabaseName() const;
    // Fills the deadlock list from the alert logs of the database's folder, asking for the folder when none is known.
    void FillDeadLocks();
};
