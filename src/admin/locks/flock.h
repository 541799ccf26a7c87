#pragma once

#include "admin/ftoolwindow.h"

class QToolButton;
class TklListView;
class TklQuery;

// The locks held and requested in the instance of a connection, with the session, the locked object and the lock
// modes; the locks that block another session and the requests that wait are marked in red.
class TfrmLock : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmLock(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QToolButton* btnUser = nullptr;
    QToolButton* btnBG = nullptr;
    TklListView* lstLock = nullptr;
    TklQuery* qryLock = nullptr;

    void Reload(QObject* Sender) override;
    void btnUserClick(QToolButton* Sender);

private:
    void setupUi();
    QToolButton* AddToggle(const char* name, const QString& hint, int picture, bool pressed);
};
