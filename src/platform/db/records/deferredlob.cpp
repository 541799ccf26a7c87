/*
 * Carries a LOB inside a QVariant as a shared handle, so copies of that value share one reader and
 * one kept result; a reader that throws leaves nothing kept, and the next call reads again.
 */
#include "platform/db/records/deferredlob.h"

namespace platform::db {

namespace {
using Handle = std::shared_ptr<const DeferredLob>;
} // namespace

const QVariant& DeferredLob::contents() const
{
    if (!m_contents)
        m_contents = m_reader();
    return *m_contents;
}

QVariant DeferredLob::wrap(Reader reader)
{
    return QVariant::fromValue(Handle(std::make_shared<const DeferredLob>(std::move(reader))));
}

const DeferredLob* DeferredLob::of(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<Handle>())
        return nullptr;
    return static_cast<const Handle*>(value.constData())->get();
}

} // namespace platform::db
