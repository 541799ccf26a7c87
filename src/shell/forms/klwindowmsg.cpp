#include "shell/forms/klwindowmsg.h"

#include <QCoreApplication>

TklWindowMessage::TklWindowMessage(Type type, qintptr wParam, qintptr lParam)
    : QEvent(type)
    , wParam(wParam)
    , lParam(lParam)
{
}

bool SendWindowMessage(QObject* receiver, QEvent::Type type, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return false;
    TklWindowMessage message(type, wParam, lParam);
    return QCoreApplication::sendEvent(receiver, &message);
}
