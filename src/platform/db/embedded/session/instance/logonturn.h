#pragma once

#include <QString>

namespace platform::db::embedded {

// The logons of one user take turns in every program of the instance, from reading the account to counting a wrong
// password, so that logons at the same time check no more passwords than FAILED_LOGIN_ATTEMPTS allows before the
// account locks. A turn is a lock on the user's byte of a file in the folder of sessions, held by its own open file
// (two sessions of one program take turns too) and let go when the program ends, however it ends. Where the folder
// cannot be written, logons take no turns.
class LogonTurn
{
public:
    // Waits for the user's turn.
    LogonTurn(const QString& folder, qint64 userId);
    ~LogonTurn();
    LogonTurn(const LogonTurn&) = delete;
    LogonTurn& operator=(const LogonTurn&) = delete;

private:
    int m_fd = -1;
};

} // namespace platform::db::embedded
