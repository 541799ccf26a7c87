#pragma once

#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"
#include "platform/db/oci/clienttext.h"
#include "platform/db/oci/ocidefs.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::db::oci {

class OciLibrary;

// The handles of one logged-on session: environment, error, server, service context and user session. Logs on
// when built and off when destroyed. The environment's character set is the "CharacterSet" parameter (a name
// the client knows, such as "UTF8", "JA16SJIS" or "AL32UTF8"), AL32UTF8 when it is empty; the national
// character set is always AL32UTF8.
class OciContext
{
public:
    // connectString is what the client is given to reach the server (a descriptor, a net service name or
    // empty for the local database). Throws DatabaseError with the server's "ORA-nnnnn" text.
    OciContext(const OciLibrary& library, const ConnectionParams& params, const QString& connectString);
    ~OciContext();
    OciContext(const OciContext&) = delete;
    OciContext& operator=(const OciContext&) = delete;

    const OciApi& api() const { return m_api; }
    OCIEnv* env() const { return m_env; }
    OCIError* error() const { return m_error; }
    OCISvcCtx* service() const { return m_service; }
    const ClientText& text() const { return m_text; }

    // Throws DatabaseError for a status that is neither success nor success with information.
    void check(sword status, const char* call) const;
    // Checks the execution of a statement whose text went to the server as sent: an error names its place in the
    // statement, and a stored unit kept with compilation errors (a success with information) is reported as the
    // error it is.
    void checkExecuted(sword status, OCIStmt* statement, const QByteArray& sent) const;
    // The first error an error handle holds, nothing when it holds none.
    std::optional<DatabaseError> errorOf(OCIError* handle) const;

    void setAttribute(void* handle, ub4 handleType, const QByteArray& value, ub4 attribute) const;
    template <typename T> T attribute(const void* handle, ub4 handleType, ub4 attribute) const
    {
        T value {};
        check(m_api.attrGet(handle, handleType, &value, nullptr, attribute, m_error), "OCIAttrGet");
        return value;
    }
    QString textAttribute(const void* handle, ub4 handleType, ub4 attribute) const;
    // Whether the session has a transaction open, as the client tells; nothing from a client too old to tell.
    std::optional<bool> transactionInProgress() const;
    // Stops the call running on the session from another thread: it ends with ORA-01013.
    void interrupt() const;

private:
    void* allocate(ub4 type);
    OCIEnv* createEnvironment(ub2 charset) const;
    // Throws DatabaseError when the client does not know the name.
    void chooseCharacterSet(const QString& name);
    void logOn(const ConnectionParams& params, const QString& connectString);
    void release();

    const OciApi& m_api;
    OCIEnv* m_env = nullptr;
    OCIError* m_error = nullptr;
    // the break comes from another thread than the call, so it has an error handle of its own
    OCIError* m_breakError = nullptr;
    OCIServer* m_server = nullptr;
    OCISvcCtx* m_service = nullptr;
    OCISession* m_session = nullptr;
    ClientText m_text;
    bool m_attached = false;
    bool m_begun = false;
};

} // namespace platform::db::oci
