#include "platform/db/embedded/session/instance/sharedflags.h"

#include <atomic>
#include <cstdint>

namespace platform::db::embedded {

namespace {

using Word = std::uint64_t;
constexpr int kWordBits = 64;

} // namespace

SharedFlags::SharedFlags(const QString& folder, const QString& name)
    : m_page(folder + u'/' + name)
{
}

void SharedFlags::set(int number, bool on)
{
    if (!m_page.data() || number < 0 || number >= kCount)
        return;
    std::atomic_ref word(static_cast<Word*>(m_page.data())[number / kWordBits]);
    const Word bit = Word(1) << (number % kWordBits);
    if (on)
        word.fetch_or(bit);
    else
        word.fetch_and(~bit);
}

bool SharedFlags::isSet(int number) const
{
    if (!m_page.data() || number < 0 || number >= kCount)
        return false;
    std::atomic_ref word(static_cast<Word*>(m_page.data())[number / kWordBits]);
    return (word.load() >> (number % kWordBits)) & 1;
}

} // namespace platform::db::embedded
