#include "platform/db/embedded/ddl/indexorganized.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

namespace {

bool atSegmentAttribute(const TokenStream& in)
{
    static const QStringList words
        = { "TABLESPACE", "PCTFREE", "PCTUSED", "INITRANS", "MAXTRANS", "STORAGE", "LOGGING", "NOLOGGING" };
    return in.peek().type == TokenType::Word && words.contains(in.peek().text);
}

// The key's position of a column (1 for the first key column), 0 when it is no key column.
int keyPosition(sqlite3* db, qint64 keyId, const QString& column)
{
    Statement position(
        db, QStringLiteral("SELECT POSITION FROM KL$CONS_COLUMNS WHERE CON_ID = ?1 AND COLUMN_NAME = ?2"));
    position.bindAll(keyId, column);
    return position.step() ? int(position.integer(0)) : 0;
}

} // namespace

bool readOrganizationClause(TokenStream& in, IndexOrganization& organization)
{
    if (in.acceptWords({ "ORGANIZATION", "HEAP" }))
        return true;
    if (in.acceptWords({ "ORGANIZATION", "INDEX" })) {
        organization.indexOrganized = true;
        return true;
    }
    if (!organization.indexOrganized)
        return false;
    if (in.acceptWord(u"PCTTHRESHOLD")) {
        if (in.peek().type != TokenType::Number)
            in.fail(ora::kInvalidStorageOption);
        organization.pctThreshold = in.take().text.toLongLong();
        return true;
    }
    if (in.acceptWord(u"INCLUDING")) {
        organization.including = in.expectName();
        return true;
    }
    if (in.acceptWords({ "MAPPING", "TABLE" })) {
        organization.mapping = true;
        return true;
    }
    if (in.acceptWord(u"NOMAPPING")) {
        organization.mapping = false;
        return true;
    }
    if (in.acceptWord(u"OVERFLOW")) {
        organization.overflow = true;
        organization.overflowAttributes = readClausesUntil(in, [&] { return !atSegmentAttribute(in); });
        return true;
    }
    return false;
}

void storeIndexOrganization(
    sqlite3* db, qint64 tableId, const IndexOrganization& organization, const PhysicalAttributes& tableAttributes)
{
    Statement key(db,
        QStringLiteral("SELECT CON_ID, INDEX_ID FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_TYPE = 'P'"));
    key.bindAll(tableId);
    if (!key.step())
        raise(ora::kNoPrimaryKeyConstraintFound);
    const qint64 keyId = key.integer(0);
    const qint64 indexId = key.integer(1);
    key = Statement();
    QVariant includeColumn;
    if (!organization.including.isEmpty()) {
        Statement column(
            db, QStringLiteral("SELECT COLUMN_ID FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
        column.bindAll(tableId, organization.including);
        if (!column.step())
            raise(ora::kInvalidIdentifier, { organization.including });
        includeColumn = column.integer(0);
        Statement keyColumns(db, QStringLiteral("SELECT COUNT(*) FROM KL$CONS_COLUMNS WHERE CON_ID = ?1"));
        keyColumns.bindAll(keyId);
        keyColumns.step();
        const int position = keyPosition(db, keyId, organization.including);
        if (position != 0 && position != keyColumns.integer(0))
            raise(ora::kIncludingColumnNotLastKey);
        if (!organization.overflow)
            raise(ora::kIncludingWithoutOverflow);
    }
    Statement(db, QStringLiteral("UPDATE KL$TABLES SET IOT_TYPE = 'IOT' WHERE OBJECT_ID = ?1")).bindAll(tableId).exec();
    storeIndexAttributes(db, indexId, tableAttributes, QStringLiteral("IOT - TOP"));
    Statement iot(db,
        QStringLiteral("INSERT INTO KL$IOT(OBJECT_ID, PCT_THRESHOLD, INCLUDE_COLUMN, OVERFLOW, MAPPING, "
                       "TABLESPACE_NAME) SELECT ?1, ?2, ?3, ?4, ?5, TABLESPACE_NAME FROM KL$TABLES WHERE OBJECT_ID = "
                       "?1"));
    iot.bindAll(tableId, organization.pctThreshold.value_or(50), includeColumn,
        organization.overflow ? QStringLiteral("Y") : QStringLiteral("N"),
        organization.mapping ? QStringLiteral("Y") : QStringLiteral("N"));
    iot.exec();
    if (organization.overflow)
        storeOverflowAttributes(db, tableId, organization.overflowAttributes);
}

bool readMappingChange(sqlite3* db, TokenStream& in, qint64 tableId)
{
    const bool mapping = in.peekWord(u"MAPPING") && in.peekWord(u"TABLE", 1);
    if (!mapping && !in.peekWord(u"NOMAPPING"))
        return false;
    Statement iot(db, QStringLiteral("SELECT 1 FROM KL$IOT WHERE OBJECT_ID = ?1"));
    iot.bindAll(tableId);
    if (!iot.step())
        throw DatabaseError(1735, QStringLiteral("invalid ALTER TABLE option"));
    iot = Statement();
    in.take();
    if (mapping)
        in.take();
    Statement change(db, QStringLiteral("UPDATE KL$IOT SET MAPPING = ?2 WHERE OBJECT_ID = ?1"));
    change.bindAll(tableId, mapping ? QStringLiteral("Y") : QStringLiteral("N"));
    change.exec();
    return true;
}

void refuseLosingIotKey(sqlite3* db, qint64 tableId, const QString& constraintType)
{
    if (constraintType != u"P")
        return;
    Statement iot(db, QStringLiteral("SELECT 1 FROM KL$IOT WHERE OBJECT_ID = ?1"));
    iot.bindAll(tableId);
    if (iot.step())
        raise(ora::kCannotDropIotPrimaryKey);
}

} // namespace platform::db::embedded
