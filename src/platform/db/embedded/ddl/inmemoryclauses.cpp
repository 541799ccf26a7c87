#include "platform/db/embedded/ddl/inmemoryclauses.h"

#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

namespace {

// The words of one attribute value, joined by blanks, as the dictionary shows it.
QString readWords(TokenStream& in, std::initializer_list<const char*> choices)
{
    for (const char* choice : choices) {
        const QStringList words = QString::fromLatin1(choice).split(u' ');
        if (in.acceptWords(words))
            return words.join(u' ');
    }
    in.fail(ora::kMissingKeyword);
    return {};
}

// The attributes after INMEMORY, in any order.
void readAttributes(TokenStream& in, InMemoryClauses& clauses)
{
    for (;;) {
        if (in.acceptWords({ "NO", "MEMCOMPRESS" })) {
            clauses.compression = QStringLiteral("NO MEMCOMPRESS");
        } else if (in.acceptWord(u"MEMCOMPRESS")) {
            in.expectWord(u"FOR", ora::kMissingKeyword);
            clauses.compression = QStringLiteral("FOR ")
                + readWords(
                    in, { "DML", "QUERY LOW", "QUERY HIGH", "QUERY", "CAPACITY LOW", "CAPACITY HIGH", "CAPACITY" });
            // A level without LOW or HIGH is the LOW one.
            if (clauses.compression == u"FOR QUERY" || clauses.compression == u"FOR CAPACITY")
                clauses.compression += QStringLiteral(" LOW");
        } else if (in.acceptWord(u"PRIORITY")) {
            clauses.priority = readWords(in, { "NONE", "LOW", "MEDIUM", "HIGH", "CRITICAL" });
        } else if (in.acceptWord(u"DISTRIBUTE")) {
            clauses.distribute = in.peekWord(u"FOR")
                ? QStringLiteral("AUTO")
                : readWords(in, { "AUTO", "BY ROWID RANGE", "BY PARTITION", "BY SUBPARTITION" });
            if (in.acceptWords({ "FOR", "SERVICE" }))
                in.take();
        } else if (in.acceptWords({ "NO", "DUPLICATE" })) {
            clauses.duplicate = QStringLiteral("NO DUPLICATE");
        } else if (in.acceptWord(u"DUPLICATE")) {
            clauses.duplicate = in.acceptWord(u"ALL") ? QStringLiteral("DUPLICATE ALL") : QStringLiteral("DUPLICATE");
        } else {
            return;
        }
    }
}

void readColumns(TokenStream& in, InMemoryClauses& clauses, const QString& compression)
{
    in.expectSymbol(u"(");
    do
        clauses.columns.emplace_back(in.expectName(), compression);
    while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
}

} // namespace

bool readInMemoryClause(TokenStream& in, InMemoryClauses& clauses)
{
    if (in.acceptWords({ "NO", "INMEMORY" })) {
        if (in.peekSymbol(u"("))
            readColumns(in, clauses, QStringLiteral("NO INMEMORY"));
        else
            clauses.enabled = false;
        return true;
    }
    if (!in.acceptWord(u"INMEMORY"))
        return false;
    InMemoryClauses given;
    readAttributes(in, given);
    if (in.peekSymbol(u"(")) {
        readColumns(in, clauses, given.compression.isEmpty() ? QStringLiteral("DEFAULT") : given.compression);
        return true;
    }
    clauses.enabled = true;
    for (auto [value, from] : { std::pair { &clauses.compression, &given.compression },
             std::pair { &clauses.priority, &given.priority }, std::pair { &clauses.distribute, &given.distribute },
             std::pair { &clauses.duplicate, &given.duplicate } }) {
        if (!from->isEmpty())
            *value = *from;
    }
    return true;
}

namespace {

// Sets the In-Memory columns of one catalog row: `prefix` names them (INMEMORY or DEF_INMEMORY); `row` selects it with
// the keys bound from ?6 on.
void storeObjectLevel(sqlite3* db, const QString& table, const QString& row, const QVariantList& keys,
    const QString& prefix, const InMemoryClauses& clauses)
{
    if (!clauses.enabled)
        return;
    const auto bindKeys = [&](Statement& s) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            s.bind(int(i) + 6, keys[i]);
    };
    const QString sets = QStringLiteral("%1 = ?1, %1_COMPRESSION = ?2, %1_PRIORITY = ?3, %1_DISTRIBUTE = ?4, "
                                        "%1_DUPLICATE = ?5")
                             .arg(prefix);
    Statement update(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets, row));
    bindKeys(update);
    if (!*clauses.enabled) {
        update.bindAll(QStringLiteral("DISABLED"), QVariant(), QVariant(), QVariant(), QVariant());
        update.exec();
        return;
    }
    // Attributes left out keep their value while the object stays in memory, and take the defaults when it is
    // switched on.
    Statement current(db,
        QStringLiteral("SELECT %1, %1_COMPRESSION, %1_PRIORITY, %1_DISTRIBUTE, %1_DUPLICATE FROM %2 WHERE %3")
            .arg(prefix, table, row));
    bindKeys(current);
    const bool wasEnabled = current.step() && current.text(0) == u"ENABLED";
    const auto value = [&](const QString& given, int column, const char* fallback) {
        if (!given.isEmpty())
            return given;
        return wasEnabled ? current.text(column) : QString::fromLatin1(fallback);
    };
    update.bindAll(QStringLiteral("ENABLED"), value(clauses.compression, 1, "FOR QUERY LOW"),
        value(clauses.priority, 2, "NONE"), value(clauses.distribute, 3, "AUTO"),
        value(clauses.duplicate, 4, "NO DUPLICATE"));
    current = Statement();
    update.exec();
}

} // namespace

void storeTableInMemory(sqlite3* db, qint64 tableId, const InMemoryClauses& clauses)
{
    for (const auto& [column, compression] : clauses.columns) {
        Statement has(db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
        has.bindAll(tableId, column);
        if (!has.step())
            raise(ora::kInvalidIdentifier, { column });
    }
    storeObjectLevel(db, QStringLiteral("KL$TABLES"), QStringLiteral("OBJECT_ID = ?6"), { tableId },
        QStringLiteral("INMEMORY"), clauses);
    if (clauses.enabled) {
        // The table's setting is that of each of its partitions.
        for (const char* table : { "KL$PARTITIONS", "KL$SUBPARTITIONS" }) {
            Statement follow(db,
                QStringLiteral("UPDATE %1 SET INMEMORY = NULL WHERE OBJECT_ID = ?1").arg(QString::fromLatin1(table)));
            follow.bindAll(tableId);
            follow.exec();
        }
    }
    if (clauses.enabled == false) {
        Statement forget(db, QStringLiteral("DELETE FROM KL$IM_COLUMNS WHERE OBJECT_ID = ?1"));
        forget.bindAll(tableId);
        forget.exec();
    }
    for (const auto& [column, compression] : clauses.columns) {
        Statement forget(db, QStringLiteral("DELETE FROM KL$IM_COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
        forget.bindAll(tableId, column);
        forget.exec();
        if (compression == u"DEFAULT")
            continue;
        Statement keep(db,
            QStringLiteral(
                "INSERT INTO KL$IM_COLUMNS(OBJECT_ID, COLUMN_NAME, INMEMORY_COMPRESSION) VALUES (?1, ?2, ?3)"));
        keep.bindAll(tableId, column, compression);
        keep.exec();
    }
}

void storeTablespaceInMemory(sqlite3* db, const QString& tablespace, const InMemoryClauses& clauses)
{
    storeObjectLevel(db, QStringLiteral("KL$TABLESPACES"), QStringLiteral("NAME = ?6"), { tablespace },
        QStringLiteral("DEF_INMEMORY"), clauses);
}

void storePartitionInMemory(
    sqlite3* db, qint64 objectId, const QString& name, const InMemoryClauses& clauses, bool subpartition)
{
    if (!clauses.columns.empty())
        raise(ora::kMissingKeyword);
    storeObjectLevel(db, subpartition ? QStringLiteral("KL$SUBPARTITIONS") : QStringLiteral("KL$PARTITIONS"),
        subpartition ? QStringLiteral("OBJECT_ID = ?6 AND SUBPARTITION_NAME = ?7")
                     : QStringLiteral("OBJECT_ID = ?6 AND PARTITION_NAME = ?7"),
        { objectId, name }, QStringLiteral("INMEMORY"), clauses);
}

} // namespace platform::db::embedded
