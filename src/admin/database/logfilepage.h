#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmObject;
class TklQuery;

// The redo log groups with their members; the pop-up menu adds and drops groups and members and switches the log.
// The current group's members are red.
class TLogFilePage : public QWidget
{
    Q_OBJECT

public:
    explicit TLogFilePage(QWidget* parent);

    QTreeWidget* lstLogFile = nullptr;
    QMenu* popLogFile = nullptr;
    QAction* mnuAddGroup = nullptr;
    QAction* mnuAddMember = nullptr;
    QAction* mnuDropGroup = nullptr;
    QAction* mnuDropMember = nullptr;
    QAction* mnuSwitch = nullptr;
    TklQuery* qryLogFile = nullptr;

    // The connection the commands run on; set by the window before each command.
    void SetConnection(TfrmObject* connection) { FConnection = connection; }

    void Load();
    void popLogFilePopup();
    // The commands; each gives true when the page is to be read again.
    bool mnuAddGroupClick();
    bool mnuAddMemberClick();
    bool mnuDropGroupClick();
    bool mnuDropMemberClick();
    bool mnuSwitchClick();
    // The group of the selection: the selected group, or the group of the selected member; empty without one.
    QString SelectedGroup() const;

signals:
    // A command changed the log: the window reads the page again.
    void Changed();

private:
    void setupUi();
    bool RdsAccessPoint() const;
    static bool Confirm(const QString& question);
    QTreeWidgetItem* SelectedNode() const;

    TfrmObject* FConnection = nullptr;
};
