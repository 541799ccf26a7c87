#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/redolog.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

namespace {

constexpr int kOnlyLogGroup = 1;

QString logFileName(TokenStream& in)
{
    if (in.peek().type != TokenType::String)
        in.fail(ora::kStringLiteralRequired);
    return in.take().text;
}

// GROUP n: the group number, ORA-00359 for any but the write-ahead log's group.
void expectOnlyGroup(TokenStream& in)
{
    in.expectWord(u"GROUP");
    const QString group = in.take().text;
    if (group.toInt() != kOnlyLogGroup)
        raise(ora::kLogGroupDoesNotExist, { group });
}

} // namespace

// ALTER DATABASE ADD | DROP LOGFILE ... on the one log group the engine has: the write-ahead log can be neither
// dropped nor joined by other groups or members.
void DdlExecutor::alterDatabaseLogfile(TokenStream& in)
{
    if (!m_state.who.hasPrivilege(QStringLiteral("ALTER DATABASE")))
        raise(ora::kInsufficientPrivileges);
    const bool add = in.acceptWord(u"ADD");
    if (!add)
        in.expectWord(u"DROP");
    in.expectWord(u"LOGFILE");
    const QString member = redolog::member(m_db);
    if (!add) {
        if (in.acceptWord(u"MEMBER")) {
            const QString file = logFileName(in);
            in.expectEnd();
            if (file != member)
                raise(ora::kNonexistentFile, { file });
            raise(ora::kCannotRemoveLastLogMember, { file, QString::number(kOnlyLogGroup) });
        }
        expectOnlyGroup(in);
        in.expectEnd();
        Statement instance(m_db, QStringLiteral("SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'instance_name'"));
        raise(ora::kCannotDropCurrentLog,
            { QString::number(kOnlyLogGroup), instance.step() ? instance.text(0) : QString() });
    }
    if (in.acceptWord(u"MEMBER")) {
        logFileName(in);
        in.acceptWord(u"REUSE");
        in.expectWord(u"TO");
        expectOnlyGroup(in);
        in.expectEnd();
        raiseUnimplemented(QStringLiteral("ALTER DATABASE ADD LOGFILE MEMBER"));
    }
    raiseUnimplemented(QStringLiteral("ALTER DATABASE ADD LOGFILE"));
}

} // namespace platform::db::embedded
