#include "platform/db/oci/ocicontext.h"

#include "platform/db/dberror.h"
#include "platform/db/oci/ocilibrary.h"
#include "platform/db/oci/ocimessages.h"

#include <QRegularExpression>

namespace platform::db::oci {

namespace {

// The server's error text split into its number and message ("ORA-00942: table or view does not exist").
DatabaseError serverError(int code, const QString& text)
{
    static const QRegularExpression prefix(QStringLiteral("^ORA-(\\d+):\\s?"));
    QString message = text.trimmed();
    const QRegularExpressionMatch match = prefix.match(message);
    if (match.hasMatch()) {
        code = match.captured(1).toInt();
        message = message.mid(match.capturedLength());
    }
    return DatabaseError(code, message);
}

} // namespace

OciContext::OciContext(const OciLibrary& library, const ConnectionParams& params, const QString& connectString)
    : m_api(library.api())
{
    try {
        logOn(params, connectString);
    } catch (...) {
        release();
        throw;
    }
}

OciContext::~OciContext()
{
    release();
}

void OciContext::check(sword status, const char* call) const
{
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        return;
    if (status == OCI_ERROR && m_error) {
        if (std::optional<DatabaseError> error = errorOf(m_error))
            throw *error;
    }
    throw DatabaseError(messages::clientCallFailed(QString::fromLatin1(call), status));
}

std::optional<DatabaseError> OciContext::errorOf(OCIError* handle) const
{
    sb4 code = 0;
    OraText buffer[3072] = {};
    if (m_api.errorGet(handle, 1, nullptr, &code, buffer, sizeof buffer, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return std::nullopt;
    return serverError(code, m_text.decode(reinterpret_cast<const char*>(buffer)));
}

namespace {
// ORA-24344: success with compilation error.
constexpr sb4 kCompiledWithErrors = 24344;
} // namespace

void OciContext::checkExecuted(sword status, OCIStmt* statement, const QByteArray& sent) const
{
    if (status == OCI_SUCCESS_WITH_INFO) {
        std::optional<DatabaseError> information = errorOf(m_error);
        if (information && information->code() == kCompiledWithErrors)
            throw *information;
        return;
    }
    try {
        check(status, "OCIStmtExecute");
    } catch (DatabaseError& error) {
        ub2 offset = 0;
        if (status == OCI_ERROR
            && m_api.attrGet(statement, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, m_error)
                == OCI_SUCCESS
            && offset > 0 && offset <= sent.size())
            error.setOffset(m_text.decode(QByteArrayView(sent).first(offset)).size());
        throw;
    }
}

void OciContext::setAttribute(void* handle, ub4 handleType, const QByteArray& value, ub4 attribute) const
{
    check(
        m_api.attrSet(handle, handleType, const_cast<char*>(value.constData()), ub4(value.size()), attribute, m_error),
        "OCIAttrSet");
}

QString OciContext::textAttribute(const void* handle, ub4 handleType, ub4 attribute) const
{
    OraText* text = nullptr;
    ub4 size = 0;
    check(m_api.attrGet(handle, handleType, &text, &size, attribute, m_error), "OCIAttrGet");
    return text ? m_text.decode(QByteArrayView(text, qsizetype(size))) : QString();
}

void* OciContext::allocate(ub4 type)
{
    void* handle = nullptr;
    const sword status = m_api.handleAlloc(m_env, &handle, type, 0, nullptr);
    if (status != OCI_SUCCESS)
        throw DatabaseError(messages::clientCallFailed(QStringLiteral("OCIHandleAlloc"), status));
    return handle;
}

OCIEnv* OciContext::createEnvironment(ub2 charset) const
{
    OCIEnv* env = nullptr;
    const sword created = m_api.envNlsCreate(
        &env, OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, charset, AL32UTF8_ID);
    if (created != OCI_SUCCESS || !env)
        throw DatabaseError(messages::clientCallFailed(QStringLiteral("OCIEnvNlsCreate"), created));
    return env;
}

void OciContext::chooseCharacterSet(const QString& name)
{
    if (name.isEmpty())
        return;
    const QByteArray key = name.toUpper().toLatin1();
    const ub2 charset = m_api.nlsCharSetNameToId(m_env, reinterpret_cast<const OraText*>(key.constData()));
    if (charset == 0)
        throw DatabaseError(messages::unknownCharacterSet(name));
    if (charset == AL32UTF8_ID)
        return;
    m_api.handleFree(m_env, OCI_HTYPE_ENV);
    m_env = nullptr;
    m_env = createEnvironment(charset);
    m_text = ClientText(m_api, m_env);
}

void OciContext::logOn(const ConnectionParams& params, const QString& connectString)
{
    m_env = createEnvironment(AL32UTF8_ID);
    chooseCharacterSet(params.characterSet());
    m_error = static_cast<OCIError*>(allocate(OCI_HTYPE_ERROR));
    m_breakError = static_cast<OCIError*>(allocate(OCI_HTYPE_ERROR));
    m_server = static_cast<OCIServer*>(allocate(OCI_HTYPE_SERVER));
    m_service = static_cast<OCISvcCtx*>(allocate(OCI_HTYPE_SVCCTX));
    m_session = static_cast<OCISession*>(allocate(OCI_HTYPE_SESSION));

    const QByteArray link = m_text.encode(connectString);
    check(m_api.serverAttach(
              m_server, m_error, reinterpret_cast<const OraText*>(link.constData()), sb4(link.size()), OCI_DEFAULT),
        "OCIServerAttach");
    m_attached = true;
    check(m_api.attrSet(m_service, OCI_HTYPE_SVCCTX, m_server, 0, OCI_ATTR_SERVER, m_error), "OCIAttrSet");

    const bool external = params.osAuthent() || params.userName().isEmpty();
    if (!external) {
        setAttribute(m_session, OCI_HTYPE_SESSION, m_text.encode(params.userName()), OCI_ATTR_USERNAME);
        setAttribute(m_session, OCI_HTYPE_SESSION, m_text.encode(params.password()), OCI_ATTR_PASSWORD);
    }
    ub4 mode = OCI_DEFAULT;
    if (params.authMode() == AuthMode::SysDba)
        mode = OCI_SYSDBA;
    else if (params.authMode() == AuthMode::SysOper)
        mode = OCI_SYSOPER;
    const QString newPassword = params.newPassword();
    if (external || newPassword.isEmpty()) {
        check(m_api.sessionBegin(m_service, m_error, m_session, external ? OCI_CRED_EXT : OCI_CRED_RDBMS, mode),
            "OCISessionBegin");
        m_begun = true;
        check(m_api.attrSet(m_service, OCI_HTYPE_SVCCTX, m_session, 0, OCI_ATTR_SESSION, m_error), "OCIAttrSet");
        return;
    }
    // an expired password: the session begins with the change
    check(m_api.attrSet(m_service, OCI_HTYPE_SVCCTX, m_session, 0, OCI_ATTR_SESSION, m_error), "OCIAttrSet");
    const QByteArray user = m_text.encode(params.userName());
    const QByteArray oldPassword = m_text.encode(params.password());
    const QByteArray changed = m_text.encode(newPassword);
    check(m_api.passwordChange(m_service, m_error, reinterpret_cast<const OraText*>(user.constData()), ub4(user.size()),
              reinterpret_cast<const OraText*>(oldPassword.constData()), ub4(oldPassword.size()),
              reinterpret_cast<const OraText*>(changed.constData()), ub4(changed.size()), OCI_AUTH | mode),
        "OCIPasswordChange");
    m_begun = true;
}

std::optional<bool> OciContext::transactionInProgress() const
{
    int open = 0;
    if (!m_begun
        || m_api.attrGet(m_session, OCI_HTYPE_SESSION, &open, nullptr, OCI_ATTR_TRANSACTION_IN_PROGRESS, m_error)
            != OCI_SUCCESS)
        return std::nullopt;
    return open != 0;
}

void OciContext::interrupt() const
{
    if (m_begun)
        m_api.breakCall(m_service, m_breakError);
}

void OciContext::release()
{
    if (m_begun)
        m_api.sessionEnd(m_service, m_error, m_session, OCI_DEFAULT);
    if (m_attached)
        m_api.serverDetach(m_server, m_error, OCI_DEFAULT);
    if (m_env)
        m_api.handleFree(m_env, OCI_HTYPE_ENV);
    m_begun = m_attached = false;
    m_env = nullptr;
}

} // namespace platform::db::oci
