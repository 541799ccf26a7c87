#pragma once

#include <QString>

struct sqlite3;

namespace platform::db::embedded {

// A segment that found no room to grow when the disk or the file's limit was reached: a table's or an index's.
struct FullSegment
{
    QString owner;
    QString name;
    bool index = false;
    QString tablespace;
    bool lob = false;

    // The table or index of that number as the catalog describes it; a write of the dictionary's own when there is
    // none.
    static FullSegment ofObject(sqlite3* db, qint64 objectId);
    // The object a DDL statement names, in the tablespace its owner's segments go to unless the catalog knows it.
    // The LOB segment of a column of the table kept in that storage.
    static FullSegment ofLob(sqlite3* db, const QString& storage, const QString& column);
    static FullSegment named(sqlite3* db, const QString& owner, const QString& name, const QString& type);
};

// ORA-01653 for a table, ORA-01654 for an index, ORA-01691 for a LOB segment, naming it and its tablespace.
[[noreturn]] void raiseNoSpace(const FullSegment& segment);
// The same error as a line of a longer message.
QString noSpaceText(const FullSegment& segment);

// Whether the connection's last error was a write the disk had no room for.
bool diskWasFull(sqlite3* db);
// ORA-27072 for a file of the database the disk had no room to write: the file itself is sound.
[[noreturn]] void raiseDiskFull(const QString& path);

} // namespace platform::db::embedded
