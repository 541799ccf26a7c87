#pragma once

#include <QString>

#include <map>
#include <memory>

#include <sqlite3.h>

namespace platform::db::embedded {

class EmbeddedSession;

// The sessions one session has opened over database links: one per link, logged on as the link's user to the
// embedded database its connect string names, kept until the session ends. A link keeps no password, only its hash
// made with the salt of the user's hash on that database (linkPasswordHash): it logs on when the two are equal.
class DatabaseLinks
{
public:
    DatabaseLinks();
    ~DatabaseLinks();
    DatabaseLinks(const DatabaseLinks&) = delete;
    DatabaseLinks& operator=(const DatabaseLinks&) = delete;

    // The session of the user's own link of that name, else of the public one (a name written without its domain
    // names the link with it). ORA-02019 for no such link or a connect string that names no embedded database;
    // ORA-01017 when the link's user and password do not log on there.
    EmbeddedSession& session(sqlite3* catalog, const QString& user, const QString& link);

    bool inTransaction() const;
    void commit();
    void rollback();

private:
    std::map<QString, std::unique_ptr<EmbeddedSession>> m_sessions; // by OWNER.LINK
};

// What CREATE DATABASE LINK keeps of IDENTIFIED BY: the password hashed with the salt and count of the user's hash on
// the database the connect string names, read from `local` when that is this database (`localPath`). Where there is
// no such user yet, a hash with a salt of its own, which logs on nowhere.
QString linkPasswordHash(
    sqlite3* local, const QString& localPath, const QString& host, const QString& user, const QString& password);

} // namespace platform::db::embedded
