#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class TfrmMain;
class TklProductNews;

// The web addresses of the help menu's links; none is set in this version.
struct THomePages
{
    QString Top;
    QString Tech;
    QString FAQ;
};
THomePages& HomePages();

// The main window's commands beside the edit group: the database, view, administration, tool, window and
// help commands, their menus, the tool bars' buttons and the 22 new-object buttons, with their enabling rules.
// A command that opens a window of a higher part of the program runs the opener registered under its name in
// ShellHooks::windowOpeners; until one is registered the command stays disabled.
class TklMainCommands : public QObject
{
    Q_OBJECT

public:
    explicit TklMainCommands(TfrmMain& window);

    // Recomputes the connection-dependent states for a connection window (or none).
    void prcfObjectFrontShow(QWidget* i_wCurrentForm);
    // A new-object button: the current connection window's new-object command; errors are not shown.
    void btnNewClick(QAction* Sender);

    // The pictures of the commands from the main image list, once it is loaded.
    void SetActionImages();

    void actDBCommitExecute();
    void actDBRollbackExecute();
    void actHelpAboutExecute();
    // The help: its contents, the new-features page, and the web links (an empty address leaves its item out;
    // the sub-menu goes when it is empty).
    void actHelpExecute();
    void mnuNewFeaturesClick();
    void SetHomePage();
    void actHelpHomePageTopExecute();
    void actHelpHomePageTechExecute();
    void actHelpHomePageFAQExecute();

    // The product news of the menu bar.
    TklProductNews* News() const { return FNews; }

    // The commands and the new-object buttons, by name.
    QAction* Action(const QString& name) const;
    const QList<QAction*>& NewObjectButtons() const { return FNewObjectButtons; }

private:
    struct Command;
    QAction* AddCommand(const Command& command);
    void setupMenus();
    void setupToolBars();
    void setupNewObjectButtons();
    void RunOpener(QAction* action);
    void EndTransaction(const QString& statement, const QString& statusFormat);
    // Enabled when the rule holds and, for a command that opens a window, its window is registered.
    void SetRule(const QString& name, bool rule);
    void UpdateContinuous();

    TfrmMain& FWindow;
    QList<QAction*> FActions;
    QList<QAction*> FNewObjectButtons;
    QList<QAction*> FHolders;
    QWidget* FCurrentForm = nullptr;
    TklProductNews* FNews = nullptr;
};
