#pragma once

#include "tuning/capture/fcapturewindow.h"

#include <QSet>

class QButtonGroup;
class QCheckBox;
class QSplitter;
class QTreeWidgetItem;
class TklListView;
class TklQuery;

// The statements the traced sessions of a database ran, read from the server's SQL trace files, with what they
// cost; a statement opens in the SQL window's plan or in the index adviser.
class TfrmSQLCatch : public TfrmCaptureWindow
{
    Q_OBJECT

public:
    explicit TfrmSQLCatch(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QWidget* pnlSession = nullptr;
    QSplitter* spl1 = nullptr;
    TklListView* lstSession = nullptr;
    QToolButton* btnUser = nullptr;
    QToolButton* btnBG = nullptr;
    QButtonGroup* rdoTraceMode = nullptr;
    QCheckBox* chkSummary = nullptr;
    TklListView* lstTrace = nullptr;
    TklQuery* qrySession = nullptr;
    QAction* actIndexAdviser = nullptr;
    QMenu* mnuSQLCatch = nullptr;

    // The session list, then (for the refresh command and the toggle buttons) the trace files.
    void Reload(QObject* Sender) override;
    void LoadSessionList();
    void CollectTraceFiles();
    void btnUserClick(QToolButton* Sender);
    void rdoTraceModeClick();
    // The selected statement in a new index adviser, analysed at once.
    void actIndexAdviserExecute();

    // The selector follows the connection windows, and the session list the sessions they log on or off.
    void DBChange(QObject* Sender) override;
    // While the window is shown, the session list follows the sessions of other programs too: read again when one
    // came or ended since.
    void FollowSessions();

protected:
    void ConnectionChanged() override;
    void ReadSettings(const TklRegistry& reg) override;
    void WriteSettings(TklRegistry& reg) override;
    void FormCreate() override;

private:
    // A session row's "SID.SERIAL#", as its trace file's session lines name it.
    static QString SessionKey(const QTreeWidgetItem* row);
    void setupUi();
    void setupSessionPanel();
    void setupResultList();
    // The sessions of the list, as SessionKey gives them.
    QSet<QString> ListedSessions() const;
    int FListHeight = 0;
    // Whether the last reading of the session list succeeded.
    bool FSessionsReadable = false;
};
