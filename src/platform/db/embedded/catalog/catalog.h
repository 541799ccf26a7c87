#pragma once

#include "platform/db/embedded/session/sqlite.h"

#include <QSet>

#include <map>
#include <optional>
#include <vector>

namespace platform::db::embedded {

struct ColumnDef
{
    QString name;
    QString type; // Oracle type as declared, such as "VARCHAR2(20 CHAR)"
    bool nullable = true;
    bool hidden = false; // INVISIBLE: left out of "*" and of an INSERT without a column list
    bool isVirtual = false; // its value is computed from the row's other columns
    bool identityAlways = false; // GENERATED ALWAYS AS IDENTITY: no value is given to it
    QString onNullDefault; // DEFAULT ON NULL, or an identity ON NULL: the Oracle default that takes a NULL's place
};

struct ObjectRef
{
    qint64 id = 0;
    QString owner;
    QString name;
    QString type; // TABLE, VIEW, SEQUENCE, SYNONYM, ...
    QString storage; // name of the SQLite table or view
    bool valid = true; // a view made with errors (CREATE FORCE VIEW) is not, until it compiles
};

// Who is asking: the current user (the session's, or a stored unit's owner while the unit runs with its owner's
// rights), the current schema, the enabled roles and the privileges they give.
struct SessionIdentity
{
    qint64 userId = 0;
    QString user;
    QString schema;
    // The roles SET ROLE enabled; none: every role granted to the user. Empty: roles off, as in a stored unit.
    std::optional<QSet<QString>> enabledRoles;
    QSet<QString> grantees; // the user, PUBLIC and every enabled role
    QSet<QString> systemPrivileges;
    bool superuser = false; // SYS: every privilege
    bool hasPrivilege(const QString& privilege) const { return superuser || systemPrivileges.contains(privilege); }
    // An ANY privilege used on an object of owner: the dictionary's (SYS's) objects stay out of its reach.
    bool hasAnyPrivilegeOn(const QString& privilege, const QString& owner) const
    {
        return superuser || (owner != u"SYS" && systemPrivileges.contains(privilege));
    }
};

// Prepared catalog reads kept for the life of a session's connection.
using StatementCache = std::map<QString, Statement>;

// Reads the engine's catalog tables for name resolution and privilege checks.
class Catalog
{
public:
    explicit Catalog(sqlite3* db, StatementCache* cache = nullptr)
        : m_db(db)
        , m_cache(cache)
    {
    }

    std::optional<ObjectRef> findObject(const QString& owner, const QString& name) const;
    std::optional<ObjectRef> findSynonymTarget(const QString& owner, const QString& name) const;
    std::vector<ColumnDef> columns(qint64 objectId) const;
    bool userExists(const QString& name) const;
    // Object privileges granted on the object to any of the grantees.
    QSet<QString> objectPrivileges(qint64 objectId, const QSet<QString>& grantees) const;

    // Whether a privilege granted on some columns of an object only lets the object be named: the statement then
    // checks each column it writes or references with mayUseColumn.
    enum class ColumnGrants { Refused, Accepted };

    // Resolves a [schema.]name as Oracle does (schema object, private synonym, PUBLIC synonym) and checks that
    // the session may use it with the privilege ("SELECT", "INSERT" ...). ORA-00942 otherwise.
    ObjectRef resolve(const QStringList& name, const SessionIdentity& who, const QString& privilege,
        ColumnGrants columnGrants = ColumnGrants::Refused) const;
    bool mayUse(const ObjectRef& object, const SessionIdentity& who, const QString& privilege) const;
    // The privilege (INSERT, UPDATE, REFERENCES) on one column: on the whole object, or granted for the column.
    bool mayUseColumn(
        const ObjectRef& object, const SessionIdentity& who, const QString& privilege, const QString& column) const;

    // Fills in the grantees and system privileges of who.user from who.enabledRoles.
    void loadPrivileges(SessionIdentity& who) const;
    // The system privileges of who.grantees as the catalog holds them now.
    void loadSystemPrivileges(SessionIdentity& who) const;
    // The rights a stored unit or a view has inside: its owner's privileges granted directly or to PUBLIC, no role,
    // and names resolving in the owner's schema.
    SessionIdentity ownerRights(const QString& owner) const;
    // The roles granted to the user, directly or through other roles granted to it.
    QSet<QString> grantedRoles(const QString& user) const;
    // The roles granted directly to the user or to PUBLIC that need no password of their own (only SET ROLE with its
    // password enables a role that has one); with defaultOnly, of those the user's default roles, which a logon
    // enables.
    QSet<QString> rolesWithoutPassword(const QString& user, bool defaultOnly) const;

    sqlite3* db() const { return m_db; }

private:
    // Whether any of the grantees holds the privilege on some column of the object (any privilege when empty).
    bool holdsColumnGrant(qint64 objectId, const QSet<QString>& grantees, const QString& privilege) const;
    std::optional<ObjectRef> followSynonyms(std::optional<ObjectRef> object) const;
    // The prepared statement of a catalog read, reset for a new run.
    Statement& statement(const QString& sql) const;

    sqlite3* m_db;
    StatementCache* m_cache;
    mutable StatementCache m_owned;
};

} // namespace platform::db::embedded
