#pragma once

#include <QString>

#include <stdexcept>

namespace platform::db {

// A database error as the server reports it: the ORA number and the server's text.
// message() gives the full line the program shows, such as "ORA-00942: table or view does not exist".
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int oraCode, const QString& serverText);
    // An error of the data layer itself, not of a server (no ORA number).
    explicit DatabaseError(const QString& layerText);

    int code() const { return m_code; }
    QString serverText() const { return m_text; }
    QString message() const;
    // Where in the statement's text the server found the error (from 0), as its parse error offset; -1 when it
    // names no place.
    qsizetype offset() const { return m_offset; }
    void setOffset(qsizetype offset) { m_offset = offset; }

private:
    int m_code;
    QString m_text;
    qsizetype m_offset = -1;
};

// ORA-03114: the session the statement was sent on is gone.
constexpr int kNotConnectedToServer = 3114;

// Whether the error says the session itself is gone (killed, ended by the server, or the link to it broken),
// so that only a new logon can go on.
bool IsSessionLost(const DatabaseError& error);

} // namespace platform::db
