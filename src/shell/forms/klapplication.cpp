#include "shell/forms/klapplication.h"

#include "platform/win/fontnames.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"

namespace {
const QString kUnknownError = QStringLiteral("予期しないエラーが発生しました。");
} // namespace

TklApplication::TklApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    platform::win::installFontSubstitutes();
}

bool TklApplication::notify(QObject* receiver, QEvent* event)
{
    return GuardedDelivery([&] { return QApplication::notify(receiver, event); });
}

bool TklApplication::GuardedDelivery(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowMessageBox(kUnknownError, MB_OK | MB_ICONERROR);
    }
    return false;
}
