#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace platform::db::embedded {

// The sessions of one database file as every process that opens it sees them. A folder beside the file holds one
// small file per session, named by its SID and locked by the process that owns the session for as long as the
// session lasts; its text describes the session. A file no process holds is left over from an ended session (or
// a process that died) and is taken over by the next session that needs a number.
class SessionDirectory
{
public:
    explicit SessionDirectory(const QString& databasePath);
    // The folder kept beside a database file.
    static QString folderOf(const QString& databasePath);
    ~SessionDirectory();
    SessionDirectory(const SessionDirectory&) = delete;
    SessionDirectory& operator=(const SessionDirectory&) = delete;

    // False when the folder cannot be made or written (a read-only place): the sessions are then this
    // process's alone.
    bool usable() const { return m_usable; }
    // Takes the lowest SID that no live session of any process holds; 0 when the folder is not usable.
    int claim();
    void publish(int sid, const QByteArray& description);
    // What a session of this process runs, for the other processes to show: a file "<sid>.calls" beside its own.
    void publishCalls(int sid, const QByteArray& calls);
    // What the live sessions of other processes on the database run, as they published it, but for the SIDs given.
    static std::vector<QByteArray> othersCalls(const QString& databasePath, const QSet<int>& except);
    void release(int sid);
    // The descriptions of the live sessions that other holders (other processes) keep in the folder.
    std::vector<QByteArray> others() const;
    // Whether another holder keeps a live session in the folder: others() that stops at the first.
    bool hasOthers() const;
    // Asks the process that holds a session to end it: a file "<sid>.kill" beside the session's own, holding the
    // serial number.
    void requestKill(int sid, int serial);
    // The sessions of this process that others asked to end, as SID and serial number; the requests are taken.
    std::vector<std::pair<int, int>> takeKillRequests();

    // Asks the process that holds a session to set its SQL trace level: a file "<sid>.trace" holding the serial
    // number and the level. Withdrawn while not yet taken.
    struct TraceRequest
    {
        int sid = 0;
        int serial = 0;
        int level = 0;
    };
    void requestTrace(const TraceRequest& request);
    void withdrawTrace(int sid);
    std::vector<TraceRequest> takeTraceRequests();

private:
    QString fileOf(int sid) const;
    QString requestOf(int sid, const QString& kind) const;
    // The texts of the requests of one kind for the sessions this process holds, by SID; the requests are taken.
    std::vector<std::pair<int, QByteArray>> takeRequests(const QString& kind);
    // Calls `visit` with the description of each live session of another holder until it returns false.
    void visitOthers(const std::function<bool(const QByteArray&)>& visit) const;

    QString m_folder;
    bool m_usable = false;
    std::map<int, int> m_held; // SID -> the descriptor that holds its lock
    std::map<int, qsizetype> m_published; // SID -> the length of its file's text
};

} // namespace platform::db::embedded
