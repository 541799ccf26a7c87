#pragma once

#include "platform/db/fieldtype.h"
#include "platform/db/oci/ocidefs.h"

#include <QVariant>

#include <memory>

namespace platform::db::oci {

class OciContext;

// The contents of a LOB or BFILE: text for CLOB and NCLOB, bytes for BLOB and BFILE; no more than `prefix`
// characters or bytes of it unless that is -1.
QVariant readLob(const OciContext& context, OCILobLocator* lob, FieldType type, qint64 prefix = -1);
// Makes lob a temporary LOB of the session holding value, for a value too long to be bound any other way.
void writeTemporaryLob(const OciContext& context, OCILobLocator* lob, FieldType type, const QVariant& value);

// A copy of the locator of one fetched LOB value, kept so that its contents can be read later, after the cursor
// has moved on. Reading after the session has logged off reports that it is not connected.
class KeptLobLocator
{
public:
    KeptLobLocator(const std::shared_ptr<OciContext>& context, const OCILobLocator* fetched, FieldType type);
    ~KeptLobLocator();
    KeptLobLocator(const KeptLobLocator&) = delete;
    KeptLobLocator& operator=(const KeptLobLocator&) = delete;

    QVariant read() const;

private:
    std::weak_ptr<OciContext> m_context;
    FieldType m_type;
    ub4 m_descriptorType;
    void* m_locator = nullptr;
};

} // namespace platform::db::oci
