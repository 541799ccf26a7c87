#include "platform/db/embedded/session/interrupts/statementstop.h"

#include "platform/db/embedded/oraerror.h"

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

// Virtual machine steps between two looks at the request.
constexpr int kStepsPerTurn = 1000;
// Turns a cancelled write is given to reach its next row (some 10^8 steps, about a second) before it is interrupted.
constexpr int kTurnsBeforeInterruptingAWrite = 100000;

} // namespace

void StatementStop::attach(sqlite3* db)
{
    m_db = db;
    sqlite3_progress_handler(db, kStepsPerTurn, &StatementStop::progress, this);
    registerCondition(db, this);
}

void StatementStop::detach()
{
    sqlite3* db = m_db.exchange(nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    registerCondition(db, nullptr);
}

void StatementStop::registerCondition(sqlite3* db, StatementStop* stop)
{
    sqlite3_create_function_v2(
        db, "KL_NOT_CANCELLED", 0, SQLITE_UTF8, stop, &StatementStop::notCancelled, nullptr, nullptr, nullptr);
}

void StatementStop::callStarts()
{
    m_turnsWhileWriting = 0;
    m_state.store(Running);
}

void StatementStop::request()
{
    int running = Running;
    if (m_state.compare_exchange_strong(running, Requested) || running != Idle)
        return;
    if (sqlite3* db = m_db.load())
        sqlite3_interrupt(db);
}

int StatementStop::progress(void* self)
{
    auto* stop = static_cast<StatementStop*>(self);
    if (stop->m_state.load(std::memory_order_relaxed) != Requested)
        return 0;
    if (stop->writing() && ++stop->m_turnsWhileWriting < kTurnsBeforeInterruptingAWrite)
        return 0;
    return 1;
}

void StatementStop::notCancelled(sqlite3_context* context, int, sqlite3_value**)
{
    const auto* stop = static_cast<const StatementStop*>(sqlite3_user_data(context));
    if (stop && stop->requested()) {
        const QByteArray message = QStringLiteral("ORA-%1: %2")
                                       .arg(ora::kUserRequestedCancel, 5, 10, QLatin1Char('0'))
                                       .arg(oraText(ora::kUserRequestedCancel))
                                       .toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
    } else
        sqlite3_result_int(context, 1);
}

bool StatementStop::writing() const
{
    sqlite3* db = m_db.load();
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
            return true;
    }
    return false;
}

} // namespace platform::db::embedded
