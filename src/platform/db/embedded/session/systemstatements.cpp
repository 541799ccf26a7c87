#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

// 'sid,serial' or 'sid,serial,@instance' of KILL and DISCONNECT SESSION.
std::pair<int, int> sessionIdOf(const Token& token)
{
    static const QRegularExpression id(QStringLiteral(R"(^\s*(\d+)\s*,\s*(\d+)\s*(,\s*@\s*1\s*)?$)"));
    const QRegularExpressionMatch m = id.match(token.text);
    if (token.type != TokenType::String || !m.hasMatch())
        raise(ora::kMissingOrInvalidSessionId);
    return { m.captured(1).toInt(), m.captured(2).toInt() };
}

} // namespace

void EmbeddedSession::runAlterSystem(TokenStream& in)
{
    in.expectWord(u"SYSTEM");
    if (!m_state.who.hasPrivilege(QStringLiteral("ALTER SYSTEM")))
        raise(ora::kInsufficientPrivileges);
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
        switch (m_database->killSession(sid, serial, m_state.sid)) {
        case Database::KillResult::Killed:
            return;
        case Database::KillResult::NoSuchSession:
            raise(ora::kUserSessionIdDoesNotExist);
        case Database::KillResult::CurrentSession:
            raise(ora::kCannotKillCurrentSession);
        case Database::KillResult::OtherProcess:
            raiseUnimplemented(QStringLiteral("ALTER SYSTEM KILL SESSION of a session of another program"));
        }
        return;
    }
    // The write-ahead log stands for the redo log: a checkpoint or a log switch writes it back into the file.
    if (in.acceptWord(u"CHECKPOINT") || in.acceptWords({ "SWITCH", "LOGFILE" })) {
        if (!in.acceptWord(u"GLOBAL"))
            in.acceptWord(u"LOCAL");
        in.expectEnd();
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    if (in.peekWord(u"SET") && in.peekWord(u"SQL_TRACE", 1)) {
        in.take();
        in.take();
        in.expectSymbol(u"=");
        const QString value = in.take().text.toUpper();
        if (value != u"TRUE" && value != u"FALSE")
            raise(ora::kMissingOrInvalidOption);
        if (in.acceptWord(u"SCOPE")) {
            in.expectSymbol(u"=");
            if (!in.acceptWord(u"MEMORY") && !in.acceptWord(u"BOTH"))
                raiseUnimplemented(QStringLiteral("ALTER SYSTEM SET SQL_TRACE with this SCOPE"));
        }
        in.expectEnd();
        m_database->setInstanceSqlTrace(value == u"TRUE");
        return;
    }
    QString construct = QStringLiteral("ALTER SYSTEM");
    for (int i = 0; i < 2 && !in.atEnd() && in.peek().type == TokenType::Word; ++i)
        construct += u' ' + in.take().text;
    raiseUnimplemented(construct);
}

} // namespace platform::db::embedded
