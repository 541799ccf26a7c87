/*
 * Shows the redo log groups as a two-level tree, groups on top and their member files below, and
 * runs the menu commands on the selected node. Load rebuilds the tree through qryLogFile, while
 * the commands use FConnection, which must be set before one is started. Each command returns
 * whether something was done, and the menu wiring turns true into the Changed signal. The texts in
 * the first column are data as well as display: group numbers and file names are read back from
 * there into the statements.
 */
#include "admin/database/logfilepage.h"

#include "admin/database/dbsql.h"
#include "admin/database/fredolog.h"
#include "admin/ftoolwindow.h"
#include "connections/fobject.h"
#include "platform/db/dberror.h"
#include "shell/formattext.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace logfilepagemsg {
const QString AddGroup = QStringLiteral("グループの追加");
const QString AddMember = QStringLiteral("メンバーの追加");
const QString DropGroup = QStringLiteral("グループの削除");
const QString DropMember = QStringLiteral("メンバーの削除");
const QString Switch = QStringLiteral("REDOロググループの切替");
const QString ConfirmDropGroup = QStringLiteral("REDOロググループを削除しますか？");
const QString ConfirmDropMember = QStringLiteral("REDOログメンバーを削除しますか？");
const QString ConfirmSwitch = QStringLiteral("REDOロググループを切替ますか？");
} // namespace logfilepagemsg

constexpr int kGroupPicture = 72;
constexpr int kMemberPicture = 71;
// The titles and kLogWidths run in parallel, seven each. setupUi indexes the widths by the number
// of titles, so a new column needs a width too, or the loop reads past the array.
const QStringList kLogColumns
    = { QStringLiteral("グループ／ファイル名"), QStringLiteral("サイズ(KB)"), QStringLiteral("THREAD"),
          QStringLiteral("SCN番号"), QStringLiteral("SCN時刻"), QStringLiteral("LOG状態"), QStringLiteral("FILE状態") };
const int kLogWidths[] = { 200, 110, 70, 70, 150, 70, 70 };

} // namespace

TLogFilePage::TLogFilePage(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
}

void TLogFilePage::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lstLogFile = new QTreeWidget(this);
    lstLogFile->setObjectName(QStringLiteral("lstLogFile"));
    lstLogFile->setHeaderLabels(kLogColumns);
    for (int c = 0; c < kLogColumns.size(); ++c)
        lstLogFile->setColumnWidth(c, kLogWidths[c]);
    for (int c = 1; c <= 4; ++c)
        lstLogFile->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lstLogFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lstLogFile);
    qryLogFile = new TklQuery(this);
    qryLogFile->setObjectName(QStringLiteral("qryLogFile"));

    popLogFile = new QMenu(lstLogFile);
    popLogFile->setObjectName(QStringLiteral("popLogFile"));
    // Ties a menu entry to a command given as a member pointer. Changed is emitted only after the
    // command returns true, so a cancelled question or an exception causes no reload.
    const auto item = [this](const char* name, const QString& caption, bool (TLogFilePage::*handler)()) {
        QAction* action = popLogFile->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] {
            RunCommand([this, handler] {
                if ((this->*handler)())
                    emit Changed();
            });
        });
        return action;
    };
    mnuAddGroup = item("mnuAddGroup", logfilepagemsg::AddGroup, &TLogFilePage::mnuAddGroupClick);
    mnuAddMember = item("mnuAddMember", logfilepagemsg::AddMember, &TLogFilePage::mnuAddMemberClick);
    mnuDropGroup = item("mnuDropGroup", logfilepagemsg::DropGroup, &TLogFilePage::mnuDropGroupClick);
    mnuDropMember = item("mnuDropMember", logfilepagemsg::DropMember, &TLogFilePage::mnuDropMemberClick);
    popLogFile->addSeparator();
    mnuSwitch = item("mnuSwitch", logfilepagemsg::Switch, &TLogFilePage::mnuSwitchClick);
    // The entries are enabled just before the menu opens, so they match the selection of that
    // moment. The position is relative to the viewport, not to the whole widget, hence the mapping
    // through it.
    connect(lstLogFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popLogFilePopup();
        popLogFile->popup(lstLogFile->viewport()->mapToGlobal(at));
    });
}

// Rebuilds the tree from one row per member. If the read fails midway, the privilege warning is
// shown and the rows added so far stay.
void TLogFilePage::Load()
{
    lstLogFile->setUpdatesEnabled(false);
    lstLogFile->clear();
    // Runs on every way out, also for an exception that the catch below does not take; without it
    // the tree could stay frozen with its updates off.
    const auto done = qScopeGuard([this] {
        qryLogFile->close();
        lstLogFile->setUpdatesEnabled(true);
    });
    try {
        qryLogFile->setSql(dbsql::LogFile);
        for (qryLogFile->open(); !qryLogFile->eof(); qryLogFile->next()) {
            // Lets the window repaint during a long read. User input is held back, so no menu
            // command can start on a half-filled tree.
            if (GlobalOption.Progress)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const QString group = qryLogFile->field(0).asString();
            // Looks for a node already made for this group, so the rows of a group need not be
            // adjacent: groups 1, 2, 1 give two top nodes, the first with two members.
            const QList<QTreeWidgetItem*> found = lstLogFile->findItems(group, Qt::MatchExactly | Qt::MatchRecursive);
            QTreeWidgetItem* groupNode = found.isEmpty() ? nullptr : found.front();
            if (!groupNode) {
                groupNode = new QTreeWidgetItem(lstLogFile, { group });
                groupNode->setIcon(0, MainWindowPicture(kGroupPicture));
            }
            const QString logStatus = qryLogFile->field(6).asString();
            // The cells must follow the order of kLogColumns. The size arrives in bytes and is
            // shown in KB: 52428800 / 1024 gives 51200.
            auto* member = new QTreeWidgetItem(groupNode,
                { qryLogFile->field(1).asString(),
                    FormatText(QStringLiteral("%12.1n"), { qryLogFile->field(2).asFloat() / 1024 }),
                    qryLogFile->field(3).asString(), qryLogFile->field(4).asString(), qryLogFile->field(5).asString(),
                    logStatus, qryLogFile->field(7).asString() });
            member->setIcon(0, MainWindowPicture(kMemberPicture));
            for (int c = 1; c <= 4; ++c)
                member->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // The colour is set cell by cell, as an item has no foreground for its whole row.
            if (logStatus == u"CURRENT") {
                for (int c = 0; c < kLogColumns.size(); ++c)
                    member->setForeground(c, QColor(Qt::red));
            }
            groupNode->setExpanded(true);
        }
    } catch (const platform::db::DatabaseError&) {
        TfrmToolWindow::ShowPrivilegeWarning();
    }
}

// The tree keeps Qt's default single selection, so the first selected item is the only one.
QTreeWidgetItem* TLogFilePage::SelectedNode() const
{
    const QList<QTreeWidgetItem*> selected = lstLogFile->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

QString TLogFilePage::SelectedGroup() const
{
    const QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return {};
    return node->parent() ? node->parent()->text(0) : node->text(0);
}

// Without a connection the answer is false, so the menu can be prepared before SetConnection was
// called.
bool TLogFilePage::RdsAccessPoint() const
{
    return FConnection && FConnection->G_nAcsPoint == 1;
}

// "No" is the default button, so pressing Enter by reflex does not drop or switch anything.
bool TLogFilePage::Confirm(const QString& question)
{
    return ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Dropping a group is also offered on a member, since SelectedGroup climbs to its parent. The two
// member commands are off on an RDS access point, and dropping a member needs a node that has a
// parent.
void TLogFilePage::popLogFilePopup()
{
    const QTreeWidgetItem* node = SelectedNode();
    mnuDropGroup->setEnabled(node);
    mnuAddMember->setEnabled(!RdsAccessPoint() && node);
    mnuDropMember->setEnabled(!RdsAccessPoint() && node && node->parent());
}

bool TLogFilePage::mnuAddGroupClick()
{
    return TfrmRedoLog::ShowWindow(*FConnection);
}

bool TLogFilePage::mnuAddMemberClick()
{
    if (!SelectedNode())
        return false;
    bool number = false;
    // toInt gives 0 for a text that is not a number; the flag tells this apart, and the dialog
    // then gets group 1.
    const int group = SelectedGroup().toInt(&number);
    return TfrmRedoLog::ShowWindow(*FConnection, number ? group : 1);
}

bool TLogFilePage::mnuDropGroupClick()
{
    // The selection is tested first, so no question appears when there is nothing to drop.
    if (!SelectedNode() || !Confirm(logfilepagemsg::ConfirmDropGroup))
        return false;
    FConnection->ExecuteSQL(dbsql::DropLogGroup(SelectedGroup(), RdsAccessPoint()));
    return true;
}

bool TLogFilePage::mnuDropMemberClick()
{
    const QTreeWidgetItem* node = SelectedNode();
    if (!node || !node->parent() || !Confirm(logfilepagemsg::ConfirmDropMember))
        return false;
    // The file name is the text of the first column; adding decoration to that column would change
    // the statement.
    FConnection->ExecuteSQL(dbsql::DropLogMember(node->text(0)));
    return true;
}

// Needs no selection, as the statement depends only on the kind of access point.
bool TLogFilePage::mnuSwitchClick()
{
    if (!Confirm(logfilepagemsg::ConfirmSwitch))
        return false;
    FConnection->ExecuteSQL(dbsql::SwitchLogfile(RdsAccessPoint()));
    return true;
}
