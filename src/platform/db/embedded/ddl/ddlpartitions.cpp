// Partitioned tables and indexes: the PARTITION BY clause, the partition operations of ALTER TABLE and
// ALTER INDEX, and the catalog rows the partition views read. A partition's rows are those of the table whose key
// maps to it (catalog/partitioning.h), so that the operations change the catalog and delete or move rows, and
// the table's check of its key is made again.

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/inmemoryclauses.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>
#include <map>

namespace platform::db::embedded {

using ddlsupport::now;

namespace {

QString boundsJson(const QStringList& bounds)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(bounds)).toJson(QJsonDocument::Compact));
}

bool isDefaultList(const QStringList& bounds)
{
    return bounds == QStringList { QStringLiteral("DEFAULT") };
}

// Oracle's text of a DATE bound.
QString dateBoundText(const QString& literal)
{
    const QString value = literal.mid(1, 19);
    return QStringLiteral("TO_DATE(' %1', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')").arg(value);
}

QVariant orNull(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant textOrNull(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

QString sqlTextValue(const QString& literal)
{
    return literal.startsWith(u'\'')
        ? literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"))
        : literal;
}

// "(value, ...)": the Oracle text of each value (MAXVALUE and DEFAULT as words).
QStringList readValueTexts(TokenStream& in)
{
    in.expectSymbol(u"(");
    QStringList texts;
    QueryParser parser(in);
    do {
        if (in.peekWord(u"MAXVALUE") || in.peekWord(u"DEFAULT")) {
            texts.append(in.take().text);
            continue;
        }
        const qsizetype start = in.peek().pos;
        parser.parseExpr();
        texts.append(in.source(start, in.previousEnd()).trimmed());
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    return texts;
}

// "AT (values)" of a range split or "VALUES (values)" of a list split: the split point's value texts.
QStringList readSplitPoint(TokenStream& in, PartitionScheme::Method method)
{
    const bool at = in.acceptWord(u"AT");
    if (!at)
        in.expectWord(u"VALUES");
    if (at != (method == PartitionScheme::Method::Range))
        raise(at ? ora::kValuesLessThanOnList : ora::kExpectingValuesLessThan);
    return readValueTexts(in);
}

// STORE IN (tablespace, ...) at the reading position, when it stands there.
QStringList readStoreIn(TokenStream& in)
{
    QStringList tablespaces;
    if (!in.acceptWords({ "STORE", "IN" }))
        return tablespaces;
    in.expectSymbol(u"(");
    do
        tablespaces.append(in.expectName());
    while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    return tablespaces;
}

// The number of SUBPARTITIONS n.
int readPartitionCount(TokenStream& in)
{
    if (in.peek().type != TokenType::Number)
        in.fail(ora::kMissingKeyword);
    const int count = in.take().text.toInt();
    if (count < 1 || count > 1048575)
        in.fail(ora::kMissingKeyword);
    return count;
}

// A character bound (an SQLite literal) within the column's length, a number within its precision.
bool boundFitsColumn(sqlite3* db, const QString& literal, const ColumnDef& column)
{
    const OracleType type = describeType(column.type);
    if (type.charLength > 0) {
        const bool inCharacters = type.charUsed == u"C";
        Statement length(db,
            QString::fromLatin1(inCharacters ? "SELECT length(%1)" : "SELECT length(CAST(%1 AS BLOB))").arg(literal));
        length.step();
        return length.isNull(0) || length.integer(0) <= (inCharacters ? type.charLength : type.dataLength);
    }
    if (type.precision && type.dataType == u"NUMBER") {
        const double limit = std::pow(10.0, *type.precision - type.scale.value_or(0));
        Statement within(db, QStringLiteral("SELECT abs(%1) < %2").arg(literal).arg(limit, 0, 'g', 17));
        within.step();
        return within.isNull(0) || within.integer(0) != 0;
    }
    return true;
}

} // namespace

// ---- PARTITION BY --------------------------------------------------------------------------------------------------

bool DdlExecutor::readPartitioning(TokenStream& in, std::optional<PartitioningClause>& into)
{
    if (!(in.peekWord(u"PARTITION") && in.peekWord(u"BY", 1)))
        return false;
    in.take();
    in.take();
    PartitioningClause clause;
    const QString method = in.expectName();
    clause.method = method;
    if (method == u"REFERENCE") {
        readReferencePartitioning(in, clause);
        into = std::move(clause);
        return true;
    }
    if (method != u"RANGE" && method != u"LIST" && method != u"HASH")
        raiseUnimplemented(QStringLiteral("PARTITION BY ") + method);
    in.expectSymbol(u"(");
    do
        clause.keys.append(in.expectName());
    while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    readInterval(in, clause);
    readSubpartitioning(in, clause);
    if (method == u"HASH" && in.acceptWord(u"PARTITIONS")) {
        if (in.peek().type != TokenType::Number)
            in.fail(ora::kMissingKeyword);
        const int count = in.take().text.toInt();
        QStringList tablespaces;
        for (const QString& tablespace : readStoreIn(in))
            tablespaces.append(existingTablespace(tablespace));
        for (int i = 0; i < count; ++i) {
            PartitionDescription p;
            if (!tablespaces.isEmpty())
                p.attributes.tablespace = tablespaces[i % tablespaces.size()];
            clause.partitions.push_back(p);
        }
    } else {
        in.expectSymbol(u"(");
        do {
            in.expectWord(u"PARTITION");
            clause.partitions.push_back(readPartition(in, method, clause.subMethod));
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    if (clause.partitions.empty() || clause.partitions.size() > 1048575)
        in.fail(ora::kMissingKeyword);
    into = std::move(clause);
    return true;
}

void DdlExecutor::readInterval(TokenStream& in, PartitioningClause& clause)
{
    if (!in.acceptWord(u"INTERVAL"))
        return;
    if (clause.method != u"RANGE")
        in.fail(ora::kMissingOrInvalidOption);
    in.expectSymbol(u"(");
    const qsizetype start = in.peek().pos;
    QueryParser parser(in);
    const ExprPtr step = parser.parseExpr();
    clause.interval = in.source(start, in.previousEnd()).trimmed();
    in.expectSymbol(u")");
    for (const QString& tablespace : readStoreIn(in))
        clause.intervalStoreIn.append(existingTablespace(tablespace));
    // A number, NUMTOYMINTERVAL, NUMTODSINTERVAL or an interval literal of one field.
    const auto positive = [](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !(value > 0))
            raise(ora::kIntervalNotConstant);
        return value;
    };
    const auto number = [&](const Expr& e) {
        if (e.kind != Expr::Kind::Number)
            raise(ora::kIntervalNotConstant);
        return positive(e.text);
    };
    static const QHash<QString, std::pair<const char*, double>> units
        = { { "YEAR", { "MONTH", 12 } }, { "MONTH", { "MONTH", 1 } }, { "DAY", { "SECOND", 86400 } },
              { "HOUR", { "SECOND", 3600 } }, { "MINUTE", { "SECOND", 60 } }, { "SECOND", { "SECOND", 1 } } };
    const auto unitOf = [&](const QString& name, double count) {
        const auto unit = units.constFind(name.toUpper().trimmed());
        if (unit == units.constEnd())
            raise(ora::kIntervalNotConstant);
        clause.intervalUnit = QString::fromLatin1(unit->first);
        clause.intervalStep = count * unit->second;
    };
    if (step->kind == Expr::Kind::Number) {
        clause.intervalUnit = QStringLiteral("NUMBER");
        clause.intervalStep = number(*step);
    } else if (step->kind == Expr::Kind::Function && step->args.size() == 2
        && (step->text == u"NUMTOYMINTERVAL" || step->text == u"NUMTODSINTERVAL")
        && step->args[1]->kind == Expr::Kind::String) {
        unitOf(step->args[1]->text, number(*step->args[0]));
        if ((clause.intervalUnit == u"MONTH") != (step->text == u"NUMTOYMINTERVAL"))
            raise(ora::kIntervalNotConstant);
    } else if (step->kind == Expr::Kind::Interval && !step->typeText.contains(u' ')) {
        unitOf(step->typeText.section(u'(', 0, 0), positive(step->text));
    } else if (step->kind == Expr::Kind::Unary || step->kind == Expr::Kind::String) {
        raise(ora::kIntervalNotConstant);
    } else {
        raiseUnimplemented(QStringLiteral("INTERVAL (") + clause.interval + u')');
    }
    if (clause.intervalUnit != u"NUMBER" && clause.intervalStep != std::floor(clause.intervalStep))
        raiseUnimplemented(QStringLiteral("INTERVAL (") + clause.interval + u')');
}

void DdlExecutor::storeInterval(qint64 tableId, const PartitioningClause& clause)
{
    if (clause.keys.size() > 1)
        raise(ora::kIntervalKeyOfSeveralColumns);
    for (const ColumnDef& c : Catalog(m_db).columns(tableId)) {
        if (c.name != clause.keys.value(0))
            continue;
        const bool date = describeType(c.type).dataType == u"DATE";
        if (!date && describeType(c.type).dataType != u"NUMBER")
            raise(ora::kIntervalKeyType);
        if (date == (clause.intervalUnit == u"NUMBER"))
            raise(ora::kIntervalNotConstant);
    }
    for (const PartitionDescription& p : clause.partitions) {
        if (p.bounds.contains(QStringLiteral("MAXVALUE")))
            raise(ora::kMaxvalueOnInterval);
    }
    Statement s(m_db,
        QStringLiteral("UPDATE KL$PART_OBJECTS SET INTERVAL = ?2, INTERVAL_UNIT = ?3, INTERVAL_STEP = ?4, "
                       "INTERVAL_STORE_IN = ?5 WHERE OBJECT_ID = ?1"));
    s.bindAll(tableId, clause.interval, clause.intervalUnit, clause.intervalStep,
        clause.intervalStoreIn.isEmpty() ? QVariant() : QVariant(boundsJson(clause.intervalStoreIn)));
    s.exec();
}

void DdlExecutor::addIntervalPartitions(qint64 tableId)
{
    const auto scheme = PartitionScheme::load(m_db, tableId);
    if (!scheme || !scheme->interval)
        return;
    QSet<QString> existing;
    for (const PartitionScheme::Partition& p : scheme->partitions)
        existing.insert(p.bounds.value(0));
    const QString key = quoteName(scheme->keys.value(0));
    Statement needed(m_db,
        QStringLiteral("SELECT DISTINCT quote(%1) FROM %2 WHERE IFNULL(%3 >= %4, 0)")
            .arg(scheme->intervalBound(quoteName), quoteName(storageOf(tableId)), key, scheme->transitionPoint()));
    QStringList bounds;
    while (needed.step()) {
        if (!existing.contains(needed.text(0)))
            bounds.append(needed.text(0));
    }
    needed = Statement();
    if (bounds.isEmpty())
        return;
    const bool date = scheme->interval->unit != PartitionScheme::Interval::Unit::Number;
    // STORE IN: the tablespaces the interval partitions take in turn.
    Statement storeIn(m_db, QStringLiteral("SELECT INTERVAL_STORE_IN FROM KL$PART_OBJECTS WHERE OBJECT_ID = ?1"));
    storeIn.bindAll(tableId);
    storeIn.step();
    const QStringList tablespaces = QJsonDocument::fromJson(storeIn.text(0).toUtf8()).toVariant().toStringList();
    storeIn = Statement();
    qsizetype made = qsizetype(scheme->partitions.size());
    for (const QString& bound : bounds) {
        const QString name = systemPartitionName(tableId, {});
        PhysicalAttributes attributes;
        if (!tablespaces.isEmpty())
            attributes.tablespace = tablespaces[made++ % tablespaces.size()];
        insertPartition(tableId, 0, name, date ? dateBoundText(bound) : bound, { bound }, attributes, {});
        Statement mark(m_db,
            QStringLiteral("UPDATE KL$PARTITIONS SET INTERVAL = 'YES' WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
        mark.bindAll(tableId, name);
        mark.exec();
        if (scheme->composite())
            storeSubpartitions(tableId, name, {});
    }
    // Positions by bound: the range section first, then the interval partitions in key order.
    Statement order(m_db,
        QStringLiteral("SELECT PARTITION_NAME FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 ORDER BY INTERVAL = 'YES', "
                       "CASE WHEN INTERVAL = 'YES' THEN CAST(json_extract(BOUNDS, '$[0]') AS REAL) END, CASE WHEN "
                       "INTERVAL = 'YES' THEN json_extract(BOUNDS, '$[0]') END, POSITION"));
    order.bindAll(tableId);
    QStringList names;
    while (order.step())
        names.append(order.text(0));
    order = Statement();
    for (qsizetype i = 0; i < names.size(); ++i) {
        Statement s(m_db,
            QStringLiteral("UPDATE KL$PARTITIONS SET POSITION = ?3 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
        s.bindAll(tableId, names[i], i + 1);
        s.exec();
    }
    syncLocalIndexes(tableId, {});
}

void DdlExecutor::readSubpartitioning(TokenStream& in, PartitioningClause& clause)
{
    if (!(in.peekWord(u"SUBPARTITION") && in.peekWord(u"BY", 1)))
        return;
    in.take();
    in.take();
    const QString method = in.expectName();
    if (method != u"RANGE" && method != u"LIST" && method != u"HASH")
        raiseUnimplemented(QStringLiteral("SUBPARTITION BY ") + method);
    clause.subMethod = method;
    in.expectSymbol(u"(");
    do
        clause.subKeys.append(in.expectName());
    while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    if (in.acceptWord(u"SUBPARTITIONS")) {
        if (method != u"HASH")
            in.fail(ora::kMissingOrInvalidOption);
        clause.subpartitionCount = readPartitionCount(in);
        for (const QString& tablespace : readStoreIn(in))
            clause.subStoreIn.append(existingTablespace(tablespace));
    }
    if (in.acceptWords({ "SUBPARTITION", "TEMPLATE" })) {
        if (in.peek().type == TokenType::Number) {
            if (method != u"HASH")
                in.fail(ora::kMissingOrInvalidOption);
            clause.subpartitionCount = readPartitionCount(in);
        } else {
            clause.subTemplate = readSubpartitionList(in, method);
            for (const PartitionDescription& sub : clause.subTemplate) {
                if (sub.name.isEmpty())
                    in.fail(ora::kInvalidPartitionName);
            }
        }
    }
}

std::vector<DdlExecutor::PartitionDescription> DdlExecutor::readSubpartitionList(
    TokenStream& in, const QString& subMethod)
{
    std::vector<PartitionDescription> subpartitions;
    in.expectSymbol(u"(");
    do {
        in.expectWord(u"SUBPARTITION");
        subpartitions.push_back(readPartition(in, subMethod));
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    return subpartitions;
}

std::pair<DdlExecutor::PartitionDescription, DdlExecutor::PartitionDescription> DdlExecutor::readSplitInto(
    TokenStream& in, QStringView word, const QString& subMethod)
{
    in.expectWord(u"INTO");
    in.expectSymbol(u"(");
    in.expectWord(word);
    PartitionDescription first = readPartition(in, QStringLiteral("HASH"), subMethod);
    in.expectSymbol(u",");
    in.expectWord(word);
    PartitionDescription second = readPartition(in, QStringLiteral("HASH"), subMethod);
    in.expectSymbol(u")");
    return { std::move(first), std::move(second) };
}

DdlExecutor::PartitionDescription DdlExecutor::readPartition(
    TokenStream& in, const QString& method, const QString& subMethod)
{
    PartitionDescription p;
    if (!in.peekWord(u"VALUES") && in.peek().isName() && !in.peekWord(u"TABLESPACE"))
        p.name = in.expectName(ora::kInvalidPartitionName);
    if (in.acceptWord(u"VALUES")) {
        const bool lessThan = in.acceptWords({ "LESS", "THAN" });
        if (method == u"HASH" || (method == u"LIST") == lessThan)
            raise(lessThan ? ora::kValuesLessThanOnList : ora::kExpectingValuesLessThan);
        p.bounds = readValueTexts(in);
    } else if (method != u"HASH") {
        raise(method == u"LIST" ? ora::kMissingKeyword : ora::kExpectingValuesLessThan);
    }
    // The subpartitions of a composite partition, among its attributes.
    const auto subpartitionClause = [&](TokenStream& in) {
        const bool list = in.peekSymbol(u"(") && in.peekWord(u"SUBPARTITION", 1);
        if (!list && !in.peekWord(u"SUBPARTITIONS"))
            return false;
        if (subMethod.isEmpty())
            raiseUnimplemented(list ? QStringLiteral("SUBPARTITION") : QStringLiteral("SUBPARTITIONS"));
        if (list) {
            p.subpartitions = readSubpartitionList(in, subMethod);
            return true;
        }
        in.take();
        if (subMethod != u"HASH")
            in.fail(ora::kMissingOrInvalidOption);
        p.subpartitionCount = readPartitionCount(in);
        for (const QString& tablespace : readStoreIn(in))
            p.storeIn.append(existingTablespace(tablespace));
        return true;
    };
    p.attributes = readClausesUntil(
        in, [&] { return in.peekSymbol(u",") || in.peekSymbol(u")"); }, subpartitionClause);
    if (!p.attributes.tablespace.isEmpty())
        p.attributes.tablespace = existingTablespace(p.attributes.tablespace);
    return p;
}

// The bound of one partition as SQLite literals, and Oracle's text of it.
std::pair<QStringList, QString> DdlExecutor::partitionBound(
    const QStringList& texts, const PartitionScheme& scheme, qint64 tableId)
{
    if (scheme.method == PartitionScheme::Method::Hash)
        return {};
    std::vector<ColumnDef> keyColumns;
    const std::vector<ColumnDef> columns = Catalog(m_db).columns(tableId);
    for (const QString& key : scheme.keys) {
        for (const ColumnDef& c : columns) {
            if (c.name == key)
                keyColumns.push_back(c);
        }
    }
    const bool range = scheme.method == PartitionScheme::Method::Range;
    const auto checkCount = [&](qsizetype count) {
        if (size_t(count) != keyColumns.size())
            raise(size_t(count) > keyColumns.size() ? ora::kTooManyBoundElements : ora::kTooFewBoundElements);
    };
    if (range)
        checkCount(texts.size());
    if (!range && isDefaultList(texts))
        return { texts, texts[0] };
    // One value as an SQLite literal, and as Oracle shows it.
    const auto valueOf = [&](const QString& text, const ColumnDef& column) -> std::pair<QString, QString> {
        if (text == u"MAXVALUE" || text == u"DEFAULT") {
            if (!range || text == u"DEFAULT")
                raise(ora::kInvalidBoundElement);
            return { text, text };
        }
        QString sql;
        try {
            sql = translateExpression(text, tableId);
        } catch (const DatabaseError&) {
            raise(ora::kInvalidBoundElement);
        }
        const bool date = isDateType(column.type);
        if (date)
            sql = QStringLiteral("KL_TO_DATE(%1)").arg(sql);
        QString literal;
        try {
            Statement value(m_db, QStringLiteral("SELECT quote(%1)").arg(sql));
            value.step();
            literal = value.text(0);
        } catch (const SqliteError&) {
            raise(ora::kInvalidBoundElement);
        }
        if (!boundFitsColumn(m_db, literal, column))
            raise(ora::kBoundValueTooLarge);
        return { literal, date && literal != u"NULL" ? dateBoundText(literal) : text };
    };
    QStringList literals;
    QStringList shown;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (range || keyColumns.size() == 1) {
            const auto [literal, text] = valueOf(texts[i], keyColumns[size_t(range ? i : 0)]);
            literals.append(literal);
            shown.append(text);
            continue;
        }
        // A value of a LIST key of several columns: the tuple of its column values, kept as their literals.
        if (!texts[i].startsWith(u'('))
            raise(ora::kTooFewBoundElements);
        TokenStream tuple(texts[i], tokenize(texts[i]));
        const QStringList elements = readValueTexts(tuple);
        checkCount(elements.size());
        QStringList tupleLiterals;
        QStringList tupleShown;
        for (qsizetype k = 0; k < elements.size(); ++k) {
            const auto [literal, text] = valueOf(elements[k], keyColumns[size_t(k)]);
            tupleLiterals.append(literal);
            tupleShown.append(text);
        }
        literals.append(boundsJson(tupleLiterals));
        shown.append(QStringLiteral("( ") + tupleShown.join(QStringLiteral(", ")) + QStringLiteral(" )"));
    }
    return { literals, shown.join(QStringLiteral(", ")) };
}

int DdlExecutor::compareRangeBounds(const QStringList& a, const QStringList& b) const
{
    for (qsizetype k = 0; k < a.size() && k < b.size(); ++k) {
        const bool maxA = a[k] == u"MAXVALUE";
        const bool maxB = b[k] == u"MAXVALUE";
        if (maxA || maxB) {
            if (maxA && maxB)
                continue;
            return maxA ? 1 : -1;
        }
        Statement s(m_db, QStringLiteral("SELECT %1 < %2, %1 = %2").arg(a[k], b[k]));
        s.step();
        if (s.integer(0))
            return -1;
        if (!s.integer(1))
            return 1;
    }
    return 0;
}

QString DdlExecutor::systemPartitionName(qint64 objectId, const QStringList& taken) const
{
    Statement next(m_db, QStringLiteral("SELECT IFNULL(MAX(rowid), 0) + 1 FROM KL$PARTITIONS"));
    next.step();
    for (qint64 n = next.integer(0);; ++n) {
        const QString name = QStringLiteral("SYS_P%1").arg(n);
        Statement used(
            m_db, QStringLiteral("SELECT 1 FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
        used.bindAll(objectId, name);
        if (!taken.contains(name) && !used.step())
            return name;
    }
}

void DdlExecutor::insertPartition(qint64 objectId, double position, const QString& name, const QString& highValue,
    const QStringList& bounds, const PhysicalAttributes& a, const QString& base)
{
    Statement insert(m_db,
        QStringLiteral(
            "INSERT INTO KL$PARTITIONS(OBJECT_ID, PARTITION_NAME, POSITION, HIGH_VALUE, BOUNDS, TABLESPACE_NAME, "
            "PCT_FREE, INI_TRANS, INITIAL_EXTENT, LOGGING, COMPRESSION, BASE_PARTITION) SELECT ?1, ?2, ?3, ?4, ?5, "
            "IFNULL(?6, IFNULL(DEF_TABLESPACE_NAME, IFNULL(T.TABLESPACE_NAME, I.TABLESPACE_NAME))), IFNULL(?7, 10), "
            "IFNULL(?8, CASE WHEN I.OBJECT_ID IS NULL THEN 1 ELSE 2 END), IFNULL(?9, 65536), IFNULL(?10, 'YES'), "
            "IFNULL(?11, 'DISABLED'), ?12 FROM KL$PART_OBJECTS PO LEFT JOIN KL$TABLES T ON T.OBJECT_ID = PO.OBJECT_ID "
            "LEFT JOIN KL$INDEXES I ON I.OBJECT_ID = PO.OBJECT_ID WHERE PO.OBJECT_ID = ?1"));
    insert.bindAll(objectId, name, position, textOrNull(highValue), boundsJson(bounds), textOrNull(a.tablespace),
        orNull(a.pctFree), orNull(a.iniTrans), orNull(a.initialExtent), textOrNull(a.logging),
        textOrNull(a.compression), textOrNull(base));
    try {
        insert.exec();
    } catch (const SqliteError&) {
        raise(ora::kPartitionNameConflict);
    }
    storePartitionInMemory(m_db, objectId, name, a.inMemory, false);
}

QString DdlExecutor::highValueOf(qint64 objectId, const QString& name) const
{
    Statement s(
        m_db, QStringLiteral("SELECT HIGH_VALUE FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
    s.bindAll(objectId, name);
    return s.step() ? s.text(0) : QString();
}

void DdlExecutor::renumberPartitions(qint64 objectId)
{
    Statement names(
        m_db, QStringLiteral("SELECT PARTITION_NAME FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 ORDER BY POSITION"));
    names.bindAll(objectId);
    QStringList ordered;
    while (names.step())
        ordered.append(names.text(0));
    names = Statement();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        Statement s(m_db,
            QStringLiteral("UPDATE KL$PARTITIONS SET POSITION = ?3 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
        s.bindAll(objectId, ordered[i], i + 1);
        s.exec();
    }
}

void DdlExecutor::storePartitioning(qint64 tableId, const PartitioningClause& clause, qint64 indexId)
{
    const std::vector<ColumnDef> columns = Catalog(m_db).columns(tableId);
    for (const QString& key : clause.keys) {
        if (std::none_of(columns.begin(), columns.end(), [&](const ColumnDef& c) { return c.name == key; }))
            raise(ora::kInvalidIdentifier, { quoteName(key) });
    }
    const qint64 objectId = indexId ? indexId : tableId;
    Statement object(m_db,
        indexId ? QStringLiteral("INSERT INTO KL$PART_OBJECTS(OBJECT_ID, PARTITIONING_TYPE, LOCALITY, "
                                 "DEF_TABLESPACE_NAME) SELECT ?1, ?2, 'GLOBAL', TABLESPACE_NAME FROM KL$INDEXES WHERE "
                                 "OBJECT_ID = ?1")
                : QStringLiteral("INSERT INTO KL$PART_OBJECTS(OBJECT_ID, PARTITIONING_TYPE, DEF_TABLESPACE_NAME) "
                                 "SELECT ?1, ?2, TABLESPACE_NAME FROM KL$TABLES WHERE OBJECT_ID = ?1"));
    object.bindAll(objectId, clause.method);
    object.exec();
    for (qsizetype i = 0; i < clause.keys.size(); ++i) {
        Statement key(m_db,
            QStringLiteral("INSERT INTO KL$PART_KEYS(OBJECT_ID, COLUMN_POSITION, COLUMN_NAME) VALUES (?1, ?2, ?3)"));
        key.bindAll(objectId, i + 1, clause.keys[i]);
        key.exec();
    }
    if (!indexId)
        execSql(m_db, QStringLiteral("UPDATE KL$TABLES SET PARTITIONED = 'YES' WHERE OBJECT_ID = %1").arg(tableId));
    if (!clause.subMethod.isEmpty()) {
        if (indexId)
            raise(ora::kMissingRightParenthesis);
        storeSubpartitioning(tableId, clause);
    }
    if (!clause.interval.isEmpty()) {
        if (indexId)
            raise(ora::kMissingRightParenthesis);
        storeInterval(tableId, clause);
    }
    PartitionScheme scheme = *PartitionScheme::load(m_db, objectId);
    QStringList names;
    for (const PartitionDescription& p : clause.partitions) {
        if (!p.name.isEmpty() && names.contains(p.name))
            raise(ora::kPartitionNameConflict);
        names.append(p.name);
    }
    for (size_t i = 0; i < clause.partitions.size(); ++i) {
        const PartitionDescription& p = clause.partitions[i];
        const QString name = p.name.isEmpty() ? systemPartitionName(objectId, names) : p.name;
        names[qsizetype(i)] = name;
        const auto [bounds, shown] = partitionBound(p.bounds, scheme, tableId);
        checkNewBound(scheme, name, bounds, false);
        insertPartition(objectId, double(i + 1), name, shown, bounds, p.attributes, QString());
        scheme.partitions.push_back({ name, bounds, {} });
        if (!clause.subMethod.isEmpty())
            storeSubpartitions(tableId, name, p, clause.subStoreIn);
    }
}

void DdlExecutor::storeSubpartitioning(qint64 tableId, const PartitioningClause& clause)
{
    const std::vector<ColumnDef> columns = Catalog(m_db).columns(tableId);
    for (const QString& key : clause.subKeys) {
        if (std::none_of(columns.begin(), columns.end(), [&](const ColumnDef& c) { return c.name == key; }))
            raise(ora::kInvalidIdentifier, { quoteName(key) });
    }
    const qsizetype count = clause.subpartitionCount > 0 ? clause.subpartitionCount
        : !clause.subTemplate.empty()                    ? qsizetype(clause.subTemplate.size())
                                                         : 1;
    Statement object(m_db,
        QStringLiteral("UPDATE KL$PART_OBJECTS SET SUBPARTITIONING_TYPE = ?2, DEF_SUBPARTITION_COUNT = ?3 WHERE "
                       "OBJECT_ID = ?1"));
    object.bindAll(tableId, clause.subMethod, count);
    object.exec();
    for (qsizetype i = 0; i < clause.subKeys.size(); ++i) {
        Statement key(m_db,
            QStringLiteral("INSERT INTO KL$SUBPART_KEYS(OBJECT_ID, COLUMN_POSITION, COLUMN_NAME) VALUES (?1, ?2, ?3)"));
        key.bindAll(tableId, i + 1, clause.subKeys[i]);
        key.exec();
    }
    PartitionScheme sub;
    sub.method = PartitionScheme::methodOf(clause.subMethod);
    sub.keys = clause.subKeys;
    QStringList names;
    for (size_t i = 0; i < clause.subTemplate.size(); ++i) {
        const PartitionDescription& t = clause.subTemplate[i];
        if (names.contains(t.name))
            raise(ora::kSubpartitionNameConflict);
        names.append(t.name);
        const auto [bounds, shown] = partitionBound(t.bounds, sub, tableId);
        checkNewBound(sub, t.name, bounds, false);
        sub.partitions.push_back({ t.name, bounds, {} });
        Statement insert(m_db,
            QStringLiteral("INSERT INTO KL$SUBPART_TEMPLATES(OBJECT_ID, POSITION, SUBPARTITION_NAME, HIGH_VALUE, "
                           "BOUNDS, TABLESPACE_NAME) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        insert.bindAll(
            tableId, qint64(i + 1), t.name, textOrNull(shown), boundsJson(bounds), textOrNull(t.attributes.tablespace));
        insert.exec();
    }
}

QString DdlExecutor::systemSubpartitionName(qint64 objectId) const
{
    Statement next(m_db, QStringLiteral("SELECT IFNULL(MAX(rowid), 0) + 1 FROM KL$SUBPARTITIONS"));
    next.step();
    for (qint64 n = next.integer(0);; ++n) {
        const QString name = QStringLiteral("SYS_SUBP%1").arg(n);
        Statement used(
            m_db, QStringLiteral("SELECT 1 FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 AND SUBPARTITION_NAME = ?2"));
        used.bindAll(objectId, name);
        if (!used.step())
            return name;
    }
}

void DdlExecutor::storeSubpartitions(
    qint64 tableId, const QString& partition, const PartitionDescription& given, const QStringList& storeIn)
{
    const PartitionScheme scheme = *PartitionScheme::load(m_db, tableId);
    PartitionScheme sub;
    sub.method = scheme.subMethod;
    sub.keys = scheme.subKeys;
    struct Subpartition
    {
        QString name;
        QStringList bounds;
        QString shown;
        PhysicalAttributes attributes;
    };
    std::vector<Subpartition> subpartitions;
    const auto unnamed = [&](qint64 count, const QStringList& tablespaces) {
        for (qint64 i = 0; i < count; ++i) {
            subpartitions.push_back({});
            if (!tablespaces.isEmpty())
                subpartitions.back().attributes.tablespace = tablespaces[i % tablespaces.size()];
        }
    };
    if (!given.subpartitions.empty()) {
        for (const PartitionDescription& d : given.subpartitions) {
            const auto [bounds, shown] = partitionBound(d.bounds, sub, tableId);
            subpartitions.push_back({ d.name, bounds, shown, d.attributes });
        }
    } else if (given.subpartitionCount > 0) {
        unnamed(given.subpartitionCount, given.storeIn);
    } else {
        Statement templates(m_db,
            QStringLiteral("SELECT SUBPARTITION_NAME, BOUNDS, HIGH_VALUE, TABLESPACE_NAME FROM KL$SUBPART_TEMPLATES "
                           "WHERE OBJECT_ID = ?1 ORDER BY POSITION"));
        templates.bindAll(tableId);
        while (templates.step()) {
            Subpartition s { partition + u'_' + templates.text(0),
                QJsonDocument::fromJson(templates.text(1).toUtf8()).toVariant().toStringList(), templates.text(2), {} };
            s.attributes.tablespace = templates.text(3);
            subpartitions.push_back(s);
        }
        templates = Statement();
        if (subpartitions.empty() && sub.method == PartitionScheme::Method::Hash) {
            Statement count(
                m_db, QStringLiteral("SELECT DEF_SUBPARTITION_COUNT FROM KL$PART_OBJECTS WHERE OBJECT_ID = ?1"));
            count.bindAll(tableId);
            count.step();
            unnamed(std::max<qint64>(1, count.integer(0)), storeIn);
        } else if (subpartitions.empty()) {
            // One subpartition that takes every key.
            const QStringList all = sub.method == PartitionScheme::Method::List
                ? QStringList { QStringLiteral("DEFAULT") }
                : QStringList(sub.keys.size(), QStringLiteral("MAXVALUE"));
            subpartitions.push_back({ {}, all, all.join(QStringLiteral(", ")), {} });
        }
    }
    for (size_t i = 0; i < subpartitions.size(); ++i) {
        Subpartition& s = subpartitions[i];
        if (s.name.isEmpty())
            s.name = systemSubpartitionName(tableId);
        if (scheme.indexOf(s.name) >= 0)
            raise(ora::kSubpartitionNameConflict);
        checkNewBound(sub, s.name, s.bounds, false);
        sub.partitions.push_back({ s.name, s.bounds, {} });
        insertSubpartition(tableId, partition, s.name, double(i + 1), s.shown, s.bounds,
            s.attributes.tablespace.isEmpty() ? QString() : existingTablespace(s.attributes.tablespace));
        storePartitionInMemory(m_db, tableId, s.name, s.attributes.inMemory, true);
    }
}

void DdlExecutor::checkNewBound(
    const PartitionScheme& scheme, const QString& name, const QStringList& bounds, bool adding) const
{
    if (scheme.method == PartitionScheme::Method::Range) {
        if (!scheme.partitions.empty() && compareRangeBounds(bounds, scheme.partitions.back().bounds) <= 0)
            raise(adding ? ora::kBoundMustCollateHigher : ora::kPartitionBoundTooHigh,
                { adding ? QString() : scheme.partitions.back().name });
        return;
    }
    if (scheme.method != PartitionScheme::Method::List)
        return;
    for (const PartitionScheme::Partition& p : scheme.partitions) {
        if (isDefaultList(p.bounds)) {
            if (adding)
                raise(ora::kCannotAddAfterDefaultPartition);
            raise(ora::kValueAlreadyInPartition, { QStringLiteral("DEFAULT"), p.name });
        }
        for (const QString& value : bounds) {
            if (p.bounds.contains(value))
                raise(ora::kValueAlreadyInPartition, { sqlTextValue(value), p.name });
        }
    }
    QStringList distinct = bounds;
    if (distinct.removeDuplicates() > 0)
        raise(ora::kValueAlreadyInPartition, { QString(), name });
}

void DdlExecutor::storePartitionAttributes(qint64 objectId, const QString& name, const PhysicalAttributes& a)
{
    Statement update(m_db,
        QStringLiteral("UPDATE KL$PARTITIONS SET TABLESPACE_NAME = IFNULL(?3, TABLESPACE_NAME), PCT_FREE = "
                       "IFNULL(?4, PCT_FREE), INI_TRANS = IFNULL(?5, INI_TRANS), MAX_TRANS = IFNULL(?6, MAX_TRANS), "
                       "INITIAL_EXTENT = IFNULL(?7, INITIAL_EXTENT), NEXT_EXTENT = IFNULL(?8, NEXT_EXTENT), "
                       "MIN_EXTENTS = IFNULL(?9, MIN_EXTENTS), MAX_EXTENTS = IFNULL(?10, MAX_EXTENTS), LOGGING = "
                       "IFNULL(?11, LOGGING), COMPRESSION = IFNULL(?12, COMPRESSION) WHERE OBJECT_ID = ?1 AND "
                       "PARTITION_NAME = ?2"));
    update.bindAll(objectId, name, textOrNull(a.tablespace), orNull(a.pctFree), orNull(a.iniTrans), orNull(a.maxTrans),
        orNull(a.initialExtent), orNull(a.nextExtent), orNull(a.minExtents), orNull(a.maxExtents),
        textOrNull(a.logging), textOrNull(a.compression));
    update.exec();
    storePartitionInMemory(m_db, objectId, name, a.inMemory, false);
}

// ---- ALTER TABLE ... PARTITION -------------------------------------------------------------------------------------

size_t DdlExecutor::partitionAt(TokenStream& in, const PartitionScheme& scheme, qint64 tableId)
{
    if (!in.acceptWord(u"FOR")) {
        const int index = scheme.indexOf(in.expectName(ora::kInvalidPartitionName));
        if (index < 0)
            raise(ora::kPartitionDoesNotExist);
        return size_t(index);
    }
    // PARTITION FOR (key values): the partition they map to.
    Statement position(
        m_db, QStringLiteral("SELECT %1").arg(scheme.positionOf(keyValuesFor(in, scheme.keys, tableId))));
    if (!position.step() || position.isNull(0))
        raise(ora::kPartitionDoesNotExist);
    return size_t(position.integer(0) - 1);
}

std::pair<size_t, size_t> DdlExecutor::subpartitionAt(TokenStream& in, const PartitionScheme& scheme, qint64 tableId)
{
    if (!in.acceptWord(u"FOR")) {
        const auto at = scheme.subIndexOf(in.expectName(ora::kInvalidPartitionName));
        if (!at)
            raise(ora::kSubpartitionDoesNotExist);
        return *at;
    }
    // SUBPARTITION FOR (the partitioning key's values, then the subpartitioning key's): where they map to.
    const PartitionScheme::ColumnSql values = keyValuesFor(in, scheme.keys + scheme.subKeys, tableId);
    Statement position(
        m_db, QStringLiteral("SELECT %1, %2").arg(scheme.positionOf(values), scheme.subPositionOf(values)));
    if (!position.step() || position.isNull(0) || position.isNull(1))
        raise(ora::kSubpartitionDoesNotExist);
    return { size_t(position.integer(0) - 1), size_t(position.integer(1) - 1) };
}

PartitionScheme::ColumnSql DdlExecutor::keyValuesFor(TokenStream& in, const QStringList& keys, qint64 tableId)
{
    const QStringList texts = readValueTexts(in);
    if (texts.contains(QStringLiteral("MAXVALUE")) || texts.contains(QStringLiteral("DEFAULT")))
        raise(ora::kInvalidBoundElement);
    PartitionScheme keysOnly;
    keysOnly.method = PartitionScheme::Method::Range;
    keysOnly.keys = keys;
    const QStringList literals = partitionBound(texts, keysOnly, tableId).first;
    return [keys, literals](const QString& key) { return literals.value(keys.indexOf(key), QStringLiteral("NULL")); };
}

bool DdlExecutor::partitionHasRows(qint64 tableId, const PartitionScheme& scheme, size_t index) const
{
    Statement rows(m_db,
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
            .arg(quoteName(storageOf(tableId)), scheme.condition(index, quoteName)));
    return rows.step();
}

void DdlExecutor::alterPartitions(TokenStream& in, qint64 tableId)
{
    const auto loaded = PartitionScheme::load(m_db, tableId);
    if (!loaded)
        raise(ora::kObjectIsNotPartitioned);
    PartitionScheme scheme = *loaded;
    // A table partitioned by reference has the partitions of its parent.
    if (scheme.reference
        && (in.peekWord(u"ADD") || in.peekWord(u"DROP") || in.peekWord(u"SPLIT") || in.peekWord(u"MERGE")
            || in.peekWord(u"COALESCE")))
        raise(ora::kReferencePartitionedOperation);
    QStringList namesBefore;
    for (const PartitionScheme::Partition& p : scheme.partitions)
        namesBefore.append(p.name);
    const bool hash = scheme.method == PartitionScheme::Method::Hash;
    const QString method = PartitionScheme::methodName(scheme.method);
    const QString storage = quoteName(storageOf(tableId));
    QStringList unusableLocal; // table partitions whose LOCAL index partitions become unusable
    bool globalUnusable = false; // rows moved under the table's other indexes
    bool rowsChanged = false; // rows went, came or moved: the materialized views reading the table are stale
    bool boundsChanged = true;
    auto removeRows = [&](size_t index) {
        execSql(m_db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(storage, scheme.condition(index, quoteName)));
        return sqlite3_changes(m_db) > 0;
    };
    auto dropPartitionRow = [&](const QString& name) {
        for (const char* table : { "KL$PARTITIONS", "KL$SUBPARTITIONS" }) {
            Statement del(m_db,
                QStringLiteral("DELETE FROM %1 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2")
                    .arg(QString::fromLatin1(table)));
            del.bindAll(tableId, name);
            del.exec();
        }
    };
    const QString subMethod = scheme.composite() ? PartitionScheme::methodName(scheme.subMethod) : QString();
    // SPLIT and MERGE of interval partitions: they and the interval partitions below them become range partitions,
    // which moves the transition point up.
    const auto rangeUpTo = [&](size_t index) {
        if (!scheme.interval || !scheme.partitions[index].interval)
            return;
        Statement s(
            m_db, QStringLiteral("UPDATE KL$PARTITIONS SET INTERVAL = 'NO' WHERE OBJECT_ID = ?1 AND POSITION <= ?2"));
        s.bindAll(tableId, qint64(index + 1));
        s.exec();
        scheme = *PartitionScheme::load(m_db, tableId);
    };
    auto newName = [&](const QString& given, const QStringList& reusable) {
        if (given.isEmpty())
            return systemPartitionName(tableId, {});
        if (scheme.indexOf(given) >= 0 && !reusable.contains(given))
            raise(ora::kPartitionNameConflict);
        return given;
    };
    if (in.acceptWords({ "ADD", "PARTITION" })) {
        if (scheme.interval)
            raise(ora::kAddPartitionOnInterval);
        do {
            const PartitionDescription p = readPartition(in, method, subMethod);
            const QString name = newName(p.name, {});
            const auto [bounds, shown] = partitionBound(p.bounds, scheme, tableId);
            checkNewBound(scheme, name, bounds, true);
            insertPartition(tableId, double(scheme.partitions.size() + 1), name, shown, bounds, p.attributes, {});
            scheme.partitions.push_back({ name, bounds, {} });
            if (scheme.composite())
                storeSubpartitions(tableId, name, p);
        } while (in.acceptSymbol(u",") && (in.expectWord(u"PARTITION"), true));
        globalUnusable = hash && !readPhysicalClauses(in).updateIndexes;
    } else if (in.acceptWords({ "DROP", "PARTITION" }) || in.acceptWords({ "DROP", "PARTITIONS" })) {
        if (hash)
            raise(ora::kNotRangeOrListPartitioned);
        std::vector<size_t> dropped;
        do
            dropped.push_back(partitionAt(in, scheme, tableId));
        while (in.acceptSymbol(u","));
        const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
        if (dropped.size() >= scheme.partitions.size())
            raise(ora::kCannotDropOnlyPartition);
        if (scheme.interval) {
            // The range section keeps its last partition: its bound is where the intervals start.
            for (size_t index : dropped) {
                if (!scheme.partitions[index].interval
                    && scheme.partitions[index].bounds.value(0) == scheme.transitionPoint())
                    raise(ora::kLastRangePartition);
            }
        }
        bool hadRows = false;
        for (size_t index : dropped) {
            removeReferencingRows(tableId, index);
            hadRows = removeRows(index) || hadRows;
        }
        for (size_t index : dropped)
            dropPartitionRow(scheme.partitions[index].name);
        globalUnusable = hadRows && !updateIndexes;
        rowsChanged = hadRows;
    } else if (in.acceptWords({ "TRUNCATE", "PARTITION" }) || in.acceptWords({ "TRUNCATE", "PARTITIONS" })) {
        std::vector<size_t> truncated;
        do
            truncated.push_back(partitionAt(in, scheme, tableId));
        while (in.acceptSymbol(u","));
        // CASCADE, at the end, truncates the partitions of the tables partitioned by reference to this one too.
        bool cascade = false;
        for (int ahead = 0; in.peek(ahead).type != TokenType::End && !cascade; ++ahead)
            cascade = in.peekWord(u"CASCADE", ahead);
        const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
        bool hadRows = false;
        for (size_t index : truncated) {
            if (!cascade && hasReferencingRows(tableId, index))
                raise(ora::kKeysReferencedByEnabledForeignKeys);
            removeReferencingRows(tableId, index);
            hadRows = removeRows(index) || hadRows;
        }
        globalUnusable = hadRows && !updateIndexes;
        rowsChanged = hadRows;
        boundsChanged = false;
    } else if (in.acceptWords({ "RENAME", "PARTITION" })) {
        const QString from = scheme.partitions[partitionAt(in, scheme, tableId)].name;
        in.expectWord(u"TO");
        const QString to = newName(in.expectName(ora::kInvalidPartitionName), {});
        in.expectEnd();
        Statement rename(m_db,
            QStringLiteral(
                "UPDATE KL$PARTITIONS SET PARTITION_NAME = ?3 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2; "));
        rename.bindAll(tableId, from, to);
        rename.exec();
        Statement base(m_db,
            QStringLiteral("UPDATE KL$PARTITIONS SET BASE_PARTITION = ?3 WHERE BASE_PARTITION = ?2 AND OBJECT_ID IN "
                           "(SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1)"));
        base.bindAll(tableId, from, to);
        base.exec();
        Statement subs(m_db,
            QStringLiteral("UPDATE KL$SUBPARTITIONS SET PARTITION_NAME = ?3 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = "
                           "?2"));
        subs.bindAll(tableId, from, to);
        subs.exec();
        boundsChanged = false;
    } else if (in.acceptWords({ "SPLIT", "PARTITION" })) {
        if (hash)
            raise(ora::kNotRangeOrListPartitioned);
        const size_t index = partitionAt(in, scheme, tableId);
        rangeUpTo(index);
        const PartitionScheme::Partition split = scheme.partitions[index];
        const QStringList texts = readSplitPoint(in, scheme.method);
        const auto [first, second] = readSplitInto(in, u"PARTITION", subMethod);
        const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
        const auto [bounds, shown] = partitionBound(texts, scheme, tableId);
        const auto [restBounds, restShown]
            = splitRemainder(scheme, index, bounds, highValueOf(tableId, split.name), false);
        const QString firstName = newName(first.name, { split.name });
        QString secondName = newName(second.name, { split.name });
        if (firstName == secondName)
            raise(ora::kPartitionNameConflict);
        const bool hadRows = partitionHasRows(tableId, scheme, index);
        const std::vector<KeptSubpartition> kept = keptSubpartitions(tableId, split.name);
        dropPartitionRow(split.name);
        insertPartition(tableId, double(index) + 0.25, firstName, shown, bounds, first.attributes, {});
        insertPartition(tableId, double(index) + 0.5, secondName, restShown, restBounds, second.attributes, {});
        if (scheme.composite()) {
            inheritSubpartitions(tableId, firstName, first, kept);
            inheritSubpartitions(tableId, secondName, second, kept);
        }
        if (hadRows && !updateIndexes) {
            unusableLocal = QStringList { firstName, secondName };
            globalUnusable = true;
        }
        rowsChanged = hadRows;
    } else if (in.acceptWords({ "MERGE", "PARTITIONS" })) {
        if (hash)
            raise(ora::kNotRangeOrListPartitioned);
        std::vector<size_t> merged { partitionAt(in, scheme, tableId) };
        in.expectSymbol(u",");
        merged.push_back(partitionAt(in, scheme, tableId));
        in.expectWord(u"INTO");
        in.expectWord(u"PARTITION");
        const PartitionDescription into = readPartition(in, QStringLiteral("HASH"), subMethod);
        const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
        std::sort(merged.begin(), merged.end());
        const size_t low = merged[0];
        const size_t high = merged[1];
        rangeUpTo(high);
        const auto [bounds, shown] = mergedBounds(scheme, low, high, highValueOf(tableId, scheme.partitions[low].name),
            highValueOf(tableId, scheme.partitions[high].name), into.name, false);
        const QString name = newName(into.name, { scheme.partitions[low].name, scheme.partitions[high].name });
        const bool hadRows = partitionHasRows(tableId, scheme, low) || partitionHasRows(tableId, scheme, high);
        dropPartitionRow(scheme.partitions[low].name);
        dropPartitionRow(scheme.partitions[high].name);
        insertPartition(tableId, double(low) + 0.5, name, shown, bounds, into.attributes, {});
        if (scheme.composite())
            storeSubpartitions(tableId, name, into);
        if (hadRows && !updateIndexes) {
            unusableLocal = QStringList { name };
            globalUnusable = true;
        }
        rowsChanged = hadRows;
    } else if (in.acceptWords({ "EXCHANGE", "PARTITION" })) {
        const size_t index = partitionAt(in, scheme, tableId);
        in.expectWord(u"WITH");
        in.expectWord(u"TABLE");
        QueryParser parser(in);
        const qint64 other = this->tableId(parser.parseDottedName(), QStringLiteral("ALTER ANY TABLE"));
        const bool includingIndexes = in.peekWord(u"INCLUDING") && in.peekWord(u"INDEXES", 1);
        const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
        exchangePartition(tableId, scheme, index, other);
        if (!includingIndexes)
            unusableLocal = QStringList { scheme.partitions[index].name };
        globalUnusable = !updateIndexes;
        boundsChanged = false;
    } else if (in.acceptWords({ "MOVE", "PARTITION" })) {
        const size_t index = partitionAt(in, scheme, tableId);
        in.acceptWord(u"ONLINE");
        PhysicalAttributes attributes = readPhysicalClauses(in);
        if (!attributes.tablespace.isEmpty())
            attributes.tablespace = existingTablespace(attributes.tablespace);
        storePartitionAttributes(tableId, scheme.partitions[index].name, attributes);
        rowsChanged = partitionHasRows(tableId, scheme, index);
        if (!attributes.updateIndexes && rowsChanged) {
            unusableLocal = QStringList { scheme.partitions[index].name };
            globalUnusable = true;
        }
        boundsChanged = false;
    } else if (in.acceptWords({ "MODIFY", "DEFAULT", "ATTRIBUTES" })) {
        const PhysicalAttributes attributes = readPhysicalClauses(in);
        if (!attributes.tablespace.isEmpty()) {
            Statement s(
                m_db, QStringLiteral("UPDATE KL$PART_OBJECTS SET DEF_TABLESPACE_NAME = ?2 WHERE OBJECT_ID = ?1"));
            s.bindAll(tableId, existingTablespace(attributes.tablespace));
            s.exec();
        }
        boundsChanged = false;
    } else if (in.acceptWords({ "MODIFY", "PARTITION" })) {
        const size_t index = partitionAt(in, scheme, tableId);
        const QString name = scheme.partitions[index].name;
        boundsChanged = false;
        if (in.acceptWords({ "UNUSABLE", "LOCAL", "INDEXES" })) {
            in.expectEnd();
            unusableLocal = QStringList { name };
        } else if (in.acceptWords({ "REBUILD", "UNUSABLE", "LOCAL", "INDEXES" })) {
            in.expectEnd();
            Statement s(m_db,
                QStringLiteral("UPDATE KL$PARTITIONS SET STATUS = 'USABLE' WHERE BASE_PARTITION = ?2 AND OBJECT_ID "
                               "IN (SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1)"));
            s.bindAll(tableId, name);
            s.exec();
        } else if (in.peekWord(u"ADD") || in.peekWord(u"DROP") || in.peekWord(u"COALESCE")) {
            if (scheme.composite() && in.peekWord(u"ADD") && in.peekWord(u"SUBPARTITION", 1)) {
                in.take();
                in.take();
                addSubpartition(in, tableId, scheme, index);
                boundsChanged = true;
            } else if (scheme.composite() && in.acceptWords({ "COALESCE", "SUBPARTITION" })) {
                readPhysicalClauses(in);
                coalesceSubpartition(tableId, scheme, index);
                boundsChanged = true;
            } else if (in.peekWord(u"SUBPARTITION", 1) || in.peekWord(u"COALESCE")) {
                raiseUnimplemented(
                    QStringLiteral("MODIFY PARTITION ") + in.peek().text + QStringLiteral(" SUBPARTITION"));
            } else {
                const bool add = in.take().text == u"ADD";
                if (scheme.method != PartitionScheme::Method::List)
                    raise(ora::kNotRangeOrListPartitioned);
                in.expectWord(u"VALUES");
                const QStringList texts = readValueTexts(in);
                in.expectEnd();
                changeListValues(tableId, scheme, index, texts, add);
                boundsChanged = true;
            }
        } else {
            PhysicalAttributes attributes = readPhysicalClauses(in);
            if (!attributes.tablespace.isEmpty())
                attributes.tablespace = existingTablespace(attributes.tablespace);
            storePartitionAttributes(tableId, name, attributes);
        }
    } else if (in.acceptWords({ "COALESCE", "PARTITION" })) {
        if (!hash)
            raise(ora::kNotHashPartitioned);
        if (scheme.partitions.size() == 1)
            raise(ora::kCannotDropOnlyPartition);
        globalUnusable = !readPhysicalClauses(in).updateIndexes;
        dropPartitionRow(scheme.partitions.back().name);
    } else {
        raiseUnimplemented(QStringLiteral("ALTER TABLE ") + in.peek().text + u' ' + in.peek(1).text);
    }
    if (boundsChanged) {
        renumberPartitions(tableId);
        rebuildTable(tableId);
        carryToReferenceChildren(tableId, namesBefore);
    }
    syncLocalIndexes(tableId, unusableLocal);
    if (globalUnusable)
        markGlobalIndexesUnusable(tableId);
    if (rowsChanged)
        MaterializedViewStaleness(m_db).markChanged(tableId);
}

void DdlExecutor::markGlobalIndexesUnusable(qint64 tableId)
{
    Statement s(m_db,
        QStringLiteral("UPDATE KL$INDEXES SET STATUS = 'UNUSABLE' WHERE TABLE_ID = ?1 AND OBJECT_ID NOT IN "
                       "(SELECT OBJECT_ID FROM KL$PART_OBJECTS)"));
    s.bindAll(tableId);
    s.exec();
    Statement partitions(m_db,
        QStringLiteral("UPDATE KL$PARTITIONS SET STATUS = 'UNUSABLE' WHERE OBJECT_ID IN (SELECT I.OBJECT_ID FROM "
                       "KL$INDEXES I JOIN KL$PART_OBJECTS PO ON PO.OBJECT_ID = I.OBJECT_ID WHERE I.TABLE_ID = ?1 "
                       "AND PO.LOCALITY = 'GLOBAL')"));
    partitions.bindAll(tableId);
    partitions.exec();
}

std::pair<QStringList, QString> DdlExecutor::splitRemainder(const PartitionScheme& scheme, size_t index,
    const QStringList& bounds, const QString& shownNow, bool subpartition) const
{
    const PartitionScheme::Partition& split = scheme.partitions[index];
    if (scheme.method == PartitionScheme::Method::Range) {
        // The split point lies inside the partition: above the bound of the one before, below its own.
        if (compareRangeBounds(bounds, split.bounds) >= 0
            || (index > 0 && compareRangeBounds(bounds, scheme.partitions[index - 1].bounds) <= 0))
            raise(ora::kCannotSplitAlongBound);
        return { split.bounds, shownNow };
    }
    if (isDefaultList(split.bounds)) {
        for (const QString& value : bounds) {
            for (const PartitionScheme::Partition& p : scheme.partitions) {
                if (p.bounds.contains(value))
                    raise(ora::kValueAlreadyInPartition, { sqlTextValue(value), p.name });
            }
        }
        return { split.bounds, shownNow };
    }
    for (const QString& value : bounds) {
        if (!split.bounds.contains(value))
            raise(subpartition ? ora::kValueNotInSubpartition : ora::kValueNotInPartition,
                { sqlTextValue(value), split.name });
    }
    QStringList rest;
    for (const QString& value : split.bounds) {
        if (!bounds.contains(value))
            rest.append(value);
    }
    if (rest.isEmpty())
        raise(ora::kListPartitionNeedsValue);
    return { rest, rest.join(QStringLiteral(", ")) };
}

std::pair<QStringList, QString> DdlExecutor::mergedBounds(const PartitionScheme& scheme, size_t low, size_t high,
    const QString& lowShown, const QString& highShown, const QString& into, bool subpartition) const
{
    if (scheme.method == PartitionScheme::Method::Range) {
        if (high != low + 1)
            raise(subpartition ? ora::kMergedSubpartitionsNotAdjacent : ora::kMergedPartitionsNotAdjacent);
        if (into == scheme.partitions[low].name)
            raise(subpartition ? ora::kCannotReuseLowerBoundSubpartition : ora::kCannotReuseLowerBoundPartition);
        return { scheme.partitions[high].bounds, highShown };
    }
    if (isDefaultList(scheme.partitions[low].bounds) || isDefaultList(scheme.partitions[high].bounds))
        return { QStringList { QStringLiteral("DEFAULT") }, QStringLiteral("DEFAULT") };
    return { scheme.partitions[low].bounds + scheme.partitions[high].bounds,
        lowShown + QStringLiteral(", ") + highShown };
}

std::vector<DdlExecutor::KeptSubpartition> DdlExecutor::keptSubpartitions(
    qint64 tableId, const QString& partition) const
{
    std::vector<KeptSubpartition> kept;
    Statement s(m_db,
        QStringLiteral("SELECT HIGH_VALUE, BOUNDS, TABLESPACE_NAME FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 AND "
                       "PARTITION_NAME = ?2 ORDER BY POSITION"));
    s.bindAll(tableId, partition);
    while (s.step())
        kept.push_back(
            { s.text(0), QJsonDocument::fromJson(s.text(1).toUtf8()).toVariant().toStringList(), s.text(2) });
    return kept;
}

void DdlExecutor::inheritSubpartitions(qint64 tableId, const QString& partition, const PartitionDescription& given,
    const std::vector<KeptSubpartition>& kept)
{
    Statement templated(m_db, QStringLiteral("SELECT 1 FROM KL$SUBPART_TEMPLATES WHERE OBJECT_ID = ?1"));
    templated.bindAll(tableId);
    if (!given.subpartitions.empty() || given.subpartitionCount > 0 || templated.step())
        return storeSubpartitions(tableId, partition, given);
    templated = Statement();
    for (size_t i = 0; i < kept.size(); ++i)
        insertSubpartition(tableId, partition, systemSubpartitionName(tableId), double(i + 1), kept[i].highValue,
            kept[i].bounds, kept[i].tablespace);
}

void DdlExecutor::insertSubpartition(qint64 tableId, const QString& partition, const QString& name, double position,
    const QString& highValue, const QStringList& bounds, const QString& tablespace)
{
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$SUBPARTITIONS(OBJECT_ID, PARTITION_NAME, SUBPARTITION_NAME, POSITION, "
                       "HIGH_VALUE, BOUNDS, TABLESPACE_NAME) SELECT ?1, ?2, ?3, ?4, ?5, ?6, IFNULL(?7, "
                       "TABLESPACE_NAME) FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
    insert.bindAll(
        tableId, partition, name, position, textOrNull(highValue), boundsJson(bounds), textOrNull(tablespace));
    try {
        insert.exec();
    } catch (const SqliteError&) {
        raise(ora::kSubpartitionNameConflict);
    }
}

void DdlExecutor::renumberSubpartitions(qint64 tableId, const QString& partition)
{
    Statement names(m_db,
        QStringLiteral("SELECT SUBPARTITION_NAME FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2 "
                       "ORDER BY POSITION"));
    names.bindAll(tableId, partition);
    QStringList ordered;
    while (names.step())
        ordered.append(names.text(0));
    names = Statement();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        Statement s(m_db,
            QStringLiteral(
                "UPDATE KL$SUBPARTITIONS SET POSITION = ?3 WHERE OBJECT_ID = ?1 AND SUBPARTITION_NAME = ?2"));
        s.bindAll(tableId, ordered[i], i + 1);
        s.exec();
    }
}

void DdlExecutor::addSubpartition(TokenStream& in, qint64 tableId, const PartitionScheme& scheme, size_t partition)
{
    PartitionDescription added = readPartition(in, PartitionScheme::methodName(scheme.subMethod));
    const PartitionScheme sub = scheme.subScheme(partition);
    if (!sub.partitions.empty() && isDefaultList(sub.partitions.back().bounds))
        raise(ora::kCannotAddAfterDefaultPartition);
    const auto [bounds, shown] = partitionBound(added.bounds, sub, tableId);
    checkNewBound(sub, added.name, bounds, true);
    const QString name = added.name.isEmpty() ? systemSubpartitionName(tableId) : added.name;
    if (scheme.indexOf(name) >= 0 || scheme.subIndexOf(name))
        raise(ora::kSubpartitionNameConflict);
    insertSubpartition(tableId, scheme.partitions[partition].name, name, double(sub.partitions.size() + 1), shown,
        bounds, added.attributes.tablespace);
    storePartitionInMemory(m_db, tableId, name, added.attributes.inMemory, true);
}

void DdlExecutor::alterSubpartitions(TokenStream& in, qint64 tableId, const PartitionScheme& scheme)
{
    const QString operation = in.take().text;
    static const QStringList kept = { "RENAME", "TRUNCATE", "MOVE", "MODIFY", "DROP", "SPLIT", "MERGE", "EXCHANGE" };
    if (!kept.contains(operation))
        raiseUnimplemented(QStringLiteral("ALTER TABLE ") + operation + u' ' + in.peek().text);
    if (!in.acceptWord(u"SUBPARTITIONS"))
        in.expectWord(u"SUBPARTITION");
    if (operation == u"DROP")
        return dropSubpartitions(in, tableId, scheme);
    if (operation == u"SPLIT")
        return splitSubpartition(in, tableId, scheme);
    if (operation == u"MERGE")
        return mergeSubpartitions(in, tableId, scheme);
    const auto at = subpartitionAt(in, scheme, tableId);
    const QString name = scheme.partitions[at.first].subpartitions[at.second].name;
    const auto update = [&](const QString& sets, const QVariant& value) {
        Statement s(m_db,
            QStringLiteral("UPDATE KL$SUBPARTITIONS SET %1 = ?3 WHERE OBJECT_ID = ?1 AND SUBPARTITION_NAME = ?2")
                .arg(sets));
        s.bindAll(tableId, name, value);
        s.exec();
    };
    const auto rowsOf
        = [&](const PartitionScheme::ColumnSql& column) { return scheme.subCondition(at.first, at.second, column); };
    if (operation == u"RENAME") {
        in.expectWord(u"TO");
        const QString to = in.expectName(ora::kInvalidPartitionName);
        in.expectEnd();
        if (scheme.indexOf(to) >= 0 || scheme.subIndexOf(to))
            raise(ora::kSubpartitionNameConflict);
        update(QStringLiteral("SUBPARTITION_NAME"), to);
        Statement base(m_db,
            QStringLiteral("UPDATE KL$SUBPARTITIONS SET BASE_SUBPARTITION = ?3 WHERE BASE_SUBPARTITION = ?2 AND "
                           "OBJECT_ID IN (SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1)"));
        base.bindAll(tableId, name, to);
        base.exec();
    } else if (operation == u"TRUNCATE") {
        readPhysicalClauses(in);
        execSql(m_db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(storageOf(tableId)), rowsOf(quoteName)));
        if (sqlite3_changes(m_db) > 0)
            MaterializedViewStaleness(m_db).markChanged(tableId);
    } else if (operation == u"MOVE") {
        in.acceptWord(u"ONLINE");
        const PhysicalAttributes attributes = readPhysicalClauses(in);
        if (!attributes.tablespace.isEmpty())
            update(QStringLiteral("TABLESPACE_NAME"), existingTablespace(attributes.tablespace));
        if (subpartitionHasRows(tableId, scheme, at.first, at.second))
            MaterializedViewStaleness(m_db).markChanged(tableId);
    } else if (operation == u"EXCHANGE") {
        in.expectWord(u"WITH");
        in.expectWord(u"TABLE");
        QueryParser parser(in);
        const qint64 other = this->tableId(parser.parseDottedName(), QStringLiteral("ALTER ANY TABLE"));
        const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
        if (PartitionScheme::load(m_db, other))
            raise(ora::kExchangeNeedsUnpartitionedTable);
        exchangeRows(tableId, rowsOf, other);
        if (!updateIndexes)
            markGlobalIndexesUnusable(tableId);
    } else {
        const PhysicalAttributes attributes = readPhysicalClauses(in);
        if (!attributes.inMemory.enabled)
            raiseUnimplemented(QStringLiteral("MODIFY SUBPARTITION without INMEMORY"));
        storePartitionInMemory(m_db, tableId, name, attributes.inMemory, true);
    }
}

void DdlExecutor::dropSubpartitions(TokenStream& in, qint64 tableId, const PartitionScheme& scheme)
{
    std::vector<std::pair<size_t, size_t>> dropped;
    do
        dropped.push_back(subpartitionAt(in, scheme, tableId));
    while (in.acceptSymbol(u","));
    const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
    if (scheme.subMethod == PartitionScheme::Method::Hash)
        raise(ora::kNotRangeOrListPartitioned);
    std::map<size_t, size_t> perPartition;
    for (const auto& [partition, sub] : dropped)
        ++perPartition[partition];
    for (const auto& [partition, count] : perPartition) {
        if (count >= scheme.partitions[partition].subpartitions.size())
            raise(ora::kCannotDropOnlySubpartition);
    }
    bool hadRows = false;
    for (const auto& [partition, sub] : dropped) {
        execSql(m_db,
            QStringLiteral("DELETE FROM %1 WHERE %2")
                .arg(quoteName(storageOf(tableId)), scheme.subCondition(partition, sub, quoteName)));
        hadRows = sqlite3_changes(m_db) > 0 || hadRows;
    }
    for (const auto& [partition, sub] : dropped)
        dropSubpartitionRow(tableId, scheme.partitions[partition].subpartitions[sub].name);
    for (const auto& [partition, count] : perPartition)
        renumberSubpartitions(tableId, scheme.partitions[partition].name);
    subpartitionsChanged(tableId, hadRows, updateIndexes);
}

void DdlExecutor::splitSubpartition(TokenStream& in, qint64 tableId, const PartitionScheme& scheme)
{
    const auto named = subpartitionAt(in, scheme, tableId);
    const size_t partition = named.first;
    const size_t index = named.second;
    if (scheme.subMethod == PartitionScheme::Method::Hash)
        raise(ora::kNotRangeOrListPartitioned);
    const PartitionScheme sub = scheme.subScheme(partition);
    const PartitionScheme::Partition& split = sub.partitions[index];
    const QStringList texts = readSplitPoint(in, sub.method);
    const auto [first, second] = readSplitInto(in, u"SUBPARTITION");
    const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
    const auto [bounds, shown] = partitionBound(texts, sub, tableId);
    const KeptSubpartition old = keptSubpartitions(tableId, scheme.partitions[partition].name)[index];
    const auto [restBounds, restShown] = splitRemainder(sub, index, bounds, old.highValue, true);
    const QString firstName = newSubpartitionName(tableId, scheme, first.name, { split.name });
    const QString secondName = newSubpartitionName(tableId, scheme, second.name, { split.name, firstName });
    if (firstName == secondName)
        raise(ora::kSubpartitionNameConflict);
    const bool hadRows = subpartitionHasRows(tableId, scheme, partition, index);
    dropSubpartitionRow(tableId, split.name);
    const QString& partitionName = scheme.partitions[partition].name;
    // The parts take the place of the subpartition split, and its tablespace unless they name one.
    const auto place = [&](const QString& name, double position, const PartitionDescription& description,
                           const QStringList& partBounds, const QString& partShown) {
        const QString& tablespace = description.attributes.tablespace;
        insertSubpartition(tableId, partitionName, name, double(index) + position, partShown, partBounds,
            tablespace.isEmpty() ? old.tablespace : tablespace);
        storePartitionInMemory(m_db, tableId, name, description.attributes.inMemory, true);
    };
    place(firstName, 0.25, first, bounds, shown);
    place(secondName, 0.5, second, restBounds, restShown);
    renumberSubpartitions(tableId, partitionName);
    subpartitionsChanged(tableId, hadRows, updateIndexes);
}

void DdlExecutor::mergeSubpartitions(TokenStream& in, qint64 tableId, const PartitionScheme& scheme)
{
    const auto a = subpartitionAt(in, scheme, tableId);
    in.expectSymbol(u",");
    const auto b = subpartitionAt(in, scheme, tableId);
    PartitionDescription into;
    if (in.acceptWord(u"INTO")) {
        in.expectWord(u"SUBPARTITION");
        into = readPartition(in, QStringLiteral("HASH"));
    }
    const bool updateIndexes = readPhysicalClauses(in).updateIndexes;
    if (a == b)
        raise(ora::kCannotMergeSubpartitionWithItself);
    if (a.first != b.first)
        raise(scheme.method == PartitionScheme::Method::List ? ora::kMergeSubpartitionsAcrossListPartitions
                                                             : ora::kMergeSubpartitionsAcrossRangePartitions);
    if (scheme.subMethod == PartitionScheme::Method::Hash)
        raise(ora::kNotRangeOrListPartitioned);
    const size_t partition = a.first;
    const size_t low = std::min(a.second, b.second);
    const size_t high = std::max(a.second, b.second);
    const PartitionScheme sub = scheme.subScheme(partition);
    const QString& partitionName = scheme.partitions[partition].name;
    const std::vector<KeptSubpartition> kept = keptSubpartitions(tableId, partitionName);
    const auto [bounds, shown]
        = mergedBounds(sub, low, high, kept[low].highValue, kept[high].highValue, into.name, true);
    const QString name
        = newSubpartitionName(tableId, scheme, into.name, { sub.partitions[low].name, sub.partitions[high].name });
    const bool hadRows
        = subpartitionHasRows(tableId, scheme, partition, low) || subpartitionHasRows(tableId, scheme, partition, high);
    dropSubpartitionRow(tableId, sub.partitions[low].name);
    dropSubpartitionRow(tableId, sub.partitions[high].name);
    insertSubpartition(tableId, partitionName, name, double(low) + 0.5, shown, bounds, into.attributes.tablespace);
    storePartitionInMemory(m_db, tableId, name, into.attributes.inMemory, true);
    renumberSubpartitions(tableId, partitionName);
    subpartitionsChanged(tableId, hadRows, updateIndexes);
}

void DdlExecutor::coalesceSubpartition(qint64 tableId, const PartitionScheme& scheme, size_t partition)
{
    if (scheme.subMethod != PartitionScheme::Method::Hash)
        raise(ora::kNotHashPartitioned);
    const std::vector<PartitionScheme::Partition>& subs = scheme.partitions[partition].subpartitions;
    if (subs.size() == 1)
        raise(ora::kCannotCoalesceOnlySubpartition);
    dropSubpartitionRow(tableId, subs.back().name);
}

QString DdlExecutor::newSubpartitionName(
    qint64 tableId, const PartitionScheme& scheme, const QString& given, const QStringList& reusable) const
{
    if (given.isEmpty())
        return systemSubpartitionName(tableId);
    if (scheme.indexOf(given) >= 0 || (scheme.subIndexOf(given) && !reusable.contains(given)))
        raise(ora::kSubpartitionNameConflict);
    return given;
}

bool DdlExecutor::subpartitionHasRows(qint64 tableId, const PartitionScheme& scheme, size_t partition, size_t sub) const
{
    Statement rows(m_db,
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
            .arg(quoteName(storageOf(tableId)), scheme.subCondition(partition, sub, quoteName)));
    return rows.step();
}

void DdlExecutor::dropSubpartitionRow(qint64 tableId, const QString& name)
{
    Statement del(m_db, QStringLiteral("DELETE FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 AND SUBPARTITION_NAME = ?2"));
    del.bindAll(tableId, name);
    del.exec();
}

void DdlExecutor::subpartitionsChanged(qint64 tableId, bool hadRows, bool updateIndexes)
{
    rebuildTable(tableId);
    syncLocalIndexes(tableId, {});
    if (hadRows && !updateIndexes)
        markGlobalIndexesUnusable(tableId);
    if (hadRows)
        MaterializedViewStaleness(m_db).markChanged(tableId);
}

void DdlExecutor::changeListValues(
    qint64 tableId, const PartitionScheme& scheme, size_t index, const QStringList& texts, bool add)
{
    const PartitionScheme::Partition& p = scheme.partitions[index];
    if (isDefaultList(p.bounds))
        raise(ora::kNotRangeOrListPartitioned);
    const auto [values, shown] = partitionBound(texts, scheme, tableId);
    QStringList bounds = p.bounds;
    if (add) {
        PartitionScheme others = scheme;
        others.partitions.erase(others.partitions.begin() + qsizetype(index));
        checkNewBound(others, p.name, values, false);
        bounds += values;
    } else {
        for (const QString& value : values) {
            if (!bounds.removeOne(value))
                raise(ora::kValueNotInPartition, { sqlTextValue(value), p.name });
        }
        if (bounds.isEmpty())
            raise(ora::kListPartitionNeedsValue);
        PartitionScheme dropped = scheme;
        dropped.partitions[index].bounds = values;
        dropped.method = PartitionScheme::Method::List;
        Statement rows(m_db,
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                .arg(quoteName(storageOf(tableId)), dropped.condition(index, quoteName)));
        if (rows.step())
            raise(ora::kPartitionHasDroppedValues);
    }
    QStringList shownValues;
    const QString old = highValueOf(tableId, p.name);
    // The values as Oracle shows them: the text each was written with; a tuple as its column values.
    const QStringList oldShown = old.split(QStringLiteral(", "));
    for (const QString& value : bounds) {
        if (scheme.keys.size() > 1) {
            shownValues.append(QStringLiteral("( ")
                + QJsonDocument::fromJson(value.toUtf8()).toVariant().toStringList().join(QStringLiteral(", "))
                + QStringLiteral(" )"));
            continue;
        }
        const qsizetype at = p.bounds.indexOf(value);
        shownValues.append(at >= 0 && at < oldShown.size() ? oldShown[at] : texts.value(values.indexOf(value)));
    }
    Statement update(m_db,
        QStringLiteral("UPDATE KL$PARTITIONS SET BOUNDS = ?3, HIGH_VALUE = ?4 WHERE OBJECT_ID = ?1 AND "
                       "PARTITION_NAME = ?2"));
    update.bindAll(tableId, p.name, boundsJson(bounds), shownValues.join(QStringLiteral(", ")));
    update.exec();
    Q_UNUSED(shown);
}

void DdlExecutor::exchangePartition(qint64 tableId, const PartitionScheme& scheme, size_t index, qint64 other)
{
    const auto theirs = PartitionScheme::load(m_db, other);
    if (!scheme.composite()) {
        if (theirs)
            raise(ora::kExchangeNeedsUnpartitionedTable);
    } else {
        // A composite partition changes places with a table partitioned as the partition is subpartitioned.
        if (!theirs)
            raise(ora::kExchangeCompositeWithUnpartitioned);
        const PartitionScheme ours = scheme.subScheme(index);
        if (theirs->method != ours.method || theirs->composite() || theirs->keys != ours.keys)
            raise(ora::kExchangeSubpartitioningMismatch);
        if (theirs->partitions.size() != ours.partitions.size())
            raise(ora::kExchangeSubpartitionCountMismatch);
        for (size_t i = 0; i < ours.partitions.size(); ++i) {
            if (theirs->partitions[i].bounds != ours.partitions[i].bounds)
                raise(ora::kExchangeColumnMismatch);
        }
    }
    exchangeRows(
        tableId, [&](const PartitionScheme::ColumnSql& column) { return scheme.condition(index, column); }, other);
}

void DdlExecutor::exchangeRows(
    qint64 tableId, const std::function<QString(const PartitionScheme::ColumnSql&)>& rowsOf, qint64 other)
{
    Catalog catalog(m_db);
    const std::vector<ColumnDef> ours = catalog.columns(tableId);
    const std::vector<ColumnDef> theirs = catalog.columns(other);
    if (ours.size() != theirs.size())
        raise(ora::kExchangeColumnCountMismatch);
    QStringList ourColumns;
    QStringList theirColumns;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (ours[i].type != theirs[i].type)
            raise(ora::kExchangeColumnMismatch);
        ourColumns.append(quoteName(ours[i].name));
        theirColumns.append(quoteName(theirs[i].name));
    }
    // The rows of the other table are always checked: a row that maps elsewhere would change partition.
    const QString otherStorage = quoteName(storageOf(other));
    QHash<QString, QString> theirName;
    for (size_t i = 0; i < ours.size(); ++i)
        theirName.insert(ours[i].name, theirColumns[qsizetype(i)]);
    Statement foreign(
        m_db, QStringLiteral("SELECT 1 FROM %1 WHERE NOT %2 LIMIT 1").arg(otherStorage, rowsOf([&](const QString& key) {
            return theirName.value(key);
        })));
    if (foreign.step())
        raise(ora::kRowsDoNotQualifyForPartition);
    foreign = Statement();
    const QString storage = quoteName(storageOf(tableId));
    const QString condition = rowsOf(quoteName);
    const QString ours_ = ourColumns.join(QStringLiteral(", "));
    const QString theirs_ = theirColumns.join(QStringLiteral(", "));
    ddlsupport::execSchemaChange(m_db,
        QStringLiteral("CREATE TEMP TABLE \"KL$EXCHANGE\" AS SELECT %1 FROM %2 WHERE %3")
            .arg(ours_, storage, condition));
    execSql(m_db,
        QStringLiteral("DELETE FROM %1 WHERE %2; INSERT INTO %1 (%3) SELECT %4 FROM %5; DELETE FROM %5; "
                       "INSERT INTO %5 (%4) SELECT * FROM \"KL$EXCHANGE\"")
            .arg(storage, condition, ours_, theirs_, otherStorage));
    ddlsupport::execSchemaChange(m_db, QStringLiteral("DROP TABLE temp.\"KL$EXCHANGE\""));
    touch(other);
    MaterializedViewStaleness(m_db).markChanged(tableId);
    MaterializedViewStaleness(m_db).markChanged(other);
}

void DdlExecutor::syncLocalIndexes(qint64 tableId, const QStringList& unusable)
{
    Statement indexes(m_db,
        QStringLiteral("SELECT I.OBJECT_ID FROM KL$INDEXES I JOIN KL$PART_OBJECTS PO ON PO.OBJECT_ID = I.OBJECT_ID "
                       "WHERE I.TABLE_ID = ?1 AND PO.LOCALITY = 'LOCAL'"));
    indexes.bindAll(tableId);
    std::vector<qint64> ids;
    while (indexes.step())
        ids.push_back(indexes.integer(0));
    indexes = Statement();
    struct TablePartition
    {
        QString name;
        qint64 position;
        QVariant highValue;
        QString bounds;
    };
    std::vector<TablePartition> partitions;
    Statement parts(m_db,
        QStringLiteral("SELECT PARTITION_NAME, POSITION, HIGH_VALUE, BOUNDS FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 "
                       "ORDER BY POSITION"));
    parts.bindAll(tableId);
    while (parts.step())
        partitions.push_back({ parts.text(0), parts.integer(1), parts.value(2), parts.text(3) });
    parts = Statement();
    for (qint64 index : ids) {
        Statement gone(m_db,
            QStringLiteral("DELETE FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND BASE_PARTITION NOT IN (SELECT "
                           "PARTITION_NAME FROM KL$PARTITIONS WHERE OBJECT_ID = ?2)"));
        gone.bindAll(index, tableId);
        gone.exec();
        Statement goneSubs(m_db,
            QStringLiteral("DELETE FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 AND BASE_SUBPARTITION NOT IN (SELECT "
                           "SUBPARTITION_NAME FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?2)"));
        goneSubs.bindAll(index, tableId);
        goneSubs.exec();
        for (const TablePartition& p : partitions) {
            Statement update(m_db,
                QStringLiteral("UPDATE KL$PARTITIONS SET POSITION = ?3, HIGH_VALUE = ?4, BOUNDS = ?5 WHERE "
                               "OBJECT_ID = ?1 AND BASE_PARTITION = ?2"));
            update.bindAll(index, p.name, p.position, p.highValue, p.bounds);
            update.exec();
            if (sqlite3_changes(m_db) == 0) {
                Statement taken(
                    m_db, QStringLiteral("SELECT 1 FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
                taken.bindAll(index, p.name);
                const QString name = taken.step() ? systemPartitionName(index, {}) : p.name;
                taken = Statement();
                insertPartition(index, double(p.position), name, p.highValue.toString(),
                    QJsonDocument::fromJson(p.bounds.toUtf8()).toVariant().toStringList(), {}, p.name);
            }
            if (unusable.contains(p.name)) {
                Statement s(m_db,
                    QStringLiteral("UPDATE KL$PARTITIONS SET STATUS = 'UNUSABLE' WHERE OBJECT_ID = ?1 AND "
                                   "BASE_PARTITION = ?2"));
                s.bindAll(index, p.name);
                s.exec();
            }
        }
    }
}

// ---- partitioned indexes -------------------------------------------------------------------------------------------

bool DdlExecutor::readIndexPartitioning(TokenStream& in, IndexPartitioning& into)
{
    if (in.peekWord(u"GLOBAL") && in.peekWord(u"PARTITION", 1)) {
        in.take();
        if (!(in.peekWord(u"BY", 1) && (in.peekWord(u"RANGE", 2) || in.peekWord(u"HASH", 2))))
            raise(ora::kMissingRangeKeyword);
        readPartitioning(in, into.global);
        return true;
    }
    if (!in.acceptWord(u"LOCAL"))
        return false;
    std::vector<PartitionDescription> partitions;
    if (in.acceptSymbol(u"(")) {
        // A partition of an index on a composite partitioned table may list its subpartitions, by name only.
        do {
            in.expectWord(u"PARTITION");
            partitions.push_back(readPartition(in, QStringLiteral("HASH"), QStringLiteral("HASH")));
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    into.local = std::move(partitions);
    return true;
}

void DdlExecutor::storeIndexPartitioning(
    qint64 indexId, qint64 tableId, bool unique, bool bitmap, const IndexPartitioning& partitioning)
{
    if (partitioning.local)
        storeLocalIndex(indexId, tableId, unique, *partitioning.local);
    else if (partitioning.global)
        storeGlobalIndex(indexId, tableId, bitmap, *partitioning.global);
}

// A GLOBAL index is partitioned on its own leading columns; a RANGE one ends with a partition of MAXVALUE for
// every column, so that every key has a partition.
void DdlExecutor::storeGlobalIndex(qint64 indexId, qint64 tableId, bool bitmap, const PartitioningClause& clause)
{
    if (bitmap)
        raise(ora::kGlobalBitmapIndex);
    Statement columns(
        m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$IND_COLUMNS WHERE INDEX_ID = ?1 ORDER BY POSITION"));
    columns.bindAll(indexId);
    for (const QString& key : clause.keys) {
        if (!columns.step() || columns.text(0) != key)
            raise(ora::kGlobalIndexNotPrefixed);
    }
    columns = Statement();
    storePartitioning(tableId, clause, indexId);
    if (clause.method != u"RANGE")
        return;
    const PartitionScheme scheme = *PartitionScheme::load(m_db, indexId);
    for (const QString& bound : scheme.partitions.back().bounds) {
        if (bound != u"MAXVALUE")
            raise(ora::kMaxvalueForAllColumns);
    }
}

void DdlExecutor::storeLocalIndex(
    qint64 indexId, qint64 tableId, bool unique, const std::vector<PartitionDescription>& given)
{
    const auto scheme = PartitionScheme::load(m_db, tableId);
    if (!scheme)
        raise(ora::kLocalIndexOfUnpartitionedTable);
    if (!given.empty() && given.size() != scheme->partitions.size())
        raise(ora::kLocalIndexPartitionCount);
    if (unique) {
        Statement columns(m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$IND_COLUMNS WHERE INDEX_ID = ?1"));
        columns.bindAll(indexId);
        QStringList indexed;
        while (columns.step())
            indexed.append(columns.text(0));
        for (const QString& key : scheme->keys) {
            if (!indexed.contains(key))
                raise(ora::kPartitionKeyNotInUniqueIndex);
        }
    }
    execSql(m_db,
        QStringLiteral("INSERT INTO KL$PART_OBJECTS(OBJECT_ID, PARTITIONING_TYPE, LOCALITY, DEF_TABLESPACE_NAME, "
                       "SUBPARTITIONING_TYPE, DEF_SUBPARTITION_COUNT, REF_PTN_CONSTRAINT) SELECT %1, "
                       "PARTITIONING_TYPE, 'LOCAL', NULL, SUBPARTITIONING_TYPE, DEF_SUBPARTITION_COUNT, "
                       "REF_PTN_CONSTRAINT FROM KL$PART_OBJECTS WHERE OBJECT_ID = %2; "
                       "INSERT INTO KL$PART_KEYS(OBJECT_ID, COLUMN_POSITION, COLUMN_NAME) SELECT %1, "
                       "COLUMN_POSITION, COLUMN_NAME FROM KL$PART_KEYS WHERE OBJECT_ID = %2; "
                       "INSERT INTO KL$SUBPART_KEYS(OBJECT_ID, COLUMN_POSITION, COLUMN_NAME) SELECT %1, "
                       "COLUMN_POSITION, COLUMN_NAME FROM KL$SUBPART_KEYS WHERE OBJECT_ID = %2")
            .arg(indexId)
            .arg(tableId));
    QStringList names;
    for (size_t i = 0; i < given.size(); ++i) {
        const QString& name = given[i].name;
        if (!name.isEmpty() && names.contains(name))
            raise(ora::kPartitionNameConflict);
        names.append(name);
        const QString& base = scheme->partitions[i].name;
        insertPartition(indexId, double(i + 1), name.isEmpty() ? base : name, highValueOf(tableId, base),
            scheme->partitions[i].bounds, given[i].attributes, base);
    }
    syncLocalIndexes(tableId, {});
    storeLocalSubpartitions(indexId, *scheme, given);
}

void DdlExecutor::storeLocalSubpartitions(
    qint64 indexId, const PartitionScheme& table, const std::vector<PartitionDescription>& given)
{
    struct Named
    {
        QString partition;
        QString name;
        QString tablespace;
        QString base;
        qint64 position;
    };
    std::vector<Named> named;
    // The names the index's partitions and subpartitions show, which must differ.
    QStringList names;
    for (size_t i = 0; i < table.partitions.size(); ++i) {
        const PartitionDescription described = i < given.size() ? given[i] : PartitionDescription();
        const QString partition = described.name.isEmpty() ? table.partitions[i].name : described.name;
        names.append(partition);
        const std::vector<PartitionScheme::Partition>& tableSubs = table.partitions[i].subpartitions;
        const std::vector<PartitionDescription>& subs = described.subpartitions;
        if (subs.empty() && described.subpartitionCount == 0) {
            for (const PartitionScheme::Partition& sub : tableSubs)
                names.append(sub.name);
            continue;
        }
        if (!table.composite())
            raise(ora::kLocalIndexMethodMismatch);
        if (subs.size() != tableSubs.size())
            raise(ora::kLocalIndexSubpartitionCount);
        for (size_t j = 0; j < subs.size(); ++j) {
            names.append(subs[j].name.isEmpty() ? tableSubs[j].name : subs[j].name);
            const QString& tablespace = subs[j].attributes.tablespace;
            named.push_back({ partition, names.last(),
                tablespace.isEmpty() ? QString() : existingTablespace(tablespace), tableSubs[j].name, qint64(j + 1) });
        }
    }
    if (named.empty())
        return;
    QStringList distinct = names;
    if (distinct.removeDuplicates() > 0)
        raise(ora::kSubpartitionNameConflict);
    for (const Named& sub : named) {
        Statement insert(m_db,
            QStringLiteral("INSERT INTO KL$SUBPARTITIONS(OBJECT_ID, PARTITION_NAME, SUBPARTITION_NAME, POSITION, "
                           "TABLESPACE_NAME, BASE_SUBPARTITION) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        insert.bindAll(indexId, sub.partition, sub.name, sub.position, textOrNull(sub.tablespace), sub.base);
        insert.exec();
    }
}

} // namespace platform::db::embedded
