#include "support/embeddedfixture.h"

// A connection whose session is ended under it: with automatic reconnect it logs on again and runs the
// statement once more; without it the statement fails until the connection is opened again.
class ReconnectTest : public EmbeddedTest
{
};

TEST_F(ReconnectTest, AutoReconnectLogsOnAgainAndRunsTheStatement)
{
    auto scott = logon("SCOTT", "tiger");
    scott->setAutoReconnect(true);
    int restored = 0;
    scott->setRestoredHandler([&] { ++restored; });
    exec(*scott, "INSERT INTO DEPT (DEPTNO, DNAME) VALUES (60, 'UNSAVED')");

    scott->dropSession();
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 60"), "0")
        << "the lost session's uncommitted row is gone";
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(scott->isOpen());
    EXPECT_EQ(value(*scott, "SELECT USERNAME FROM USER_USERS"), "SCOTT");
    EXPECT_EQ(restored, 1) << "a working session is not restored again";
}

TEST_F(ReconnectTest, WithoutTheSwitchTheLostSessionFailsUntilOpenedAgain)
{
    auto scott = logon("SCOTT", "tiger");
    int restored = 0;
    scott->setRestoredHandler([&] { ++restored; });
    scott->dropSession();
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT USERNAME FROM USER_USERS"); }), 3114);
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT USERNAME FROM USER_USERS"); }), 3114);
    scott->open();
    EXPECT_EQ(value(*scott, "SELECT USERNAME FROM USER_USERS"), "SCOTT");
    EXPECT_EQ(restored, 0);
}

TEST_F(ReconnectTest, OtherErrorsReachTheCallerWithoutAReconnect)
{
    auto scott = logon("SCOTT", "tiger");
    scott->setAutoReconnect(true);
    int restored = 0;
    scott->setRestoredHandler([&] { ++restored; });
    exec(*scott, "INSERT INTO DEPT (DEPTNO, DNAME) VALUES (60, 'KEPT')");
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT * FROM NO_SUCH_TABLE"); }), 942);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(value(*scott, "SELECT DNAME FROM DEPT WHERE DEPTNO = 60"), "KEPT") << "the session lives on";
}

TEST(SessionLostErrors, OnlyErrorsOfAGoneSession)
{
    using platform::db::DatabaseError;
    for (int code : { 28, 1012, 1092, 2396, 3113, 3114, 3135 })
        EXPECT_TRUE(IsSessionLost(DatabaseError(code, "gone"))) << code;
    for (int code : { 0, 1, 942, 1017, 3001 })
        EXPECT_FALSE(IsSessionLost(DatabaseError(code, "other"))) << code;
}
