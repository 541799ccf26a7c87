#pragma once

#include "platform/db/embedded/session/sqlite.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace platform::db::embedded {
class TokenStream;
}

namespace platform::db::embedded::ddlsupport {

// Pieces the DDL statements share.

// A password as typed: passwords keep their case, also when not quoted (ddlusers.cpp).
QString passwordText(TokenStream& in);
// The bytes of a size: a number with an optional K, M, G or T; -1 for UNLIMITED (ddlusers.cpp).
qint64 readQuota(TokenStream& in);

// The current time as the catalog stores it.
QString now();
// Whether a check condition is the NOT NULL constraint of a column ("COL" IS NOT NULL).
bool isNotNullCondition(const QString& condition);
// Runs a statement that changes the SQLite schema; SQLite refuses that while a read of the same connection is
// still positioned on a row, so the finished reads are reset first.
void execSchemaChange(sqlite3* db, const QString& sql);
// Runs a catalog statement with its values bound to ?1, ?2, ...
template <typename... Args> void execBound(sqlite3* db, const QString& sql, const Args&... values)
{
    Statement s(db, sql);
    s.bindAll(values...);
    s.exec();
}

// Unique indexes keep Oracle's rule for NULL keys: rows whose keys are all NULL are exempt, the others must differ
// in the keys they have (ddl.cpp). The index beside a unique index of SQLite's `keys` (columns or expressions,
// without ASC or DESC) on `table` that holds its rows with NULL keys; none for one key.
void addNullKeysIndex(sqlite3* db, const QString& storage, const QString& table, const QStringList& keys);
// Drops the SQLite index of that storage name and the index beside it.
void dropIndexStorage(sqlite3* db, const QString& storage);
// The storage name of the unique index whose NULL keys an index of this name holds; the name itself otherwise.
QString indexOfNullKeys(const QString& storage);

// An Oracle error only one kind of statement raises, kept beside the code that raises it: its number and text, in
// which %1, %2 ... take the arguments.
struct StatementError
{
    int code;
    const char* text;
};
[[noreturn]] void refuse(const StatementError& e, const QStringList& args = {});

} // namespace platform::db::embedded::ddlsupport
