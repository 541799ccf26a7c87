#include "platform/db/oci/ocilob.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"
#include "platform/db/oci/ocicontext.h"

#include <algorithm>

namespace platform::db::oci {

namespace {
constexpr oraub8 kLobChunk = 1024 * 1024;
} // namespace

QVariant readLob(const OciContext& ctx, OCILobLocator* lob, FieldType type, qint64 prefix)
{
    const OciApi& api = ctx.api();
    const bool characters = type == FieldType::Clob || type == FieldType::NClob;
    const ub1 form = type == FieldType::NClob ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    const bool file = type == FieldType::BFile;
    if (file)
        ctx.check(api.lobFileOpen(ctx.service(), ctx.error(), lob, OCI_FILE_READONLY), "OCILobFileOpen");
    QByteArray data;
    try {
        oraub8 length = 0;
        ctx.check(api.lobGetLength2(ctx.service(), ctx.error(), lob, &length), "OCILobGetLength2");
        if (prefix >= 0)
            length = std::min(length, oraub8(prefix));
        for (oraub8 offset = 1; offset <= length;) {
            const oraub8 wanted = std::min(length - offset + 1, kLobChunk);
            oraub8 byteAmount = characters ? 0 : wanted;
            oraub8 charAmount = characters ? wanted : 0;
            QByteArray chunk(qsizetype(characters ? wanted * 4 : wanted), '\0');
            ctx.check(api.lobRead2(ctx.service(), ctx.error(), lob, &byteAmount, &charAmount, offset, chunk.data(),
                          oraub8(chunk.size()), OCI_ONE_PIECE, nullptr, nullptr, 0, form),
                "OCILobRead2");
            data.append(chunk.constData(), qsizetype(byteAmount));
            const oraub8 advanced = characters ? charAmount : byteAmount;
            if (advanced == 0)
                break;
            offset += advanced;
        }
    } catch (...) {
        if (file)
            api.lobFileClose(ctx.service(), ctx.error(), lob);
        throw;
    }
    if (file)
        api.lobFileClose(ctx.service(), ctx.error(), lob);
    if (!characters)
        return data;
    return form == SQLCS_NCHAR ? ctx.text().decodeNational(data) : ctx.text().decode(data);
}

void writeTemporaryLob(const OciContext& ctx, OCILobLocator* lob, FieldType type, const QVariant& value)
{
    const OciApi& api = ctx.api();
    const bool characters = type == FieldType::Clob || type == FieldType::NClob;
    const ub1 form = type == FieldType::NClob ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    ctx.check(api.lobCreateTemporary(ctx.service(), ctx.error(), lob, 0, form,
                  characters ? OCI_TEMP_CLOB : OCI_TEMP_BLOB, 0, OCI_DURATION_SESSION),
        "OCILobCreateTemporary");
    QByteArray data;
    if (!characters)
        data = value.toByteArray();
    else if (form == SQLCS_NCHAR)
        data = value.toString().toUtf8();
    else
        data = ctx.text().encode(value.toString());
    if (data.isEmpty())
        return;
    oraub8 byteAmount = oraub8(data.size());
    oraub8 charAmount = 0;
    ctx.check(api.lobWrite2(ctx.service(), ctx.error(), lob, &byteAmount, &charAmount, 1, data.data(),
                  oraub8(data.size()), OCI_ONE_PIECE, nullptr, nullptr, 0, form),
        "OCILobWrite2");
}

KeptLobLocator::KeptLobLocator(const std::shared_ptr<OciContext>& context, const OCILobLocator* fetched, FieldType type)
    : m_context(context)
    , m_type(type)
    , m_descriptorType(type == FieldType::BFile ? OCI_DTYPE_FILE : OCI_DTYPE_LOB)
{
    const OciApi& api = context->api();
    context->check(api.descriptorAlloc(context->env(), &m_locator, m_descriptorType, 0, nullptr), "OCIDescriptorAlloc");
    auto* copy = static_cast<OCILobLocator*>(m_locator);
    try {
        context->check(
            api.lobLocatorAssign(context->service(), context->error(), fetched, &copy), "OCILobLocatorAssign");
    } catch (...) {
        api.descriptorFree(m_locator, m_descriptorType);
        throw;
    }
}

KeptLobLocator::~KeptLobLocator()
{
    // Freeing the environment at log-off has freed the copy with it.
    if (const auto context = m_context.lock())
        context->api().descriptorFree(m_locator, m_descriptorType);
}

QVariant KeptLobLocator::read() const
{
    const auto context = m_context.lock();
    if (!context)
        throw DatabaseError(db::messages::notConnected());
    return readLob(*context, static_cast<OCILobLocator*>(m_locator), m_type);
}

} // namespace platform::db::oci
