#pragma once

#include <atomic>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace platform::db::embedded {

// How a cancelled call stops the statement it runs (ORA-01013) and undoes only that statement. SQLite undoes the
// whole transaction of a write it interrupts, so a write is not interrupted: the condition KL_NOT_CANCELLED(), which
// the translated DML evaluates for each row, fails at its next row, and SQLite undoes the statement alone from its
// statement journal. A query is interrupted at once. A write that reaches no next row for long (all its time spent
// in one row's subquery) is interrupted after all, and its error says the transaction is gone.
class StatementStop
{
public:
    void attach(sqlite3* db);
    void detach();
    // Around each call of the session: a request that comes between calls stops no later call.
    void callStarts();
    void callEnded() { m_state.store(Idle); }
    // From any thread. Between calls it interrupts the rows of a query being fetched, if any.
    void request();
    bool requested() const { return m_state.load() == Requested; }

private:
    // KL_NOT_CANCELLED() on the connection, for that stop; always true without one.
    static void registerCondition(sqlite3* db, StatementStop* stop);
    static int progress(void* self);
    static void notCancelled(sqlite3_context* context, int, sqlite3_value**);
    bool writing() const;

    enum State { Idle, Running, Requested };

    std::atomic<sqlite3*> m_db { nullptr };
    std::atomic<int> m_state { Idle };
    int m_turnsWhileWriting = 0; // progress turns since the request, while a write runs on
};

} // namespace platform::db::embedded
