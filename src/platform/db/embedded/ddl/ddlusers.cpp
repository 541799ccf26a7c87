#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/passwordhash.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

namespace {

using ddlsupport::execBound;
using ddlsupport::now;

// How a user or role proves who it is. PASSWORD holds the salted hash, or the markers EXTERNAL and GLOBAL, which no
// password logon ever matches.
struct Authentication
{
    QVariant password;
    QVariant externalName;
};

const QString kExternal = QStringLiteral("EXTERNAL");
const QString kGlobal = QStringLiteral("GLOBAL");

// The rest of IDENTIFIED BY password | EXTERNALLY [AS 'name'] | GLOBALLY [AS 'name'], after IDENTIFIED.
Authentication readAuthentication(TokenStream& in)
{
    const bool externally = in.acceptWord(u"EXTERNALLY");
    if (externally || in.acceptWord(u"GLOBALLY")) {
        Authentication auth { externally ? kExternal : kGlobal, QVariant() };
        if (in.acceptWord(u"AS")) {
            if (in.peek().type != TokenType::String)
                in.fail(ora::kMissingOrInvalidOption);
            auth.externalName = in.take().text;
        }
        return auth;
    }
    in.expectWord(u"BY", ora::kMissingByKeyword);
    return { hashPassword(ddlsupport::passwordText(in)), QVariant() };
}

} // namespace

namespace ddlsupport {

// A password as typed: passwords keep their case, also when not quoted.
QString passwordText(TokenStream& in)
{
    if (!in.peek().isName())
        raise(ora::kMissingOrInvalidPassword);
    const Token t = in.take();
    return t.type == TokenType::Word ? in.source(t.pos, t.end) : t.text;
}

// The bytes of a size (QUOTA, MAXSIZE): a number with an optional K, M, G or T; -1 for UNLIMITED.
qint64 readQuota(TokenStream& in)
{
    if (in.acceptWord(u"UNLIMITED"))
        return -1;
    if (in.peek().type != TokenType::Number)
        in.fail(ora::kMissingOrInvalidOption);
    qint64 bytes = in.take().text.toLongLong();
    for (const auto& [unit, factor] : { std::pair { u"K", 1LL << 10 }, std::pair { u"M", 1LL << 20 },
             std::pair { u"G", 1LL << 30 }, std::pair { u"T", 1LL << 40 } }) {
        if (in.acceptWord(unit))
            bytes *= factor;
    }
    return bytes;
}

} // namespace ddlsupport

QString DdlExecutor::tablespaceContents(const QString& tablespace) const
{
    Statement s(m_db, QStringLiteral("SELECT CONTENTS FROM KL$TABLESPACES WHERE NAME = ?1"));
    s.bindAll(tablespace);
    return s.step() ? s.text(0) : QString();
}

void DdlExecutor::setUserColumn(const QString& name, const QString& column, const QVariant& value)
{
    Statement u(m_db, QStringLiteral("UPDATE KL$USERS SET %1 = ?1 WHERE NAME = ?2").arg(column));
    u.bindAll(value, name);
    u.exec();
}

void DdlExecutor::setAuthentication(const QString& name, TokenStream& in)
{
    const Authentication auth = readAuthentication(in);
    setUserColumn(name, QStringLiteral("PASSWORD"), auth.password);
    setUserColumn(name, QStringLiteral("EXTERNAL_NAME"), auth.externalName);
    setUserColumn(name, QStringLiteral("PASSWORD_CHANGED"), now());
    if (in.acceptWord(u"REPLACE"))
        ddlsupport::passwordText(in);
}

// One clause of CREATE USER or ALTER USER after the name; false when the clause is not a user clause.
bool DdlExecutor::applyUserClause(const QString& name, TokenStream& in)
{
    if (in.acceptWord(u"IDENTIFIED")) {
        setAuthentication(name, in);
    } else if (in.acceptWords({ "DEFAULT", "TABLESPACE" })) {
        const QString tablespace = existingTablespace(in.expectName());
        if (tablespaceContents(tablespace) == u"TEMPORARY")
            raise(ora::kTemporaryTablespaceAsDefault);
        setUserColumn(name, QStringLiteral("DEFAULT_TABLESPACE"), tablespace);
    } else if (in.acceptWords({ "TEMPORARY", "TABLESPACE" })) {
        const QString tablespace = existingTablespace(in.expectName());
        if (tablespaceContents(tablespace) != u"TEMPORARY")
            raise(ora::kPermanentTablespaceAsTemporary);
        setUserColumn(name, QStringLiteral("TEMPORARY_TABLESPACE"), tablespace);
    } else if (in.acceptWord(u"PROFILE")) {
        setUserColumn(name, QStringLiteral("PROFILE"), existingProfile(in.expectName()));
    } else if (in.acceptWords({ "ACCOUNT", "LOCK" })) {
        execBound(m_db,
            QStringLiteral("UPDATE KL$USERS SET ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE 'EXPIRED%' THEN "
                           "'EXPIRED & LOCKED' ELSE 'LOCKED' END, LOCK_DATE = ?2 WHERE NAME = ?1"),
            name, now());
    } else if (in.acceptWords({ "ACCOUNT", "UNLOCK" })) {
        execBound(m_db,
            QStringLiteral("UPDATE KL$USERS SET ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE 'EXPIRED%' THEN "
                           "'EXPIRED' ELSE 'OPEN' END, LOCK_DATE = NULL, FAILED_LOGINS = 0 WHERE NAME = ?1"),
            name);
    } else if (in.acceptWords({ "PASSWORD", "EXPIRE" })) {
        execBound(m_db,
            QStringLiteral("UPDATE KL$USERS SET ACCOUNT_STATUS = CASE WHEN ACCOUNT_STATUS LIKE '%LOCKED%' THEN "
                           "'EXPIRED & LOCKED' ELSE 'EXPIRED' END, EXPIRY_DATE = ?2 WHERE NAME = ?1"),
            name, now());
    } else if (in.acceptWord(u"QUOTA")) {
        const qint64 bytes = ddlsupport::readQuota(in);
        in.expectWord(u"ON");
        const QString tablespace = existingTablespace(in.expectName());
        execBound(m_db,
            QStringLiteral(
                "INSERT OR REPLACE INTO KL$QUOTAS(USERNAME, TABLESPACE_NAME, MAX_BYTES) VALUES (?1, ?2, ?3)"),
            name, tablespace, bytes);
    } else {
        return false;
    }
    return true;
}

void DdlExecutor::createUser(TokenStream& in)
{
    requirePrivilege(QString(), QString(), QStringLiteral("CREATE USER"));
    const QString name = in.expectName();
    if (!in.peekWord(u"IDENTIFIED"))
        in.expectWord(u"IDENTIFIED");
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1"));
    exists.bindAll(name);
    if (exists.step())
        raise(ora::kUserNameConflicts, { name });
    Statement s(m_db,
        QStringLiteral("INSERT INTO KL$USERS(USER_ID, NAME, TYPE, CREATED, DEFAULT_TABLESPACE) VALUES ((SELECT "
                       "MAX(USER_ID, 100) + 1 FROM (SELECT MAX(USER_ID) AS USER_ID FROM KL$USERS)), ?1, 'USER', ?2, "
                       "IFNULL((SELECT VALUE FROM KL$META WHERE NAME = 'DEFAULT_PERMANENT_TABLESPACE'), 'USERS'))"));
    s.bindAll(name, now());
    s.exec();
    while (!in.atEnd()) {
        if (!applyUserClause(name, in))
            in.fail(ora::kMissingOrInvalidOption);
    }
}

void DdlExecutor::alterUser(TokenStream& in)
{
    const QString name = in.expectName();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"));
    exists.bindAll(name);
    if (!exists.step())
        raise(ora::kNamedUserDoesNotExist, { name });
    // Without ALTER USER a user may change only the own password.
    const bool ownPassword = name == m_state.who.user && in.peekWord(u"IDENTIFIED") && in.peekWord(u"BY", 1);
    if (!ownPassword && !m_state.who.hasPrivilege(QStringLiteral("ALTER USER")))
        raise(ora::kInsufficientPrivileges);
    const bool wasExpired = [&] {
        Statement s(m_db, QStringLiteral("SELECT ACCOUNT_STATUS FROM KL$USERS WHERE NAME = ?1"));
        s.bindAll(name);
        return s.step() && s.text(0).startsWith(u"EXPIRED");
    }();
    bool newPassword = false;
    while (!in.atEnd()) {
        newPassword = newPassword || in.peekWord(u"IDENTIFIED");
        if (in.acceptWords({ "DEFAULT", "ROLE" }))
            setDefaultRoles(name, in);
        else if (!applyUserClause(name, in))
            in.fail(ora::kMissingOrInvalidOption);
    }
    // A new password ends the expiry the statement did not set itself.
    if (newPassword && wasExpired) {
        execBound(m_db,
            QStringLiteral(
                "UPDATE KL$USERS SET ACCOUNT_STATUS = CASE ACCOUNT_STATUS WHEN 'EXPIRED' THEN 'OPEN' WHEN "
                "'EXPIRED(GRACE)' THEN 'OPEN' WHEN 'EXPIRED & LOCKED' THEN 'LOCKED' ELSE ACCOUNT_STATUS END, "
                "EXPIRY_DATE = NULL WHERE NAME = ?1"),
            name);
    }
}

void DdlExecutor::dropUser(TokenStream& in)
{
    requirePrivilege(QString(), QString(), QStringLiteral("DROP USER"));
    const QString name = in.expectName();
    const bool cascade = in.acceptWord(u"CASCADE");
    in.expectEnd();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"));
    exists.bindAll(name);
    if (!exists.step())
        raise(ora::kNamedUserDoesNotExist, { name });
    Statement owned(m_db,
        QStringLiteral("SELECT OBJECT_ID, OBJECT_TYPE FROM KL$OBJECTS WHERE OWNER = ?1 ORDER BY "
                       "CASE OBJECT_TYPE WHEN 'VIEW' THEN 0 WHEN 'SYNONYM' THEN 1 ELSE 2 END"));
    owned.bindAll(name);
    std::vector<std::pair<qint64, QString>> objects;
    while (owned.step())
        objects.emplace_back(owned.integer(0), owned.text(1));
    if (!objects.empty() && !cascade)
        raise(ora::kCascadeRequiredToDrop, { name });
    for (const auto& [id, type] : objects) {
        if (type == u"MATERIALIZED VIEW")
            dropMaterializedViewObject(id);
        else
            dropObject(id);
    }
    for (const char* sql :
        { "DELETE FROM KL$USERS WHERE NAME = ?1", "DELETE FROM KL$SYSPRIVS WHERE GRANTEE = ?1",
            "DELETE FROM KL$ROLEPRIVS WHERE GRANTEE = ?1", "DELETE FROM KL$TABPRIVS WHERE GRANTEE = ?1 OR GRANTOR = ?1",
            "DELETE FROM KL$COLPRIVS WHERE GRANTEE = ?1 OR GRANTOR = ?1", "DELETE FROM KL$QUOTAS WHERE USERNAME = ?1" })
        execBound(m_db, QString::fromLatin1(sql), name);
}

void DdlExecutor::createRole(TokenStream& in)
{
    requirePrivilege(QString(), QString(), QStringLiteral("CREATE ROLE"));
    const QString name = in.expectName();
    Authentication auth;
    if (in.acceptWord(u"IDENTIFIED"))
        auth = readAuthentication(in);
    else
        in.acceptWords({ "NOT", "IDENTIFIED" });
    in.expectEnd();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1"));
    exists.bindAll(name);
    if (exists.step())
        raise(ora::kRoleNameConflicts, { name });
    Statement s(m_db,
        QStringLiteral(
            "INSERT INTO KL$USERS(USER_ID, NAME, TYPE, PASSWORD, EXTERNAL_NAME, CREATED, DEFAULT_TABLESPACE, "
            "ACCOUNT_STATUS) VALUES ((SELECT MAX(USER_ID, 100) + 1 FROM (SELECT MAX(USER_ID) AS USER_ID FROM "
            "KL$USERS)), ?1, 'ROLE', ?2, ?3, ?4, NULL, NULL)"));
    s.bindAll(name, auth.password, auth.externalName, now());
    s.exec();
    grantRole(m_state.who.user, name, true);
}

// A role granted to a user is one of its default roles, unless its default roles are a list of roles or NONE.
void DdlExecutor::grantRole(const QString& grantee, const QString& role, bool withAdminOption)
{
    execBound(m_db,
        QStringLiteral(
            "INSERT INTO KL$ROLEPRIVS(GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES (?1, ?2, ?3, "
            "IFNULL((SELECT 'NO' FROM KL$USERS WHERE NAME = ?1 AND DEFAULT_ROLES IN ('LIST', 'NONE')), "
            "'YES')) ON CONFLICT(GRANTEE, GRANTED_ROLE) DO UPDATE SET ADMIN_OPTION = excluded.ADMIN_OPTION"),
        grantee, role, withAdminOption ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// DEFAULT ROLE { role [, role ...] | ALL [EXCEPT role [, role ...]] | NONE }: which of the roles granted to the user
// directly its logons enable, and whether the roles granted later are among them (ALL and ALL EXCEPT). A role with a
// password of its own is enabled only by SET ROLE with that password: it cannot be named, and ALL does not enable
// it at logon.
void DdlExecutor::setDefaultRoles(const QString& user, TokenStream& in)
{
    const auto grantedRole = [&](bool withoutPassword) {
        const QString role = in.expectName();
        Statement s(m_db,
            QStringLiteral("SELECT R.PASSWORD, P.GRANTEE FROM KL$USERS R LEFT JOIN KL$ROLEPRIVS P ON P.GRANTED_ROLE "
                           "= R.NAME AND P.GRANTEE = ?2 WHERE R.NAME = ?1 AND R.TYPE = 'ROLE'"));
        s.bindAll(role, user);
        if (!s.step())
            raise(ora::kRoleDoesNotExist, { role });
        if (s.value(1).isNull())
            raise(ora::kDefaultRoleNotGranted, { role });
        if (withoutPassword && !s.value(0).isNull())
            raise(ora::kMissingOrInvalidRolePassword, { role });
        return role;
    };
    QString kind = QStringLiteral("LIST");
    QStringList named;
    if (in.acceptWord(u"ALL")) {
        kind = QStringLiteral("ALL");
        if (in.acceptWord(u"EXCEPT")) {
            kind = QStringLiteral("ALL EXCEPT");
            do
                named.append(grantedRole(false));
            while (in.acceptSymbol(u","));
        }
    } else if (in.acceptWord(u"NONE")) {
        kind = QStringLiteral("NONE");
    } else {
        do
            named.append(grantedRole(true));
        while (in.acceptSymbol(u","));
    }
    const bool listed = kind == u"LIST";
    const bool allBut = kind.startsWith(u"ALL");
    execBound(m_db, QStringLiteral("UPDATE KL$ROLEPRIVS SET DEFAULT_ROLE = ?2 WHERE GRANTEE = ?1"), user,
        allBut ? QStringLiteral("YES") : QStringLiteral("NO"));
    for (const QString& role : named)
        execBound(m_db,
            QStringLiteral("UPDATE KL$ROLEPRIVS SET DEFAULT_ROLE = ?3 WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2"), user,
            role, listed ? QStringLiteral("YES") : QStringLiteral("NO"));
    setUserColumn(user, QStringLiteral("DEFAULT_ROLES"), kind);
}

void DdlExecutor::alterRole(TokenStream& in)
{
    const QString name = in.expectName();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'ROLE'"));
    exists.bindAll(name);
    if (!exists.step())
        raise(ora::kRoleDoesNotExist, { name });
    Statement admin(m_db,
        QStringLiteral("SELECT 1 FROM KL$ROLEPRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2 AND ADMIN_OPTION = 'YES'"));
    admin.bindAll(m_state.who.user, name);
    if (!admin.step() && !m_state.who.hasPrivilege(QStringLiteral("ALTER ANY ROLE")))
        raise(ora::kInsufficientPrivileges);
    Authentication auth;
    if (in.acceptWord(u"IDENTIFIED"))
        auth = readAuthentication(in);
    else if (in.acceptWord(u"NOT"))
        in.expectWord(u"IDENTIFIED");
    else
        in.fail(ora::kMissingOrInvalidOption);
    in.expectEnd();
    execBound(m_db, QStringLiteral("UPDATE KL$USERS SET PASSWORD = ?2, EXTERNAL_NAME = ?3 WHERE NAME = ?1"), name,
        auth.password, auth.externalName);
}

void DdlExecutor::dropRole(TokenStream& in)
{
    const QString name = in.expectName();
    in.expectEnd();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'ROLE'"));
    exists.bindAll(name);
    if (!exists.step())
        raise(ora::kRoleDoesNotExist, { name });
    requirePrivilege(QString(), QString(), QStringLiteral("DROP ANY ROLE"));
    for (const char* sql : { "DELETE FROM KL$USERS WHERE NAME = ?1", "DELETE FROM KL$SYSPRIVS WHERE GRANTEE = ?1",
             "DELETE FROM KL$ROLEPRIVS WHERE GRANTEE = ?1 OR GRANTED_ROLE = ?1",
             "DELETE FROM KL$TABPRIVS WHERE GRANTEE = ?1", "DELETE FROM KL$COLPRIVS WHERE GRANTEE = ?1" })
        execBound(m_db, QString::fromLatin1(sql), name);
}

} // namespace platform::db::embedded
