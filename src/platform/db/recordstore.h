#pragma once

#include <QVariant>

#include <cstdint>
#include <vector>

namespace platform::db {

// The records of a result held compactly: each record's values are packed one after another into large
// shared blocks (a type tag and the value's bytes), so a million short records cost little more than their
// values. Values of kinds that cannot be packed (a LOB read later, for example) are kept aside and referred
// to. A record that is replaced is packed again at the end; the space it had is not reused.
class RecordStore
{
public:
    explicit RecordStore(int columnCount = 0);

    void reset(int columnCount);
    int columnCount() const { return m_columns; }
    int count() const { return int(m_offsets.size()); }

    void append(const std::vector<QVariant>& record);
    void insert(int index, const std::vector<QVariant>& record);
    void replace(int index, const std::vector<QVariant>& record);
    void remove(int index);

    QVariant value(int record, int column) const;
    std::vector<QVariant> record(int index) const;

    // Bytes held for the records (blocks, offsets and values kept aside).
    qint64 memoryUsed() const;

private:
    std::uint64_t pack(const std::vector<QVariant>& record);
    void write(const void* data, std::size_t size);
    const char* at(std::uint64_t offset) const;
    const char* skip(const char* p) const;
    QVariant read(const char* p) const;

    int m_columns = 0;
    std::vector<std::vector<char>> m_blocks;
    std::vector<std::uint64_t> m_offsets; // block index << 32 | offset in the block
    std::vector<QVariant> m_aside;
};

} // namespace platform::db
