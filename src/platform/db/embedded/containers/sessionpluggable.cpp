#include "platform/db/embedded/containers/pluggableddl.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/jobrunner.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/systemparameters.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/storage/datafiles.h"

#include <QCoreApplication>

namespace platform::db::embedded {

namespace {

// The root's file of a database file of that identity.
QString rootFileOf(const pluggable::Identity& identity, const QString& path)
{
    return identity.conId == pluggable::kRootId ? path : identity.rootFile;
}

// The PDB of that number as the root registers it; none for the root, the seed or a PDB not registered yet.
std::optional<pluggable::Pdb> registration(const pluggable::Identity& identity)
{
    if (identity.conId == pluggable::kRootId || identity.conId == pluggable::kSeedId)
        return std::nullopt;
    return pluggable::pdbOfService({ identity.rootFile }, identity.name);
}

bool userExistsIn(const QString& file, const QString& user)
{
    sqlite3* db = nullptr;
    bool exists = false;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        try {
            Statement s(db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"));
            s.bindAll(user);
            exists = s.step();
        } catch (const SqliteError&) {
        }
    }
    sqlite3_close_v2(db);
    return exists;
}

} // namespace

void EmbeddedSession::attachContainer()
{
    const pluggable::Identity identity = pluggable::identityOf(m_db);
    m_state.conId = identity.conId;
    m_state.conName = identity.name;
    sqlite3* db = m_db;
    const QString path = m_database->path();
    m_state.containersJson = [db, path, identity] { return pluggable::containersJson(db, path, identity); };
    m_state.containerFilesJson = [db, path, identity] { return pluggable::pdbFilesJson(db, path, identity); };
    const auto pdb = registration(identity);
    const bool readOnly = pdb && pdb->openMode == u"READ ONLY";
    execSql(m_db, QStringLiteral("PRAGMA query_only = %1").arg(readOnly ? 1 : 0));
    m_containerMaxSize = pdb && pdb->maxSize;
    if (m_containerMaxSize) {
        Statement pageSize(m_db, QStringLiteral("PRAGMA page_size"));
        pageSize.step();
        execSql(m_db, QStringLiteral("PRAGMA max_page_count = %1").arg(*pdb->maxSize / pageSize.integer(0)));
    }
}

void EmbeddedSession::checkContainerOpen(int closedError) const
{
    const pluggable::Identity identity = pluggable::identityOf(m_db);
    if (identity.conId == pluggable::kRootId)
        return;
    const auto pdb = registration(identity);
    if (!pdb || !pdb->open() || pdb->status == u"UNPLUGGED")
        raise(closedError);
    if (pdb->restricted && !m_state.who.hasPrivilege(QStringLiteral("RESTRICTED SESSION")))
        raise(ora::kInsufficientPrivileges);
}

void EmbeddedSession::registerSession()
{
    Database::SessionInfo info;
    info.userId = m_state.who.userId;
    info.user = m_state.who.user;
    info.schema = m_state.who.schema;
    info.program = QCoreApplication::applicationName();
    info.logonTime = m_state.logonTime.isValid() ? m_state.logonTime : QDateTime::currentDateTime();
    info.killSwitch = m_killSwitch;
    m_state.sid = m_database->addSession(info);
    m_state.serial = m_database->serialOf(m_state.sid);
    m_state.logonTime = info.logonTime;
    m_state.program = info.program;
    m_state.deferredAtLogon = systemparameters::deferredValues(m_db);
    followTempTablespace();
}

void EmbeddedSession::runPluggableStatement(TokenStream& in)
{
    const QString verb = in.take().text;
    commit();
    if (m_state.conId != pluggable::kRootId)
        raise(ora::kNotAllowedFromPdb);
    if (!m_state.who.hasPrivilege(QStringLiteral("CREATE PLUGGABLE DATABASE")))
        raise(ora::kInsufficientPrivileges);
    const QString createFileDest = datafiles::createFileDest(m_db, m_state);
    try {
        PluggableDdl(m_db, m_database->path(), createFileDest, m_database->instanceFile(), [this] {
            beginWrite(false);
        }).run(verb, in);
        commit();
        m_database->diagnostics().statementCompleted(in.sql().trimmed());
    } catch (...) {
        rollback();
        throw;
    }
}

void EmbeddedSession::setContainer(const QString& name)
{
    if (name == m_state.conName)
        return;
    if (m_inTransaction)
        raise(ora::kActiveTransactionInContainer, { m_state.conName });
    if (m_plsqlDepth > 0)
        raiseUnimplemented(QStringLiteral("ALTER SESSION SET CONTAINER inside PL/SQL"));
    // A common user (SYS or a DBA) moves between the containers; it must exist in the one it enters.
    if (!m_state.who.superuser && !m_state.who.grantees.contains(QStringLiteral("DBA")))
        raise(ora::kInsufficientPrivileges);
    const QString rootFile = rootFileOf(pluggable::identityOf(m_db), m_database->path());
    QString file = rootFile;
    if (name != pluggable::rootName()) {
        const auto pdb = pluggable::pdbOfService({ rootFile }, name);
        if (!pdb)
            raise(ora::kPdbDoesNotExist, { name });
        if (!pdb->open() || pdb->status == u"UNPLUGGED")
            raise(ora::kDatabaseNotOpen);
        file = pdb->file;
    }
    if (!m_state.who.superuser && !userExistsIn(file, m_state.who.user))
        raise(ora::kInsufficientPrivileges);
    std::shared_ptr<Database> target = Database::open(file, false);
    if (m_keepsJobsRunning)
        JobRunner::sessionEnded(m_database.get());
    m_keepsJobsRunning = false;
    m_database->removeSession(m_state.sid);
    m_state.sid = 0;
    forgetTranslations();
    m_translatedVersion = -1;
    releaseConnection();
    // The counters of the session belong to the database it leaves and read its connection.
    m_statistics.reset();
    m_tracer.reset();
    m_plsql.reset();
    m_database = std::move(target);
    openConnection();
    if (!m_state.who.superuser) {
        Statement user(m_db, QStringLiteral("SELECT USER_ID FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"));
        user.bindAll(m_state.who.user);
        if (user.step())
            m_state.who.userId = user.integer(0);
    }
    loadPrivileges();
    registerSession();
    JobRunner::sessionStarted(m_database);
    m_keepsJobsRunning = true;
}

} // namespace platform::db::embedded
