#include "platform/db/oci/clienttext.h"

#include "platform/db/dberror.h"
#include "platform/db/oci/ocimessages.h"

namespace platform::db::oci {

namespace {
// No character set the client supports takes more than four bytes for one UTF-16 code unit.
constexpr qsizetype kMaxBytesPerUnit = 4;
} // namespace

QByteArray ClientText::encode(const QString& text) const
{
    if (!m_env)
        return text.toUtf8();
    if (text.isEmpty())
        return {};
    QByteArray bytes(text.size() * kMaxBytesPerUnit, '\0');
    size_t written = 0;
    const sword status = m_api->unicodeToCharSet(m_env, reinterpret_cast<OraText*>(bytes.data()), size_t(bytes.size()),
        reinterpret_cast<const ub2*>(text.utf16()), size_t(text.size()), &written);
    if (status != OCI_SUCCESS)
        throw DatabaseError(messages::clientCallFailed(QStringLiteral("OCIUnicodeToCharSet"), status));
    bytes.truncate(qsizetype(written));
    return bytes;
}

QString ClientText::decode(QByteArrayView bytes) const
{
    if (!m_env)
        return QString::fromUtf8(bytes);
    if (bytes.isEmpty())
        return {};
    // The text never has more UTF-16 code units than the bytes it came from.
    QString text(bytes.size(), Qt::Uninitialized);
    size_t converted = 0;
    const sword status = m_api->charSetToUnicode(m_env, reinterpret_cast<ub2*>(text.data()), size_t(text.size()),
        reinterpret_cast<const OraText*>(bytes.data()), size_t(bytes.size()), &converted);
    if (status != OCI_SUCCESS)
        throw DatabaseError(messages::clientCallFailed(QStringLiteral("OCICharSetToUnicode"), status));
    text.truncate(qsizetype(converted));
    return text;
}

} // namespace platform::db::oci
