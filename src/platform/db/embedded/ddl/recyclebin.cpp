#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QUuid>

// The recycle bin: a dropped table keeps its rows, indexes, triggers and constraints under system names
// ("BIN$" + 24 characters + "$0") until it is purged or brought back. Its original name is free at once. Foreign keys
// of and to the table are dropped with it and do not come back; indexes, triggers and constraints keep their
// recycle-bin names after FLASHBACK TABLE, as the table alone gets a name of its own again.

namespace platform::db::embedded {

using namespace ddlsupport;

namespace recyclebinsql {

constexpr StatementError kObjectInRecycleBin { 38301, "can not perform DDL/DML over objects in Recycle Bin" };
constexpr StatementError kNotInRecycleBin { 38305, "object not in RECYCLE BIN" };
constexpr StatementError kPurgeNotInRecycleBin { 38307, "object not in RECYCLE BIN" };
constexpr StatementError kOriginalNameUsed { 38312, "original name is used by an existing object" };

QString newBinName()
{
    return QStringLiteral("BIN$%1$0").arg(QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64()));
}

// The drop time as the recycle bin shows it.
QString binTime(const QString& catalogTime)
{
    return QString(catalogTime).replace(u' ', u':');
}

// The objects a query of one id parameter lists.
std::vector<qint64> idsOf(sqlite3* db, const QString& sql, qint64 id)
{
    Statement s(db, sql);
    s.bindAll(id);
    std::vector<qint64> ids;
    while (s.step())
        ids.push_back(s.integer(0));
    return ids;
}

// Gives a table's storage a new name. SQLite's ALTER TABLE reads every statement of the schema for the old name and
// then the whole schema once more; a table with nothing of SQLite's own attached to it (no index, no trigger) is
// renamed in the schema table itself, and the schema read once.
void renameStorage(sqlite3* db, const QString& from, const QString& to)
{
    const QString head = QStringLiteral("CREATE TABLE ") + quoteName(from);
    Statement alone(db,
        QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM sqlite_schema WHERE tbl_name = ?1 AND type <> 'table') AND "
                       "EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 AND substr(sql, 1, ?2) "
                       "= ?3)"));
    alone.bindAll(from, int(head.size()), head);
    const bool plain = alone.step() && alone.integer(0) != 0;
    alone = Statement();
    if (!plain) {
        execSchemaChange(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(from), quoteName(to)));
        return;
    }
    Statement version(db, QStringLiteral("PRAGMA schema_version"));
    version.step();
    const qint64 next = version.integer(0) + 1;
    version = Statement();
    execSchemaChange(db, QStringLiteral("PRAGMA writable_schema = ON"));
    Statement rename(db,
        QStringLiteral("UPDATE sqlite_schema SET name = ?2, tbl_name = ?2, sql = ?3 || substr(sql, ?4) WHERE type = "
                       "'table' AND name = ?1"));
    rename.bindAll(from, to, QStringLiteral("CREATE TABLE ") + quoteName(to), int(head.size()) + 1);
    rename.exec();
    rename = Statement();
    // The new version makes every connection, this one too, read the schema again.
    execSql(db, QStringLiteral("PRAGMA schema_version = %1; PRAGMA writable_schema = RESET").arg(next));
}

} // namespace recyclebinsql

using namespace recyclebinsql;

bool DdlExecutor::recycleBinOn() const
{
    if (const auto set = m_state.parameter(QStringLiteral("recyclebin")))
        return *set != u"off";
    Statement s(m_db, QStringLiteral("SELECT LOWER(VALUE) FROM KL$PARAMETERS WHERE NAME = 'recyclebin'"));
    return !s.step() || s.text(0) != u"off";
}

// Temporary, clustered and object tables, tables in the SYSTEM tablespace and the tables of SYS and SYSTEM are
// dropped at once.
bool DdlExecutor::canMoveToRecycleBin(qint64 tableId, const QString& owner) const
{
    if (owner == u"SYS" || owner == u"SYSTEM")
        return false;
    Statement s(m_db,
        QStringLiteral("SELECT 1 FROM KL$TABLES T WHERE T.OBJECT_ID = ?1 AND T.TEMPORARY = 'N' AND "
                       "IFNULL(T.TABLESPACE_NAME, '') <> "
                       "'SYSTEM' AND NOT EXISTS (SELECT "
                       "1 FROM KL$CLU_COLUMNS C WHERE C.OBJECT_ID = T.OBJECT_ID) AND NOT EXISTS (SELECT 1 FROM "
                       "KL$OBJECT_ROWS R WHERE R.OBJECT_ID = T.OBJECT_ID) AND NOT EXISTS (SELECT 1 FROM "
                       "KL$NESTED_TABLES N WHERE N.OBJECT_ID = T.OBJECT_ID)"));
    s.bindAll(tableId);
    return s.step();
}

void DdlExecutor::refuseRecycleBinObject(qint64 objectId) const
{
    Statement s(m_db, QStringLiteral("SELECT 1 FROM KL$RECYCLEBIN WHERE OBJECT_ID = ?1"));
    s.bindAll(objectId);
    if (s.step())
        refuse(kObjectInRecycleBin);
}

void DdlExecutor::binObject(qint64 objectId, const QString& type, qint64 baseId, const QString& dropTime)
{
    const QString name = newBinName();
    Statement entry(m_db,
        QStringLiteral("INSERT INTO KL$RECYCLEBIN(OBJECT_ID, OWNER, OBJECT_NAME, ORIGINAL_NAME, OPERATION, TYPE, "
                       "TS_NAME, CREATETIME, DROPTIME, BASE_OBJECT, PURGE_OBJECT) SELECT O.OBJECT_ID, O.OWNER, ?2, "
                       "O.OBJECT_NAME, 'DROP', ?3, COALESCE(T.TABLESPACE_NAME, I.TABLESPACE_NAME, (SELECT "
                       "TABLESPACE_NAME FROM KL$TABLES WHERE OBJECT_ID = ?5)), REPLACE(O.CREATED, ' ', ':'), ?4, ?5, "
                       "O.OBJECT_ID FROM KL$OBJECTS O LEFT JOIN KL$TABLES T ON T.OBJECT_ID = O.OBJECT_ID LEFT JOIN "
                       "KL$INDEXES I ON I.OBJECT_ID = O.OBJECT_ID WHERE O.OBJECT_ID = ?1"));
    entry.bindAll(objectId, name, type, dropTime, baseId);
    entry.exec();
    Statement rename(m_db,
        QStringLiteral("UPDATE KL$OBJECTS SET OBJECT_NAME = ?1, STORAGE_NAME = CASE WHEN STORAGE_NAME IS NULL THEN "
                       "NULL ELSE OWNER || '.' || ?1 END WHERE OBJECT_ID = ?2"));
    rename.bindAll(name, objectId);
    rename.exec();
}

void DdlExecutor::moveToRecycleBin(qint64 tableId, bool cascade)
{
    refuseDroppingReferenceParent(tableId, {});
    const std::vector<qint64> children = dropReferencingKeys(tableId, cascade, {});
    dropMaterializedViewLogOf(tableId);
    const QString oldStorage = storageOf(tableId);
    const QString dropTime = binTime(now());
    QStringList foreignKeys;
    for (const qint64 conId :
        idsOf(m_db, QStringLiteral("SELECT CON_ID FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_TYPE = 'R'"),
            tableId))
        foreignKeys.append(QString::number(conId));
    if (!foreignKeys.isEmpty())
        execSql(m_db,
            QStringLiteral("DELETE FROM KL$CONS_COLUMNS WHERE CON_ID IN (%1); DELETE FROM KL$CONSTRAINTS WHERE CON_ID "
                           "IN (%1)")
                .arg(foreignKeys.join(u',')));

    // Domain indexes do not wait in the recycle bin.
    const std::vector<qint64> domainIds = idsOf(m_db,
        QStringLiteral("SELECT I.OBJECT_ID FROM KL$INDEXES I JOIN KL$DOMAIN_INDEXES D ON D.OBJECT_ID = I.OBJECT_ID "
                       "WHERE I.TABLE_ID = ?1"),
        tableId);
    for (const qint64 id : domainIds)
        dropObject(id);

    binObject(tableId, QStringLiteral("TABLE"), tableId, dropTime);
    for (const auto& [type, sql] :
        { std::pair { QStringLiteral("INDEX"), QStringLiteral("SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1") },
            std::pair { QStringLiteral("TRIGGER"),
                QStringLiteral("SELECT OBJECT_ID FROM KL$TRIGGERS WHERE TABLE_ID = ?1") } }) {
        const std::vector<qint64> ids = idsOf(m_db, sql, tableId);
        for (const qint64 id : ids)
            binObject(id, type, tableId, dropTime);
    }
    const std::vector<qint64> conIds
        = idsOf(m_db, QStringLiteral("SELECT CON_ID FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1"), tableId);
    Statement renameConstraint(
        m_db, QStringLiteral("UPDATE KL$CONSTRAINTS SET CONSTRAINT_NAME = ?1 WHERE CON_ID = ?2"));
    for (const qint64 conId : conIds) {
        renameConstraint.reset();
        renameConstraint.bindAll(newBinName(), conId);
        renameConstraint.exec();
    }
    renameConstraint = Statement();
    execSql(m_db, QStringLiteral("UPDATE KL$TABLES SET DROPPED = 'YES' WHERE OBJECT_ID = %1").arg(tableId));
    // The rows stay where they are and move under the new name; the storage indexes go at once, which frees their
    // names without building them again. FLASHBACK TABLE makes the table again with its indexes and its checks
    // under their recycle-bin names. A table with foreign keys of its own is made again now, so that they are gone.
    std::vector<QString> storageIndexes;
    {
        Statement s(m_db,
            QStringLiteral(
                "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL"));
        s.bindAll(oldStorage);
        while (s.step())
            storageIndexes.push_back(s.text(0));
    }
    for (const QString& index : storageIndexes)
        execSchemaChange(m_db, QStringLiteral("DROP INDEX %1").arg(quoteName(index)));
    invalidateDependentViews(tableId);
    renameStorage(m_db, oldStorage, storageOf(tableId));
    if (!foreignKeys.isEmpty())
        rebuildTable(tableId);
    invalidateDependants(tableId);
    for (const qint64 child : children)
        rebuildTable(child);
}

qint64 DdlExecutor::recycleBinObject(
    const QString& owner, const QString& name, const QString& type, bool newest, const StatementError& missing) const
{
    // A name of the recycle bin names that object; an original name the one dropped last (FLASHBACK) or first (PURGE).
    Statement s(m_db,
        QStringLiteral("SELECT OBJECT_ID FROM KL$RECYCLEBIN WHERE OWNER = ?1 AND TYPE = ?3 AND (OBJECT_NAME = ?2 OR "
                       "ORIGINAL_NAME = ?2) ORDER BY OBJECT_NAME = ?2 DESC, DROPTIME %1, OBJECT_ID %1")
            .arg(newest ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    s.bindAll(owner, name, type);
    if (!s.step())
        refuse(missing);
    return s.integer(0);
}

void DdlExecutor::flashbackTable(TokenStream& in)
{
    in.expectWord(u"TABLE");
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.expectWord(u"TO");
    if (!in.acceptWords({ "BEFORE", "DROP" }))
        raiseUnimplemented(QStringLiteral("FLASHBACK TABLE ... TO SCN/TIMESTAMP/RESTORE POINT"));
    const bool renamed = in.acceptWords({ "RENAME", "TO" });
    const QString newName = renamed ? in.expectName() : QString();
    in.expectEnd();
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("DROP ANY TABLE"));
    const qint64 id = recycleBinObject(owner, name, QStringLiteral("TABLE"), true, kNotInRecycleBin);
    Statement original(m_db, QStringLiteral("SELECT ORIGINAL_NAME FROM KL$RECYCLEBIN WHERE OBJECT_ID = ?1"));
    original.bindAll(id);
    original.step();
    const QString restoredName = renamed ? newName : original.text(0);
    original = Statement();
    Statement taken(m_db,
        QStringLiteral("SELECT 1 FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME IS NULL AND "
                       "NAMESPACE = (SELECT NAMESPACE FROM KL$OBJECTS WHERE OBJECT_ID = ?3)"));
    taken.bindAll(owner, restoredName, id);
    if (taken.step()) {
        if (renamed)
            raise(ora::kNameAlreadyUsed);
        refuse(kOriginalNameUsed);
    }
    taken = Statement();
    const QString binStorage = storageOf(id);
    Statement rename(
        m_db, QStringLiteral("UPDATE KL$OBJECTS SET OBJECT_NAME = ?1, STORAGE_NAME = ?2 WHERE OBJECT_ID = ?3"));
    rename.bindAll(restoredName, freeStorageName(owner, restoredName), id);
    rename.exec();
    renameStorage(m_db, binStorage, storageOf(id));
    execSql(m_db,
        QStringLiteral("UPDATE KL$TABLES SET DROPPED = 'NO' WHERE OBJECT_ID = %1; DELETE FROM KL$RECYCLEBIN WHERE "
                       "BASE_OBJECT = %1")
            .arg(id));
    rebuildTable(id);
    touch(id);
}

void DdlExecutor::purge(TokenStream& in)
{
    if (in.acceptWord(u"TABLE") || in.peekWord(u"INDEX")) {
        const QString type = in.acceptWord(u"INDEX") ? QStringLiteral("INDEX") : QStringLiteral("TABLE");
        QueryParser parser(in);
        const auto [owner, name] = ownerAndName(parser.parseDottedName());
        in.expectEnd();
        requirePrivilege(owner, QStringLiteral("CREATE TABLE"),
            type == u"TABLE" ? QStringLiteral("DROP ANY TABLE") : QStringLiteral("DROP ANY INDEX"));
        dropObject(recycleBinObject(owner, name, type, false, kPurgeNotInRecycleBin));
        return;
    }
    QVariant owner;
    QVariant tablespace;
    if (in.acceptWord(u"RECYCLEBIN")) {
        owner = m_state.who.user;
    } else if (in.acceptWord(u"DBA_RECYCLEBIN")) {
        if (!m_state.who.superuser && !m_state.who.systemPrivileges.contains(QStringLiteral("PURGE DBA_RECYCLEBIN")))
            raise(ora::kInsufficientPrivileges);
    } else if (in.acceptWord(u"TABLESPACE")) {
        tablespace = in.expectName();
        if (in.acceptWord(u"USER"))
            owner = in.expectName();
        requirePrivilege(owner.toString(), QStringLiteral("CREATE TABLE"), QStringLiteral("DROP ANY TABLE"));
    } else {
        raise(ora::kMissingKeyword);
    }
    in.expectEnd();
    // The tables go with their indexes and triggers; an index whose table stays goes alone.
    Statement s(m_db,
        QStringLiteral("SELECT OBJECT_ID FROM KL$RECYCLEBIN WHERE (?1 IS NULL OR OWNER = ?1) AND (?2 IS NULL OR "
                       "TS_NAME = ?2) AND TYPE IN ('TABLE', 'INDEX') ORDER BY TYPE DESC, DROPTIME, OBJECT_ID"));
    s.bindAll(owner, tablespace);
    std::vector<qint64> ids;
    while (s.step())
        ids.push_back(s.integer(0));
    s = Statement();
    for (const qint64 id : ids)
        dropObject(id);
}

} // namespace platform::db::embedded
