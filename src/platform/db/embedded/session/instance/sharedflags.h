#pragma once

#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QString>

namespace platform::db::embedded {

// One flag per number (a session's SID, say) that every process opening the database reads and sets: a page of bits
// shared through a file in the folder of sessions. Numbers past the page's bits, and every number where the page
// cannot be had, read as clear. A process that dies leaves its flags as they were: whoever takes a number over sets
// its flag afresh.
class SharedFlags
{
public:
    static constexpr int kCount = int(SharedPage::kSize * 8);

    // `name` is the file's name in the folder.
    SharedFlags(const QString& folder, const QString& name);

    void set(int number, bool on);
    bool isSet(int number) const;

private:
    SharedPage m_page;
};

} // namespace platform::db::embedded
