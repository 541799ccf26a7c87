#include "platform/db/embedded/catalog/catalog.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/statistics/instancememory.h"

namespace platform::db::embedded {

namespace {
// Leaves a cached statement reset, so that it holds no read snapshot between calls.
struct ResetAfterUse
{
    Statement& statement;
    ~ResetAfterUse() { statement.reset(); }
};

const QString kObjectColumns = QStringLiteral("OBJECT_ID, OWNER, OBJECT_NAME, OBJECT_TYPE, STORAGE_NAME, STATUS");

ObjectRef readObject(const Statement& s)
{
    return { s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5) != u"INVALID" };
}

// The object class an ANY privilege names for an object of this type: EXECUTE ANY PROCEDURE for a function.
QString anyPrivilegeClass(const QString& objectType)
{
    if (objectType == u"SEQUENCE" || objectType == u"TYPE")
        return objectType;
    if (objectType == u"FUNCTION" || objectType == u"PROCEDURE" || objectType == u"PACKAGE")
        return QStringLiteral("PROCEDURE");
    return QStringLiteral("TABLE");
}

} // namespace

Statement& Catalog::statement(const QString& sql) const
{
    StatementCache& cache = m_cache ? *m_cache : m_owned;
    auto it = cache.find(sql);
    instancememory::countDictionary(m_db, sql, it == cache.end());
    if (it == cache.end())
        return cache.emplace(sql, Statement(m_db, sql)).first->second;
    it->second.reset();
    return it->second;
}

std::optional<ObjectRef> Catalog::findObject(const QString& owner, const QString& name) const
{
    Statement& s
        = statement(QStringLiteral("SELECT %1 FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND NAMESPACE = 1 "
                                   "AND SUBOBJECT_NAME IS NULL")
                        .arg(kObjectColumns));
    const ResetAfterUse resetS { s };
    s.bindAll(owner, name);
    if (s.step())
        return readObject(s);
    return std::nullopt;
}

std::optional<ObjectRef> Catalog::findSynonymTarget(const QString& owner, const QString& name) const
{
    Statement& s = statement(
        QStringLiteral("SELECT S.TABLE_OWNER, S.TABLE_NAME FROM KL$OBJECTS O JOIN KL$SYNONYMS S ON S.OBJECT_ID = "
                       "O.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = 'SYNONYM' "
                       "AND S.DB_LINK IS NULL"));
    const ResetAfterUse resetS { s };
    s.bindAll(owner, name);
    if (!s.step())
        return std::nullopt;
    return followSynonyms(findObject(s.text(0), s.text(1)));
}

std::optional<ObjectRef> Catalog::followSynonyms(std::optional<ObjectRef> object) const
{
    for (int depth = 0; object && object->type == u"SYNONYM" && depth < 16; ++depth) {
        Statement& s
            = statement(QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM KL$SYNONYMS WHERE OBJECT_ID = ?1"));
        const ResetAfterUse resetS { s };
        s.bindAll(object->id);
        if (!s.step())
            return std::nullopt;
        object = findObject(s.text(0), s.text(1));
    }
    if (object && object->type == u"SYNONYM")
        raise(ora::kSynonymTranslationInvalid);
    return object;
}

std::vector<ColumnDef> Catalog::columns(qint64 objectId) const
{
    Statement& s = statement(
        QStringLiteral("SELECT COLUMN_NAME, TYPE_TEXT, NULLABLE, HIDDEN_COLUMN, VIRTUAL_COLUMN, IDENTITY_GENERATION, "
                       "DEFAULT_ON_NULL, DATA_DEFAULT FROM KL$COLUMNS WHERE OBJECT_ID = ?1 ORDER BY COLUMN_ID"));
    const ResetAfterUse resetS { s };
    s.bindAll(objectId);
    std::vector<ColumnDef> result;
    while (s.step()) {
        ColumnDef c { s.text(0), s.text(1), s.text(2) != u"N" };
        c.hidden = s.text(3) == u"YES";
        c.isVirtual = s.text(4) == u"YES";
        c.identityAlways = s.text(5) == u"ALWAYS";
        if (s.text(6) == u"YES")
            c.onNullDefault = s.text(7).trimmed();
        result.push_back(std::move(c));
    }
    return result;
}

bool Catalog::userExists(const QString& name) const
{
    Statement& s = statement(QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"));
    const ResetAfterUse resetS { s };
    s.bindAll(name);
    return s.step();
}

QSet<QString> Catalog::objectPrivileges(qint64 objectId, const QSet<QString>& grantees) const
{
    Statement& s = statement(QStringLiteral("SELECT GRANTEE, PRIVILEGE FROM KL$TABPRIVS WHERE OBJECT_ID = ?1"));
    const ResetAfterUse resetS { s };
    s.bindAll(objectId);
    QSet<QString> privileges;
    while (s.step()) {
        if (grantees.contains(s.text(0)))
            privileges.insert(s.text(1));
    }
    return privileges;
}

bool Catalog::mayUse(const ObjectRef& object, const SessionIdentity& who, const QString& privilege) const
{
    if (object.owner == who.user)
        return true;
    const bool dictionary = object.owner == u"SYS";
    if (dictionary && who.hasPrivilege(QStringLiteral("SELECT ANY DICTIONARY")) && privilege == u"SELECT")
        return true;
    if (who.hasAnyPrivilegeOn(privilege + QStringLiteral(" ANY ") + anyPrivilegeClass(object.type), object.owner))
        return true;
    const QSet<QString> granted = objectPrivileges(object.id, who.grantees);
    return granted.contains(privilege) || (privilege == u"SELECT" && granted.contains(QStringLiteral("READ")));
}

bool Catalog::mayUseColumn(
    const ObjectRef& object, const SessionIdentity& who, const QString& privilege, const QString& column) const
{
    if (mayUse(object, who, privilege))
        return true;
    Statement& s = statement(
        QStringLiteral("SELECT GRANTEE FROM KL$COLPRIVS WHERE OBJECT_ID = ?1 AND PRIVILEGE = ?2 AND COLUMN_NAME = ?3"));
    const ResetAfterUse resetS { s };
    s.bindAll(object.id, privilege, column);
    while (s.step()) {
        if (who.grantees.contains(s.text(0)))
            return true;
    }
    return false;
}

bool Catalog::holdsColumnGrant(qint64 objectId, const QSet<QString>& grantees, const QString& privilege) const
{
    Statement& s = statement(QStringLiteral(
        "SELECT DISTINCT GRANTEE FROM KL$COLPRIVS WHERE OBJECT_ID = ?1 AND IFNULL(?2, '') IN ('', PRIVILEGE)"));
    const ResetAfterUse resetS { s };
    s.bindAll(objectId, privilege);
    while (s.step()) {
        if (grantees.contains(s.text(0)))
            return true;
    }
    return false;
}

QSet<QString> Catalog::grantedRoles(const QString& user) const
{
    Statement& s = statement(QStringLiteral(
        "WITH RECURSIVE R(NAME) AS (SELECT GRANTED_ROLE FROM KL$ROLEPRIVS WHERE GRANTEE = ?1 UNION SELECT "
        "P.GRANTED_ROLE FROM KL$ROLEPRIVS P JOIN R ON P.GRANTEE = R.NAME) SELECT NAME FROM R"));
    const ResetAfterUse resetS { s };
    s.bindAll(user);
    QSet<QString> roles;
    while (s.step())
        roles.insert(s.text(0));
    return roles;
}

QSet<QString> Catalog::rolesWithoutPassword(const QString& user, bool defaultOnly) const
{
    Statement& s = statement(QStringLiteral(
        "SELECT P.GRANTED_ROLE FROM KL$ROLEPRIVS P JOIN KL$USERS R ON R.NAME = P.GRANTED_ROLE AND R.TYPE = 'ROLE' "
        "WHERE P.GRANTEE IN (?1, 'PUBLIC') AND R.PASSWORD IS NULL AND (?2 = 0 OR P.DEFAULT_ROLE = 'YES')"));
    const ResetAfterUse resetS { s };
    s.bindAll(user, defaultOnly ? 1 : 0);
    QSet<QString> roles;
    while (s.step())
        roles.insert(s.text(0));
    return roles;
}

void Catalog::loadPrivileges(SessionIdentity& who) const
{
    who.superuser = who.user == u"SYS";
    who.grantees = { who.user, QStringLiteral("PUBLIC") };
    if (!who.enabledRoles) {
        who.grantees.unite(grantedRoles(who.user));
        who.grantees.unite(grantedRoles(QStringLiteral("PUBLIC")));
    } else {
        for (const QString& role : *who.enabledRoles) {
            who.grantees.insert(role);
            who.grantees.unite(grantedRoles(role));
        }
    }
    loadSystemPrivileges(who);
}

void Catalog::loadSystemPrivileges(SessionIdentity& who) const
{
    who.systemPrivileges.clear();
    Statement& s = statement(QStringLiteral("SELECT GRANTEE, PRIVILEGE FROM KL$SYSPRIVS"));
    const ResetAfterUse resetS { s };
    while (s.step()) {
        if (who.grantees.contains(s.text(0)))
            who.systemPrivileges.insert(s.text(1));
    }
}

SessionIdentity Catalog::ownerRights(const QString& owner) const
{
    SessionIdentity who;
    Statement& s = statement(QStringLiteral("SELECT USER_ID FROM KL$USERS WHERE NAME = ?1"));
    {
        const ResetAfterUse resetS { s };
        s.bindAll(owner);
        who.userId = s.step() ? s.integer(0) : 0;
    }
    who.user = owner;
    who.schema = owner;
    who.enabledRoles = QSet<QString>();
    loadPrivileges(who);
    return who;
}

ObjectRef Catalog::resolve(
    const QStringList& name, const SessionIdentity& who, const QString& privilege, ColumnGrants columnGrants) const
{
    std::optional<ObjectRef> object;
    if (name.size() >= 2) {
        object = followSynonyms(findObject(name[0], name[1]));
    } else if (name.size() == 1) {
        object = followSynonyms(findObject(who.schema, name[0]));
        if (!object)
            object = findSynonymTarget(QStringLiteral("PUBLIC"), name[0]);
    }
    if (object && mayUse(*object, who, privilege))
        return *object;
    if (object && columnGrants == ColumnGrants::Accepted && holdsColumnGrant(object->id, who.grantees, privilege))
        return *object;
    // An object the user holds another privilege on is known to exist.
    if (object
        && (!objectPrivileges(object->id, who.grantees).isEmpty()
            || holdsColumnGrant(object->id, who.grantees, QString())))
        raise(ora::kInsufficientPrivileges);
    raise(object && object->type == u"SEQUENCE" ? ora::kSequenceDoesNotExist : ora::kTableOrViewDoesNotExist);
}

} // namespace platform::db::embedded
