#pragma once

#include "platform/db/backend.h"

#include <memory>

namespace platform::db::oci {

class OciContext;
class OciLibrary;

// A session on an Oracle server through the client library.
class OciSession : public Session
{
public:
    OciSession(const OciLibrary& library, const ConnectionParams& params, const QString& connectString);
    ~OciSession() override;

    std::unique_ptr<Cursor> execute(
        const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options) override;
    // The rows go in one call, bound in arrays, when each name's values share one form; else one at a time.
    ArrayResult executeArray(const QString& sql, const ArrayBinds& binds) override;
    void commit() override;
    void rollback() override;
    void setAutoCommit(bool on) override { m_autoCommit = on; }
    bool inTransaction() const override { return m_inTransaction; }
    void cancel() override;

private:
    // Takes whether a transaction is open from the client, or the guess when the client cannot tell.
    void noteTransaction(bool guess);

    std::shared_ptr<OciContext> m_context;
    bool m_autoCommit = false;
    bool m_inTransaction = false;
};

} // namespace platform::db::oci
