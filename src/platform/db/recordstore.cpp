#include "platform/db/recordstore.h"

#include <QDateTime>

#include <cstring>

namespace platform::db {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

enum Tag : char { Null, Int, Real, Text, Bytes, Date, Aside };

template <class T> T load(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

RecordStore::RecordStore(int columnCount)
    : m_columns(columnCount)
{
}

void RecordStore::reset(int columnCount)
{
    m_columns = columnCount;
    m_blocks.clear();
    m_offsets.clear();
    m_aside.clear();
}

void RecordStore::write(const void* data, std::size_t size)
{
    std::vector<char>& block = m_blocks.back();
    const char* bytes = static_cast<const char*>(data);
    block.insert(block.end(), bytes, bytes + size);
}

std::uint64_t RecordStore::pack(const std::vector<QVariant>& record)
{
    // Size first, so that a record never spans two blocks.
    std::size_t need = 0;
    for (int i = 0; i < m_columns; ++i) {
        const QVariant& v = size_t(i) < record.size() ? record[size_t(i)] : QVariant();
        switch (v.typeId()) {
        case QMetaType::QString:
            need += 5 + std::size_t(v.toString().size()) * 2;
            break;
        case QMetaType::QByteArray:
            need += 5 + std::size_t(v.toByteArray().size());
            break;
        default:
            need += 9;
        }
    }
    if (m_blocks.empty() || m_blocks.back().size() + need > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockSize, need));
    }
    const std::uint64_t offset = (std::uint64_t(m_blocks.size() - 1) << 32) | m_blocks.back().size();
    for (int i = 0; i < m_columns; ++i) {
        const QVariant& v = size_t(i) < record.size() ? record[size_t(i)] : QVariant();
        auto tag = [this](Tag t) { write(&t, 1); };
        if (v.isNull()) {
            tag(Null);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool: {
            tag(Int);
            const qint64 n = v.toLongLong();
            write(&n, sizeof n);
            break;
        }
        case QMetaType::Double: {
            tag(Real);
            const double d = v.toDouble();
            write(&d, sizeof d);
            break;
        }
        case QMetaType::QString: {
            tag(Text);
            const QString s = v.toString();
            const quint32 n = quint32(s.size());
            write(&n, sizeof n);
            write(s.constData(), std::size_t(n) * 2);
            break;
        }
        case QMetaType::QByteArray: {
            tag(Bytes);
            const QByteArray b = v.toByteArray();
            const quint32 n = quint32(b.size());
            write(&n, sizeof n);
            write(b.constData(), n);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime d = v.toDateTime();
            if (d.timeSpec() == Qt::LocalTime) {
                tag(Date);
                const qint64 ms = d.toMSecsSinceEpoch();
                write(&ms, sizeof ms);
                break;
            }
            [[fallthrough]];
        }
        default: {
            tag(Aside);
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

void RecordStore::insert(int index, const std::vector<QVariant>& record)
{
    m_offsets.insert(m_offsets.begin() + index, pack(record));
}

void RecordStore::replace(int index, const std::vector<QVariant>& record)
{
    m_offsets[size_t(index)] = pack(record);
}

void RecordStore::remove(int index)
{
    m_offsets.erase(m_offsets.begin() + index);
}

const char* RecordStore::at(std::uint64_t offset) const
{
    return m_blocks[size_t(offset >> 32)].data() + (offset & 0xffffffffu);
}

const char* RecordStore::skip(const char* p) const
{
    switch (Tag(*p)) {
    case Null:
        return p + 1;
    case Text:
        return p + 5 + std::size_t(load<quint32>(p + 1)) * 2;
    case Bytes:
        return p + 5 + load<quint32>(p + 1);
    default:
        return p + 9;
    }
}

QVariant RecordStore::read(const char* p) const
{
    switch (Tag(*p)) {
    case Null:
        return {};
    case Int:
        return load<qint64>(p + 1);
    case Real:
        return load<double>(p + 1);
    case Text: {
        const quint32 n = load<quint32>(p + 1);
        QString s(qsizetype(n), Qt::Uninitialized);
        std::memcpy(s.data(), p + 5, std::size_t(n) * 2);
        return s;
    }
    case Bytes:
        return QByteArray(p + 5, qsizetype(load<quint32>(p + 1)));
    case Date:
        return QDateTime::fromMSecsSinceEpoch(load<qint64>(p + 1));
    case Aside:
        return m_aside[size_t(load<qint64>(p + 1))];
    }
    return {};
}

QVariant RecordStore::value(int record, int column) const
{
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

qint64 RecordStore::memoryUsed() const
{
    qint64 total = qint64(m_offsets.capacity() * sizeof(std::uint64_t));
    for (const auto& block : m_blocks)
        total += qint64(block.capacity());
    for (const QVariant& v : m_aside)
        total += qint64(sizeof(QVariant)) + (v.typeId() == QMetaType::QString ? v.toString().size() * 2 : 0);
    return total;
}

} // namespace platform::db
