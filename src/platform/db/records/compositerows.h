#pragma once

#include "platform/db/backend.h"

namespace platform::db {

// The rows inside one value of a VARRAY or nested-table column, read as a result of their own: one row an
// element, whose columns are the attributes of an object element or a single COLUMN_VALUE. An object value reads
// as one row of its attributes. A null element of objects is a row of nulls.
class CompositeRows : public Cursor
{
public:
    CompositeRows(const ColumnInfo& column, const QVariant& value);

    // Whether a value of the column can be opened as rows.
    static bool opensAsRows(const ColumnInfo& column);

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>& row) override;
    qint64 rowsAffected() const override { return 0; }

private:
    std::vector<ColumnInfo> m_columns;
    QVariantList m_items;
    bool m_objectItems = false;
    qsizetype m_next = 0;
};

} // namespace platform::db
