#include "platform/db/embedded/session/instance/tempsegments.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace platform::db::embedded {

namespace {

constexpr size_t kNameBytes = 128;

enum EntryState : std::uint32_t { Free, Naming, Named };

struct TablespaceEntry
{
    std::atomic<std::uint32_t> state;
    std::atomic<qint64> used;
    std::atomic<qint64> high;
    std::atomic<qint64> largest;
    std::atomic<qint64> extentBlocks;
    char name[kNameBytes];
};

struct SessionEntry
{
    std::atomic<std::int32_t> sid;
    std::atomic<std::int32_t> serial;
    std::atomic<std::int32_t> tablespace;
    std::atomic<qint64> extents[SharedTempSegments::KindCount];
    char user[kNameBytes];
};

void storeName(char* to, const QString& name)
{
    const QByteArray bytes = name.toUtf8().left(qsizetype(kNameBytes) - 1);
    std::memset(to, 0, kNameBytes);
    std::memcpy(to, bytes.constData(), size_t(bytes.size()));
}

QString nameOf(const char* from)
{
    return QString::fromUtf8(from, qsizetype(strnlen(from, kNameBytes)));
}

void raiseTo(std::atomic<qint64>& value, qint64 at)
{
    qint64 seen = value.load(std::memory_order_relaxed);
    while (seen < at && !value.compare_exchange_weak(seen, at, std::memory_order_relaxed)) { }
}

} // namespace

struct SharedTempSegments::Layout
{
    TablespaceEntry tablespaces[kTablespaces];
    SessionEntry sessions[kSessions];
};

SharedTempSegments::SharedTempSegments(const QString& folder)
    : m_page(folder + QStringLiteral("/temp-segments"), sizeof(Layout))
{
    if (!m_page.data()) {
        m_own = std::make_unique<char[]>(sizeof(Layout));
        std::memset(m_own.get(), 0, sizeof(Layout));
    }
}

SharedTempSegments::~SharedTempSegments() = default;

SharedTempSegments::Layout& SharedTempSegments::layout() const
{
    return *static_cast<Layout*>(m_page.data() ? m_page.data() : static_cast<void*>(m_own.get()));
}

int SharedTempSegments::tablespace(const QString& name, qint64 extentBlocks)
{
    // Entries are taken in order, so that programs naming the same tablespace at once meet at the same entry.
    for (int i = 0; i < kTablespaces; ++i) {
        TablespaceEntry& entry = layout().tablespaces[i];
        auto state = entry.state.load(std::memory_order_acquire);
        if (state == Free) {
            if (entry.state.compare_exchange_strong(state, Naming, std::memory_order_acq_rel)) {
                storeName(entry.name, name);
                entry.extentBlocks.store(extentBlocks, std::memory_order_relaxed);
                entry.state.store(Named, std::memory_order_release);
                return i;
            }
        }
        while ((state = entry.state.load(std::memory_order_acquire)) == Naming)
            std::this_thread::yield();
        if (nameOf(entry.name) == name) {
            entry.extentBlocks.store(extentBlocks, std::memory_order_relaxed);
            return i;
        }
    }
    return -1;
}

bool SharedTempSegments::allocate(int number, qint64 extents, const std::function<bool(qint64)>& fits)
{
    if (number < 0)
        return true;
    TablespaceEntry& entry = layout().tablespaces[number];
    qint64 used = entry.used.load(std::memory_order_acquire);
    do {
        if (!fits(used + extents))
            return false;
    } while (!entry.used.compare_exchange_weak(used, used + extents, std::memory_order_acq_rel));
    raiseTo(entry.high, used + extents);
    return true;
}

void SharedTempSegments::release(int number, qint64 extents)
{
    if (number < 0 || extents <= 0)
        return;
    std::atomic<qint64>& used = layout().tablespaces[number].used;
    qint64 seen = used.load(std::memory_order_acquire);
    while (!used.compare_exchange_weak(seen, std::max<qint64>(0, seen - extents), std::memory_order_acq_rel)) { }
}

void SharedTempSegments::noteSort(int number, qint64 bytes)
{
    if (number >= 0)
        raiseTo(layout().tablespaces[number].largest, bytes);
}

void SharedTempSegments::publish(const Holding& holding)
{
    if (holding.sid <= 0 || holding.sid >= kSessions)
        return;
    SessionEntry& entry = layout().sessions[holding.sid];
    storeName(entry.user, holding.user);
    entry.serial.store(holding.serial, std::memory_order_relaxed);
    entry.tablespace.store(holding.tablespace, std::memory_order_relaxed);
    for (int kind = 0; kind < KindCount; ++kind)
        entry.extents[kind].store(holding.extents[kind], std::memory_order_relaxed);
    entry.sid.store(holding.sid, std::memory_order_release);
}

void SharedTempSegments::claim(int sid, int serial)
{
    if (sid <= 0 || sid >= kSessions)
        return;
    SessionEntry& entry = layout().sessions[sid];
    if (entry.sid.load(std::memory_order_acquire) == sid && entry.serial.load(std::memory_order_relaxed) == serial)
        return;
    const int number = entry.tablespace.load(std::memory_order_relaxed);
    for (int kind = 0; kind < KindCount; ++kind)
        release(number, entry.extents[kind].exchange(0, std::memory_order_acq_rel));
    entry.sid.store(0, std::memory_order_release);
}

void SharedTempSegments::clear()
{
    std::memset(static_cast<void*>(&layout()), 0, sizeof(Layout));
}

std::vector<SharedTempSegments::Segment> SharedTempSegments::segments() const
{
    std::vector<Segment> segments;
    for (int sid = 1; sid < kSessions; ++sid) {
        const SessionEntry& entry = layout().sessions[sid];
        if (entry.sid.load(std::memory_order_acquire) != sid)
            continue;
        const int number = entry.tablespace.load(std::memory_order_relaxed);
        for (int kind = 0; kind < KindCount; ++kind) {
            const qint64 extents = entry.extents[kind].load(std::memory_order_relaxed);
            if (extents <= 0 || number < 0)
                continue;
            const TablespaceEntry& tablespace = layout().tablespaces[number];
            segments.push_back(
                { sid, entry.serial.load(std::memory_order_relaxed), nameOf(entry.user), nameOf(tablespace.name),
                    Kind(kind), extents, extents * tablespace.extentBlocks.load(std::memory_order_relaxed) });
        }
    }
    return segments;
}

std::vector<SharedTempSegments::SortSegment> SharedTempSegments::sortSegments() const
{
    const std::vector<Segment> held = segments();
    std::vector<SortSegment> sortSegments;
    for (const TablespaceEntry& entry : layout().tablespaces) {
        if (entry.state.load(std::memory_order_acquire) != Named || entry.high.load(std::memory_order_relaxed) == 0)
            continue;
        SortSegment segment { nameOf(entry.name), entry.used.load(std::memory_order_relaxed),
            entry.high.load(std::memory_order_relaxed), entry.largest.load(std::memory_order_relaxed), 0 };
        std::vector<int> users;
        for (const Segment& s : held) {
            if (s.tablespace == segment.tablespace && std::find(users.begin(), users.end(), s.sid) == users.end())
                users.push_back(s.sid);
        }
        segment.users = int(users.size());
        sortSegments.push_back(segment);
    }
    return sortSegments;
}

} // namespace platform::db::embedded
