#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

enum class AuthMode { Normal, SysDba, SysOper };

// Connection settings as "Name=Value" lines; names compare without case, a later line wins.
class ConnectionParams
{
public:
    ConnectionParams() = default;
    explicit ConnectionParams(const QStringList& lines);

    QStringList lines() const { return m_lines; }
    void setLines(const QStringList& lines) { m_lines = lines; }
    void add(const QString& line) { m_lines.append(line); }
    void clear() { m_lines.clear(); }

    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    // Replaces the value of the last line of that name, or adds a line.
    void setValue(const QString& name, const QString& value);
    // Drops every line of that name.
    void remove(const QString& name);

    QString userName() const { return value(QStringLiteral("User_Name")); }
    QString password() const { return value(QStringLiteral("Password")); }
    // The new password of a logon that changes its (expired) password; once logged on it becomes the password.
    QString newPassword() const { return value(QStringLiteral("NewPassword")); }
    QString database() const { return value(QStringLiteral("Database")); }
    // The client character set; empty when none is chosen.
    QString characterSet() const { return value(QStringLiteral("CharacterSet")).trimmed(); }
    AuthMode authMode() const;
    bool osAuthent() const;

    // The lines with the password replaced, for anything that may be shown or recorded.
    QStringList maskedLines() const;

private:
    int lastIndexOf(const QString& name) const;
    QStringList m_lines;
};

} // namespace platform::db
