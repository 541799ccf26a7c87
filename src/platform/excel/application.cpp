/*
 * Answers a fixed version text; quitting only clears the running flag.
 */
#include "platform/excel/application.h"

namespace platform::excel {

QString Application::version() const
{
    return QStringLiteral("16.0");
}

void Application::quit()
{
    m_running = false;
}

} // namespace platform::excel
