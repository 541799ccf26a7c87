#include "platform/db/dberror.h"

#include <algorithm>
#include <iterator>

namespace platform::db {

namespace {
QString fullMessage(int code, const QString& text)
{
    if (code <= 0)
        return text;
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}
} // namespace

DatabaseError::DatabaseError(int oraCode, const QString& serverText)
    : std::runtime_error(fullMessage(oraCode, serverText).toStdString())
    , m_code(oraCode)
    , m_text(serverText)
{
}

DatabaseError::DatabaseError(const QString& layerText)
    : DatabaseError(0, layerText)
{
}

bool IsSessionLost(const DatabaseError& error)
{
    // killed session, not logged on, shutdown in progress, idle time exceeded, end-of-file on the
    // communication channel, not connected, communication error
    static const int lostCodes[] = { 28, 1012, 1089, 1092, 2396, 3113, kNotConnectedToServer, 3135 };
    return std::find(std::begin(lostCodes), std::end(lostCodes), error.code()) != std::end(lostCodes);
}

QString DatabaseError::message() const
{
    return fullMessage(m_code, m_text);
}

} // namespace platform::db
