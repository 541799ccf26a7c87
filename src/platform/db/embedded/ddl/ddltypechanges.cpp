// Changes to object and collection types in use: ALTER TYPE, whose changes reach the subtypes, the columns and
// object tables that hold the type's values and the values they hold, and DROP TYPE ... FORCE.

#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/usertypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>

namespace platform::db::embedded {

namespace {

// Where each attribute of an object type's values comes from after a change: the index of the attribute in the
// values stored before it, or -1 for an attribute the values did not have.
using Layouts = QHash<QString, std::vector<int>>;

QJsonValue relaidOut(const QJsonValue& value, const Layouts& layouts)
{
    if (value.isArray()) {
        QJsonArray items;
        for (const QJsonValue& item : value.toArray())
            items.append(relaidOut(item, layouts));
        return items;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    const QJsonArray old = object.value(QStringLiteral("v")).toArray();
    const auto layout = layouts.constFind(object.value(QStringLiteral("t")).toString());
    if (layout == layouts.cend()) {
        object.insert(QStringLiteral("v"), relaidOut(old, layouts));
        return object;
    }
    QJsonArray items;
    for (const int from : *layout)
        items.append(from < 0 || from >= old.size() ? QJsonValue() : relaidOut(old.at(from), layouts));
    object.insert(QStringLiteral("v"), items);
    return object;
}

// A type whose values hold none of the changed attributes keeps its layout out of the list.
Layouts layoutsOf(const QHash<QString, QStringList>& before, const QHash<QString, QStringList>& after)
{
    Layouts layouts;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QStringList& old = before.value(it.key());
        if (old == it.value())
            continue;
        std::vector<int>& layout = layouts[it.key()];
        for (const QString& attribute : it.value())
            layout.push_back(int(old.indexOf(attribute)));
    }
    return layouts;
}

enum class DependantHandling { Unsaid, Invalidate, Cascade };

// INVALIDATE | CASCADE [[NOT] INCLUDING TABLE DATA | CONVERT TO SUBSTITUTABLE] [FORCE] [EXCEPTIONS INTO table].
// Stored values always take the new layout: reading them gives the same objects either way.
DependantHandling readDependantHandling(TokenStream& in, QueryParser& parser)
{
    if (in.acceptWord(u"INVALIDATE"))
        return DependantHandling::Invalidate;
    if (!in.acceptWord(u"CASCADE"))
        return DependantHandling::Unsaid;
    if (in.acceptWords({ "CONVERT", "TO" }))
        in.expectWord(u"SUBSTITUTABLE");
    else if (in.acceptWord(u"NOT") || in.peekWord(u"INCLUDING")) {
        for (const char16_t* word : { u"INCLUDING", u"TABLE", u"DATA" })
            in.expectWord(word);
    }
    in.acceptWord(u"FORCE");
    if (in.acceptWord(u"EXCEPTIONS")) {
        in.expectWord(u"INTO");
        parser.parseDottedName();
    }
    return DependantHandling::Cascade;
}

bool endsClause(const TokenStream& in)
{
    return in.atEnd() || in.peekSymbol(u",") || in.peekSymbol(u";") || in.peekWord(u"CASCADE")
        || in.peekWord(u"INVALIDATE");
}

// What the head says of a method to drop: enough to find it among the type's methods.
struct MethodSignature
{
    QString name;
    int parameters = 0; // SELF included
};

MethodSignature readMethodSignature(TokenStream& in)
{
    while (in.acceptWord(u"NOT") || in.acceptWord(u"FINAL") || in.acceptWord(u"INSTANTIABLE")
        || in.acceptWord(u"OVERRIDING") || in.acceptWord(u"MAP") || in.acceptWord(u"ORDER")) { }
    const bool selfFirst = in.acceptWord(u"MEMBER") || in.peekWord(u"CONSTRUCTOR");
    if (!selfFirst && !in.acceptWord(u"CONSTRUCTOR"))
        in.expectWord(u"STATIC");
    in.acceptWord(u"CONSTRUCTOR");
    if (!in.acceptWord(u"FUNCTION"))
        in.expectWord(u"PROCEDURE");
    MethodSignature signature { in.expectName(), selfFirst ? 1 : 0 };
    if (in.acceptSymbol(u"(")) {
        if (in.peekWord(u"SELF"))
            --signature.parameters;
        ++signature.parameters;
        for (int depth = 0; depth > 0 || !in.peekSymbol(u")");) {
            const Token& t = in.take();
            depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
            signature.parameters += depth == 0 && t.isSymbol(u",") ? 1 : 0;
        }
        in.expectSymbol(u")");
    }
    while (!endsClause(in))
        in.take(); // RETURN type, DETERMINISTIC ...
    return signature;
}

QHash<QString, QStringList> attributesOf(sqlite3* db, const QStringList& types)
{
    QHash<QString, QStringList> attributes;
    for (const QString& type : types) {
        if (const std::optional<UserType> t = findUserType(db, type))
            attributes.insert(type, t->attributeNames);
    }
    return attributes;
}

} // namespace

void DdlExecutor::alterType(TokenStream& in, QueryParser& parser, qint64 id, const QString& owner, const QString& name)
{
    if (in.acceptWord(u"REPLACE")) {
        // A type nothing uses is declared anew, as CREATE OR REPLACE TYPE would.
        if (typeHasDependants(owner, name))
            raise(ora::kTypeHasDependants);
        const QString unit = owner == m_state.who.schema ? name : quoteName(owner) + u'.' + quoteName(name);
        TokenStream replacement(
            QStringLiteral("CREATE OR REPLACE TYPE %1 %2").arg(unit, in.sql().mid(in.peek().pos).trimmed()));
        run(replacement);
        return;
    }
    const QString declaration = owner + u'.' + name;
    const std::optional<UserType> type = findUserType(m_db, declaration);
    if (!type || isIncompleteType(id))
        raise(ora::kAlteredTypeHasErrors);
    const QStringList family = typeFamily(m_db, declaration);
    const QHash<QString, QStringList> attributesBefore = attributesOf(m_db, family);
    const auto attributeRow = [this, id](const QString& attribute) {
        Statement s(m_db,
            QStringLiteral("SELECT ATTR_NO, INHERITED, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE, "
                           "CHAR_USED FROM KL$TYPE_ATTRS WHERE OBJECT_ID = ?1 AND ATTR_NAME = ?2"));
        s.bindAll(id, attribute);
        return s;
    };
    const auto closeGap = [this, id](const char* table, const char* key, qint64 removed) {
        execSql(m_db,
            QStringLiteral("UPDATE %1 SET %2 = -%2 WHERE OBJECT_ID = %3 AND %2 > %4; UPDATE %1 SET %2 = -%2 - 1 "
                           "WHERE OBJECT_ID = %3 AND %2 < 0")
                .arg(QString::fromLatin1(table), QString::fromLatin1(key))
                .arg(id)
                .arg(removed));
    };
    QSet<QString> widened;
    bool subtypesChange = false;
    do {
        if (in.acceptWord(u"ADD") || in.peekWord(u"DROP")) {
            const bool add = !in.acceptWord(u"DROP");
            if (type->collection)
                raise(ora::kAlteredTypeHasErrors);
            subtypesChange = true;
            if (in.acceptWord(u"ATTRIBUTE")) {
                const bool list = in.acceptSymbol(u"(");
                do {
                    const QString attribute = in.expectName();
                    if (add) {
                        for (const QString& t : family) {
                            if (attributesOf(m_db, { t }).value(t).contains(attribute))
                                raise(ora::kAlteredTypeHasErrors);
                        }
                        const TypeColumns c = readType(in, parser);
                        Statement attr(m_db,
                            QStringLiteral(
                                "INSERT INTO KL$TYPE_ATTRS(OBJECT_ID, ATTR_NO, ATTR_NAME, ATTR_TYPE_MOD, "
                                "ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE, CHAR_USED, INHERITED) "
                                "SELECT ?1, COUNT(*) + 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'NO' FROM KL$TYPE_ATTRS "
                                "WHERE OBJECT_ID = ?1"));
                        attr.bindAll(
                            id, attribute, c.modifier, c.owner, c.name, c.length, c.precision, c.scale, c.charUsed);
                        attr.exec();
                    } else {
                        Statement existing = attributeRow(attribute);
                        if (!existing.step() || existing.text(1) == u"YES")
                            raise(ora::kAlteredTypeHasErrors);
                        const qint64 number = existing.integer(0);
                        existing = Statement();
                        Statement del(
                            m_db, QStringLiteral("DELETE FROM KL$TYPE_ATTRS WHERE OBJECT_ID = ?1 AND ATTR_NO = ?2"));
                        del.bindAll(id, number);
                        del.exec();
                        closeGap("KL$TYPE_ATTRS", "ATTR_NO", number);
                    }
                } while (list && in.acceptSymbol(u","));
                if (list)
                    in.expectSymbol(u")");
                continue;
            }
            Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM KL$TYPE_METHODS WHERE OBJECT_ID = ?1"));
            count.bindAll(id);
            count.step();
            const int methods = int(count.integer(0));
            count = Statement();
            if (add) {
                recordMethod(id, methods + 1, in, parser);
                while (!endsClause(in))
                    in.take(); // DETERMINISTIC, PARALLEL_ENABLE ...
            } else {
                const MethodSignature signature = readMethodSignature(in);
                Statement m(m_db,
                    QStringLiteral("SELECT METHOD_NO, INHERITED FROM KL$TYPE_METHODS WHERE OBJECT_ID = ?1 AND "
                                   "METHOD_NAME = ?2 AND PARAMETERS = ?3 ORDER BY INHERITED LIMIT 1"));
                m.bindAll(id, signature.name, signature.parameters);
                if (!m.step() || m.text(1) == u"YES")
                    raise(ora::kAlteredTypeHasErrors);
                const qint64 number = m.integer(0);
                m = Statement();
                for (const char* table : { "KL$METHOD_PARAMS", "KL$METHOD_RESULTS", "KL$TYPE_METHODS" }) {
                    execSql(m_db,
                        QStringLiteral("DELETE FROM %1 WHERE OBJECT_ID = %2 AND METHOD_NO = %3")
                            .arg(QString::fromLatin1(table))
                            .arg(id)
                            .arg(number));
                    closeGap(table, "METHOD_NO", number);
                }
            }
            execSql(m_db,
                QStringLiteral("UPDATE KL$TYPES SET METHODS = METHODS + %2, LOCAL_METHODS = LOCAL_METHODS + %2 "
                               "WHERE OBJECT_ID = %1")
                    .arg(id)
                    .arg(add ? 1 : -1));
        } else if (in.acceptWord(u"MODIFY")) {
            if (in.acceptWord(u"LIMIT")) {
                const qint64 limit = in.take().text.toLongLong();
                if (!type->upperBound || limit <= *type->upperBound)
                    raise(ora::kAlteredTypeHasErrors);
                Statement s(m_db, QStringLiteral("UPDATE KL$COLL_TYPES SET UPPER_BOUND = ?1 WHERE OBJECT_ID = ?2"));
                s.bindAll(limit, id);
                s.exec();
                continue;
            }
            const bool element = in.acceptWords({ "ELEMENT", "TYPE" });
            if (element != type->collection || (!element && !in.acceptWord(u"ATTRIBUTE")))
                raise(ora::kAlteredTypeHasErrors);
            const bool list = !element && in.acceptSymbol(u"(");
            do {
                Statement existing = element ? Statement(m_db,
                                         QStringLiteral("SELECT 0, 'NO', ELEM_TYPE_OWNER, ELEM_TYPE_NAME, "
                                                        "LENGTH, PRECISION, SCALE, CHAR_USED FROM "
                                                        "KL$COLL_TYPES WHERE OBJECT_ID = ?1"))
                                             : attributeRow(in.peek().text);
                if (element)
                    existing.bindAll(id);
                const QString attribute = element ? QString() : in.expectName();
                const TypeColumns c = readType(in, parser);
                // Only a wider type of the same kind: a longer text or raw, a number of more digits.
                const auto atLeast = [&](int column, const QVariant& wider) {
                    return existing.isNull(column) ? wider.isNull()
                                                   : !wider.isNull() && wider.toLongLong() >= existing.integer(column);
                };
                if (!existing.step() || existing.text(1) == u"YES" || !existing.isNull(2)
                    || existing.text(3) != c.name.toString() || !atLeast(4, c.length) || !atLeast(5, c.precision)
                    || !atLeast(6, c.scale) || existing.text(7) != c.charUsed.toString())
                    raise(ora::kAlteredTypeHasErrors);
                existing = Statement();
                Statement s(m_db,
                    element ? QStringLiteral("UPDATE KL$COLL_TYPES SET LENGTH = ?1, PRECISION = ?2, SCALE = ?3 "
                                             "WHERE OBJECT_ID = ?4")
                            : QStringLiteral("UPDATE KL$TYPE_ATTRS SET LENGTH = ?1, PRECISION = ?2, SCALE = ?3 WHERE "
                                             "OBJECT_ID = ?4 AND ATTR_NAME = ?5"));
                if (element)
                    s.bindAll(c.length, c.precision, c.scale, id);
                else
                    s.bindAll(c.length, c.precision, c.scale, id, attribute);
                s.exec();
                if (!element) {
                    widened.insert(attribute);
                    subtypesChange = true;
                }
            } while (list && in.acceptSymbol(u","));
            if (list)
                in.expectSymbol(u")");
        } else {
            const bool negated = in.acceptWord(u"NOT");
            const bool final = in.acceptWord(u"FINAL");
            if (!final)
                in.expectWord(u"INSTANTIABLE", ora::kMissingOrInvalidOption);
            if (final && !negated && family.size() > 1)
                raise(ora::kCannotMakeFinalWithSubtypes);
            if (!final && negated) {
                Statement tables(m_db,
                    QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE DATA_TYPE = ?1 UNION ALL SELECT 1 FROM "
                                   "KL$OBJECT_ROWS WHERE TYPE_OWNER || '.' || TYPE_NAME = ?1"));
                tables.bindAll(declaration);
                if (tables.step())
                    raise(ora::kCannotMakeNotInstantiableWithTables);
            }
            Statement s(m_db,
                QStringLiteral("UPDATE KL$TYPES SET %1 = ?1 WHERE OBJECT_ID = ?2")
                    .arg(final ? QStringLiteral("FINAL") : QStringLiteral("INSTANTIABLE")));
            s.bindAll(negated ? QStringLiteral("NO") : QStringLiteral("YES"), id);
            s.exec();
        }
    } while (in.acceptSymbol(u","));
    const DependantHandling handling = readDependantHandling(in, parser);
    in.acceptSymbol(u";");
    in.expectEnd();
    if (handling == DependantHandling::Unsaid && typeHasDependants(owner, name))
        raise(ora::kCascadeOrInvalidateNeeded);
    Statement attributes(m_db, QStringLiteral("SELECT COUNT(*) FROM KL$TYPE_ATTRS WHERE OBJECT_ID = ?1"));
    attributes.bindAll(id);
    attributes.step();
    if (!type->collection && attributes.integer(0) == 0)
        raise(ora::kAlteredTypeHasErrors);
    attributes = Statement();

    // The subtypes take the change, then the object tables and the stored values of every type changed.
    if (subtypesChange) {
        std::function<void(qint64)> passDown = [&](qint64 supertype) {
            Statement subtypes(m_db,
                QStringLiteral("SELECT O.OBJECT_ID FROM KL$TYPES T JOIN KL$OBJECTS O ON O.OBJECT_ID = T.OBJECT_ID "
                               "JOIN KL$OBJECTS S ON S.OWNER = T.SUPERTYPE_OWNER AND S.OBJECT_NAME = T.SUPERTYPE_NAME "
                               "AND S.OBJECT_TYPE = 'TYPE' WHERE S.OBJECT_ID = ?1"));
            subtypes.bindAll(supertype);
            std::vector<qint64> ids;
            while (subtypes.step())
                ids.push_back(subtypes.integer(0));
            for (const qint64 subtype : ids) {
                inheritMembers(subtype, supertype);
                passDown(subtype);
            }
        };
        passDown(id);
    }
    const QHash<QString, QStringList> attributesAfter = attributesOf(m_db, family);
    for (const QString& member : family)
        followingTables(member, attributesBefore.value(member), attributesAfter.value(member), widened);
    const Layouts layouts = layoutsOf(attributesBefore, attributesAfter);
    if (!layouts.isEmpty()) {
        Statement columns(m_db,
            QStringLiteral(
                "WITH RECURSIVE D(OWNER, NAME) AS (SELECT ?1, ?2 UNION SELECT O.OWNER, O.OBJECT_NAME FROM KL$OBJECTS O "
                "JOIN D WHERE O.OBJECT_TYPE = 'TYPE' AND (EXISTS (SELECT 1 FROM KL$TYPE_ATTRS A WHERE A.OBJECT_ID = "
                "O.OBJECT_ID AND A.ATTR_TYPE_OWNER = D.OWNER AND A.ATTR_TYPE_NAME = D.NAME AND A.ATTR_TYPE_MOD IS "
                "NULL) OR EXISTS (SELECT 1 FROM KL$COLL_TYPES C WHERE C.OBJECT_ID = O.OBJECT_ID AND "
                "C.ELEM_TYPE_OWNER = D.OWNER AND C.ELEM_TYPE_NAME = D.NAME AND C.ELEM_TYPE_MOD IS NULL) OR EXISTS "
                "(SELECT 1 FROM KL$TYPES T WHERE T.OBJECT_ID = O.OBJECT_ID AND T.SUPERTYPE_OWNER = D.OWNER AND "
                "T.SUPERTYPE_NAME = D.NAME))) SELECT T.STORAGE_NAME, C.COLUMN_NAME FROM KL$COLUMNS C JOIN KL$OBJECTS T "
                "ON T.OBJECT_ID = C.OBJECT_ID JOIN D ON C.DATA_TYPE = D.OWNER || '.' || D.NAME WHERE T.OBJECT_TYPE = "
                "'TABLE'"));
        columns.bindAll(owner, name);
        std::vector<std::pair<QString, QString>> stored;
        while (columns.step())
            stored.emplace_back(columns.text(0), columns.text(1));
        columns = Statement();
        for (const auto& [storage, column] : stored)
            relayValues(storage, column, layouts);
    }
    // Object views of the changed types no longer match them; the units that use them compile again.
    const bool invalidate = handling == DependantHandling::Invalidate;
    for (const QString& member : family) {
        Statement views(m_db,
            QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_TYPE = 'VIEW' AND OBJECT_ID IN "
                           "(SELECT OBJECT_ID FROM KL$OBJECT_ROWS WHERE TYPE_OWNER || '.' || TYPE_NAME = ?1)"));
        views.bindAll(member);
        views.exec();
        if (invalidate && member != declaration) {
            Statement subtype(m_db,
                QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OWNER || '.' || OBJECT_NAME = ?1 AND "
                               "OBJECT_TYPE = 'TYPE'"));
            subtype.bindAll(member);
            subtype.exec();
        }
    }
    if (invalidate) {
        Statement users(m_db,
            QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_TYPE = 'TYPE' AND OBJECT_ID IN "
                           "(SELECT OBJECT_ID FROM KL$TYPE_ATTRS WHERE ATTR_TYPE_OWNER = ?1 AND ATTR_TYPE_NAME = ?2 "
                           "UNION SELECT OBJECT_ID FROM KL$COLL_TYPES WHERE ELEM_TYPE_OWNER = ?1 AND ELEM_TYPE_NAME = "
                           "?2) AND NOT (OWNER = ?1 AND OBJECT_NAME = ?2)"));
        users.bindAll(owner, name);
        users.exec();
    }
    keepAlteration(id, in.sql());
    touch(id);
    if (const qint64 body = findObject(owner, name, QStringLiteral("TYPE BODY"))) {
        Statement s(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_ID = ?1"));
        s.bindAll(body);
        s.exec();
    }
    m_storedUnit = id;
}

void DdlExecutor::followingTables(
    const QString& type, const QStringList& before, const QStringList& after, const QSet<QString>& widened)
{
    if (before == after && widened.isEmpty())
        return;
    const std::optional<UserType> changed = findUserType(m_db, type);
    Statement tables(m_db,
        QStringLiteral("SELECT R.OBJECT_ID FROM KL$OBJECT_ROWS R JOIN KL$OBJECTS O ON O.OBJECT_ID = R.OBJECT_ID WHERE "
                       "O.OBJECT_TYPE = 'TABLE' AND R.TYPE_OWNER || '.' || R.TYPE_NAME = ?1"));
    tables.bindAll(type);
    std::vector<qint64> ids;
    while (tables.step())
        ids.push_back(tables.integer(0));
    tables = Statement();
    for (const qint64 table : ids) {
        for (const QString& attribute : before) {
            if (!after.contains(attribute))
                dropColumn(table, attribute);
        }
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (!before.contains(after[i]))
                addColumn(table, int(1000 + i), { after[i], changed->attributeTypes[i] });
            else if (widened.contains(after[i]))
                setColumnType(table, after[i], changed->attributeTypes[i]);
        }
        // The attribute columns in the type's order, ahead of any other column.
        for (qsizetype i = 0; i < after.size(); ++i) {
            Statement order(
                m_db, QStringLiteral("UPDATE KL$COLUMNS SET COLUMN_ID = ?1 WHERE OBJECT_ID = ?2 AND COLUMN_NAME = ?3"));
            order.bindAll(-1 - i, table, after[i]);
            order.exec();
        }
        execSql(m_db,
            QStringLiteral(
                "UPDATE KL$COLUMNS SET COLUMN_ID = COLUMN_ID + 100000 WHERE OBJECT_ID = %1 AND COLUMN_ID > 0; "
                "UPDATE KL$COLUMNS SET COLUMN_ID = -COLUMN_ID WHERE OBJECT_ID = %1 AND COLUMN_ID < 0")
                .arg(table));
        renumberColumns(table);
        rebuildTable(table);
    }
}

void DdlExecutor::relayValues(
    const QString& storage, const QString& column, const QHash<QString, std::vector<int>>& layouts)
{
    Statement read(m_db,
        QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL").arg(quoteName(column), quoteName(storage)));
    std::vector<std::pair<qint64, QString>> values;
    while (read.step())
        values.emplace_back(read.integer(0), read.text(1));
    read = Statement();
    Statement write(
        m_db, QStringLiteral("UPDATE %2 SET %1 = ?1 WHERE rowid = ?2").arg(quoteName(column), quoteName(storage)));
    for (const auto& [row, text] : values) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject())
            continue;
        const QJsonValue changed = relaidOut(document.object(), layouts);
        write.reset();
        write.bindAll(QString::fromUtf8(QJsonDocument(changed.toObject()).toJson(QJsonDocument::Compact)), row);
        write.exec();
    }
}

void DdlExecutor::keepAlteration(qint64 typeId, const QString& statement)
{
    // The type's source keeps each ALTER TYPE after its CREATE TYPE, as the catalog shows it.
    QString text = statement.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    execSql(m_db,
        QStringLiteral("UPDATE KL$SOURCE SET TEXT = TEXT || char(10) WHERE OBJECT_ID = %1 AND LINE = (SELECT MAX(LINE) "
                       "FROM KL$SOURCE WHERE OBJECT_ID = %1) AND TEXT NOT LIKE '%' || char(10)")
            .arg(typeId));
    const QStringList lines = text.split(u'\n');
    Statement add(m_db,
        QStringLiteral("INSERT INTO KL$SOURCE(OBJECT_ID, LINE, TEXT) SELECT ?1, MAX(LINE) + 1, ?2 FROM KL$SOURCE "
                       "WHERE OBJECT_ID = ?1"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        add.reset();
        add.bindAll(typeId, i + 1 < lines.size() ? line + u'\n' : line);
        add.exec();
    }
}

void DdlExecutor::dropTypeInUse(const QString& owner, const QString& name)
{
    const QString declaration = owner + u'.' + name;
    Statement objectTables(m_db,
        QStringLiteral("SELECT 1 FROM KL$OBJECT_ROWS R JOIN KL$OBJECTS O ON O.OBJECT_ID = R.OBJECT_ID WHERE "
                       "O.OBJECT_TYPE = 'TABLE' AND R.TYPE_OWNER = ?1 AND R.TYPE_NAME = ?2"));
    objectTables.bindAll(owner, name);
    if (objectTables.step())
        raiseUnimplemented(QStringLiteral("DROP TYPE ... FORCE of the type of an object table"));
    objectTables = Statement();
    // Columns of the type become unusable: they leave their tables.
    Statement columns(m_db,
        QStringLiteral("SELECT C.OBJECT_ID, C.COLUMN_NAME, (SELECT COUNT(*) FROM KL$COLUMNS A WHERE A.OBJECT_ID = "
                       "C.OBJECT_ID AND A.DATA_TYPE <> ?1) FROM KL$COLUMNS C JOIN KL$OBJECTS T ON T.OBJECT_ID = "
                       "C.OBJECT_ID WHERE T.OBJECT_TYPE = 'TABLE' AND C.DATA_TYPE = ?1"));
    columns.bindAll(declaration);
    std::vector<std::pair<qint64, QString>> unusable;
    while (columns.step()) {
        if (columns.integer(2) == 0)
            raiseUnimplemented(QStringLiteral("DROP TYPE ... FORCE of the type of every column of a table"));
        unusable.emplace_back(columns.integer(0), columns.text(1));
    }
    columns = Statement();
    QSet<qint64> tables;
    for (const auto& [table, column] : unusable) {
        dropColumn(table, column);
        tables.insert(table);
    }
    for (const qint64 table : tables) {
        renumberColumns(table);
        rebuildTable(table);
    }
    // The types built on it stay, INVALID.
    Statement users(m_db,
        QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_TYPE = 'TYPE' AND OBJECT_ID IN (SELECT "
                       "OBJECT_ID FROM KL$TYPE_ATTRS WHERE ATTR_TYPE_OWNER = ?1 AND ATTR_TYPE_NAME = ?2 UNION SELECT "
                       "OBJECT_ID FROM KL$COLL_TYPES WHERE ELEM_TYPE_OWNER = ?1 AND ELEM_TYPE_NAME = ?2 UNION SELECT "
                       "OBJECT_ID FROM KL$TYPES WHERE SUPERTYPE_OWNER = ?1 AND SUPERTYPE_NAME = ?2) AND NOT (OWNER = "
                       "?1 AND OBJECT_NAME = ?2)"));
    users.bindAll(owner, name);
    users.exec();
}

} // namespace platform::db::embedded
