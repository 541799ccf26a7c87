#pragma once

#include <QApplication>
#include <QLocale>

#include <functional>

// The program's application object. Every event goes through one last guard: an error that a handler let
// escape is shown with the standard error display and the program goes on, instead of ending.
class TklApplication : public QApplication
{
    Q_OBJECT

public:
    TklApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Delivers an event through the guard; false when the delivery raised an error.
    static bool GuardedDelivery(const std::function<bool()>& deliver);
};

// Gives Qt's own texts (the edit boxes' pop-up menus, the standard dialogs, the message-box buttons) the language
// of a locale from Qt's translations; a locale without one takes Qt's texts out again. False then.
bool InstallQtTranslations(const QLocale& locale);
