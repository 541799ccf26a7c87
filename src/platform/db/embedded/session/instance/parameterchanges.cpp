#include "platform/db/embedded/session/instance/parameterchanges.h"

namespace platform::db::embedded {

ParameterChanges::ParameterChanges(const QString& folder)
    : m_page(folder + QStringLiteral("/parameter-changes"))
{
}

std::atomic<std::uint32_t>& ParameterChanges::counter() const
{
    return m_page.data() ? *static_cast<std::atomic<std::uint32_t>*>(m_page.data()) : m_own;
}

} // namespace platform::db::embedded
