#include "platform/db/dberror.h"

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

QString DatabaseError::message() const
{
    return fullMessage(m_code, m_text);
}

} // namespace platform::db
