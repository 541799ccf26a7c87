#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace platform::db::embedded {

// A page of the database file whose header or cell layout is damaged, and the object (table or index) it is a page
// of, as Oracle names a corrupted block and its segment.
struct DamagedBlock
{
    qint64 block = 0;
    QString objectType;
    QString objectName; // OWNER.NAME
};

// The first damaged page of the file as the connection reads it, after one of its reads failed on damage; none when
// every page reads whole.
std::optional<DamagedBlock> findDamagedBlock(sqlite3* db);

} // namespace platform::db::embedded
