#include "shell/forms/klabort.h"
#include "shell/forms/klexceptiontext.h"

#include "shell/forms/klmessage.h"

#include "platform/db/dberror.h"

void Abort()
{
    throw EAbort();
}

QString ExceptionMessage(const std::exception& error)
{
    const auto* databaseError = dynamic_cast<const platform::db::DatabaseError*>(&error);
    return databaseError ? databaseError->message() : QString::fromUtf8(error.what());
}

void ShowException(const std::exception& error)
{
    if (dynamic_cast<const EAbort*>(&error))
        return;
    ShowMessageBox(ExceptionMessage(error), MB_OK | MB_ICONERROR);
}

void RunCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}
