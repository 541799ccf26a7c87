#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/indexorganized.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/translator.h"

#include <tuple>

namespace platform::db::embedded {

using namespace ddlsupport;

namespace {

// Words that end the physical attributes of USING INDEX: the next constraint state or constraint.
bool isStateWord(const Token& t)
{
    static const QStringList words = { "ENABLE", "DISABLE", "VALIDATE", "NOVALIDATE", "RELY", "NORELY", "DEFERRABLE",
        "NOT", "INITIALLY", "EXCEPTIONS", "USING", "CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "REFERENCES",
        "CASCADE", "KEEP", "DROP" };
    return t.type == TokenType::Word && words.contains(t.text);
}

// Physical attributes that may follow USING INDEX in place of an index name.
bool isIndexAttribute(const Token& t)
{
    static const QStringList words = { "TABLESPACE", "PCTFREE", "INITRANS", "MAXTRANS", "STORAGE", "LOGGING",
        "NOLOGGING", "COMPUTE", "COMPRESS", "NOCOMPRESS", "LOCAL", "GLOBAL", "REVERSE", "SORT", "NOSORT", "PARALLEL",
        "NOPARALLEL", "VISIBLE", "INVISIBLE" };
    return t.type != TokenType::Word || words.contains(t.text) || isStateWord(t);
}

} // namespace

void DdlExecutor::parseConstraintState(TokenStream& in, Constraint& c)
{
    QueryParser parser(in);
    const ClauseReader indexPartitioning
        = [&](TokenStream& t) { return readIndexPartitioning(t, c.indexPartitioning); };
    for (;;) {
        if (in.acceptWord(u"ENABLE")) {
            c.enabled = true;
            c.validate = true;
        } else if (in.acceptWord(u"DISABLE")) {
            c.enabled = false;
            c.validate = false;
        } else if (in.acceptWord(u"VALIDATE")) {
            c.validate = true;
        } else if (in.acceptWord(u"NOVALIDATE")) {
            c.validate = false;
        } else if (in.acceptWord(u"RELY")) {
            c.rely = true;
        } else if (in.acceptWord(u"NORELY")) {
            c.rely = false;
        } else if (in.acceptWords({ "NOT", "DEFERRABLE" })) {
            c.deferrable = false;
        } else if (in.acceptWord(u"DEFERRABLE")) {
            c.deferrable = true;
        } else if (in.acceptWords({ "INITIALLY", "IMMEDIATE" })) {
            c.initiallyDeferred = false;
        } else if (in.acceptWords({ "INITIALLY", "DEFERRED" })) {
            c.initiallyDeferred = true;
            c.deferrable = true;
        } else if (in.acceptWords({ "EXCEPTIONS", "INTO" })) {
            parser.parseDottedName();
        } else if (in.acceptWords({ "USING", "INDEX" })) {
            if (in.peekSymbol(u"(") && in.peekWord(u"CREATE", 1)) {
                // USING INDEX (CREATE [UNIQUE] INDEX name ON table (columns) ...): that index serves the key.
                in.take();
                in.take();
                c.indexUnique = in.acceptWord(u"UNIQUE");
                in.expectWord(u"INDEX");
                c.usingIndex = parser.parseDottedName();
                in.expectWord(u"ON");
                parser.parseDottedName();
                in.expectSymbol(u"(");
                do
                    c.indexColumns.append(in.expectName());
                while (in.acceptSymbol(u","));
                in.expectSymbol(u")");
                c.indexAttributes = readClausesUntil(
                    in, [&] { return in.peekSymbol(u")"); }, indexPartitioning);
                in.expectSymbol(u")");
            } else if (in.peek().isName() && !isIndexAttribute(in.peek())) {
                c.usingIndex = parser.parseDottedName();
            } else {
                c.indexAttributes = readClausesUntil(
                    in, [&] { return in.peekSymbol(u",") || in.peekSymbol(u")") || isStateWord(in.peek()); },
                    indexPartitioning);
            }
        } else {
            break;
        }
    }
}

DdlExecutor::Constraint DdlExecutor::parseConstraint(TokenStream& in, QueryParser& parser, const QString& column)
{
    Constraint c;
    if (in.acceptWord(u"CONSTRAINT"))
        c.name = in.expectName();
    auto columnList = [&] {
        QStringList cols;
        in.expectSymbol(u"(");
        do
            cols.append(in.expectName());
        while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
        return cols;
    };
    if (in.acceptWords({ "PRIMARY", "KEY" })) {
        c.type = QStringLiteral("P");
        c.columns = column.isEmpty() ? columnList() : QStringList { column };
    } else if (in.acceptWord(u"UNIQUE")) {
        c.type = QStringLiteral("U");
        c.columns = column.isEmpty() ? columnList() : QStringList { column };
    } else if (in.acceptWords({ "NOT", "NULL" })) {
        const QString name = c.name;
        c = notNullConstraint(column);
        c.name = name;
    } else if (in.acceptWord(u"CHECK")) {
        c.type = QStringLiteral("C");
        in.expectSymbol(u"(");
        const qsizetype start = in.peek().pos;
        parser.parseExpr();
        c.condition = in.source(start, in.previousEnd()).trimmed();
        in.expectSymbol(u")");
    } else if (in.peekWord(u"FOREIGN") || in.peekWord(u"REFERENCES")) {
        c.type = QStringLiteral("R");
        if (in.acceptWords({ "FOREIGN", "KEY" }))
            c.columns = columnList();
        else
            c.columns = QStringList { column };
        in.expectWord(u"REFERENCES");
        c.refTable = parser.parseDottedName();
        if (in.peekSymbol(u"("))
            c.refColumns = columnList();
        if (in.acceptWords({ "ON", "DELETE", "CASCADE" }))
            c.deleteRule = QStringLiteral("CASCADE");
        else if (in.acceptWords({ "ON", "DELETE", "SET", "NULL" }))
            c.deleteRule = QStringLiteral("SET NULL");
    } else {
        in.fail(ora::kInvalidDatatype);
    }
    parseConstraintState(in, c);
    return c;
}

// A foreign key to another schema's table needs REFERENCES granted to the key's owner himself (or to PUBLIC), not
// through a role: on the whole table or on each column of the parent key.
void DdlExecutor::requireReferences(const QString& owner, const QStringList& parent, const QStringList& columns) const
{
    const Catalog catalog(m_db);
    const SessionIdentity rights = catalog.ownerRights(owner);
    const QString privilege = QStringLiteral("REFERENCES");
    const ObjectRef table = catalog.resolve(parent, rights, privilege, Catalog::ColumnGrants::Accepted);
    for (const QString& column : columns) {
        if (!catalog.mayUseColumn(table, rights, privilege, column))
            raise(ora::kInsufficientPrivileges);
    }
}

void DdlExecutor::addConstraint(qint64 tableId, const QString& owner, Constraint c)
{
    const bool generated = c.name.isEmpty();
    if (generated)
        c.name = newConstraintName();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$CONSTRAINTS WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2"));
    exists.bindAll(owner, c.name);
    if (exists.step())
        raise(ora::kConstraintNameAlreadyUsed);
    if (c.type == u"C" && c.columns.isEmpty()) {
        // A check lists the columns its condition names.
        const std::vector<ColumnDef> tableColumns = Catalog(m_db).columns(tableId);
        for (const Token& t : tokenize(c.condition)) {
            const bool isColumn = std::any_of(tableColumns.begin(), tableColumns.end(),
                [&](const ColumnDef& d) { return t.isName() && d.name == t.text; });
            if (isColumn && !c.columns.contains(t.text))
                c.columns.append(t.text);
        }
    }
    for (const QString& col : c.columns) {
        Statement has(m_db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
        has.bindAll(tableId, col);
        if (!has.step())
            raise(ora::kInvalidIdentifier, { col });
    }
    QVariant refId;
    if (c.type == u"P") {
        Statement pk(
            m_db, QStringLiteral("SELECT 1 FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_TYPE = 'P'"));
        pk.bindAll(tableId);
        if (pk.step())
            raise(ora::kOnlyOnePrimaryKey);
    }
    if (c.type == u"P" || c.type == u"U") {
        if (keyColumns(tableId).contains(c.columns.join(u',')))
            raise(ora::kKeyAlreadyExists);
    }
    if (c.type == u"R") {
        const auto [refOwner, refName] = ownerAndName(c.refTable);
        const qint64 refTable = findObject(refOwner, refName, QStringLiteral("TABLE"));
        if (refTable == 0)
            raise(ora::kTableOrViewDoesNotExist);
        // The referenced key: the named columns, or the primary key.
        Statement keys(m_db,
            QStringLiteral("SELECT C.CON_ID, GROUP_CONCAT(CC.COLUMN_NAME, ',') FROM KL$CONSTRAINTS C JOIN "
                           "(SELECT * FROM KL$CONS_COLUMNS ORDER BY POSITION) CC ON CC.CON_ID = C.CON_ID WHERE "
                           "C.TABLE_ID = ?1 AND C.CONSTRAINT_TYPE IN ('P','U') GROUP BY C.CON_ID, C.CONSTRAINT_TYPE "
                           "ORDER BY C.CONSTRAINT_TYPE"));
        keys.bindAll(refTable);
        while (keys.step()) {
            const QStringList keyColumns = keys.text(1).split(u',');
            if ((c.refColumns.isEmpty() && refId.isNull()) || keyColumns == c.refColumns) {
                refId = keys.integer(0);
                if (c.refColumns.isEmpty())
                    c.refColumns = keyColumns;
            }
        }
        if (refId.isNull() || c.refColumns.size() != c.columns.size())
            raise(ora::kNoMatchingKeyForColumns);
        if (refOwner != owner)
            requireReferences(owner, { refOwner, refName }, c.refColumns);
    }
    if (c.type == u"P" && c.enabled && c.validate) {
        QStringList nulls;
        for (const QString& col : c.columns)
            nulls.append(quoteName(col) + QStringLiteral(" IS NULL"));
        Statement hasNull(m_db,
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                .arg(quoteName(storageOf(tableId)), nulls.join(QStringLiteral(" OR "))));
        if (hasNull.step())
            raise(ora::kColumnContainsNulls);
    }
    Statement insert(m_db,
        QStringLiteral(
            "INSERT INTO KL$CONSTRAINTS(OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_ID, SEARCH_CONDITION, "
            "R_CON_ID, DELETE_RULE, STATUS, VALIDATED, GENERATED, LAST_CHANGE, IS_DEFERRABLE, DEFERRED, RELY) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"));
    insert.bindAll(owner, c.name, c.type, tableId, c.condition.isEmpty() ? QVariant() : QVariant(c.condition), refId,
        c.type == u"R" ? QVariant(c.deleteRule) : QVariant(),
        c.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
        c.validate ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED"),
        generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"), now(),
        c.deferrable ? QStringLiteral("DEFERRABLE") : QStringLiteral("NOT DEFERRABLE"),
        c.initiallyDeferred ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"),
        c.rely ? QVariant(QStringLiteral("RELY")) : QVariant());
    insert.exec();
    const qint64 conId = sqlite3_last_insert_rowid(m_db);
    for (int i = 0; i < c.columns.size(); ++i) {
        Statement col(
            m_db, QStringLiteral("INSERT INTO KL$CONS_COLUMNS(CON_ID, POSITION, COLUMN_NAME) VALUES (?1, ?2, ?3)"));
        col.bindAll(conId, i + 1, c.columns[i]);
        col.exec();
    }
    if ((c.notNull || c.type == u"P") && c.enabled)
        setNullable(tableId, conId, false);
    if ((c.type == u"P" || c.type == u"U") && c.enabled)
        attachIndex(conId, tableId, owner, c);
}

QStringList DdlExecutor::keyColumns(qint64 tableId) const
{
    Statement keys(m_db,
        QStringLiteral("SELECT (SELECT GROUP_CONCAT(COLUMN_NAME, ',') FROM (SELECT COLUMN_NAME FROM KL$CONS_COLUMNS "
                       "WHERE CON_ID = C.CON_ID ORDER BY POSITION)) FROM KL$CONSTRAINTS C WHERE C.TABLE_ID = ?1 AND "
                       "C.CONSTRAINT_TYPE IN ('P','U')"));
    keys.bindAll(tableId);
    QStringList list;
    while (keys.step())
        list.append(keys.text(0));
    return list;
}

QString DdlExecutor::storageOf(qint64 objectId) const
{
    Statement s(m_db, QStringLiteral("SELECT STORAGE_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    s.bindAll(objectId);
    return s.step() ? s.text(0) : QString();
}

QString DdlExecutor::freeStorageName(const QString& owner, const QString& name) const
{
    const QString wanted = owner + u'.' + name;
    Statement taken(m_db,
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE) OR EXISTS (SELECT "
                       "1 FROM KL$OBJECTS WHERE STORAGE_NAME = ?1 COLLATE NOCASE)"));
    QString storage = wanted;
    for (int number = 1;; ++number) {
        taken.bindAll(storage);
        taken.step();
        if (taken.integer(0) == 0)
            return storage;
        taken.reset();
        storage = wanted + u'#' + QString::number(number);
    }
}

void DdlExecutor::setNullable(qint64 tableId, qint64 conId, bool nullable)
{
    Statement nn(m_db,
        QStringLiteral("UPDATE KL$COLUMNS SET NULLABLE = ?1 WHERE OBJECT_ID = ?2 AND COLUMN_NAME IN (SELECT "
                       "COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = ?3)"));
    nn.bindAll(nullable ? QStringLiteral("Y") : QStringLiteral("N"), tableId, conId);
    nn.exec();
}

void DdlExecutor::attachIndex(qint64 conId, qint64 tableId, const QString& owner, const Constraint& c)
{
    // The index of a key: the one USING INDEX names, or one on the table that starts with the key's columns, or a
    // new one of the constraint's name. A key keeps its values unique through a unique index; over an index that
    // is not unique (or with its check deferred) the engine keeps its own unique index beside it.
    qint64 indexId = 0;
    bool owned = false;
    auto indexColumns = [this](qint64 index) {
        Statement cols(
            m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$IND_COLUMNS WHERE INDEX_ID = ?1 ORDER BY POSITION"));
        cols.bindAll(index);
        QStringList list;
        while (cols.step())
            list.append(cols.text(0));
        return list;
    };
    auto leadsWithKey = [&](const QStringList& columns) {
        if (columns.size() < c.columns.size())
            return false;
        QStringList leading = columns.mid(0, c.columns.size());
        QStringList key = c.columns;
        leading.sort();
        key.sort();
        return leading == key;
    };
    if (!c.usingIndex.isEmpty()) {
        const auto [indexOwner, indexName] = ownerAndName(c.usingIndex);
        indexId = findObject(indexOwner, indexName, QStringLiteral("INDEX"));
        if (indexId == 0 && !c.indexColumns.isEmpty()) {
            createKeyIndex(tableId, indexOwner, indexName, c.indexColumns, c.indexUnique, false, c);
            indexId = findObject(indexOwner, indexName, QStringLiteral("INDEX"));
            storeKeyIndexClauses(indexId, tableId, c.indexUnique, c);
        }
        if (indexId == 0)
            raise(ora::kSpecifiedIndexDoesNotExist);
        if (!leadsWithKey(indexColumns(indexId)))
            raise(ora::kIndexCannotEnforceConstraint);
    } else {
        Statement candidates(m_db,
            QStringLiteral("SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1 ORDER BY "
                           "(SELECT COUNT(*) FROM KL$IND_COLUMNS WHERE INDEX_ID = OBJECT_ID)"));
        candidates.bindAll(tableId);
        std::vector<qint64> ids;
        while (candidates.step())
            ids.push_back(candidates.integer(0));
        for (qint64 id : ids) {
            if (leadsWithKey(indexColumns(id))) {
                indexId = id;
                break;
            }
        }
    }
    if (indexId == 0) {
        createKeyIndex(tableId, owner, c.name, c.columns, !c.deferrable, c.name.startsWith(u"SYS_C"), c);
        indexId = findObject(owner, c.name, QStringLiteral("INDEX"));
        storeKeyIndexClauses(indexId, tableId, !c.deferrable, c);
        owned = true;
    }
    Statement link(m_db, QStringLiteral("UPDATE KL$CONSTRAINTS SET INDEX_ID = ?1, INDEX_OWNED = ?2 WHERE CON_ID = ?3"));
    link.bindAll(indexId, owned ? QStringLiteral("Y") : QStringLiteral("N"), conId);
    link.exec();
    keepKeyUnique(conId);
}

void DdlExecutor::storeKeyIndexClauses(qint64 indexId, qint64 tableId, bool unique, const Constraint& c)
{
    PhysicalAttributes attributes = c.indexAttributes;
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    storeIndexAttributes(m_db, indexId, attributes);
    storeIndexPartitioning(indexId, tableId, unique, false, c.indexPartitioning);
}

void DdlExecutor::keepKeyUnique(qint64 conId)
{
    Statement con(m_db,
        QStringLiteral("SELECT C.OWNER, C.CONSTRAINT_NAME, C.CONSTRAINT_TYPE, C.DEFERRED, I.UNIQUENESS, "
                       "C.TABLE_ID, (SELECT COUNT(*) FROM KL$IND_COLUMNS WHERE INDEX_ID = C.INDEX_ID), (SELECT "
                       "COUNT(*) FROM KL$CONS_COLUMNS WHERE CON_ID = C.CON_ID) FROM KL$CONSTRAINTS C JOIN KL$INDEXES "
                       "I ON I.OBJECT_ID = C.INDEX_ID WHERE C.CON_ID = ?1"));
    con.bindAll(conId);
    // A deferrable key's own index is not unique; checked immediately it still needs the unique storage index, and
    // only an initially deferred key waits for the commit.
    if (!con.step() || con.text(3) == u"DEFERRED" || (con.text(4) == u"UNIQUE" && con.integer(6) == con.integer(7)))
        return;
    const QString owner = con.text(0);
    const QString name = con.text(1);
    const bool primary = con.text(2) == u"P";
    const qint64 tableId = con.integer(5);
    con = Statement();
    Statement cols(m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = ?1 ORDER BY POSITION"));
    cols.bindAll(conId);
    QStringList list;
    while (cols.step())
        list.append(quoteName(cols.text(0)));
    cols = Statement();
    const QString storage = keyIndexStorage(owner, name);
    // The name of this unique index follows the key's: another key's of the same name in another case would be
    // taken for it.
    Statement otherKey(m_db,
        QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1 COLLATE NOCASE AND name <> ?1"));
    otherKey.bindAll(storage);
    if (otherKey.step())
        raiseUnimplemented(QStringLiteral("deferrable keys whose names differ only in case"));
    otherKey = Statement();
    const QString table = storageOf(tableId);
    try {
        execSchemaChange(m_db,
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                .arg(quoteName(storage), quoteName(table), list.join(QStringLiteral(", "))));
        addNullKeysIndex(m_db, storage, table, list);
    } catch (const SqliteError& e) {
        if ((e.code & 0xFF) == SQLITE_CONSTRAINT)
            raise(
                primary ? ora::kCannotValidatePrimaryKey : ora::kCannotValidateDuplicateKeys, { owner + u'.' + name });
        throw;
    }
}

void DdlExecutor::createKeyIndex(qint64 tableId, const QString& owner, const QString& name, const QStringList& columns,
    bool unique, bool generated, const Constraint& c)
{
    try {
        addIndex(tableId, owner, name, columns, unique, generated);
    } catch (const DatabaseError& e) {
        if (e.code() == ora::kDuplicateKeysForUniqueIndex)
            raise(c.type == u"P" ? ora::kCannotValidatePrimaryKey : ora::kCannotValidateDuplicateKeys,
                { owner + u'.' + c.name });
        throw;
    }
}

QString DdlExecutor::keyIndexStorage(const QString& owner, const QString& constraintName)
{
    return owner + u'.' + constraintName + QStringLiteral("$KEY");
}

void DdlExecutor::detachIndex(qint64 conId)
{
    Statement con(m_db,
        QStringLiteral("SELECT OWNER, CONSTRAINT_NAME, INDEX_ID, INDEX_OWNED FROM KL$CONSTRAINTS WHERE CON_ID = ?1"));
    con.bindAll(conId);
    if (!con.step())
        return;
    const QString storage = keyIndexStorage(con.text(0), con.text(1));
    const QVariant indexId = con.value(2);
    const bool owned = con.text(3) != u"N";
    con = Statement();
    dropIndexStorage(m_db, storage);
    execSql(m_db, QStringLiteral("UPDATE KL$CONSTRAINTS SET INDEX_ID = NULL WHERE CON_ID = %1").arg(conId));
    if (owned && !indexId.isNull())
        dropObject(indexId.toLongLong());
}

void DdlExecutor::changeConstraintState(TokenStream& in, qint64 tableId, const QString& owner)
{
    // ENABLE|DISABLE [VALIDATE|NOVALIDATE] {CONSTRAINT name | PRIMARY KEY | UNIQUE (columns)} [CASCADE]
    // [KEEP|DROP INDEX], or MODIFY {CONSTRAINT name | PRIMARY KEY | UNIQUE (columns)} <state clauses>.
    Constraint state;
    const bool modify = in.acceptWord(u"MODIFY");
    if (!modify) {
        state.enabled = in.take().text == u"ENABLE";
        state.validate = state.enabled;
        if (in.acceptWord(u"VALIDATE"))
            state.validate = true;
        else if (in.acceptWord(u"NOVALIDATE"))
            state.validate = false;
    }
    QString name;
    if (in.acceptWords({ "PRIMARY", "KEY" })) {
        Statement pk(m_db,
            QStringLiteral("SELECT CONSTRAINT_NAME FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_TYPE = 'P'"));
        pk.bindAll(tableId);
        if (!pk.step())
            raise(ora::kNoPrimaryKeyToDrop);
        name = pk.text(0);
    } else if (in.acceptWord(u"UNIQUE")) {
        in.expectSymbol(u"(");
        QStringList cols;
        do
            cols.append(in.expectName());
        while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
        Statement uk(m_db,
            QStringLiteral("SELECT C.CONSTRAINT_NAME FROM KL$CONSTRAINTS C WHERE C.TABLE_ID = ?1 AND "
                           "C.CONSTRAINT_TYPE = 'U' AND (SELECT GROUP_CONCAT(COLUMN_NAME, ',') FROM (SELECT "
                           "COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = C.CON_ID ORDER BY POSITION)) = ?2"));
        uk.bindAll(tableId, cols.join(u','));
        if (!uk.step())
            raise(ora::kCannotDropNonexistentUniqueKey);
        name = uk.text(0);
    } else {
        in.expectWord(u"CONSTRAINT");
        name = in.expectName();
    }
    Statement con(m_db,
        QStringLiteral("SELECT CON_ID, CONSTRAINT_TYPE, SEARCH_CONDITION, STATUS, VALIDATED, RELY FROM "
                       "KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_NAME = ?2"));
    con.bindAll(tableId, name);
    if (!con.step())
        raise(modify || state.enabled ? ora::kCannotEnableMissingConstraint : ora::kCannotDisableMissingConstraint,
            { name });
    const qint64 conId = con.integer(0);
    const QString type = con.text(1);
    const bool notNull = type == u"C" && isNotNullCondition(con.text(2));
    const bool wasEnabled = con.text(3) == u"ENABLED";
    if (modify) {
        state.enabled = wasEnabled;
        state.validate = con.text(4) == u"VALIDATED";
        state.rely = !con.isNull(5);
        parseConstraintState(in, state);
    } else {
        state.rely = !con.isNull(5);
    }
    if (!state.enabled)
        refuseLosingIotKey(m_db, tableId, type);
    if (!state.enabled || !state.validate)
        refuseChangingPartitioningConstraint(conId);
    con = Statement();
    const bool cascade = in.acceptWord(u"CASCADE");
    // KEEP INDEX leaves the key's index in place as an index of its own; DROP INDEX drops it even when the key
    // adopted it.
    const bool keepIndex = in.acceptWords({ "KEEP", "INDEX" });
    const bool dropIndex = !keepIndex && in.acceptWords({ "DROP", "INDEX" });
    skipPhysicalClauses(in);
    if (keepIndex || dropIndex)
        execSql(m_db,
            QStringLiteral("UPDATE KL$CONSTRAINTS SET INDEX_OWNED = '%1' WHERE CON_ID = %2")
                .arg(keepIndex ? QStringLiteral("N") : QStringLiteral("Y"))
                .arg(conId));
    if (!state.enabled && wasEnabled && (type == u"P" || type == u"U")) {
        Statement children(m_db,
            QStringLiteral("SELECT CON_ID, TABLE_ID FROM KL$CONSTRAINTS WHERE R_CON_ID = ?1 AND STATUS = 'ENABLED'"));
        children.bindAll(conId);
        std::vector<std::pair<qint64, qint64>> dependent;
        while (children.step())
            dependent.emplace_back(children.integer(0), children.integer(1));
        if (!dependent.empty() && !cascade)
            raise(ora::kCannotDisableDependenciesExist, { owner + u'.' + name });
        for (const auto& [child, childTable] : dependent) {
            execSql(m_db,
                QStringLiteral("UPDATE KL$CONSTRAINTS SET STATUS = 'DISABLED', VALIDATED = 'NOT VALIDATED' WHERE "
                               "CON_ID = %1")
                    .arg(child));
            // The child table's storage keeps no foreign key to a key that no longer has its index.
            if (childTable != tableId)
                rebuildTable(childTable);
        }
    }
    Statement update(m_db,
        QStringLiteral("UPDATE KL$CONSTRAINTS SET STATUS = ?1, VALIDATED = ?2, RELY = ?3, LAST_CHANGE = ?4 WHERE "
                       "CON_ID = ?5"));
    update.bindAll(state.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
        state.validate ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED"),
        state.rely ? QVariant(QStringLiteral("RELY")) : QVariant(), now(), conId);
    update.exec();
    if (notNull || type == u"P")
        setNullable(tableId, conId, !state.enabled);
    if (type == u"P" || type == u"U") {
        if (!state.enabled && wasEnabled) {
            detachIndex(conId);
        } else if (state.enabled && !wasEnabled) {
            Statement info(m_db, QStringLiteral("SELECT IS_DEFERRABLE FROM KL$CONSTRAINTS WHERE CON_ID = ?1"));
            info.bindAll(conId);
            info.step();
            Constraint key;
            key.name = name;
            key.type = type;
            key.deferrable = info.text(0) == u"DEFERRABLE";
            Statement cols(
                m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = ?1 ORDER BY POSITION"));
            cols.bindAll(conId);
            while (cols.step())
                key.columns.append(cols.text(0));
            attachIndex(conId, tableId, owner, key);
        }
    }
    rebuildTable(tableId);
}

QString DdlExecutor::violationQuery(sqlite3* db, const SessionIdentity& who, qint64 conId)
{
    Statement con(db,
        QStringLiteral("SELECT C.CONSTRAINT_TYPE, C.SEARCH_CONDITION, T.STORAGE_NAME, C.TABLE_ID, R.STORAGE_NAME, "
                       "C.R_CON_ID FROM KL$CONSTRAINTS C JOIN KL$OBJECTS T ON T.OBJECT_ID = C.TABLE_ID LEFT JOIN "
                       "KL$CONSTRAINTS RC ON RC.CON_ID = C.R_CON_ID LEFT JOIN KL$OBJECTS R ON R.OBJECT_ID = "
                       "RC.TABLE_ID WHERE C.CON_ID = ?1"));
    con.bindAll(conId);
    if (!con.step())
        return {};
    const QString type = con.text(0);
    const QString table = quoteName(con.text(2));
    auto columnsOf = [db](qint64 id) {
        Statement s(db, QStringLiteral("SELECT COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = ?1 ORDER BY POSITION"));
        s.bindAll(id);
        QStringList list;
        while (s.step())
            list.append(quoteName(s.text(0)));
        return list;
    };
    const QStringList columns = columnsOf(conId);
    if (type == u"C") {
        const QString condition = con.text(1);
        Catalog catalog(db);
        std::vector<OutputColumn> tableColumns;
        for (const ColumnDef& c : catalog.columns(con.integer(3)))
            tableColumns.push_back({ c.name, c.type });
        TokenStream in(condition, tokenize(condition));
        QueryParser parser(in);
        const ExprPtr e = parser.parseExpr();
        const QString sql = Translator(catalog, who, condition).expression(*e, tableColumns);
        return QStringLiteral("SELECT 1 FROM %1 WHERE NOT (%2) LIMIT 1").arg(table, sql);
    }
    if (type == u"R") {
        const QStringList parentColumns = columnsOf(con.integer(5));
        QStringList present;
        QStringList match;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            present.append(QStringLiteral("C.%1 IS NOT NULL").arg(columns[i]));
            match.append(QStringLiteral("P.%1 = C.%2").arg(parentColumns.value(i), columns[i]));
        }
        return QStringLiteral("SELECT 1 FROM %1 AS C WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 AS P WHERE %4) LIMIT 1")
            .arg(table, present.join(QStringLiteral(" AND ")), quoteName(con.text(4)),
                match.join(QStringLiteral(" AND ")));
    }
    // Rows whose keys are all NULL may repeat; GROUP BY takes NULLs as equal, as the key does for the others.
    QStringList present;
    for (const QString& c : columns)
        present.append(c + QStringLiteral(" IS NOT NULL"));
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING COUNT(*) > 1 LIMIT 1")
        .arg(table, present.join(QStringLiteral(" OR ")), columns.join(QStringLiteral(", ")));
}

void DdlExecutor::validateConstraints(qint64 tableId)
{
    // Each enabled and validated check and foreign key holds for every row, else the statement fails naming it.
    Statement cons(m_db,
        QStringLiteral("SELECT CON_ID, OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION FROM KL$CONSTRAINTS "
                       "WHERE TABLE_ID = ?1 AND STATUS = 'ENABLED' AND VALIDATED = 'VALIDATED' AND CONSTRAINT_TYPE "
                       "IN ('C','R') ORDER BY CON_ID"));
    cons.bindAll(tableId);
    std::vector<std::tuple<qint64, QString, QString>> list;
    while (cons.step()) {
        if (cons.text(3) == u"C" && isNotNullCondition(cons.text(4)))
            continue;
        list.emplace_back(cons.integer(0), cons.text(1) + u'.' + cons.text(2), cons.text(3));
    }
    cons = Statement();
    for (const auto& [conId, name, type] : list) {
        Statement probe(m_db, violationQuery(m_db, m_state.who, conId));
        if (probe.step())
            raise(type == u"C" ? ora::kCannotValidateCheck : ora::kCannotValidateParentKeys, { name });
    }
}

void DdlExecutor::checkDeferredConstraints(sqlite3* db, const SessionIdentity& who, StatementCache& statements)
{
    // Asked at every commit: the list's statement is prepared once.
    const QString listSql
        = QStringLiteral("SELECT CON_ID, OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE FROM KL$CONSTRAINTS WHERE DEFERRED = "
                         "'DEFERRED' AND STATUS = 'ENABLED' ORDER BY CON_ID");
    Statement& cons = statements[listSql];
    if (!cons.handle())
        cons = Statement(db, listSql);
    cons.reset();
    std::vector<NamedConstraint> list;
    while (cons.step())
        list.push_back({ cons.integer(0), cons.text(1) + u'.' + cons.text(2), cons.text(3) });
    cons.reset();
    if (const auto broken = firstBroken(db, who, list))
        throw DatabaseError(ora::kTransactionRolledBack,
            oraText(ora::kTransactionRolledBack)
                + QStringLiteral("\nORA-%1: ").arg(broken->first, 5, 10, QLatin1Char('0'))
                + oraText(broken->first, { broken->second }));
}

void DdlExecutor::checkConstraints(sqlite3* db, const SessionIdentity& who, const QList<qint64>& conIds)
{
    std::vector<NamedConstraint> list;
    Statement cons(
        db, QStringLiteral("SELECT OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE FROM KL$CONSTRAINTS WHERE CON_ID = ?1"));
    for (const qint64 conId : conIds) {
        cons.reset();
        cons.bindAll(conId);
        if (cons.step())
            list.push_back({ conId, cons.text(0) + u'.' + cons.text(1), cons.text(2) });
    }
    cons = Statement();
    if (const auto broken = firstBroken(db, who, list))
        raise(broken->first, { broken->second });
}

std::optional<std::pair<int, QString>> DdlExecutor::firstBroken(
    sqlite3* db, const SessionIdentity& who, const std::vector<NamedConstraint>& constraints)
{
    for (const NamedConstraint& c : constraints) {
        Statement probe(db, violationQuery(db, who, c.conId));
        if (!probe.step())
            continue;
        const int code = c.type == u"C" ? ora::kCheckConstraintViolated
            : c.type == u"R"            ? ora::kParentKeyNotFound
                                        : ora::kUniqueConstraintViolated;
        return std::make_pair(code, c.name);
    }
    return std::nullopt;
}

QString DdlExecutor::uniqueConstraintName(sqlite3* db, const QString& sqliteMessage)
{
    // "UNIQUE constraint failed: OWNER.TABLE.COL1, OWNER.TABLE.COL2"; "index 'NAME'" for an index on expressions.
    const QString failed = sqliteMessage.section(u':', 1).trimmed();
    if (failed.startsWith(QStringLiteral("index '"))) {
        // The key the index keeps, else the index itself; the engine's own index of a key is named after it.
        const QString index = indexOfNullKeys(failed.section(u'\'', 1, 1));
        if (index.endsWith(QStringLiteral("$KEY")))
            return index.chopped(4);
        Statement named(db,
            QStringLiteral("SELECT COALESCE((SELECT C.OWNER || '.' || C.CONSTRAINT_NAME FROM KL$CONSTRAINTS C WHERE "
                           "C.INDEX_ID = O.OBJECT_ID AND C.CONSTRAINT_TYPE IN ('P','U') AND C.STATUS = 'ENABLED'), "
                           "O.OWNER || '.' || O.OBJECT_NAME) FROM KL$OBJECTS O WHERE O.STORAGE_NAME = ?1 AND "
                           "O.OBJECT_TYPE = 'INDEX'"));
        named.bindAll(index);
        return named.step() ? named.text(0) : index;
    }
    QString storage;
    QStringList columns;
    for (const QString& item : failed.split(QStringLiteral(", "))) {
        storage = item.section(u'.', 0, -2);
        columns.append(item.section(u'.', -1));
    }
    Statement keys(db,
        QStringLiteral("SELECT C.OWNER, C.CONSTRAINT_NAME, (SELECT GROUP_CONCAT(COLUMN_NAME, ',') FROM (SELECT "
                       "COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = C.CON_ID ORDER BY POSITION)) FROM "
                       "KL$CONSTRAINTS C JOIN KL$OBJECTS T ON T.OBJECT_ID = C.TABLE_ID WHERE T.STORAGE_NAME = ?1 "
                       "AND C.CONSTRAINT_TYPE IN ('P','U') AND C.STATUS = 'ENABLED'"));
    keys.bindAll(storage);
    while (keys.step()) {
        if (keys.text(2) == columns.join(u','))
            return keys.text(0) + u'.' + keys.text(1);
    }
    Statement s(db,
        QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, (SELECT GROUP_CONCAT(COLUMN_NAME, ',') FROM (SELECT COLUMN_NAME "
                       "FROM KL$IND_COLUMNS WHERE INDEX_ID = I.OBJECT_ID ORDER BY POSITION)) FROM KL$INDEXES I JOIN "
                       "KL$OBJECTS O ON O.OBJECT_ID = I.OBJECT_ID JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID WHERE "
                       "T.STORAGE_NAME = ?1 AND I.UNIQUENESS = 'UNIQUE'"));
    s.bindAll(storage);
    while (s.step()) {
        if (s.text(2) == columns.join(u','))
            return s.text(0) + u'.' + s.text(1);
    }
    return storage;
}

} // namespace platform::db::embedded
