/*
 * Builds the report entries of the main window's menu and of editor menus from the definition
 * files. A rebuild drops the items generated earlier, makes new ones and binds the definition's
 * name into each click handler by value. Clicks in the main menu go through a shell hook to the
 * current connection, those in an editor menu to the callback its caller supplied.
 */
#include "controls/reports/reportmenu.h"

#include "controls/reports/defaultreports.h"
#include "controls/reports/fxlssetup.h"
#include "controls/reports/xlsdef.h"

#include "shell/forms/klconnectionowner.h"
#include "shell/mainwindow/generatedmenus.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/shellhooks.h"

#include <QAction>
#include <QMenu>

namespace reportmenuitems {
// Keeps the tag on the action so that ReportMenuItems can read it back; the click handler uses its
// own captured copy.
const char* const TagProperty = "reportTag";
const char* const EditorItemProperty = "editorReportItem";
constexpr int kReportPicture = 44;
// The generated items: everything in front of the separator.
QList<QAction*> generated(QMenu* menu)
{
    return GeneratedMenuItems(*menu, ReportMenuSeparator);
}

void runReport(const QString& name, int tag)
{
    // The hook is optional; without it a click does nothing.
    if (!shellHooks().reportClick)
        return;
    RunOnCurrentConnection([&](QWidget* form) { shellHooks().reportClick(form, name, tag); });
}

// The items are enabled while the current connection window has selected objects.
void enableItems(QMenu* menu)
{
    TMainWindowAccess* main = MainWindow();
    // No main window, no current form and a form of another type all end as a null owner, which
    // disables the items.
    const auto* owner = dynamic_cast<const TklConnectionOwner*>(main ? main->CurrentForm() : nullptr);
    const bool selection = owner && owner->SelectedObjectCount() > 0;
    for (QAction* action : menu->actions())
        if (action->objectName() != QLatin1String("actToolReportSetup"))
            action->setEnabled(selection);
}
} // namespace reportmenuitems

void SetReportList()
{
    QMenu* menu = MainReportMenu();
    if (!menu)
        return;
    QAction* separator = ClearGeneratedMenuItems(*menu, ReportMenuSeparator);
    for (const QString& name : ReportDefinitionNames()) {
        auto* item = new QAction(name, menu);
        // Read now and captured, so a changed output type reaches the menu only with the next
        // rebuild.
        const int tag = ReportMenuTag(ReportDefinitionFile(name));
        item->setProperty(reportmenuitems::TagProperty, tag);
        QObject::connect(item, &QAction::triggered, menu, [name, tag] { reportmenuitems::runReport(name, tag); });
        menu->insertAction(separator, item);
    }
    // The menu outlives its items, so a property on it records that the handler is connected;
    // otherwise each rebuild would add another.
    if (!menu->property("reportEnabling").toBool()) {
        menu->setProperty("reportEnabling", true);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { reportmenuitems::enableItems(menu); });
    }
}

QList<TReportMenuItem> ReportMenuItems()
{
    QList<TReportMenuItem> items;
    if (QMenu* menu = MainReportMenu())
        for (QAction* action : reportmenuitems::generated(menu))
            items.append(
                { action->text(), action->shortcut(), action->property(reportmenuitems::TagProperty).toInt() });
    return items;
}

void RegisterReportWindows(ShellHooks& hooks)
{
    hooks.setReportList = [](TfrmMain&) {
        // Installed first so that the list built next can include them.
        InstallDefaultReportDefinitions();
        SetReportList();
    };
    hooks.windowOpeners[QStringLiteral("actToolReportSetup")]
        = [](QWidget*, const QStringList&) { TfrmXLSSetup::ShowWindow(); };
}

void SetEditorReportList(QMenu& menu, const QString& kind, const std::function<void(const QString&)>& click)
{
    // The loop runs over a returned list, so removing actions does not disturb it. deleteLater
    // keeps an item alive until control is back in the event loop, in case its own click led here.
    for (QAction* action : menu.actions()) {
        if (action->property(reportmenuitems::EditorItemProperty).toBool()) {
            menu.removeAction(action);
            action->deleteLater();
        }
    }
    // the definitions are read from the last name to the first, so the items come in reverse name order
    QList<QAction*> items;
    const QStringList names = ReportDefinitionNames();
    for (auto at = names.crbegin(); at != names.crend(); ++at) {
        const QString& name = *at;
        // Compares the stored keyword itself, so an unknown type is not taken for OBJECT as
        // FindRepData would.
        if (ReportDefinitionType(ReportDefinitionFile(name)) != kind)
            continue;
        auto* item = new QAction(MainWindowPicture(reportmenuitems::kReportPicture), name, &menu);
        QObject::connect(item, &QAction::triggered, &menu, [click, name] { click(name); });
        items.append(item);
    }
    if (items.isEmpty())
        return;
    QAction* separator = menu.addSeparator();
    // The separator is marked too, or the next call would leave it behind.
    separator->setProperty(reportmenuitems::EditorItemProperty, true);
    for (QAction* item : items) {
        item->setProperty(reportmenuitems::EditorItemProperty, true);
        menu.addAction(item);
    }
}
