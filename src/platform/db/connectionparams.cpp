#include "platform/db/connectionparams.h"

namespace platform::db {

namespace {
const QString kMask = QStringLiteral("*****");

QString lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

// The logon's password, and the new one of a logon that changes it.
bool isPasswordName(const QString& name)
{
    return name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("NewPassword"), Qt::CaseInsensitive) == 0;
}
} // namespace

ConnectionParams::ConnectionParams(const QStringList& lines)
    : m_lines(lines)
{
}

int ConnectionParams::lastIndexOf(const QString& name) const
{
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (lineName(m_lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ConnectionParams::value(const QString& name) const
{
    const int i = lastIndexOf(name);
    if (i < 0)
        return {};
    const QString& line = m_lines[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

bool ConnectionParams::contains(const QString& name) const
{
    return lastIndexOf(name) >= 0;
}

void ConnectionParams::setValue(const QString& name, const QString& value)
{
    const int i = lastIndexOf(name);
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        m_lines.append(line);
    else
        m_lines[i] = line;
}

AuthMode ConnectionParams::authMode() const
{
    const QString mode = value(QStringLiteral("AuthMode")).trimmed();
    if (mode.compare(QLatin1String("SysDBA"), Qt::CaseInsensitive) == 0)
        return AuthMode::SysDba;
    if (mode.compare(QLatin1String("SysOper"), Qt::CaseInsensitive) == 0)
        return AuthMode::SysOper;
    return AuthMode::Normal;
}

bool ConnectionParams::osAuthent() const
{
    return value(QStringLiteral("OSAuthent")).trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

void ConnectionParams::remove(const QString& name)
{
    m_lines.removeIf([&name](const QString& line) { return lineName(line).compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList ConnectionParams::maskedLines() const
{
    QStringList masked;
    for (const QString& line : m_lines) {
        const QString name = lineName(line);
        masked.append(isPasswordName(name) ? name + QLatin1Char('=') + kMask : line);
    }
    return masked;
}

} // namespace platform::db
