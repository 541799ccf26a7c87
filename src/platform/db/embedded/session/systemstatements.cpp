/*
 * Runs ALTER SYSTEM, SHUTDOWN and STARTUP for a session. runAlterSystem checks the privilege,
 * picks a branch by the next words and reads that branch's clauses from the token stream before it
 * acts. Parameter and redo log changes go through changeInstance, which chooses the connection and
 * the transaction they are written in. Only after that returns are the other parts of the database
 * told of new parameters and the alert log written, so a change that fails leaves no line there.
 */
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/redolog.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/systemparameters.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/statistics/instancememory.h"
#include "platform/db/embedded/statistics/sqlarea.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

// 'sid,serial' or 'sid,serial,@instance' of KILL and DISCONNECT SESSION.
std::pair<int, int> sessionIdOf(const Token& token)
{
    // The instance may be given only as @1: '12,345' and '12,345,@1' fit, '12,345,@2' does not. An
    // unquoted token is refused even if its text would match.
    static const QRegularExpression id(QStringLiteral(R"(^\s*(\d+)\s*,\s*(\d+)\s*(,\s*@\s*1\s*)?$)"));
    const QRegularExpressionMatch m = id.match(token.text);
    if (token.type != TokenType::String || !m.hasMatch())
        raise(ora::kMissingOrInvalidSessionId);
    return { m.captured(1).toInt(), m.captured(2).toInt() };
}

// The alert log's line naming the session a kill is for, as the sessions of every program describe it.
QString killedOwnerLine(const QString& sessionsJson, int sid, int serial)
{
    // Both numbers must agree, as a sid alone may by now belong to a later session.
    for (const QJsonValue& value : QJsonDocument::fromJson(sessionsJson.toUtf8()).array()) {
        const QJsonObject session = value.toObject();
        if (session.value(QStringLiteral("sid")).toInt() == sid
            && session.value(QStringLiteral("serial")).toInt() == serial)
            return QStringLiteral("  Owner = USER %1 (sid = %2, ospid = %3, program = %4)")
                .arg(session.value(QStringLiteral("user")).toString())
                .arg(sid)
                .arg(session.value(QStringLiteral("spid")).toString(),
                    session.value(QStringLiteral("program")).toString());
    }
    return QStringLiteral("  Owner = none");
}

QString scopeText(systemparameters::Scope scope)
{
    switch (scope) {
    case systemparameters::Scope::Memory:
        return QStringLiteral("MEMORY");
    case systemparameters::Scope::Spfile:
        return QStringLiteral("SPFILE");
    case systemparameters::Scope::Both:
        break;
    }
    return QStringLiteral("BOTH");
}

} // namespace

// SHUTDOWN and STARTUP, for an administrator's session. The session's own transaction is rolled back first, as the
// instance going down rolls back every other one.
void EmbeddedSession::shutdownInstance(ShutdownMode mode)
{
    if (m_authMode == AuthMode::Normal)
        raise(ora::kInsufficientPrivileges);
    // A session already marked for kill must not take the instance down; it gets its own error
    // before anything is rolled back.
    if (m_killSwitch->killed())
        raiseKilled();
    if (m_inTransaction)
        rollback();
    // The call is registered so that a request to stop it can be seen while the shutdown runs: the
    // function passed below asks for it. The guard ends the call even when shutdown throws.
    m_statementStop.callStarts();
    const auto callEnded = qScopeGuard([this] { m_statementStop.callEnded(); });
    m_database->shutdown(m_state.sid, mode, [this] { return m_statementStop.requested(); });
}

void EmbeddedSession::startupInstance()
{
    if (m_authMode == AuthMode::Normal)
        raise(ora::kInsufficientPrivileges);
    m_database->startup();
}

void EmbeddedSession::runAlterSystem(TokenStream& in)
{
    // The caller has already taken ALTER. The privilege is checked before any further word is
    // read, so a user without it learns nothing about the rest of the statement.
    in.expectWord(u"SYSTEM");
    if (!m_state.who.hasPrivilege(QStringLiteral("ALTER SYSTEM")))
        raise(ora::kInsufficientPrivileges);
    // KILL and DISCONNECT share one path. The flag only decides whether NOREPLAY may follow and
    // which word the alert log shows.
    const bool kill = in.peekWord(u"KILL");
    if (kill || in.peekWord(u"DISCONNECT")) {
        in.take();
        in.expectWord(u"SESSION");
        const auto [sid, serial] = sessionIdOf(in.take());
        if (in.peekWord(u"POST_TRANSACTION"))
            raiseUnimplemented(QStringLiteral("ALTER SYSTEM DISCONNECT SESSION ... POST_TRANSACTION"));
        if (kill)
            in.acceptWord(u"NOREPLAY");
        in.acceptWord(u"IMMEDIATE");
        in.expectEnd();
        // The owner is looked up before the kill, since a session that has ended may no longer be
        // in the list.
        const QString owner = killedOwnerLine(m_database->sessionsJson(), sid, serial);
        // The session's own sid goes along so that an attempt to kill itself comes back as
        // CurrentSession.
        const Database::KillResult result = m_database->killSession(sid, serial, m_state.sid);
        if (result == Database::KillResult::Killed || result == Database::KillResult::MarkedForKill)
            m_database->diagnostics().writeAlert(
                { QStringLiteral("KILL SESSION for sid=(%1, %2):").arg(sid).arg(serial),
                    QStringLiteral("  Reason = alter system %1 session").arg(kill ? "kill" : "disconnect"),
                    QStringLiteral("  Requestor = USER %1 (sid = %2, ospid = %3)")
                        .arg(m_state.sessionUser)
                        .arg(m_state.sid)
                        .arg(m_database->serverProcessId(m_state.sid)),
                    owner,
                    result == Database::KillResult::Killed
                        ? QStringLiteral("  Result = ORA-0 (session ended, its transaction rolled back)")
                        : QStringLiteral("  Result = ORA-31 (session marked for kill; it ends at its next call)") });
        // Only Killed ends without an error. MarkedForKill raises although the kill was accepted,
        // which tells the user that the session is not gone yet; its alert log lines are written
        // by then.
        switch (result) {
        case Database::KillResult::Killed:
            return;
        case Database::KillResult::NoSuchSession:
            raise(ora::kUserSessionIdDoesNotExist);
        case Database::KillResult::CurrentSession:
            raise(ora::kCannotKillCurrentSession);
        case Database::KillResult::MarkedForKill:
            raise(ora::kSessionMarkedForKill);
        }
        return;
    }
    // The write-ahead log stands for the redo log: a checkpoint or a log switch writes it back into the file, and a
    // switch starts the log's next sequence.
    const bool switchLog = in.acceptWords({ "SWITCH", "LOGFILE" });
    if (switchLog || in.acceptWord(u"CHECKPOINT")) {
        // GLOBAL and LOCAL are accepted and make no difference here.
        if (!in.acceptWord(u"GLOBAL"))
            in.acceptWord(u"LOCAL");
        in.expectEnd();
        if (switchLog) {
            // The groups are read in full and the statement is released before the switch, so that
            // no read of this connection is still open when changeInstance commits.
            std::vector<int> groups;
            Statement numbers(m_db, QStringLiteral("SELECT \"GROUP#\" FROM \"SYS.V$LOG\" ORDER BY 1"));
            while (numbers.step())
                groups.push_back(int(numbers.integer(0)));
            numbers = Statement();
            redolog::Switched switched;
            // switchLogfile works out the switch from the ordered groups; its result names the
            // group that ended, the group that is now current and the new sequence, which the
            // steps below use.
            changeInstance([&](sqlite3* db) { switched = redolog::switchLogfile(db, groups); });
            const QString wal = redolog::member(m_db);
            Statement ended(m_db,
                QStringLiteral(
                    "SELECT F.MEMBER, L.BYTES FROM \"SYS.V$LOGFILE\" F JOIN \"SYS.V$LOG\" L ON L.\"GROUP#\" = "
                    "F.\"GROUP#\" WHERE F.\"GROUP#\" = ?1"));
            // The ended group's members get their copy of the redo now, before the checkpoint
            // further down: once the log is written back into the file, SQLite may start it again
            // from the beginning and overwrite it. A member that is the write-ahead log itself is
            // passed over, as it would be copied onto itself.
            ended.bindAll(switched.endedGroup);
            while (ended.step()) {
                if (ended.text(0) != wal)
                    redolog::copyRedo(wal, ended.text(0), ended.integer(1));
            }
            ended = Statement();
            Statement member(
                m_db, QStringLiteral("SELECT MEMBER FROM \"SYS.V$LOGFILE\" WHERE \"GROUP#\" = ?1 LIMIT 1"));
            member.bindAll(switched.group);
            member.step();
            m_database->diagnostics().writeAlert(
                { QStringLiteral("Thread 1 advanced to log sequence %1 (LGWR switch)").arg(switched.sequence),
                    QStringLiteral("  Current log# %1 seq# %2 mem# 0: %3")
                        .arg(switched.group)
                        .arg(switched.sequence)
                        .arg(member.text(0)) });
        }
        // PASSIVE waits for no reader or writer and writes back what it can. The result is not
        // looked at, so a checkpoint that stays partial does not fail the statement.
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // A plain checkpoint is recorded here; for a switch, switchLogfile has already made its
        // change to the instance.
        if (!switchLog)
            changeInstance(redolog::checkpoint);
        return;
    }
    // SQL_TRACE is caught before the general SET, which would also keep the value for the next
    // start when no SCOPE is given. Two words are peeked at, so another parameter's name is still
    // unread when this does not apply.
    if (in.peekWord(u"SET") && in.peekWord(u"SQL_TRACE", 1)) {
        in.take();
        in.take();
        in.expectSymbol(u"=");
        const QString value = in.take().text.toUpper();
        if (value != u"TRUE" && value != u"FALSE")
            raise(ora::kMissingOrInvalidOption);
        // BOTH is accepted like MEMORY, but the value is stored in memory only, and the alert log
        // line says so.
        if (in.acceptWord(u"SCOPE")) {
            in.expectSymbol(u"=");
            if (!in.acceptWord(u"MEMORY") && !in.acceptWord(u"BOTH"))
                raiseUnimplemented(QStringLiteral("ALTER SYSTEM SET SQL_TRACE with this SCOPE"));
        }
        in.expectEnd();
        changeInstance([&](sqlite3* db) {
            systemparameters::set(db, QStringLiteral("sql_trace"), value, systemparameters::Scope::Memory, false, {});
        });
        // This comes after changeInstance has returned, so whoever reads the parameters again
        // finds the new value.
        m_database->parametersChanged();
        m_database->diagnostics().writeAlert(
            { QStringLiteral("ALTER SYSTEM SET sql_trace=%1 SCOPE=MEMORY;").arg(value) });
        return;
    }
    if (in.acceptWord(u"SET")) {
        setSystemParameter(in);
        return;
    }
    if (in.acceptWord(u"FLUSH")) {
        flushSystemCache(in);
        return;
    }
    // Up to two more words go into the message to name what was asked for, such as ALTER SYSTEM
    // ARCHIVE LOG. A symbol or a literal ends it.
    QString construct = QStringLiteral("ALTER SYSTEM");
    for (int i = 0; i < 2 && !in.atEnd() && in.peek().type == TokenType::Word; ++i)
        construct += u' ' + in.take().text;
    raiseUnimplemented(construct);
}

// SET name = value [COMMENT = 'text'] [DEFERRED] [SCOPE = MEMORY | SPFILE | BOTH] [SID = 'sid' | '*']. The value is
// written as one statement of its own, after the session's open transaction is committed.
void EmbeddedSession::setSystemParameter(TokenStream& in)
{
    // The parameters are looked up by their lower-case names.
    const QString name = in.expectName(ora::kIllegalAlterSystemOption).toLower();
    if (!in.acceptSymbol(u"="))
        raise(ora::kMissingEqualSign);
    static const QStringList options = { "COMMENT", "DEFERRED", "SCOPE", "SID", "CONTAINER" };
    // The value as written (1G, a word, a number), or the text of a single quoted string.
    std::vector<Token> valueTokens;
    // The value runs up to the first option word or the end, so a list with commas is gathered
    // whole. Only an unquoted word ends it: the string 'SCOPE' is still part of the value.
    while (!in.atEnd() && !(in.peek().type == TokenType::Word && options.contains(in.peek().text)))
        valueTokens.push_back(in.take());
    if (valueTokens.empty())
        raise(ora::kMissingExpression);
    // A single string loses its quotes. Several tokens are cut from the source as one piece, with
    // the blanks and quotes between them: 1 G stays "1 G", which the number check accepts, and
    // 'a', 'b' keeps its quotes.
    const QString value = valueTokens.size() == 1 && valueTokens.front().type == TokenType::String
        ? valueTokens.front().text
        : in.source(valueTokens.front().pos, valueTokens.back().end);
    QString comment;
    bool deferred = false;
    auto scope = systemparameters::Scope::Both;
    // The options may come in any order, and a repeated one overrides the earlier. DEFERRED is the
    // one without an equal sign and a setting.
    while (!in.atEnd()) {
        const QString option = in.take().text;
        if (option == u"DEFERRED") {
            deferred = true;
            continue;
        }
        if (!in.acceptSymbol(u"="))
            raise(ora::kMissingEqualSign);
        const Token setting = in.take();
        if (option == u"COMMENT") {
            comment = setting.text;
        } else if (option == u"SCOPE") {
            if (setting.isWord(u"MEMORY"))
                scope = systemparameters::Scope::Memory;
            else if (setting.isWord(u"SPFILE"))
                scope = systemparameters::Scope::Spfile;
            else if (!setting.isWord(u"BOTH"))
                raise(ora::kMissingOrInvalidOption);
        } else if (option == u"SID") {
            // SID is only checked, not stored: it must be a string holding * or this instance's
            // name, in any case.
            Statement instance(m_db,
                QStringLiteral("SELECT 1 FROM KL$PARAMETERS WHERE NAME = 'instance_name' AND "
                               "UPPER(VALUE) = UPPER(?1)"));
            instance.bindAll(setting.text);
            if (setting.type != TokenType::String || (setting.text != u"*" && !instance.step()))
                raise(ora::kMissingOrInvalidOption);
        }
    }
    QString kept;
    const auto store = [&](sqlite3* db) { kept = systemparameters::set(db, name, value, scope, deferred, comment); };
    // An error from the check or the writes leaves through here, before the parameters are
    // announced or the alert log is written.
    changeInstance(store);
    // A value for the next start changes nothing in force, so there is nothing to announce.
    if (scope != systemparameters::Scope::Spfile)
        m_database->parametersChanged();
    // The log shows the value as typed, with its quotes, not the kept form: 1G appears as 1G,
    // though the table holds 1073741824.
    m_database->diagnostics().writeAlert(
        { QStringLiteral("ALTER SYSTEM SET %1=%2 %3SCOPE=%4;")
                .arg(name, in.source(valueTokens.front().pos, valueTokens.back().end),
                    deferred ? QStringLiteral("DEFERRED ") : QString(), scopeText(scope)) });
}

// Runs `work` on the connection that holds the instance's tables. `work` must use the connection
// it is given and not m_db, as the two can differ.
void EmbeddedSession::changeInstance(const std::function<void(sqlite3*)>& work)
{
    // With an instance file the change is made there, and this function leaves the session's own
    // transaction as it is.
    if (InstanceFile* instance = m_database->instanceFile()) {
        instance->change(work);
        return;
    }
    // The session's open work is committed first, as DDL does. The rollback below then undoes only
    // what `work` wrote, never the user's earlier changes. A commit that fails is rolled back too,
    // and the error goes on to the caller.
    commit();
    beginWrite(false);
    try {
        work(m_db);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

// FLUSH SHARED_POOL forgets the statements no session is running; FLUSH BUFFER_CACHE lets go of the pages the
// session's connection keeps, which are then read from the file again.
void EmbeddedSession::flushSystemCache(TokenStream& in)
{
    // The end of the statement is checked before anything is dropped, so trailing words raise an
    // error without a flush. The shared area is addressed by the database's path; the translations
    // this session holds itself are forgotten separately.
    if (in.acceptWord(u"SHARED_POOL")) {
        in.expectEnd();
        sqlarea::flush(m_database->path());
        forgetTranslations();
        return;
    }
    if (in.acceptWord(u"BUFFER_CACHE")) {
        in.expectEnd();
        // SQLite frees what it can; pages still in use by a statement stay.
        sqlite3_db_release_memory(m_db);
        return;
    }
    raiseUnimplemented(QStringLiteral("ALTER SYSTEM FLUSH ") + (in.atEnd() ? QString() : in.peek().text));
}

} // namespace platform::db::embedded
