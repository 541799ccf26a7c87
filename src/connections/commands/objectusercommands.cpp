#include "connections/commands/objectusercommands.h"

#include "connections/commands/commandplaceholders.h"
#include "connections/commands/selectionwalk.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/documents/kldoc.h"
#include "shell/documents/usercommand.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/usercommandmenu.h"
#include "shell/shellhooks.h"

#include <QMenu>
#include <QTreeWidgetItem>

namespace objectusercommandsmsg {
const QString AskRun = QStringLiteral(" を実行しますか？");
const QString Done = QStringLiteral("コマンドを実行しました。");
const QString DoneWithFailures
    = QStringLiteral("コマンドを実行しました。（%1 件のオブジェクトでエラーが発生しました）");
} // namespace objectusercommandsmsg

namespace {
// A command file without a version is read as the oldest version.
constexpr double kMissingVersion = 0;

// The command of a file; a file that cannot be read, of another envelope or of a newer version ends the
// command silently, a refused file with its message.
TUserCommand GetCommandValue(const QString& name)
{
    std::optional<QDomElement> element;
    try {
        element = ReadUserCommandElement(name, kMissingVersion);
    } catch (const std::runtime_error& error) {
        if (QString::fromStdString(error.what()) == usercommandmsg::Untrusted)
            throw;
        Abort();
    }
    if (!element)
        Abort();
    return element->isNull() ? TUserCommand {} : UserCommandOf(*element);
}

QString failureText(const std::exception& error, const QString& statement)
{
    return QString::fromStdString(error.what()) + QStringLiteral("\n\n") + statement;
}

// The object's caption and its detail columns in list order.
QStringList itemValues(const QTreeWidgetItem* item)
{
    QStringList values;
    const int columns = item->treeWidget() ? item->treeWidget()->columnCount() : item->columnCount();
    for (int column = 0; column < columns; ++column)
        values.append(item->text(column));
    return values;
}
} // namespace

TObjectUserCommands::TObjectUserCommands(TfrmObject& owner)
    : FOwner(owner)
{
}

void TObjectUserCommands::UserCommandClick(const QString& name)
{
    const TUserCommand command = GetCommandValue(name);
    if (command.Dialog && ShowMessageBox(name + objectusercommandsmsg::AskRun, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (command.SQL.contains(u'&'))
        RunPerObject(command);
    else
        RunOnce(command);
}

void TObjectUserCommands::Run(const TUserCommand& command, const QString& statement)
{
    if (!command.SqlWindow) {
        FOwner.ExecuteSQL(statement);
        return;
    }
    if (const auto& run = connectionsHooks().runInSqlWindow)
        run(FOwner, statement);
}

void TObjectUserCommands::RunOnce(const TUserCommand& command)
{
    {
        TSelectionWalk walk(*FOwner.ObjectPane());
        try {
            Run(command, command.SQL);
        } catch (const std::exception& error) {
            if (!command.IgnoreError) {
                ShowMessageBox(failureText(error, command.SQL), MB_OK | MB_ICONERROR);
                return;
            }
            ShowMessageBox(objectusercommandsmsg::DoneWithFailures.arg(1), MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    if (!command.SqlWindow)
        ShowMessageBox(objectusercommandsmsg::Done, MB_OK | MB_ICONINFORMATION);
}

void TObjectUserCommands::RunPerObject(const TUserCommand& command)
{
    if (FOwner.SelectedObjectCount() == 0)
        return;
    int failures = 0;
    {
        TSelectionWalk walk(*FOwner.ObjectPane());
        bool stopped = false;
        walk.RunSelecting(true, [&](QTreeWidgetItem* item) {
            if (stopped)
                return false;
            QString statement = command.SQL;
            try {
                statement = SubstitutePlaceholders(command.SQL, itemValues(item));
                Run(command, statement);
                return true;
            } catch (const std::exception& error) {
                if (command.IgnoreError) {
                    ++failures;
                    return false;
                }
                ShowMessageBox(failureText(error, statement), MB_OK | MB_ICONERROR);
                stopped = true;
                return false;
            }
        });
        if (stopped)
            return;
    }
    if (failures > 0)
        ShowMessageBox(objectusercommandsmsg::DoneWithFailures.arg(failures), MB_OK | MB_ICONINFORMATION);
    else if (!command.SqlWindow)
        ShowMessageBox(objectusercommandsmsg::Done, MB_OK | MB_ICONINFORMATION);
}

bool HasUserCommands()
{
    return !UserCommandMenuItems().isEmpty();
}

void FillUserCommandMenu(QMenu& menu, TfrmObject& owner)
{
    menu.clear();
    for (const TUserCommandMenuItem& item : UserCommandMenuItems()) {
        QAction* action = menu.addAction(item.Caption);
        // the main window's item holds the key; this copy only shows it
        action->setShortcut(item.ShortCut);
        action->setShortcutContext(Qt::WidgetShortcut);
        const QString name = item.Caption;
        QObject::connect(action, &QAction::triggered, &menu,
            [&owner, name] { RunCommand([&owner, name] { TObjectUserCommands(owner).UserCommandClick(name); }); });
    }
}

void RegisterObjectUserCommands(ShellHooks& hooks)
{
    hooks.userCommandClick = [](QWidget* connectionWindow, const QString& commandName) {
        if (auto* owner = qobject_cast<TfrmObject*>(connectionWindow))
            RunCommand([owner, commandName] { TObjectUserCommands(*owner).UserCommandClick(commandName); });
    };
}
