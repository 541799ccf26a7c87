#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The main window's menus built from files of the data folder: the generated items come first, then a
// separator and the command that opens the files' editor.

// The user-command menu "ユーザー定義コマンド" (mnuCommandMenu), its separator mnuTB1; none without a main
// window.
QMenu* MainCommandMenu();
inline const QString CommandMenuSeparator = QStringLiteral("mnuTB1");
// The report menu "レポート出力" (mnuReportMenu), its separator mnuTB2; none without a main window.
QMenu* MainReportMenu();
inline const QString ReportMenuSeparator = QStringLiteral("mnuTB2");

// The generated items: every item in front of the separator.
QList<QAction*> GeneratedMenuItems(const QMenu& menu, const QString& separator);
// Removes the generated items; returns the separator, in front of which new items go.
QAction* ClearGeneratedMenuItems(QMenu& menu, const QString& separator);
// Runs a clicked item's work on the current connection window; nothing without one, and its errors are
// swallowed without a message.
void RunOnCurrentConnection(const std::function<void(QWidget* connectionWindow)>& work);
