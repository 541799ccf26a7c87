#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;

namespace platform::db::embedded {

struct FullSegment;

// What bounds the writes to a table in one of the tablespaces its segments (the table's own, its indexes') are in:
// the tablespace's files when it has files of its own, the segments' owner's quota there, and the tablespace's state.
// An online tablespace that shares the database's file, whose owner may use it without limit, bounds nothing, and
// the writes to it are not measured.
struct SpaceBound
{
    qint64 tableId = 0;
    QString owner; // the owner of the segments in the tablespace
    QString table;
    QString tablespace;
    bool holdsTable = false; // the table's own segment is there, else only indexes of it
    QString status; // ONLINE, OFFLINE (the tablespace or one of its files) or READ ONLY
    bool ownFiles = false; // the tablespace holds what its files hold
    std::optional<qint64> quota; // the owner's quota in the tablespace, in bytes
    qint64 uniformExtent = 0; // the size of each extent of a tablespace of uniform extents
    qint64 firstFileId = 0; // the file the errors of its state name: one off line, else the first
    QString firstFilePath;

    // The bounds of the table's tablespaces, the table's own first.
    static std::vector<SpaceBound> ofTable(sqlite3* db, qint64 tableId);
    // ORA-00376 for a tablespace off line.
    void checkReadable() const;
    // The same, and ORA-00372 for one read only.
    void checkWritable() const;
};

// Measures, statement by statement, what the writes to bounded tables take. The segments' bytes are read exactly (as
// DBA_SEGMENTS shows them) only when the pages the database uses have grown past what is known to fit; in between,
// each page the database's use grows by counts against the bound, so that a statement far from any limit costs two
// page counts.
class SpaceAccount
{
public:
    void attach(sqlite3* db) { m_db = db; }
    // What was read belongs to the transaction: other sessions change the segments between transactions.
    void transactionBegins();
    // After a statement that wrote to a table of this bound: the tablespace's files that grow are grown by their NEXT
    // to hold what its segments take, up to their MAXSIZE; ORA-01653 when they cannot hold it, ORA-01536 when the
    // owner's segments there take more than the quota. The error names the segment there that grew most in the
    // statement, read before and after `undoStatement` undoes it: the table, one of its indexes (ORA-01654) or its LOB
    // segment (ORA-01691).
    void check(const SpaceBound& bound, const std::function<void()>& undoStatement);

private:
    struct Measure
    {
        qint64 bytes = 0;
        qint64 pages = 0;
    };
    struct Room
    {
        qint64 now = 0; // what the files hold at their present sizes
        qint64 most = 0; // what they may hold once grown to their MAXSIZE
    };
    qint64 usedPages();
    // The bytes the segments of the key take, estimated from `pages` while that, with one more extent, stays within
    // `limit`.
    qint64 bytesWithin(const QString& key, qint64 pages, qint64 limit, const QString& owner, const SpaceBound& bound);
    Room roomOf(const QString& tablespace);
    FullSegment grownSegment(const SpaceBound& bound, const std::function<void()>& undoStatement);
    // Grows the tablespace's files that may grow until they hold `bytes`; what they hold then.
    qint64 grow(const QString& tablespace, qint64 bytes);

    sqlite3* m_db = nullptr;
    qint64 m_pageSize = 0;
    QHash<QString, Measure> m_measures; // by tablespace, and by owner and tablespace for quotas
    QHash<QString, Room> m_rooms; // by tablespace
};

} // namespace platform::db::embedded
