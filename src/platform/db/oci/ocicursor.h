#pragma once

#include "platform/db/backend.h"
#include "platform/db/oci/ocidefs.h"

#include <memory>
#include <vector>

namespace platform::db::oci {

class OciContext;

// One executed statement of a session: its bound parameters and, for a query, its described columns and the
// rows fetched one by one. When the session has logged off, fetching reports that it is not connected.
class OciCursor : public Cursor
{
public:
    OciCursor(const std::shared_ptr<OciContext>& context, const QString& sql, const std::vector<BindValue>& binds,
        const StatementOptions& options, bool autoCommit);
    // The rows of a ref cursor a PL/SQL block opened: takes over its statement handle.
    OciCursor(const std::shared_ptr<OciContext>& context, OCIStmt* opened, const StatementOptions& options);
    ~OciCursor() override;

    const std::vector<ColumnInfo>& columns() const override { return m_columnInfo; }
    bool fetch(std::vector<QVariant>& row) override;
    qint64 rowsAffected() const override { return m_rowsAffected; }
    // Synonyms are followed in the dictionary the first time the target is asked for.
    UpdateTarget updateTarget() const override;
    std::vector<BindValue> outputBinds() const override { return m_outputs; }

    struct Bind;
    struct Column;

private:
    std::shared_ptr<OciContext> context() const;
    void bind(OciContext& context, const BindValue& value, bool block);
    BindValue outputOf(const std::shared_ptr<OciContext>& context, Bind& bind) const;
    void describe(OciContext& context);
    void define(OciContext& context, Column& column, ub4 position);
    QVariant columnValue(const std::shared_ptr<OciContext>& context, Column& column) const;
    // The object cache's instances of the row just read are freed, so the next fetch allocates its own.
    void freeInstances(const OciContext& context);
    void release();

    std::weak_ptr<OciContext> m_context;
    StatementOptions m_options;
    OCIStmt* m_statement = nullptr;
    bool m_ownsStatement = false; // a ref cursor's handle is freed, a prepared statement's released
    std::vector<std::unique_ptr<Bind>> m_binds;
    std::vector<BindValue> m_outputs;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<ColumnInfo> m_columnInfo;
    qint64 m_rowsAffected = 0;
    mutable UpdateTarget m_updateTarget;
    mutable bool m_targetResolved = false;
    bool m_done = false;
};

} // namespace platform::db::oci
