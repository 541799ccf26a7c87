#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QMenu;

struct ShellHooks;

// One item of the main window's report menu: the definition's name, its shortcut and its tag (0 the
// object-list report, 1 one workbook per object, 2 one workbook with one sheet per object).
struct TReportMenuItem
{
    QString Caption;
    QKeySequence ShortCut;
    int Tag = 0;
};

// Rebuilds the main window's report menu from the definitions of the data folder, sorted by name. A file that
// cannot be read still gets its item, with tag 0.
void SetReportList();
// The items of the main window's report menu in their order; none without a main window.
QList<TReportMenuItem> ReportMenuItems();

// An editor's report items: one per definition of the kind (its "TYPE" keyword), in name order, after a
// separator at the end of the menu, each running click with the definition's name. The items of an earlier
// call are replaced.
void SetEditorReportList(QMenu& menu, const QString& kind, const std::function<void(const QString&)>& click);

// The report-definition editor behind "actToolReportSetup" and the main window's report menu.
void RegisterReportWindows(ShellHooks& hooks);
