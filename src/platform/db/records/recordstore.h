#pragma once

#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::db {

// The records of a result held compactly: each record's values are packed one after another into large
// shared blocks (a type tag and the value's bytes), so a million short records cost little more than their
// values. Values of kinds that cannot be packed (a LOB read later, for example) are kept aside and referred
// to. A record that is replaced is packed again at the end; the space it had is not reused.
class RecordStore
{
public:
    static constexpr std::size_t kDefaultBlockSize = 2 << 20;

    // blockSize: the bytes set aside for each block (a larger record gets a block of its own size).
    explicit RecordStore(int columnCount = 0, std::size_t blockSize = kDefaultBlockSize);

    void reset(int columnCount);
    // Sets aside the first block now and has the system back it with memory at once, so that filling it later
    // takes no page faults (done on another thread while the current block fills).
    void prepareFirstBlock();
    int columnCount() const { return m_columns; }
    int count() const { return int(m_offsets.size()); }

    void append(const std::vector<QVariant>& record);
    // Every record of another store with the same columns, taken over in a few block copies.
    void append(const RecordStore& other);
    // The same, taking the other store's blocks themselves, cut to what they hold (a store filled on another
    // thread is handed over this way, without copying its records again).
    void append(RecordStore&& other);
    void insert(int index, const std::vector<QVariant>& record);
    void replace(int index, const std::vector<QVariant>& record);
    void remove(int index);

    QVariant value(int record, int column) const;
    std::vector<QVariant> record(int index) const;

    // Bytes held for the records (blocks, offsets and values kept aside).
    qint64 memoryUsed() const;
    // Bytes of the packed records in the blocks.
    std::size_t bytesHeld() const;

private:
    // Bytes set aside once and filled from the front. A block of whole huge pages asks the system to back it
    // with huge pages, which spares a page fault per small page while millions of records arrive.
    class Block
    {
    public:
        explicit Block(std::size_t capacity);
        char* data() const { return m_data.get(); }
        std::size_t size() const { return m_size; }
        std::size_t capacity() const { return m_capacity; }
        void append(const void* bytes, std::size_t count);
        // Takes in count bytes written directly after the bytes held.
        void grow(std::size_t count);
        // Gives back the room after the bytes held; the block takes no more.
        void shrinkToFit();
        // Backs the whole block with memory now.
        void populate();

    private:
        struct Free
        {
            void operator()(char* p) const { std::free(p); }
        };
        std::size_t m_capacity;
        std::size_t m_size = 0;
        std::unique_ptr<char[], Free> m_data;
    };

    std::uint64_t pack(const std::vector<QVariant>& record);
    // The block that takes the next size bytes, a new one when the last one has no room.
    void reserveBlock(std::size_t size);
    void write(const void* data, std::size_t size);
    // A text of Latin-1 characters one byte a character, any other as UTF-16.
    void writeText(const QString& text);
    void rebaseAside(std::uint64_t offset, qint64 base);
    const char* at(std::uint64_t offset) const;
    const char* skip(const char* p) const;
    QVariant read(const char* p) const;

    int m_columns = 0;
    std::size_t m_blockSize;
    std::vector<Block> m_blocks;
    std::vector<std::uint64_t> m_offsets; // block index << 32 | offset in the block
    std::vector<QVariant> m_aside;
};

} // namespace platform::db
