#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

// A dimension names levels (key columns of a table), the hierarchies that roll one level up into the next and the
// attributes a level determines. The catalog keeps them as the statements gave them; the dictionary shows them.

namespace platform::db::embedded {

namespace {

using ddlsupport::refuse;
using ddlsupport::StatementError;

constexpr int kDimensionNamespace = 23;

// Oracle's errors of dimension statements.
constexpr StatementError kDimensionDoesNotExist { 30333, "dimension does not exist" };
constexpr StatementError kDroppedLevelHasReferences { 30341, "dropped level has references" };
constexpr StatementError kLevelNotInDimension { 30342, "referenced level is not defined in this dimension" };
constexpr StatementError kLevelNameNotUnique { 30343, "level name is not unique within this dimension" };
constexpr StatementError kJoinKeyColumnCount { 30344,
    "number of child cols different from number of parent level cols" };
constexpr StatementError kHierarchyNameNotUnique { 30346, "hierarchy name must be unique within a dimension" };
constexpr StatementError kHierarchyDoesNotExist { 30350, "specified dimension hierarchy does not exist" };

struct Level
{
    QString name;
    QString tableOwner;
    QString tableName;
    QStringList columns;
    bool skipWhenNull = false;
};

struct JoinKey
{
    QStringList columns;
    QString parent;
};

struct Hierarchy
{
    QString name;
    QStringList levels; // the most detailed first
    std::vector<JoinKey> joinKeys;
};

struct Attribute
{
    QString name;
    QString level;
    QStringList columns;
};

QString jsonText(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonArray jsonArray(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QStringList names(const QJsonArray& array)
{
    QStringList out;
    for (const QJsonValue& v : array)
        out.append(v.toString());
    return out;
}

// What one dimension holds.
struct DimensionModel
{
    std::vector<Level> levels;
    std::vector<Hierarchy> hierarchies;
    std::vector<Attribute> attributes;

    const Level* level(const QString& name) const
    {
        for (const Level& l : levels) {
            if (l.name == name)
                return &l;
        }
        return nullptr;
    }

    // ORA-30343 for a level named twice, ORA-30346 for a hierarchy named twice, ORA-30342 for a hierarchy or
    // attribute of a level the dimension does not have, ORA-30344 for a join key of another width than its parent
    // level's key.
    void check() const
    {
        QSet<QString> seen;
        for (const Level& l : levels) {
            if (seen.contains(l.name))
                refuse(kLevelNameNotUnique);
            seen.insert(l.name);
        }
        QSet<QString> hierarchyNames;
        for (const Hierarchy& h : hierarchies) {
            if (hierarchyNames.contains(h.name))
                refuse(kHierarchyNameNotUnique);
            hierarchyNames.insert(h.name);
            for (const QString& name : h.levels) {
                if (!level(name))
                    refuse(kLevelNotInDimension);
            }
            for (const JoinKey& key : h.joinKeys) {
                const Level* parent = level(key.parent);
                if (!parent || !h.levels.contains(key.parent))
                    refuse(kLevelNotInDimension);
                if (parent->columns.size() != key.columns.size())
                    refuse(kJoinKeyColumnCount);
            }
        }
        for (const Attribute& a : attributes) {
            if (!level(a.level))
                refuse(kLevelNotInDimension);
        }
    }

    static DimensionModel load(sqlite3* db, qint64 id)
    {
        DimensionModel m;
        Statement levels(db,
            QStringLiteral("SELECT LEVEL_NAME, TABLE_OWNER, TABLE_NAME, COLUMNS, SKIP_WHEN_NULL FROM KL$DIM_LEVELS "
                           "WHERE OBJECT_ID = ?1 ORDER BY LEVEL_NO"));
        levels.bindAll(id);
        while (levels.step())
            m.levels.push_back({ levels.text(0), levels.text(1), levels.text(2), names(jsonArray(levels.text(3))),
                levels.text(4) == u"Y" });
        Statement hierarchies(db,
            QStringLiteral("SELECT HIERARCHY_NAME, LEVELS, JOIN_KEYS FROM KL$DIM_HIERARCHIES WHERE OBJECT_ID = ?1 "
                           "ORDER BY HIERARCHY_NO"));
        hierarchies.bindAll(id);
        while (hierarchies.step()) {
            Hierarchy h { hierarchies.text(0), names(jsonArray(hierarchies.text(1))), {} };
            for (const QJsonValue& key : jsonArray(hierarchies.text(2)))
                h.joinKeys.push_back(
                    { names(key.toObject().value(u"columns").toArray()), key.toObject().value(u"parent").toString() });
            m.hierarchies.push_back(std::move(h));
        }
        Statement attributes(db,
            QStringLiteral("SELECT ATTRIBUTE_NAME, LEVEL_NAME, COLUMNS FROM KL$DIM_ATTRIBUTES WHERE OBJECT_ID = ?1 "
                           "ORDER BY ATTRIBUTE_NO"));
        attributes.bindAll(id);
        while (attributes.step())
            m.attributes.push_back({ attributes.text(0), attributes.text(1), names(jsonArray(attributes.text(2))) });
        return m;
    }

    void save(sqlite3* db, qint64 id) const
    {
        erase(db, id);
        Statement level(db,
            QStringLiteral("INSERT INTO KL$DIM_LEVELS(OBJECT_ID, LEVEL_NO, LEVEL_NAME, TABLE_OWNER, TABLE_NAME, "
                           "COLUMNS, SKIP_WHEN_NULL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        int number = 0;
        for (const Level& l : levels) {
            level.reset();
            level.bindAll(id, ++number, l.name, l.tableOwner, l.tableName,
                jsonText(QJsonArray::fromStringList(l.columns)),
                l.skipWhenNull ? QStringLiteral("Y") : QStringLiteral("N"));
            level.exec();
        }
        Statement hierarchy(db,
            QStringLiteral("INSERT INTO KL$DIM_HIERARCHIES(OBJECT_ID, HIERARCHY_NO, HIERARCHY_NAME, LEVELS, "
                           "JOIN_KEYS) VALUES (?1, ?2, ?3, ?4, ?5)"));
        number = 0;
        for (const Hierarchy& h : hierarchies) {
            QJsonArray keys;
            for (const JoinKey& key : h.joinKeys)
                keys.append(
                    QJsonObject { { "columns", QJsonArray::fromStringList(key.columns) }, { "parent", key.parent } });
            hierarchy.reset();
            hierarchy.bindAll(id, ++number, h.name, jsonText(QJsonArray::fromStringList(h.levels)), jsonText(keys));
            hierarchy.exec();
        }
        Statement attribute(db,
            QStringLiteral("INSERT INTO KL$DIM_ATTRIBUTES(OBJECT_ID, ATTRIBUTE_NO, ATTRIBUTE_NAME, LEVEL_NAME, "
                           "COLUMNS) VALUES (?1, ?2, ?3, ?4, ?5)"));
        number = 0;
        for (const Attribute& a : attributes) {
            attribute.reset();
            attribute.bindAll(id, ++number, a.name, a.level, jsonText(QJsonArray::fromStringList(a.columns)));
            attribute.exec();
        }
    }

    static void erase(sqlite3* db, qint64 id)
    {
        execSql(db,
            QStringLiteral("DELETE FROM KL$DIM_LEVELS WHERE OBJECT_ID = %1; DELETE FROM KL$DIM_HIERARCHIES WHERE "
                           "OBJECT_ID = %1; DELETE FROM KL$DIM_ATTRIBUTES WHERE OBJECT_ID = %1")
                .arg(id));
    }
};

// Reads the LEVEL, HIERARCHY and ATTRIBUTE clauses of CREATE and ALTER DIMENSION.
class DimensionClauses
{
public:
    DimensionClauses(TokenStream& in, sqlite3* db, const SessionIdentity& who)
        : m_in(in)
        , m_parser(in)
        , m_catalog(db)
        , m_who(who)
    {
    }

    // One clause into the model; false when the next token starts none.
    bool read(DimensionModel& m)
    {
        if (m_in.acceptWord(u"LEVEL")) {
            m.levels.push_back(level());
            return true;
        }
        if (m_in.acceptWord(u"HIERARCHY")) {
            m.hierarchies.push_back(hierarchy());
            return true;
        }
        if (m_in.acceptWord(u"ATTRIBUTE")) {
            attributes(m);
            return true;
        }
        return false;
    }

private:
    // LEVEL name IS table.column | (table.column, ...) [SKIP WHEN NULL]
    Level level()
    {
        Level l;
        l.name = m_in.expectName();
        m_in.expectWord(u"IS");
        const bool list = m_in.acceptSymbol(u"(");
        QStringList table;
        do {
            const QStringList parts = m_parser.parseDottedName();
            if (parts.size() < 2)
                raise(ora::kInvalidIdentifier, { parts.join(u'.') });
            const QStringList owner = parts.mid(0, parts.size() - 1);
            // A level's columns are all of one table.
            if (!table.isEmpty() && owner != table)
                raise(ora::kInvalidIdentifier, { parts.join(u'.') });
            table = owner;
            l.columns.append(parts.last());
        } while (list && m_in.acceptSymbol(u","));
        if (list)
            m_in.expectSymbol(u")");
        const ObjectRef ref = m_catalog.resolve(table, m_who, QStringLiteral("SELECT"));
        if (ref.type != u"TABLE")
            raise(ora::kTableOrViewDoesNotExist);
        l.tableOwner = ref.owner;
        l.tableName = ref.name;
        checkColumns(ref, l.columns);
        l.skipWhenNull = m_in.acceptWords({ "SKIP", "WHEN", "NULL" });
        return l;
    }

    void checkColumns(const ObjectRef& table, const QStringList& columns) const
    {
        QSet<QString> known;
        for (const ColumnDef& c : m_catalog.columns(table.id))
            known.insert(c.name);
        for (const QString& c : columns) {
            if (!known.contains(c))
                raise(ora::kInvalidIdentifier, { quoteName(c) });
        }
    }

    // HIERARCHY name (level CHILD OF level ... [JOIN KEY (columns) REFERENCES level] ...)
    Hierarchy hierarchy()
    {
        Hierarchy h;
        h.name = m_in.expectName();
        m_in.expectSymbol(u"(");
        h.levels.append(m_in.expectName());
        m_in.expectWord(u"CHILD");
        m_in.expectWord(u"OF");
        h.levels.append(m_in.expectName());
        while (m_in.acceptWords({ "CHILD", "OF" }))
            h.levels.append(m_in.expectName());
        while (m_in.acceptWords({ "JOIN", "KEY" })) {
            JoinKey key;
            const bool list = m_in.acceptSymbol(u"(");
            do
                key.columns.append(m_parser.parseDottedName().last());
            while (list && m_in.acceptSymbol(u","));
            if (list)
                m_in.expectSymbol(u")");
            m_in.expectWord(u"REFERENCES");
            key.parent = m_in.expectName();
            h.joinKeys.push_back(std::move(key));
        }
        m_in.expectSymbol(u")");
        return h;
    }

    // ATTRIBUTE level DETERMINES columns, or ATTRIBUTE name LEVEL level DETERMINES columns [LEVEL ...]
    void attributes(DimensionModel& m)
    {
        const QString name = m_in.expectName();
        if (!m_in.peekWord(u"LEVEL")) {
            m.attributes.push_back({ name, name, determined() });
            return;
        }
        while (m_in.acceptWord(u"LEVEL")) {
            const QString level = m_in.expectName();
            m.attributes.push_back({ name, level, determined() });
        }
    }

    // DETERMINES column | (column, ...)
    QStringList determined()
    {
        m_in.expectWord(u"DETERMINES");
        QStringList columns;
        const bool list = m_in.acceptSymbol(u"(");
        do
            columns.append(m_parser.parseDottedName().last());
        while (list && m_in.acceptSymbol(u","));
        if (list)
            m_in.expectSymbol(u")");
        return columns;
    }

    TokenStream& m_in;
    QueryParser m_parser;
    Catalog m_catalog;
    const SessionIdentity& m_who;
};

// DROP LEVEL name [RESTRICT | CASCADE] | DROP HIERARCHY name | DROP ATTRIBUTE name [LEVEL level [COLUMN column]]
void dropClause(TokenStream& in, DimensionModel& model)
{
    auto eraseIf = [](auto& items, auto test) {
        const auto before = items.size();
        items.erase(std::remove_if(items.begin(), items.end(), test), items.end());
        return items.size() != before;
    };
    if (in.acceptWord(u"LEVEL")) {
        const QString level = in.expectName();
        const bool cascade = in.acceptWord(u"CASCADE");
        if (!cascade)
            in.acceptWord(u"RESTRICT");
        if (!eraseIf(model.levels, [&](const Level& l) { return l.name == level; }))
            refuse(kLevelNotInDimension);
        auto usesLevel = [&](const Hierarchy& h) {
            return h.levels.contains(level) || std::any_of(h.joinKeys.begin(), h.joinKeys.end(), [&](const JoinKey& k) {
                return k.parent == level;
            });
        };
        auto describesLevel = [&](const Attribute& a) { return a.level == level; };
        const bool used = std::any_of(model.hierarchies.begin(), model.hierarchies.end(), usesLevel)
            || std::any_of(model.attributes.begin(), model.attributes.end(), describesLevel);
        if (used && !cascade)
            refuse(kDroppedLevelHasReferences);
        eraseIf(model.hierarchies, usesLevel);
        eraseIf(model.attributes, describesLevel);
        return;
    }
    if (in.acceptWord(u"HIERARCHY")) {
        const QString hierarchy = in.expectName();
        if (!eraseIf(model.hierarchies, [&](const Hierarchy& h) { return h.name == hierarchy; }))
            refuse(kHierarchyDoesNotExist);
        return;
    }
    in.expectWord(u"ATTRIBUTE");
    const QString attribute = in.expectName();
    const QString level = in.acceptWord(u"LEVEL") ? in.expectName() : QString();
    const QString column = !level.isEmpty() && in.acceptWord(u"COLUMN") ? in.expectName() : QString();
    bool found = false;
    for (Attribute& a : model.attributes) {
        if (a.name != attribute || (!level.isEmpty() && a.level != level))
            continue;
        found = found || column.isEmpty() || a.columns.contains(column);
        if (!column.isEmpty())
            a.columns.removeAll(column);
    }
    if (!found)
        raise(ora::kInvalidIdentifier, { quoteName(attribute) });
    eraseIf(model.attributes, [&](const Attribute& a) {
        return a.name == attribute && (level.isEmpty() || a.level == level)
            && (column.isEmpty() || a.columns.isEmpty());
    });
}

} // namespace

qint64 DdlExecutor::existingDimension(const QStringList& parts, const QString& anyPrivilege)
{
    const auto [owner, name] = ownerAndName(parts);
    const qint64 id = findObject(owner, name, QStringLiteral("DIMENSION"));
    if (id == 0)
        refuse(kDimensionDoesNotExist);
    if (owner != m_state.who.user)
        requirePrivilege(QString(), QString(), anyPrivilege);
    return id;
}

void DdlExecutor::createDimension(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE DIMENSION"), QStringLiteral("CREATE ANY DIMENSION"));
    DimensionModel model;
    DimensionClauses clauses(in, m_db, m_state.who);
    while (clauses.read(model)) { }
    in.expectEnd();
    if (model.levels.empty())
        in.fail(ora::kMissingKeyword);
    model.check();
    const qint64 id = addObject(owner, name, QStringLiteral("DIMENSION"), kDimensionNamespace, QString());
    Statement head(m_db, QStringLiteral("INSERT INTO KL$DIMENSIONS(OBJECT_ID, REVISION) VALUES (?1, 1)"));
    head.bindAll(id);
    head.exec();
    model.save(m_db, id);
}

void DdlExecutor::alterDimension(TokenStream& in)
{
    QueryParser parser(in);
    const qint64 id = existingDimension(parser.parseDottedName(), QStringLiteral("ALTER ANY DIMENSION"));
    DimensionModel model = DimensionModel::load(m_db, id);
    if (in.acceptWord(u"COMPILE")) {
        in.expectEnd();
        model.check();
        touch(id);
        return;
    }
    DimensionClauses clauses(in, m_db, m_state.who);
    if (in.acceptWord(u"ADD")) {
        do {
            if (!clauses.read(model))
                in.fail(ora::kMissingKeyword);
        } while (in.acceptWord(u"ADD"));
    } else {
        in.expectWord(u"DROP");
        do
            dropClause(in, model);
        while (in.acceptWord(u"DROP"));
    }
    in.expectEnd();
    model.check();
    model.save(m_db, id);
    execSql(m_db, QStringLiteral("UPDATE KL$DIMENSIONS SET REVISION = REVISION + 1 WHERE OBJECT_ID = %1").arg(id));
    touch(id);
}

void DdlExecutor::dropDimension(TokenStream& in)
{
    QueryParser parser(in);
    const qint64 id = existingDimension(parser.parseDottedName(), QStringLiteral("DROP ANY DIMENSION"));
    in.expectEnd();
    DimensionModel::erase(m_db, id);
    execSql(m_db, QStringLiteral("DELETE FROM KL$DIMENSIONS WHERE OBJECT_ID = %1").arg(id));
    dropObject(id);
}

} // namespace platform::db::embedded
