#pragma once

#include "platform/db/backend.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/translator.h"

#include <functional>

namespace platform::db::embedded {

// The rows of a translated query, converted to the types the Oracle columns have.
class EmbeddedCursor : public Cursor
{
public:
    using ErrorHandler = std::function<void(const SqliteError&)>; // must throw

    EmbeddedCursor(Statement statement, const Translation& translation, ErrorHandler onError);

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>& row) override;
    qint64 rowsAffected() const override { return 0; }
    UpdateTarget updateTarget() const override { return m_target; }

private:
    bool step();
    QVariant convert(int column) const;

    Statement m_statement;
    ErrorHandler m_onError;
    std::vector<ColumnInfo> m_columns;
    UpdateTarget m_target;
    bool m_pending = false; // the first row was read to learn the column types
    bool m_done = false;
};

// A statement without a result (DML, DDL ...), carrying its row count.
class CountCursor : public Cursor
{
public:
    explicit CountCursor(qint64 rows, std::vector<BindValue> outputs = {})
        : m_rows(rows)
        , m_outputs(std::move(outputs))
    {
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>&) override { return false; }
    qint64 rowsAffected() const override { return m_rows; }
    std::vector<BindValue> outputBinds() const override { return m_outputs; }

private:
    std::vector<ColumnInfo> m_columns;
    qint64 m_rows;
    std::vector<BindValue> m_outputs;
};

} // namespace platform::db::embedded
