#pragma once

#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db::embedded {

// The temporary segments of every program's sessions on the database, in a page shared through a file in the folder
// of sessions: for each temporary tablespace the extents its sort segment holds now, the most it held at once and the
// largest sort, and for each session (by its SID) the extents it holds. A process that dies leaves its sessions'
// extents counted until a session takes its SID over or the instance starts again. Where the file cannot be made, the
// segments are this process's own.
class SharedTempSegments
{
public:
    static constexpr int kTablespaces = 64;
    static constexpr int kSessions = 1024;
    enum Kind { Sort, Hash, KindCount };

    explicit SharedTempSegments(const QString& folder);
    ~SharedTempSegments();
    SharedTempSegments(const SharedTempSegments&) = delete;
    SharedTempSegments& operator=(const SharedTempSegments&) = delete;

    // The tablespace's number in the page, a new one for a name it does not hold; -1 when it has no room left. Its
    // extents are `extentBlocks` blocks each.
    int tablespace(const QString& name, qint64 extentBlocks);
    // Takes `extents` more of tablespace `number` when `fits` says the tablespace holds the total then in use; false
    // when it does not. A tablespace not in the page takes without bound.
    bool allocate(int number, qint64 extents, const std::function<bool(qint64 total)>& fits);
    void release(int number, qint64 extents);
    void noteSort(int number, qint64 bytes);

    // What the session with that SID holds now, for the views of every program.
    struct Holding
    {
        int sid = 0;
        int serial = 0;
        QString user;
        int tablespace = -1;
        qint64 extents[KindCount] = {};
    };
    void publish(const Holding& holding);
    // A session takes its SID: what a session of a process that died left under it is given back.
    void claim(int sid, int serial);
    // The instance starts: no session holds any.
    void clear();

    struct Segment
    {
        int sid = 0;
        int serial = 0;
        QString user;
        QString tablespace;
        Kind kind = Sort;
        qint64 extents = 0;
        qint64 blocks = 0;
    };
    std::vector<Segment> segments() const;
    struct SortSegment
    {
        QString tablespace;
        qint64 used = 0;
        qint64 high = 0;
        qint64 largest = 0; // bytes
        int users = 0;
    };
    // The tablespaces some sort or hash has used since the instance started.
    std::vector<SortSegment> sortSegments() const;

    struct Layout;

private:
    Layout& layout() const;

    SharedPage m_page;
    std::unique_ptr<char[]> m_own; // where the page cannot be had
};

} // namespace platform::db::embedded
