#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/physicalclauses.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <algorithm>
#include <optional>

// Rollback segments for a database that manages undo by hand (UNDO_MANAGEMENT = MANUAL). The segments live in the
// catalog only: this engine keeps its undo in its storage's journal, so a segment never grows past the extents its
// storage clause gives it, and SHRINK has nothing to give back.

namespace platform::db::embedded {

namespace {

using ddlsupport::execBound;

// MAXEXTENTS UNLIMITED of a rollback segment, as the dictionary shows it.
constexpr qint64 kUnlimitedExtents = 32765;

// The clauses of STORAGE ( ... ) a rollback segment takes; unset members were not given. An OPTIMAL of 0 is NULL.
struct RollbackStorage
{
    PhysicalAttributes extents;
    std::optional<qint64> optimal;
};

RollbackStorage readRollbackStorage(TokenStream& in)
{
    RollbackStorage storage;
    storage.extents = readStorageClause(in, [&storage](TokenStream& clause) {
        if (!clause.acceptWord(u"OPTIMAL"))
            return false;
        storage.optimal = clause.acceptWord(u"NULL") ? 0 : readSize(clause, ora::kMissingOrInvalidOption);
        return true;
    });
    if (storage.extents.maxExtents)
        storage.extents.maxExtents = std::min(*storage.extents.maxExtents, kUnlimitedExtents);
    return storage;
}

void requireRollbackPrivilege(const SessionIdentity& who, const QString& privilege)
{
    if (!who.hasPrivilege(privilege))
        raise(ora::kInsufficientPrivileges);
}

void storeRollbackStorage(sqlite3* db, const QString& name, const RollbackStorage& storage)
{
    const auto set = [&](const char* column, const std::optional<qint64>& value) {
        if (value)
            execBound(db,
                QStringLiteral("UPDATE KL$ROLLBACK_SEGS SET %1 = ?2 WHERE SEGMENT_NAME = ?1")
                    .arg(QString::fromLatin1(column)),
                name, *value == 0 && QByteArray(column) == "OPTIMAL" ? QVariant() : QVariant(*value));
    };
    set("INITIAL_EXTENT", storage.extents.initialExtent);
    set("NEXT_EXTENT", storage.extents.nextExtent);
    set("MIN_EXTENTS", storage.extents.minExtents);
    set("MAX_EXTENTS", storage.extents.maxExtents);
    set("OPTIMAL", storage.optimal);
}

} // namespace

void DdlExecutor::requireManualUndo() const
{
    Statement undo(m_db, QStringLiteral("SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'undo_management'"));
    if (!undo.step() || undo.text(0) == u"AUTO")
        raise(ora::kRollbackSegmentInAutoUndo);
}

QString DdlExecutor::rollbackSegmentStatus(const QString& name) const
{
    Statement s(m_db, QStringLiteral("SELECT STATUS FROM KL$ROLLBACK_SEGS WHERE SEGMENT_NAME = ?1"));
    s.bindAll(name);
    if (!s.step())
        raise(ora::kRollbackSegmentDoesNotExist, { name });
    return s.text(0);
}

// CREATE [PUBLIC] ROLLBACK SEGMENT name [TABLESPACE ts] [STORAGE (...)]: the segment starts offline, with the
// tablespace's default extents where the storage clause gives none.
void DdlExecutor::createRollbackSegment(TokenStream& in, bool isPublic)
{
    requireRollbackPrivilege(m_state.who, QStringLiteral("CREATE ROLLBACK SEGMENT"));
    const QString name = in.expectName();
    QString tablespace = QStringLiteral("SYSTEM");
    RollbackStorage storage;
    while (!in.atEnd()) {
        if (in.acceptWord(u"TABLESPACE"))
            tablespace = existingTablespace(in.expectName());
        else if (in.acceptWord(u"STORAGE"))
            storage = readRollbackStorage(in);
        else
            in.fail(ora::kMissingOrInvalidOption);
    }
    requireManualUndo();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$ROLLBACK_SEGS WHERE SEGMENT_NAME = ?1"));
    exists.bindAll(name);
    if (exists.step())
        raise(ora::kRollbackSegmentAlreadyExists, { name });
    execBound(m_db,
        QStringLiteral("INSERT INTO KL$ROLLBACK_SEGS(SEGMENT_ID, SEGMENT_NAME, OWNER, TABLESPACE_NAME, INITIAL_EXTENT, "
                       "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, STATUS) SELECT (SELECT IFNULL(MAX(SEGMENT_ID), 0) + 1 "
                       "FROM KL$ROLLBACK_SEGS), ?1, ?2, NAME, INITIAL_EXTENT, IFNULL(NEXT_EXTENT, INITIAL_EXTENT), 2, "
                       "?3, 'OFFLINE' FROM KL$TABLESPACES WHERE NAME = ?4"),
        name, isPublic ? QStringLiteral("PUBLIC") : QStringLiteral("SYS"), kUnlimitedExtents, tablespace);
    storeRollbackStorage(m_db, name, storage);
}

// ALTER ROLLBACK SEGMENT name ONLINE | OFFLINE | STORAGE (...) | SHRINK [TO size]
void DdlExecutor::alterRollbackSegment(TokenStream& in)
{
    requireRollbackPrivilege(m_state.who, QStringLiteral("ALTER ROLLBACK SEGMENT"));
    const QString name = in.expectName();
    if (in.peekWord(u"ONLINE") || in.peekWord(u"OFFLINE")) {
        const QString status = in.take().text.toUpper();
        in.expectEnd();
        requireManualUndo();
        rollbackSegmentStatus(name);
        execBound(
            m_db, QStringLiteral("UPDATE KL$ROLLBACK_SEGS SET STATUS = ?2 WHERE SEGMENT_NAME = ?1"), name, status);
    } else if (in.acceptWord(u"STORAGE")) {
        const RollbackStorage storage = readRollbackStorage(in);
        in.expectEnd();
        requireManualUndo();
        rollbackSegmentStatus(name);
        // the first extent and the extent count stay as the segment was made
        if (storage.extents.initialExtent || storage.extents.minExtents)
            raise(ora::kMissingOrInvalidOption);
        storeRollbackStorage(m_db, name, storage);
    } else if (in.acceptWord(u"SHRINK")) {
        if (in.acceptWord(u"TO"))
            readSize(in, ora::kMissingOrInvalidOption);
        in.expectEnd();
        requireManualUndo();
        if (rollbackSegmentStatus(name) != u"ONLINE")
            raise(ora::kRollbackSegmentNotOnline, { name });
    } else {
        in.fail(ora::kInvalidAlterCommand);
    }
}

// DROP ROLLBACK SEGMENT name: only an offline segment.
void DdlExecutor::dropRollbackSegment(TokenStream& in)
{
    requireRollbackPrivilege(m_state.who, QStringLiteral("DROP ROLLBACK SEGMENT"));
    const QString name = in.expectName();
    in.expectEnd();
    requireManualUndo();
    if (rollbackSegmentStatus(name) == u"ONLINE")
        raise(ora::kRollbackSegmentNotAvailable, { name });
    execBound(m_db, QStringLiteral("DELETE FROM KL$ROLLBACK_SEGS WHERE SEGMENT_NAME = ?1"), name);
}

} // namespace platform::db::embedded
