#pragma once

#include "platform/db/embedded/ddl/inmemoryclauses.h"

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace platform::db::embedded {

class TokenStream;

// The storage and physical clauses of a table or an index, as far as the dictionary shows them. Empty or unset
// members were not given.
struct PhysicalAttributes
{
    QString tablespace;
    std::optional<qint64> pctFree;
    std::optional<qint64> pctUsed;
    std::optional<qint64> iniTrans;
    std::optional<qint64> maxTrans;
    std::optional<qint64> initialExtent;
    std::optional<qint64> nextExtent;
    std::optional<qint64> minExtents;
    std::optional<qint64> maxExtents;
    QString logging; // YES, NO
    QString compression; // ENABLED, DISABLED
    QString cache; // Y, N
    QString rowMovement; // ENABLED, DISABLED
    QString readOnly; // YES, NO
    QString degree; // the degree of parallelism, DEFAULT, or 1 for NOPARALLEL
    QString visibility; // VISIBLE, INVISIBLE
    QString status; // UNUSABLE
    QString monitoring; // YES, NO: index usage monitoring
    std::optional<bool> reverse;
    bool updateIndexes = false; // UPDATE INDEXES: a moved table's indexes stay usable
    InMemoryClauses inMemory;
};

// Reads the storage and physical clauses to the end of the statement (or, untilAs, to an AS at the outer level);
// clauses after USING INDEX describe that index and are passed over. Clauses whose effect the engine does not carry
// out (partitioning, clusters, index organisation, nested table storage, domain indexes) are refused with ORA-03001
// instead of being dropped.
// A clause the caller reads itself (true when it read one at the reading position).
using ClauseReader = std::function<bool(TokenStream& in)>;
PhysicalAttributes readPhysicalClauses(TokenStream& in, bool untilAs = false, const ClauseReader& ownClause = {});
// The clauses of one item of a partition list, up to the comma or the closing parenthesis after it.
PhysicalAttributes readPartitionClauses(TokenStream& in);
// The clauses up to where atEnd says they end at the reading position (outside parentheses).
PhysicalAttributes readClausesUntil(
    TokenStream& in, const std::function<bool()>& atEnd, const ClauseReader& ownClause = {});

// The parenthesised list after STORAGE: the extent sizes and counts (MAXEXTENTS UNLIMITED as 2147483645); the clauses
// ownClause reads are the caller's, any other is passed over.
PhysicalAttributes readStorageClause(TokenStream& in, const ClauseReader& ownClause = {});

// Keeps what the clauses gave in the catalog row of a table or of an index; what they left out stays as it is. The
// tablespace must have been checked. indexType, when given, replaces the index's type.
void storeTableAttributes(sqlite3* db, qint64 tableId, const PhysicalAttributes& attributes);
void storeClusterAttributes(sqlite3* db, qint64 clusterId, const PhysicalAttributes& attributes);
void storeIndexAttributes(
    sqlite3* db, qint64 indexId, const PhysicalAttributes& attributes, const QString& indexType = {});
// The same for the overflow segment of an index-organized table.
void storeOverflowAttributes(sqlite3* db, qint64 tableId, const PhysicalAttributes& attributes);

// Numbers from this size on do not fit in 64 bits.
constexpr double kNoInteger = 0x1p63;

// A size with an optional K, M, G or T suffix, in bytes; `error` when no number comes or the size does not fit.
qint64 readSize(TokenStream& in, int error);

} // namespace platform::db::embedded
