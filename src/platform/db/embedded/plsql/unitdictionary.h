#pragma once

#include <QtGlobal>

#include <sqlite3.h>

namespace platform::db::embedded::plsql {

struct CompiledUnit;

// Replaces what the dictionary shows of a stored unit's subprograms (the procedure and argument views) with what
// its latest compilation found. A package's subprograms are those of its head; a unit that does not compile keeps
// only its own entry.
void recordSubprograms(sqlite3* db, qint64 objectId, const CompiledUnit& unit);

} // namespace platform::db::embedded::plsql
