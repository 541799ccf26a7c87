#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform::db::embedded {

class TokenStream;

// The In-Memory column store clauses of a table or of a tablespace's default: the object level switched on or off
// with the attributes given (empty when not given), and the columns named in column clauses with their compression
// ("DEFAULT" for a column clause without one, "NO INMEMORY" for an excluded column).
struct InMemoryClauses
{
    std::optional<bool> enabled;
    QString compression;
    QString priority;
    QString distribute;
    QString duplicate;
    std::vector<std::pair<QString, QString>> columns;
};

// Reads one INMEMORY or NO INMEMORY clause at the reading position into `clauses`; false, consuming nothing, when
// none stands there.
bool readInMemoryClause(TokenStream& in, InMemoryClauses& clauses);

// Keeps the clauses in the catalog row of a table (and its column settings) or of a tablespace. An object switched on
// takes the defaults for what the clauses leave out; one switched off forgets its attributes and column settings.
void storeTableInMemory(sqlite3* db, qint64 tableId, const InMemoryClauses& clauses);
void storeTablespaceInMemory(sqlite3* db, const QString& tablespace, const InMemoryClauses& clauses);
// A partition (or subpartition) has its own setting once a clause names it; until then it follows its table's (or its
// partition's).
void storePartitionInMemory(
    sqlite3* db, qint64 objectId, const QString& name, const InMemoryClauses& clauses, bool subpartition);

} // namespace platform::db::embedded
