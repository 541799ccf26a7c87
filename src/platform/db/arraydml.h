#pragma once

#include "platform/db/backend.h"

namespace platform::db {

class Connection;

// The binds of one row of an array, each name with its value of that row.
std::vector<BindValue> ArrayRowBinds(const ArrayBinds& binds, size_t row);

// A DML statement run for many rows: the rows are bound one after another and sent in batches, each batch one
// call of the session on one prepared statement (array binding). Rows that fail are reported with their errors
// while the others are done, within the connection's transaction.
class ArrayDml
{
public:
    // The bind names are read from the text, in the order they first appear.
    ArrayDml(Connection& connection, const QString& sql);

    const QStringList& names() const { return m_binds.names; }
    // A value for each name in turn.
    void addRow(std::vector<QVariant> values) { m_binds.addRow(std::move(values)); }
    // The values of a row one by one, a value for each name in turn, then endRow(): UTF-8 text (empty for NULL) goes
    // to the statement as it is.
    void addText(QByteArrayView utf8) { m_binds.addText(utf8); }
    void addValue(QVariant value) { m_binds.addValue(std::move(value)); }
    void endRow() { m_binds.endRow(); }
    qsizetype pending() const { return qsizetype(m_binds.rows); }
    // Runs the rows added since the last run; a failed row's index counts from the first row of this batch.
    ArrayResult run();

private:
    Connection& m_connection;
    QString m_sql;
    ArrayBinds m_binds;
};

} // namespace platform::db
