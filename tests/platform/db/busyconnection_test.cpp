#include "embeddedfixture.h"
#include "platform/db/dbmessages.h"

#include <QThread>

#include <atomic>
#include <thread>

using namespace platform::db;

namespace {

class BusyConnectionTest : public EmbeddedTest
{
};

// A statement running on a worker thread holds its connection. The GUI thread is told so instead of freezing
// until the statement ends; another worker thread waits for its turn.
TEST_F(BusyConnectionTest, TheGuiThreadIsToldInsteadOfWaitingOtherThreadsWait)
{
    std::unique_ptr<Connection> scott = logon("SCOTT", "tiger");
    std::atomic<int> loopCode = -1;
    std::thread loop([&] { loopCode = oraCode([&] { exec(*scott, "BEGIN LOOP NULL; END LOOP; END;"); }); });

    QString refused;
    for (int attempt = 0; attempt < 200 && refused.isEmpty(); ++attempt) {
        QThread::msleep(20);
        refused = errorText([&] { value(*scott, "SELECT 1 FROM DUAL"); });
    }
    EXPECT_EQ(refused, messages::connectionBusy());

    std::atomic<bool> waiterDone = false;
    QString waited;
    std::thread waiter([&] {
        waited = value(*scott, "SELECT 2 FROM DUAL");
        waiterDone = true;
    });
    QThread::msleep(100);
    EXPECT_FALSE(waiterDone) << "the second thread waits while the loop runs";
    // The block has long been running: one cancel stops it (a late repeat could stop the waiter's statement).
    scott->cancel();
    for (int wait = 0; loopCode == -1; ++wait) {
        QThread::msleep(20);
        if (wait % 250 == 249)
            scott->cancel();
    }
    loop.join();
    waiter.join();
    EXPECT_EQ(loopCode, 1013);
    EXPECT_EQ(waited, "2");
    EXPECT_EQ(value(*scott, "SELECT 3 FROM DUAL"), "3");
}

} // namespace
