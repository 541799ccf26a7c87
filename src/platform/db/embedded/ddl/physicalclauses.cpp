#include "platform/db/embedded/ddl/physicalclauses.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <cmath>
#include <vector>

namespace platform::db::embedded {

namespace {

// Clauses that change how rows are stored or found in ways the engine does not carry out.
void refuseUnkept(TokenStream& in)
{
    static const QList<QStringList> unkept = {
        { "PARTITION" },
        { "SUBPARTITION" },
        { "PARTITIONS" },
        { "SUBPARTITIONS" },
        { "LOCAL" },
        { "GLOBAL", "PARTITION" },
        { "ORGANIZATION", "INDEX" },
        { "ORGANIZATION", "EXTERNAL" },
        { "CLUSTER" },
        { "NESTED", "TABLE" },
        { "INDEXTYPE" },
    };
    for (const QStringList& words : unkept) {
        bool matches = true;
        for (qsizetype i = 0; i < words.size() && matches; ++i)
            matches = in.peekWord(words[i], int(i));
        if (matches)
            raiseUnimplemented(words.join(u' '));
    }
}

qint64 readCount(TokenStream& in)
{
    if (in.peek().type != TokenType::Number)
        in.fail(ora::kInvalidStorageOption);
    return in.take().text.toLongLong();
}

void readStorage(TokenStream& in, PhysicalAttributes& attributes, const ClauseReader& ownClause = {})
{
    in.expectSymbol(u"(");
    while (!in.atEnd() && !in.peekSymbol(u")")) {
        if (ownClause && ownClause(in))
            continue;
        if (in.acceptWord(u"INITIAL"))
            attributes.initialExtent = readSize(in, ora::kInvalidStorageOption);
        else if (in.acceptWord(u"NEXT"))
            attributes.nextExtent = readSize(in, ora::kInvalidStorageOption);
        else if (in.acceptWord(u"MINEXTENTS"))
            attributes.minExtents = readCount(in);
        else if (in.acceptWord(u"MAXEXTENTS"))
            attributes.maxExtents = in.acceptWord(u"UNLIMITED") ? 2147483645 : readCount(in);
        else
            in.take();
    }
    in.expectSymbol(u")");
}

} // namespace

PhysicalAttributes readStorageClause(TokenStream& in, const ClauseReader& ownClause)
{
    PhysicalAttributes attributes;
    readStorage(in, attributes, ownClause);
    return attributes;
}

qint64 readSize(TokenStream& in, int error)
{
    if (in.peek().type != TokenType::Number)
        in.fail(error);
    double value = in.take().text.toDouble();
    static const QStringList suffixes = { "K", "M", "G", "T", "P", "E" };
    for (qsizetype i = 0; i < suffixes.size(); ++i) {
        if (in.acceptWord(suffixes[i]))
            value *= std::pow(1024.0, double(i + 1));
    }
    if (!(value < kNoInteger))
        raise(error);
    return qint64(value);
}

namespace {

// Reads clauses until `atEnd` says the clauses end at the reading position (outside parentheses).
PhysicalAttributes readClauses(TokenStream& in, const std::function<bool()>& atEnd, const ClauseReader& ownClause)
{
    PhysicalAttributes a;
    int depth = 0;
    bool ofIndex = false;
    while (!in.atEnd() && !(depth == 0 && atEnd())) {
        if (in.peekSymbol(u";"))
            raise(ora::kInvalidCharacter);
        if (depth > 0 || ofIndex) {
            depth += in.peekSymbol(u"(") ? 1 : in.peekSymbol(u")") ? -1 : 0;
            in.take();
            continue;
        }
        if (ownClause && ownClause(in))
            continue;
        refuseUnkept(in);
        if (in.acceptWords({ "USING", "INDEX" })) {
            ofIndex = true;
        } else if (in.acceptWord(u"TABLESPACE")) {
            a.tablespace = in.expectName();
        } else if (in.acceptWord(u"PCTFREE")) {
            a.pctFree = readCount(in);
        } else if (in.acceptWord(u"PCTUSED")) {
            a.pctUsed = readCount(in);
        } else if (in.acceptWord(u"INITRANS")) {
            a.iniTrans = readCount(in);
        } else if (in.acceptWord(u"MAXTRANS")) {
            a.maxTrans = readCount(in);
        } else if (in.peekWord(u"STORAGE") && in.peekSymbol(u"(", 1)) {
            in.take();
            readStorage(in, a);
        } else if (in.acceptWord(u"LOGGING")) {
            a.logging = QStringLiteral("YES");
        } else if (in.acceptWord(u"NOLOGGING")) {
            a.logging = QStringLiteral("NO");
        } else if (in.acceptWord(u"NOCOMPRESS")) {
            a.compression = QStringLiteral("DISABLED");
        } else if (in.acceptWord(u"COMPRESS")) {
            a.compression = QStringLiteral("ENABLED");
            if (in.peek().type == TokenType::Number)
                in.take();
        } else if (in.acceptWord(u"CACHE")) {
            a.cache = QStringLiteral("Y");
        } else if (in.acceptWord(u"NOCACHE")) {
            a.cache = QStringLiteral("N");
        } else if (in.acceptWords({ "ENABLE", "ROW", "MOVEMENT" })) {
            a.rowMovement = QStringLiteral("ENABLED");
        } else if (in.acceptWords({ "DISABLE", "ROW", "MOVEMENT" })) {
            a.rowMovement = QStringLiteral("DISABLED");
        } else if (in.acceptWords({ "READ", "ONLY" })) {
            a.readOnly = QStringLiteral("YES");
        } else if (in.acceptWords({ "READ", "WRITE" })) {
            a.readOnly = QStringLiteral("NO");
        } else if (in.acceptWord(u"NOPARALLEL")) {
            a.degree = QStringLiteral("1");
        } else if (in.acceptWord(u"PARALLEL")) {
            a.degree = in.peek().type == TokenType::Number ? in.take().text : QStringLiteral("DEFAULT");
        } else if (in.acceptWord(u"VISIBLE")) {
            a.visibility = QStringLiteral("VISIBLE");
        } else if (in.acceptWord(u"INVISIBLE")) {
            a.visibility = QStringLiteral("INVISIBLE");
        } else if (in.acceptWord(u"REVERSE")) {
            a.reverse = true;
        } else if (in.acceptWord(u"NOREVERSE")) {
            a.reverse = false;
        } else if (in.acceptWord(u"UNUSABLE")) {
            a.status = QStringLiteral("UNUSABLE");
        } else if (in.acceptWords({ "MONITORING", "USAGE" })) {
            a.monitoring = QStringLiteral("YES");
        } else if (in.acceptWords({ "NOMONITORING", "USAGE" })) {
            a.monitoring = QStringLiteral("NO");
        } else if (in.acceptWords({ "UPDATE", "INDEXES" }) || in.acceptWords({ "UPDATE", "GLOBAL", "INDEXES" })) {
            a.updateIndexes = true;
        } else if (readInMemoryClause(in, a.inMemory)) {
        } else {
            depth += in.peekSymbol(u"(") ? 1 : 0;
            in.take();
        }
    }
    return a;
}

} // namespace

PhysicalAttributes readPhysicalClauses(TokenStream& in, bool untilAs, const ClauseReader& ownClause)
{
    return readClauses(
        in, [&] { return untilAs && in.peekWord(u"AS"); }, ownClause);
}

PhysicalAttributes readPartitionClauses(TokenStream& in)
{
    return readClauses(in, [&] { return in.peekSymbol(u",") || in.peekSymbol(u")"); }, {});
}

PhysicalAttributes readClausesUntil(TokenStream& in, const std::function<bool()>& atEnd, const ClauseReader& ownClause)
{
    return readClauses(in, atEnd, ownClause);
}

namespace {

// Sets the given columns of one catalog row.
void updateRow(
    sqlite3* db, const QString& table, qint64 objectId, const std::vector<std::pair<QString, QVariant>>& values)
{
    if (values.empty())
        return;
    QStringList sets;
    for (size_t i = 0; i < values.size(); ++i)
        sets.append(QStringLiteral("%1 = ?%2").arg(values[i].first).arg(i + 1));
    Statement update(db,
        QStringLiteral("UPDATE %1 SET %2 WHERE OBJECT_ID = ?%3")
            .arg(table, sets.join(QStringLiteral(", ")))
            .arg(values.size() + 1));
    for (size_t i = 0; i < values.size(); ++i)
        update.bind(int(i) + 1, values[i].second);
    update.bind(int(values.size()) + 1, objectId);
    update.exec();
}

void add(std::vector<std::pair<QString, QVariant>>& values, const char* column, const std::optional<qint64>& value)
{
    if (value)
        values.emplace_back(QString::fromLatin1(column), *value);
}

void add(std::vector<std::pair<QString, QVariant>>& values, const char* column, const QString& value)
{
    if (!value.isEmpty())
        values.emplace_back(QString::fromLatin1(column), value);
}

// The columns a table segment's attributes set, for those given.
std::vector<std::pair<QString, QVariant>> segmentValues(const PhysicalAttributes& a)
{
    std::vector<std::pair<QString, QVariant>> values;
    add(values, "TABLESPACE_NAME", a.tablespace);
    add(values, "PCT_FREE", a.pctFree);
    add(values, "PCT_USED", a.pctUsed);
    add(values, "INI_TRANS", a.iniTrans);
    add(values, "MAX_TRANS", a.maxTrans);
    add(values, "INITIAL_EXTENT", a.initialExtent);
    add(values, "NEXT_EXTENT", a.nextExtent);
    add(values, "MIN_EXTENTS", a.minExtents);
    add(values, "MAX_EXTENTS", a.maxExtents);
    add(values, "LOGGING", a.logging);
    return values;
}

// A data segment's attributes: a table's or a cluster's.
std::vector<std::pair<QString, QVariant>> dataSegmentValues(const PhysicalAttributes& a)
{
    std::vector<std::pair<QString, QVariant>> values = segmentValues(a);
    // The dictionary shows these two right-aligned in their width.
    add(values, "CACHE", a.cache.isEmpty() ? QString() : QStringLiteral("%1").arg(a.cache, 5));
    add(values, "DEGREE", a.degree.isEmpty() ? QString() : QStringLiteral("%1").arg(a.degree, 10));
    return values;
}

} // namespace

void storeClusterAttributes(sqlite3* db, qint64 clusterId, const PhysicalAttributes& a)
{
    updateRow(db, QStringLiteral("KL$CLUSTERS"), clusterId, dataSegmentValues(a));
}

void storeTableAttributes(sqlite3* db, qint64 tableId, const PhysicalAttributes& a)
{
    std::vector<std::pair<QString, QVariant>> values = dataSegmentValues(a);
    add(values, "COMPRESSION", a.compression);
    add(values, "ROW_MOVEMENT", a.rowMovement);
    add(values, "READ_ONLY", a.readOnly);
    updateRow(db, QStringLiteral("KL$TABLES"), tableId, values);
    storeTableInMemory(db, tableId, a.inMemory);
}

void storeOverflowAttributes(sqlite3* db, qint64 tableId, const PhysicalAttributes& a)
{
    updateRow(db, QStringLiteral("KL$IOT"), tableId, segmentValues(a));
}

void storeIndexAttributes(sqlite3* db, qint64 indexId, const PhysicalAttributes& a, const QString& indexType)
{
    std::vector<std::pair<QString, QVariant>> values;
    add(values, "TABLESPACE_NAME", a.tablespace);
    add(values, "PCT_FREE", a.pctFree);
    add(values, "INI_TRANS", a.iniTrans);
    add(values, "MAX_TRANS", a.maxTrans);
    add(values, "INITIAL_EXTENT", a.initialExtent);
    add(values, "LOGGING", a.logging);
    add(values, "COMPRESSION", a.compression);
    add(values, "VISIBILITY", a.visibility);
    add(values, "STATUS", a.status);
    add(values, "MONITORING", a.monitoring);
    add(values, "DEGREE", a.degree);
    add(values, "INDEX_TYPE", indexType);
    updateRow(db, QStringLiteral("KL$INDEXES"), indexId, values);
}

} // namespace platform::db::embedded
