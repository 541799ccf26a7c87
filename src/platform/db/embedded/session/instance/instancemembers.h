#pragma once

#include <QString>

namespace platform::db::embedded {

// The programs that have the database open make up its instance: the first to open it starts the instance, the last
// to leave ends it. Each member holds a shared lock on a file in the folder of sessions for as long as it has the
// database open; a second file's lock lets one program at a time join or leave, so that a program that finds itself
// alone knows no other is joining meanwhile. Where the folder cannot be written, each program is an instance of its
// own.
class InstanceMembers
{
public:
    // Joins the instance; when it starts it, the next program joins or leaves only after joined().
    explicit InstanceMembers(const QString& folder);
    ~InstanceMembers();
    InstanceMembers(const InstanceMembers&) = delete;
    InstanceMembers& operator=(const InstanceMembers&) = delete;

    // Whether this program started the instance: no other had it open.
    bool first() const { return m_first; }
    // The instance's start-up is done: others may join.
    void joined();
    // Leaves the instance; whether this program was the last in it. The next program joins or leaves only after
    // left().
    bool leave();
    void left();

private:
    int m_members = -1;
    int m_turn = -1;
    bool m_first = true;
};

} // namespace platform::db::embedded
