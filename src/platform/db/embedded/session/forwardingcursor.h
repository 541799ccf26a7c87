#pragma once

#include "platform/db/backend.h"

#include <memory>

namespace platform::db::embedded {

// A cursor that hands out the rows of another one, for cursors that watch what is read (the session's figures,
// SQL trace) and override what they watch.
class ForwardingCursor : public Cursor
{
public:
    explicit ForwardingCursor(std::unique_ptr<Cursor> inner)
        : m_inner(std::move(inner))
    {
    }

    const std::vector<ColumnInfo>& columns() const override { return m_inner->columns(); }
    bool fetch(std::vector<QVariant>& row) override { return m_inner->fetch(row); }
    bool advance() override { return m_inner->advance(); }
    bool isNull(int column) const override { return m_inner->isNull(column); }
    QVariant value(int column) const override { return m_inner->value(column); }
    qint64 rowsAffected() const override { return m_inner->rowsAffected(); }
    UpdateTarget updateTarget() const override { return m_inner->updateTarget(); }
    std::vector<BindValue> outputBinds() const override { return m_inner->outputBinds(); }

protected:
    Cursor& inner() const { return *m_inner; }

private:
    std::unique_ptr<Cursor> m_inner;
};

} // namespace platform::db::embedded
