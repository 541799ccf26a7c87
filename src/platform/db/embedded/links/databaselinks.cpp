#include "platform/db/embedded/links/databaselinks.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/passwordhash.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QFileInfo>

namespace platform::db::embedded {

namespace {

// The stored hash of a user's password, or empty.
QString storedHash(sqlite3* db, const QString& user)
{
    Statement s(db, QStringLiteral("SELECT PASSWORD FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"));
    s.bindAll(user);
    return s.step() ? s.text(0) : QString();
}

} // namespace

DatabaseLinks::DatabaseLinks() = default;
DatabaseLinks::~DatabaseLinks() = default;

EmbeddedSession& DatabaseLinks::session(sqlite3* catalog, const QString& user, const QString& link)
{
    Statement s(catalog,
        QStringLiteral(
            "SELECT O.OWNER || '.' || O.OBJECT_NAME, L.USERNAME, L.HOST, L.VERIFIER FROM KL$OBJECTS O JOIN "
            "KL$DBLINKS L ON L.OBJECT_ID = O.OBJECT_ID WHERE O.OBJECT_TYPE = 'DATABASE LINK' AND O.OWNER IN "
            "(?1, 'PUBLIC') AND (O.OBJECT_NAME = ?2 OR SUBSTR(O.OBJECT_NAME, 1, LENGTH(?2) + 1) = ?2 || '.') "
            "ORDER BY O.OWNER = 'PUBLIC', O.OBJECT_NAME = ?2 DESC"));
    s.bindAll(user, link);
    if (!s.step())
        raise(ora::kRemoteDatabaseNotFound);
    const QString key = s.text(0);
    const auto open = m_sessions.find(key);
    if (open != m_sessions.end())
        return *open->second;
    const QString linkUser = s.text(1);
    const QString host = s.text(2).trimmed();
    const QString hash = s.text(3);
    const QString file = host.isEmpty() ? QString() : ServiceDirectory::fileFor(host);
    if (file.isEmpty())
        raise(ora::kRemoteDatabaseNotFound);
    // A link without a user of its own would log on with the session user's password, which is kept nowhere.
    if (linkUser.isEmpty())
        raiseUnimplemented(QStringLiteral("a database link that connects as the current user"));
    const bool demo = host.compare(ServiceDirectory::demoServiceName(), Qt::CaseInsensitive) == 0;
    auto session = EmbeddedSession::overLink(Database::open(file, demo), linkUser, hash);
    return *m_sessions.emplace(key, std::move(session)).first->second;
}

bool DatabaseLinks::inTransaction() const
{
    for (const auto& [key, session] : m_sessions) {
        if (session->inTransaction())
            return true;
    }
    return false;
}

void DatabaseLinks::commit()
{
    for (const auto& [key, session] : m_sessions)
        session->commit();
}

void DatabaseLinks::rollback()
{
    for (const auto& [key, session] : m_sessions)
        session->rollback();
}

QString linkPasswordHash(
    sqlite3* local, const QString& localPath, const QString& host, const QString& user, const QString& password)
{
    const QString file = ServiceDirectory::fileFor(host.trimmed());
    // The demo database is built beside its place under a name of its own, and moved there once complete.
    const QString localFile = QFileInfo(localPath).absoluteFilePath();
    const bool thisDatabase = !file.isEmpty()
        && (QFileInfo(file).absoluteFilePath() == localFile
            || QFileInfo(file + QStringLiteral(".building")).absoluteFilePath() == localFile);
    QString stored;
    if (thisDatabase) {
        stored = storedHash(local, user);
    } else if (!file.isEmpty() && QFileInfo::exists(file)) {
        sqlite3* remote = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &remote, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            try {
                stored = storedHash(remote, user);
            } catch (const SqliteError&) {
                // not an embedded database: the link logs on nowhere
            }
        }
        sqlite3_close_v2(remote);
    }
    const QString hash = stored.isEmpty() ? QString() : rehashPassword(password, stored);
    return hash.isEmpty() ? hashPassword(password) : hash;
}

} // namespace platform::db::embedded
