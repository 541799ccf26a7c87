#pragma once

#include <functional>

class QWidget;
class TfrmMain;
struct TCommandLine;

// Work of higher parts of the program that the main window starts. The program entry (app/) fills these in
// as those parts exist; an empty member does nothing.
struct MainWindowHooks
{
    // Menus built while the window is created: user commands, reports, the help menu's web links.
    std::function<void(TfrmMain&)> setCommandList;
    std::function<void(TfrmMain&)> setReportList;
    std::function<void(TfrmMain&)> setHomePage;
    // The product-news check, unless the options switch it off.
    std::function<void(TfrmMain&)> checkProductNews;
    // Recomputes the command states for the current connection window (none without a connection).
    std::function<void(TfrmMain&, QWidget* currentForm)> objectFrontShow;
    // The workspace list's side handler, run when the restored list is visible (1 top, 2 bottom, 3 left,
    // 4 right).
    std::function<void(TfrmMain&, int align)> workSpaceAlign;
    // The first logon: at once with the command line's logon when it names a user, else the logon dialog.
    std::function<void(TfrmMain&, const TCommandLine&)> logon;
    // Offers the automatic performance save for the current connection window before the program ends;
    // false when the user cancels the exit.
    std::function<bool(QWidget* currentForm)> performanceAutoSave;
    // Tells the connection windows among the MDI children; the close closes them, last first.
    std::function<bool(const QWidget* child)> isConnectionWindow;
};

MainWindowHooks& mainWindowHooks();
