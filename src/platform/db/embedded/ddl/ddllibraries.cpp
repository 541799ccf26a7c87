#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

// External procedure libraries. A library only names a file of native code: it is kept in the catalog, and the
// file is never opened (this engine runs no external procedures).

namespace platform::db::embedded {

namespace {

using ddlsupport::execBound;

const QString kLibrary = QStringLiteral("LIBRARY");

} // namespace

// CREATE [OR REPLACE] LIBRARY [schema.]name {IS | AS} 'file' [AGENT 'agent']
void DdlExecutor::createLibrary(TokenStream& in, bool orReplace)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE LIBRARY"), QStringLiteral("CREATE ANY LIBRARY"));
    if (!in.acceptWord(u"IS"))
        in.expectWord(u"AS");
    if (in.peek().type != TokenType::String)
        in.fail(ora::kStringLiteralRequired);
    const QString file = in.take().text;
    QVariant agent;
    if (in.acceptWord(u"AGENT")) {
        if (in.peek().type != TokenType::String)
            in.fail(ora::kStringLiteralRequired);
        agent = in.take().text;
    }
    // A library is created as a PL/SQL unit is: its text may end with the semicolon a script writes.
    in.acceptSymbol(u";");
    in.expectEnd();
    qint64 id = findObject(owner, name, kLibrary);
    if (id != 0 && !orReplace)
        raise(ora::kNameAlreadyUsed);
    if (id != 0) {
        execBound(m_db, QStringLiteral("UPDATE KL$LIBRARIES SET FILE_SPEC = ?2, AGENT = ?3 WHERE OBJECT_ID = ?1"), id,
            file, agent);
        touch(id);
        return;
    }
    id = addObject(owner, name, kLibrary, 1, QString());
    execBound(m_db, QStringLiteral("INSERT INTO KL$LIBRARIES(OBJECT_ID, FILE_SPEC, AGENT) VALUES (?1, ?2, ?3)"), id,
        file, agent);
}

void DdlExecutor::dropLibrary(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.expectEnd();
    const qint64 id = findObject(owner, name, kLibrary);
    if (id == 0)
        raise(ora::kObjectDoesNotExist, { owner + u'.' + name });
    requirePrivilege(owner, QStringLiteral("CREATE LIBRARY"), QStringLiteral("DROP ANY LIBRARY"));
    dropObject(id);
}

} // namespace platform::db::embedded
