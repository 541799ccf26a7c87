/*
 * Packs the values of each record, tag by tag, into the last of a list of blocks and keeps one
 * 64-bit offset per record in m_offsets, whose order is the order of the records. Single records
 * enter through pack(), which reserves room for the whole record before it writes, because the
 * write helpers do not check for room. Nothing notes where a column starts, so reading walks the
 * tags from the start of the record with skip(). Values that cannot be packed sit in m_aside, and
 * their index there is packed instead.
 */
#include "platform/db/records/recordstore.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace platform::db {

namespace {

constexpr std::size_t kHugePage = 2 << 20;

// Date: milliseconds since the epoch in local time; OffsetDate: the same followed by the seconds ahead of UTC
// (a date in UTC or at a fixed offset). Latin1Text: a text with no character beyond U+00FF, one byte a
// character; SmallInt: an integer that fits in 32 bits.
enum Tag : char { Null, Int, Real, Text, Bytes, Date, OffsetDate, Aside, Latin1Text, SmallInt };

// Narrows a text to one byte a character into out; false (out partly written) when a character does not fit.
bool narrowToLatin1(const QString& text, char* out)
{
    // Collects the bits of all characters, so that one test after the loop is enough: 0x41 |
    // 0x20AC gives 0x20ED, which is above 0xff.
    char16_t wide = 0;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        wide |= in[i];
        out[i] = char(in[i]);
    }
    return wide <= 0xff;
}

template <class T> T load(const char* p)
{
    // A value follows its one-byte tag and so may lie at any address; copying it out avoids a
    // misaligned read.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

RecordStore::Block::Block(std::size_t capacity)
    : m_capacity(capacity)
{
    if (capacity >= kHugePage) {
        // aligned_alloc wants a size that is a multiple of the alignment, so 3 MiB becomes 4 MiB.
        // The advice given below is only a hint, and its result is ignored.
        m_capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
        m_data.reset(static_cast<char*>(std::aligned_alloc(kHugePage, m_capacity)));
        if (m_data)
            madvise(m_data.get(), m_capacity, MADV_HUGEPAGE);
    } else {
        // malloc may answer a request for 0 bytes with null, which would be taken for a lack of
        // memory below.
        m_data.reset(static_cast<char*>(std::malloc(std::max<std::size_t>(capacity, 1))));
    }
    if (!m_data)
        throw std::bad_alloc();
}

void RecordStore::Block::append(const void* bytes, std::size_t count)
{
    // There is no check for room: the caller must have reserved it with reserveBlock().
    std::memcpy(m_data.get() + m_size, bytes, count);
    m_size += count;
}

void RecordStore::Block::grow(std::size_t count)
{
    m_size += count;
}

void RecordStore::Block::populate()
{
    // The result is ignored: if the system declines, the pages simply arrive when they are first
    // written.
    madvise(m_data.get(), m_capacity, MADV_POPULATE_WRITE);
}

void RecordStore::Block::shrinkToFit()
{
    // An empty block must not reach realloc, which may free the memory for size 0 and return null
    // while m_data still points to it.
    if (m_size == m_capacity || m_size == 0)
        return;
    if (char* shrunk = static_cast<char*>(std::realloc(m_data.get(), m_size))) {
        // realloc has already disposed of the old pointer, so it is released, not freed a second
        // time. When realloc fails, the old memory is still valid and the block stays as it was.
        m_data.release();
        m_data.reset(shrunk);
        m_capacity = m_size;
    }
}

RecordStore::RecordStore(int columnCount, std::size_t blockSize)
    : m_columns(columnCount)
    , m_blockSize(blockSize)
{
}

void RecordStore::reset(int columnCount)
{
    m_columns = columnCount;
    m_blocks.clear();
    m_offsets.clear();
    m_aside.clear();
}

void RecordStore::prepareFirstBlock()
{
    if (!m_blocks.empty())
        return;
    // Size 0 is enough here: with no block in the list, reserveBlock() adds one of at least
    // m_blockSize bytes.
    reserveBlock(0);
    m_blocks.back().populate();
}

void RecordStore::reserveBlock(std::size_t size)
{
    // Only the last block is looked at; room left in earlier ones stays unused. Offsets count from
    // the start of a block, so they survive the list itself being moved in memory.
    if (m_blocks.empty() || m_blocks.back().size() + size > m_blocks.back().capacity())
        m_blocks.emplace_back(std::max(m_blockSize, size));
}

void RecordStore::write(const void* data, std::size_t size)
{
    m_blocks.back().append(data, size);
}

void RecordStore::writeText(const QString& text)
{
    const quint32 n = quint32(text.size());
    Block& block = m_blocks.back();
    // The text is narrowed straight into its final place, behind the tag and length that are
    // written afterwards. If a character does not fit, the UTF-16 text overwrites the attempt;
    // pack() reserved two bytes a character, so either form has room. "abc" takes 1 + 4 + 3 = 8
    // bytes.
    char* latin1 = block.data() + block.size() + 1 + sizeof n;
    const Tag tag = n > 0 && narrowToLatin1(text, latin1) ? Latin1Text : Text;
    write(&tag, 1);
    write(&n, sizeof n);
    if (tag == Latin1Text)
        block.grow(n);
    else
        write(text.constData(), std::size_t(n) * 2);
}

std::uint64_t RecordStore::pack(const std::vector<QVariant>& record)
{
    // Size first, so that a record never spans two blocks.
    std::size_t need = 0;
    static const QVariant missing;
    // A record shorter than the column count is filled up with nulls, and values beyond it are
    // ignored.
    auto column = [&](int i) -> const QVariant& { return size_t(i) < record.size() ? record[size_t(i)] : missing; };
    for (int i = 0; i < m_columns; ++i) {
        const QVariant& v = column(i);
        // These are upper bounds and must never fall below what the second loop writes: 5 is a tag
        // and a 32-bit length, 13 a tag, 8 bytes of time and 4 of offset, 9 a tag and 8 bytes.
        switch (v.typeId()) {
        case QMetaType::QString:
            need += 5 + std::size_t(static_cast<const QString*>(v.constData())->size()) * 2;
            break;
        case QMetaType::QByteArray:
            need += 5 + std::size_t(static_cast<const QByteArray*>(v.constData())->size());
            break;
        case QMetaType::QDateTime:
            need += 13;
            break;
        default:
            need += 9;
        }
    }
    reserveBlock(need);
    // Taken after reserveBlock(), which may have added a block, and before the first write.
    // Position 300 in block 2 gives (2 << 32) | 300.
    const std::uint64_t offset = (std::uint64_t(m_blocks.size() - 1) << 32) | m_blocks.back().size();
    for (int i = 0; i < m_columns; ++i) {
        const QVariant& v = column(i);
        auto tag = [this](Tag t) { write(&t, 1); };
        // Tested before the type, so a null of any type takes one byte and reads back as an
        // invalid QVariant.
        if (v.isNull()) {
            tag(Null);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool: {
            const qint64 n = v.toLongLong();
            // 2147483647 still fits in 5 bytes, 2147483648 takes 9. Both forms read back as
            // qint64, so a bool or an int does not keep its type.
            if (n == qint32(n)) {
                tag(SmallInt);
                const qint32 small = qint32(n);
                write(&small, sizeof small);
            } else {
                tag(Int);
                write(&n, sizeof n);
            }
            break;
        }
        case QMetaType::Double: {
            tag(Real);
            const double d = v.toDouble();
            write(&d, sizeof d);
            break;
        }
        case QMetaType::QString:
            writeText(*static_cast<const QString*>(v.constData()));
            break;
        case QMetaType::QByteArray: {
            tag(Bytes);
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            const quint32 n = quint32(b.size());
            write(&n, sizeof n);
            write(b.constData(), n);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime& d = *static_cast<const QDateTime*>(v.constData());
            // A date in a named time zone falls through and is kept aside whole, since an offset
            // alone could not restore the zone.
            if (d.timeSpec() != Qt::TimeZone) {
                const bool local = d.timeSpec() == Qt::LocalTime;
                tag(local ? Date : OffsetDate);
                const qint64 ms = d.toMSecsSinceEpoch();
                write(&ms, sizeof ms);
                if (!local) {
                    const qint32 offset = d.offsetFromUtc();
                    write(&offset, sizeof offset);
                }
                break;
            }
            [[fallthrough]];
        }
        default: {
            tag(Aside);
            // Entries are not taken out when their record is removed or replaced; only reset()
            // empties the list.
            const qint64 index = qint64(m_aside.size());
            m_aside.push_back(v);
            write(&index, sizeof index);
        }
        }
    }
    return offset;
}

void RecordStore::append(const std::vector<QVariant>& record)
{
    m_offsets.push_back(pack(record));
}

void RecordStore::append(const RecordStore& other)
{
    // Read before the insertion below: it is the distance by which the other store's aside indexes
    // move.
    const qint64 asideBase = qint64(m_aside.size());
    m_aside.insert(m_aside.end(), other.m_aside.begin(), other.m_aside.end());
    // Where each of the other store's blocks lands here.
    std::vector<std::uint64_t> placed;
    placed.reserve(other.m_blocks.size());
    for (const Block& block : other.m_blocks) {
        reserveBlock(block.size());
        // Must come between the reservation and the write, to catch where the copy will start. If
        // that is (3 << 32) | 1000, the record at position 40 of the old block moves to (3 << 32)
        // | 1040.
        placed.push_back((std::uint64_t(m_blocks.size() - 1) << 32) | m_blocks.back().size());
        write(block.data(), block.size());
    }
    for (const std::uint64_t offset : other.m_offsets) {
        const std::uint64_t moved = placed[size_t(offset >> 32)] + (offset & 0xffffffffu);
        m_offsets.push_back(moved);
        if (asideBase > 0 && !other.m_aside.empty())
            rebaseAside(moved, asideBase);
    }
}

void RecordStore::append(RecordStore&& other)
{
    // Aside indexes would have to be changed inside the records, which the copying overload does.
    // In that case the other store keeps its records; otherwise it is left empty.
    if (!other.m_aside.empty()) {
        append(other);
        return;
    }
    // Taken before the blocks are added. Positions within a block do not change, so with 3 blocks
    // here (0 << 32) | 40 becomes (3 << 32) | 40.
    const std::uint64_t blockBase = std::uint64_t(m_blocks.size()) << 32;
    for (Block& block : other.m_blocks) {
        block.shrinkToFit();
        m_blocks.push_back(std::move(block));
    }
    for (const std::uint64_t offset : other.m_offsets)
        m_offsets.push_back(offset + blockBase);
    other.reset(other.m_columns);
}

// The record's references to values kept aside move by base.
void RecordStore::rebaseAside(std::uint64_t offset, qint64 base)
{
    char* p = m_blocks[size_t(offset >> 32)].data() + (offset & 0xffffffffu);
    for (int i = 0; i < m_columns; ++i) {
        if (Tag(*p) == Aside) {
            // The new index has the same 8 bytes as the old one, so it is overwritten in place and
            // nothing after it shifts.
            const qint64 index = load<qint64>(p + 1) + base;
            std::memcpy(p + 1, &index, sizeof index);
        }
        // skip() returns a const pointer; adding the distance keeps p writable.
        p += skip(p) - p;
    }
}

void RecordStore::insert(int index, const std::vector<QVariant>& record)
{
    // pack() does not touch m_offsets, so the iterator stays valid whichever argument is evaluated
    // first.
    m_offsets.insert(m_offsets.begin() + index, pack(record));
}

void RecordStore::replace(int index, const std::vector<QVariant>& record)
{
    m_offsets[size_t(index)] = pack(record);
}

void RecordStore::remove(int index)
{
    // Only the offset goes; the packed bytes stay in their block and still count in bytesHeld().
    m_offsets.erase(m_offsets.begin() + index);
}

const char* RecordStore::at(std::uint64_t offset) const
{
    return m_blocks[size_t(offset >> 32)].data() + (offset & 0xffffffffu);
}

const char* RecordStore::skip(const char* p) const
{
    // The lengths must match what pack() writes, or every later column of the record is misread.
    // The default covers the tags followed by 8 bytes: Int, Real, Date and Aside.
    switch (Tag(*p)) {
    case Null:
        return p + 1;
    case Text:
        return p + 5 + std::size_t(load<quint32>(p + 1)) * 2;
    case Latin1Text:
        return p + 5 + load<quint32>(p + 1);
    case SmallInt:
        return p + 5;
    case Bytes:
        return p + 5 + load<quint32>(p + 1);
    case OffsetDate:
        return p + 13;
    default:
        return p + 9;
    }
}

QVariant RecordStore::read(const char* p) const
{
    // Texts and bytes are copied out, so the result does not depend on the block staying alive.
    switch (Tag(*p)) {
    case Null:
        return {};
    case Int:
        return load<qint64>(p + 1);
    case SmallInt:
        return qint64(load<qint32>(p + 1));
    case Real:
        return load<double>(p + 1);
    case Text: {
        const quint32 n = load<quint32>(p + 1);
        QString s(qsizetype(n), Qt::Uninitialized);
        std::memcpy(s.data(), p + 5, std::size_t(n) * 2);
        return s;
    }
    case Latin1Text:
        return QString::fromLatin1(p + 5, qsizetype(load<quint32>(p + 1)));
    case Bytes:
        return QByteArray(p + 5, qsizetype(load<quint32>(p + 1)));
    case Date:
        return QDateTime::fromMSecsSinceEpoch(load<qint64>(p + 1));
    case OffsetDate:
        return QDateTime::fromMSecsSinceEpoch(load<qint64>(p + 1), Qt::OffsetFromUTC, load<qint32>(p + 9));
    case Aside:
        return m_aside[size_t(load<qint64>(p + 1))];
    }
    return {};
}

QVariant RecordStore::value(int record, int column) const
{
    // Neither index is checked. The cost grows with the column number, so record() is the cheaper
    // way to get a whole record: it reads and skips in one pass.
    const char* p = at(m_offsets[size_t(record)]);
    for (int i = 0; i < column; ++i)
        p = skip(p);
    return read(p);
}

std::vector<QVariant> RecordStore::record(int index) const
{
    std::vector<QVariant> values(static_cast<size_t>(m_columns));
    const char* p = at(m_offsets[size_t(index)]);
    for (int i = 0; i < m_columns; ++i) {
        values[size_t(i)] = read(p);
        p = skip(p);
    }
    return values;
}

std::size_t RecordStore::bytesHeld() const
{
    std::size_t total = 0;
    for (const Block& block : m_blocks)
        total += block.size();
    return total;
}

qint64 RecordStore::memoryUsed() const
{
    qint64 total = qint64(m_offsets.capacity() * sizeof(std::uint64_t));
    for (const auto& block : m_blocks)
        total += qint64(block.capacity());
    // An estimate: beyond the variant itself only the characters of a QString are counted, not
    // what other kinds hold.
    for (const QVariant& v : m_aside)
        total += qint64(sizeof(QVariant)) + (v.typeId() == QMetaType::QString ? v.toString().size() * 2 : 0);
    return total;
}

} // namespace platform::db
