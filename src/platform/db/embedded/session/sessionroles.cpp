#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/passwordhash.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/tokenstream.h"

// SET ROLE { role [IDENTIFIED BY password] [, role ...] | ALL [EXCEPT role [, role ...]] | NONE }: the roles the
// session's privileges come from, of those granted to its user, with the roles granted to them.

namespace platform::db::embedded {

namespace {

// A role with a password of its own is enabled only with that password.
void checkRolePassword(sqlite3* db, const QString& role, TokenStream& in)
{
    Statement s(db, QStringLiteral("SELECT PASSWORD FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'ROLE'"));
    s.bindAll(role);
    const QString stored = s.step() ? s.text(0) : QString();
    s = Statement();
    const bool identified = in.acceptWord(u"IDENTIFIED");
    if (identified)
        in.expectWord(u"BY", ora::kMissingByKeyword);
    const QString given = identified ? ddlsupport::passwordText(in) : QString();
    if (!stored.isEmpty() && (!identified || !verifyPassword(given, stored)))
        raise(ora::kMissingOrInvalidRolePassword, { role });
}

} // namespace

void EmbeddedSession::setRoles(TokenStream& in)
{
    if (!m_callerRights.empty())
        raise(ora::kSetRoleInStoredProcedure);
    Catalog catalog(m_db, &m_catalogStatements);
    const QSet<QString> granted = catalog.grantedRoles(m_state.who.user);
    const auto grantedRole = [&] {
        const QString role = in.expectName();
        if (!granted.contains(role))
            raise(ora::kRoleNotGrantedOrDoesNotExist, { role });
        return role;
    };
    QSet<QString> enabled;
    if (in.acceptWord(u"ALL")) {
        // ALL leaves out the roles granted with a password of their own.
        enabled = catalog.rolesWithoutPassword(m_state.who.user, false);
        if (in.acceptWord(u"EXCEPT")) {
            do
                enabled.remove(grantedRole());
            while (in.acceptSymbol(u","));
        }
    } else if (!in.acceptWord(u"NONE")) {
        do {
            const QString role = grantedRole();
            checkRolePassword(m_db, role, in);
            enabled.insert(role);
        } while (in.acceptSymbol(u","));
    }
    in.expectEnd();
    m_state.who.enabledRoles = std::move(enabled);
    loadPrivileges();
    forgetTranslations();
}

} // namespace platform::db::embedded
