#pragma once

#include <QStringList>

struct sqlite3;

namespace platform::db::embedded {

// SQLite lets the keys of a unique index repeat where one of them is NULL; Oracle exempts only the rows whose keys
// are all NULL. Beside a unique index of two or more keys a partial unique index holds the rows with some but not
// all keys NULL, each NULL as an empty BLOB, which no stored value is, so that their other keys must differ. It is
// named after the index with this suffix.
inline const QString kNullKeysSuffix = QStringLiteral("$NULLS");

// The CREATE statement of that index beside the unique index `storage` on the keys (SQL expressions) of `table`;
// empty for fewer than two keys.
QString nullKeysIndexSql(const QString& storage, const QString& table, const QStringList& keys);

// Adds that index beside each unique index of two or more keys that lacks it, as earlier versions made them. An
// index whose rows already repeat such keys is left as it was.
void addMissingNullKeysIndexes(sqlite3* db);

} // namespace platform::db::embedded
