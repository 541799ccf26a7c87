/*
 * Plugs the workbench's tool windows into the hooks of the shell and the connection windows. The
 * openers are stored under command names and run later; the column and template browsers then take
 * their starting point from the control that has the focus at that moment.
 */
#include "workbench/tools/workbenchtools.h"

#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "shell/mainwindow/usercommandmenu.h"
#include "shell/shellhooks.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/fsql.h"
#include "workbench/tools/fcomment.h"
#include "workbench/tools/ffield.h"
#include "workbench/tools/ftmplate.h"
#include "workbench/tools/fusrcmd.h"

#include <QApplication>
#include <QTreeWidget>

namespace workbenchtools {
QString focusedEditorSelection()
{
    // The cast gives null for another kind of widget and for no focus at all, so the result is
    // then an empty text.
    const auto* memo = qobject_cast<const TklMemo*>(QApplication::focusWidget());
    return memo ? memo->SelText() : QString();
}
} // namespace workbenchtools

TFieldTarget FieldTargetOfFocus(const QString& loginUser)
{
    QWidget* focused = QApplication::focusWidget();
    if (const auto* memo = qobject_cast<const TklMemo*>(focused)) {
        const QString selected = memo->SelText().toUpper();
        // "scott.emp" gives SCOTT and EMP; "emp" gives the login user and EMP; without a selection
        // the table is empty.
        const qsizetype point = selected.indexOf(u'.');
        if (point < 0)
            return { loginUser, selected };
        return { selected.left(point), selected.mid(point + 1) };
    }
    if (const auto* list = qobject_cast<const QTreeWidget*>(focused)) {
        const QTreeWidgetItem* item = list->currentItem();
        // The current item may be unselected, and a list whose second column is missing or empty
        // names no owner.
        if (item && item->isSelected() && list->columnCount() > 1 && !item->text(1).isEmpty())
            return { item->text(1), item->text(0) };
    }
    return {};
}

void RegisterWorkbenchTools(ShellHooks& shell, ConnectionsHooks& connections)
{
    shell.windowOpeners[QStringLiteral("actViewField")] = [](QWidget* form, const QStringList&) {
        auto* owner = qobject_cast<TfrmObject*>(form);
        // The login user comes from the connection window, so the command does nothing from
        // another kind of form.
        if (!owner)
            return;
        const TFieldTarget target = FieldTargetOfFocus(owner->dbsMain.params().userName());
        TfrmField::ShowWindow(owner, target.Schema, target.Table);
    };
    shell.windowOpeners[QStringLiteral("actViewTemplate")]
        = [](QWidget*, const QStringList&) { TfrmTemplate::ShowWindow(workbenchtools::focusedEditorSelection()); };
    shell.windowOpeners[QStringLiteral("actToolCommandSetup")]
        = [](QWidget*, const QStringList&) { TfrmUserCommand::ShowWindow(); };
    shell.windowOpeners[QStringLiteral("actComment")]
        = [](QWidget* form, const QStringList&) { OpenCommentCheck(form); };
    shell.setCommandList = [](TfrmMain&) { SetCommandList(); };
    connections.runInSqlWindow = [](TfrmObject& owner, const QString& statement) {
        TfrmSQL* window = TfrmSQL::Open(&owner);
        // The statement must be in the editor before the command runs it.
        window->txtSQL->SetText(statement);
        window->actExecExecute();
    };
}
