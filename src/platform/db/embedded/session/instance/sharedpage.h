#pragma once

#include <QString>

namespace platform::db::embedded {

// A page of memory every process that opens the database shares: a small file beside it, mapped into each. A new
// file reads as zeros. Where the file cannot be made or mapped, data() is null. A page may be made larger than kSize.
class SharedPage
{
public:
    static constexpr size_t kSize = 4096;

    explicit SharedPage(const QString& path, size_t size = kSize);
    ~SharedPage();
    SharedPage(const SharedPage&) = delete;
    SharedPage& operator=(const SharedPage&) = delete;

    void* data() const { return m_data; }

private:
    void* m_data = nullptr;
    size_t m_size;
};

} // namespace platform::db::embedded
