#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;

// The program's help: one page per window, shown in the help window. Each window carries a help context
// number; F1 shows the page of the context of the window holding the focus. The help component on the main
// window (`hlpMain`) is the application's help handler: it takes F1 before the windows do, unless the focused
// control uses F1 as a key of its own (the shortcut editors).
class THTMLHelp : public QObject
{
    Q_OBJECT
public:
    explicit THTMLHelp(QObject* owner);
    ~THTMLHelp() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The context numbers the program uses for requests of its own.
inline constexpr int HelpContextNewFeatures = 50;
inline constexpr int HelpContextMainWindow = 100;

// Shows the help page of a context in the help window; when the help has no such page, says so in an error box
// and returns false.
bool ShowHelpContext(int context);
// Shows the help's contents page.
void ShowHelpContents();
// Whether the help holds a page for a context.
bool HasHelpPage(int context);

// The help context of a widget: the first one set on it or on a window around it (SetHelpContext or the
// program's table of window classes), else the main window's.
int HelpContextOf(const QWidget* widget);
void SetHelpContext(QWidget* window, int context);

// The help context of each window class of the program, by class name.
const QHash<QString, int>& HelpContextsOfWindowClasses();

// The address of a context's page in the help.
QString HelpPageAddress(int context);
