#include "connections/fobjectfixture.h"

#include "admin/locks/flock.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QToolButton>

#include <future>
#include <thread>

class LockWindowTest : public ConnectionWindowTest
{
protected:
    // The rows of the list as the columns from the session to the requested mode, BLOCK last.
    static QList<QStringList> lockRows(TfrmLock& window)
    {
        QList<QStringList> rows;
        for (int i = 0; i < window.lstLock->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window.lstLock->topLevelItem(i);
            rows.append({ row->text(0).trimmed(), row->text(3), row->text(7), row->text(8), row->text(9), row->text(10),
                row->text(11), row->text(13) });
        }
        return rows;
    }
};

TEST_F(LockWindowTest, ShowsTheHolderItsTableAndTheWaiterInRed)
{
    auto holder = logon("SCOTT", "tiger");
    auto waiter = logon("SCOTT", "tiger");
    const QString holderSid = value(*holder, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL");
    const QString waiterSid = value(*waiter, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL");
    exec(*holder, "UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839");
    auto update = std::async(std::launch::async, [&] {
        try {
            exec(*waiter, "UPDATE EMP SET SAL = 1 WHERE EMPNO = 7839");
            waiter->rollback();
        } catch (const platform::db::DatabaseError&) {
        }
    });
    // Whatever fails below, the waiter is let go before its future is waited for.
    const auto release = qScopeGuard([&] { holder->rollback(); });
    TfrmObject* admin = kladmin();
    TfrmLock* window = TfrmToolWindow::Open<TfrmLock>(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "ロック情報 - KLADMIN @ KLDEMO");
    QElapsedTimer timer;
    timer.start();
    while (window->lstLock->topLevelItemCount() < 3 && timer.elapsed() < 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window->Reload(window->actRefresh);
    }
    QList<QStringList> rows = lockRows(*window);
    std::sort(rows.begin(), rows.end());
    QList<QStringList> expected = { { holderSid, "SCOTT", "", "", "行ﾛｯｸ", "排他", "", "1" },
        { holderSid, "SCOTT", "EMP", "SCOTT", "表ﾛｯｸ", "行排他", "", "0" },
        { waiterSid, "SCOTT", "", "", "行ﾛｯｸ", "", "排他", "0" } };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    for (int i = 0; i < window->lstLock->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = window->lstLock->topLevelItem(i);
        const bool blocks = row->text(13) == "1";
        const bool waits = !row->text(11).isEmpty();
        EXPECT_EQ(row->foreground(9).color() == QColor(255, 0, 0), blocks) << i;
        EXPECT_EQ(row->foreground(10).color() == QColor(255, 0, 0), waits) << i;
    }

    holder->rollback();
    update.wait();
    window->Reload(window->actRefresh);
    EXPECT_EQ(window->lstLock->topLevelItemCount(), 0);
    window->btnUser->setChecked(false);
    window->btnUserClick(window->btnUser);
    EXPECT_TRUE(window->btnUser->isChecked());
}
