#pragma once

#include "platform/db/backend.h"

#include <vector>

namespace platform::db {

class Connection;

// Writes the edited records of an updatable result back to the table they came from: INSERT of a new
// record, UPDATE and DELETE of a record found by its ROWID. Every value goes to the server as a bind; names
// are double-quoted unless they are plain upper-case identifiers.
class RecordWriter
{
public:
    RecordWriter(Connection& connection, const UpdateTarget& target, const std::vector<ColumnInfo>& columns);

    // The result has a table and a ROWID column to find its records by.
    bool canWrite() const { return m_target.isValid() && m_target.rowIdColumn >= 0; }

    // Writes the assigned values of a new record; columns never assigned take their defaults. Returns the new
    // row's ROWID, found again by the values written (LOBs aside); null when they do not name a single row.
    QVariant insertRecord(const std::vector<QVariant>& values, const std::vector<bool>& assigned);
    // Writes the changed values of a record. Throws DatabaseError when no row has that ROWID any more.
    void updateRecord(const std::vector<QVariant>& values, const std::vector<bool>& changed);
    // Throws DatabaseError when no row has that ROWID any more.
    void deleteRecord(const std::vector<QVariant>& values);
    // Replaces the written values of a record by those the server stored, which may differ from the ones sent: a
    // number rounded to its column's scale, a fraction to its precision, a CHAR padded with blanks. Columns whose
    // value the result shows as text of another type (a timestamp through TO_CHAR) keep the value written.
    void readBack(std::vector<QVariant>& values, const std::vector<bool>& written) const;

private:
    QString tableName() const;
    bool writable(int column) const;
    QVariant rowId(const std::vector<QVariant>& values) const;
    QVariant findRowId(const std::vector<QVariant>& values, const std::vector<int>& written) const;

    Connection& m_connection;
    UpdateTarget m_target;
    std::vector<ColumnInfo> m_columns;
};

// A name as it goes into SQL: unchanged when it is a plain upper-case identifier, else double-quoted.
QString sqlName(const QString& name);

} // namespace platform::db
