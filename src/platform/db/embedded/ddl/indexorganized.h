#pragma once

#include "platform/db/embedded/ddl/physicalclauses.h"

#include <QString>

#include <optional>

struct sqlite3;

namespace platform::db::embedded {

class TokenStream;

// The ORGANIZATION INDEX clauses of a CREATE TABLE. The rows stay where every table keeps them; the dictionary shows
// the table as index-organized, its primary key index as the IOT top and the overflow segment as Oracle lists it.
struct IndexOrganization
{
    bool indexOrganized = false;
    std::optional<qint64> pctThreshold;
    QString including;
    bool overflow = false;
    PhysicalAttributes overflowAttributes;
    bool mapping = false; // MAPPING TABLE
};

// Reads one clause of the table's organisation at the reading position (ORGANIZATION HEAP|INDEX, and after INDEX:
// PCTTHRESHOLD, INCLUDING, MAPPING TABLE, NOMAPPING, OVERFLOW with the overflow segment's attributes); false when
// none stands there.
bool readOrganizationClause(TokenStream& in, IndexOrganization& organization);

// MOVE ... MAPPING TABLE or NOMAPPING of an index-organized table, at the reading position: the mapping table made
// or dropped (ORA-01735 for a table that is not index-organized); false when neither stands there.
bool readMappingChange(sqlite3* db, TokenStream& in, qint64 tableId);

// Keeps an index-organized table's organisation once its columns and constraints are in the catalog; tableAttributes
// are those given for the table, which go to its primary key index. ORA-25175 without a primary key, ORA-25186 for
// INCLUDING without OVERFLOW, ORA-25185 for a key column other than the last, ORA-00904 for an unknown column.
void storeIndexOrganization(
    sqlite3* db, qint64 tableId, const IndexOrganization& organization, const PhysicalAttributes& tableAttributes);

// ORA-25188 when the constraint is the primary key of an index-organized table, which cannot be dropped or disabled.
void refuseLosingIotKey(sqlite3* db, qint64 tableId, const QString& constraintType);

} // namespace platform::db::embedded
