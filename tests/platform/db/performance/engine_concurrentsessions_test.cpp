#include "embeddedfixture.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace platform::db;

// Sessions on threads of their own count their calls without waiting for each other; the views add up what each
// counted, the sessions that ended included, and lose no call.
TEST_F(EmbeddedTest, SessionsOnSeveralThreadsAtOnceCountEveryCall)
{
    constexpr int kSessions = 4;
    constexpr int kCalls = 100;
    auto admin = logon("KLADMIN", "kladmin");
    const QString query = "SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7839 AND DEPTNO = 10";
    const QString libraryGets = "SELECT SUM(GETS) FROM V$LIBRARYCACHE";
    const QString roundTrips = "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'SQL*Net roundtrips to/from client'";
    const QString empReads = "SELECT VALUE FROM V$SEGMENT_STATISTICS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP' AND "
                             "STATISTIC_NAME = 'logical reads'";
    const qint64 getsBefore = value(*admin, libraryGets).toLongLong();
    const qint64 roundTripsBefore = value(*admin, roundTrips).toLongLong();
    const qint64 readsBefore = value(*admin, empReads).toLongLong();

    std::atomic<int> wrongAnswers { 0 };
    std::vector<std::thread> sessions;
    for (int i = 0; i < kSessions; ++i) {
        sessions.emplace_back([&] {
            try {
                auto scott = logon("SCOTT", "tiger");
                for (int call = 0; call < kCalls; ++call) {
                    if (value(*scott, query) != u"KING")
                        ++wrongAnswers;
                }
            } catch (const std::exception&) {
                ++wrongAnswers;
            }
        });
    }
    for (std::thread& session : sessions)
        session.join();
    ASSERT_EQ(wrongAnswers, 0);

    const QString total = QString::number(kSessions * kCalls);
    EXPECT_EQ(
        rows(*admin,
            "SELECT EXECUTIONS, END_OF_FETCH_COUNT, ROWS_PROCESSED, USERS_EXECUTING FROM V$SQL WHERE SQL_TEXT = :1",
            { query }),
        (QList<QStringList> { { total, total, total, "0" } }));
    // Two round trips a query (the call and its last fetch), one library cache get for its translation.
    EXPECT_GE(value(*admin, roundTrips).toLongLong() - roundTripsBefore, 2 * kSessions * kCalls);
    EXPECT_GE(value(*admin, libraryGets).toLongLong() - getsBefore, kSessions * kCalls);
    EXPECT_GE(value(*admin, empReads).toLongLong() - readsBefore, kSessions * kCalls);
}
