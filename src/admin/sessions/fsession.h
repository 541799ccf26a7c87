#pragma once

#include "admin/ftoolwindow.h"

class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TklListView;
class TklQuery;

// The sessions of the instance a connection is attached to and, for the selected session, its statistics with
// their growth since the previous look, its open cursors with their statements and the objects it uses (with the
// tables it holds locks on marked). Ends sessions and switches their SQL trace.
class TfrmSession : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmSession(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QAction* actKill = nullptr;
    QAction* actTraceOn = nullptr;
    QAction* actTraceOff = nullptr;
    QAction* actTraceView = nullptr;
    QToolButton* btnUser = nullptr;
    QToolButton* btnBG = nullptr;
    QToolButton* btnLock = nullptr;
    QToolButton* btnSys = nullptr;
    QToolButton* btnPublic = nullptr;
    TklListView* lstSession = nullptr;
    QSplitter* spl1 = nullptr;
    QTabWidget* pagSession = nullptr;
    QWidget* tabStat = nullptr;
    QWidget* tabCursor = nullptr;
    QWidget* tabAccess = nullptr;
    TklListView* lstStat = nullptr;
    QLineEdit* txtFind = nullptr;
    TklListView* lstCursor = nullptr;
    TklListView* lstAccess = nullptr;
    QMenu* popSession = nullptr;
    QAction* mnuOpen = nullptr;
    TklQuery* qrySession = nullptr;
    TklQuery* qryStat = nullptr;
    TklQuery* qryCursor = nullptr;
    TklQuery* qryAccess = nullptr;

    void Reload(QObject* Sender) override;
    // Ends the selected session after asking; sets SQL trace of the selected session on or off.
    void actKillExecute();
    void actTraceOnExecute() { SwitchTrace(true); }
    void actTraceOffExecute() { SwitchTrace(false); }
    // The trace viewer for the selected session.
    void actTraceViewExecute();
    void btnUserClick(QToolButton* Sender);
    // The active page for the selected session.
    void RefreshPage();
    void mnuOpenClick();

protected:
    void ConnectionChanged() override;
    void ReadSettings(const TklRegistry& reg) override;
    void WriteSettings(TklRegistry& reg) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    TklListView* AddPageList(QWidget* page, const char* name, const QStringList& captions);
    void UpdateActions();
    QTreeWidgetItem* SelectedSession() const;
    // The selected session's SID and serial number, 0 where unreadable.
    int SelectedSid() const;
    int SelectedSerial() const;
    void RefreshStatistics();
    void RefreshCursors();
    void RefreshObjects();
    void MarkLockedTables(int sid);
    // Runs a statement about a session with :SID and :SERIAL bound as numbers; the SYSDBA connection runs it once
    // more when the user lacks the privilege (ORA-01031).
    void RunForSession(const QString& sql, int sid, int serial, bool binds);
    void SwitchTrace(bool on);

    bool FPlain = false;
    QString FLastFind;
    int FLastStatSid = -1;
    int FListHeight = -1;
};
