#include "platform/win/shellopen.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace platform::win {

namespace {
TShellOpenHandler& handlerInUse()
{
    static TShellOpenHandler handler;
    return handler;
}
} // namespace

bool ShellOpen(const QUrl& address)
{
    if (handlerInUse())
        return handlerInUse()(address);
    if (QStandardPaths::isTestModeEnabled() || !address.isValid())
        return false;
    return QDesktopServices::openUrl(address);
}

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler)
{
    return std::exchange(handlerInUse(), std::move(handler));
}

} // namespace platform::win
