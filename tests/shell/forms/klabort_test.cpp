#include "shell/forms/klabort.h"

#include "shell/forms/klapplication.h"
#include "shell/forms/klmessage.h"

#include "platform/db/dberror.h"
#include "support/dialogscript.h"

#include <gtest/gtest.h>

using testsupport::DialogScript;

TEST(StandardErrorDisplay, ShowsTheServerLineOfADatabaseErrorAndNothingForASilentAbort)
{
    DialogScript dialogs;
    dialogs.message("ORA-00942: table or view does not exist", IDOK);
    ShowException(platform::db::DatabaseError(942, "table or view does not exist"));
    ShowException(EAbort());
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST(StandardErrorDisplay, AbortRaisesTheSilentAbort)
{
    EXPECT_THROW(Abort(), EAbort);
}

TEST(StandardErrorDisplay, EventDeliveryGuardShowsAnEscapedErrorAndTheProgramGoesOn)
{
    DialogScript dialogs;
    dialogs.message("ORA-03114: not connected to ORACLE", IDOK).message("予期しないエラーが発生しました。", IDOK);
    EXPECT_FALSE(TklApplication::GuardedDelivery(
        []() -> bool { throw platform::db::DatabaseError(3114, "not connected to ORACLE"); }));
    EXPECT_FALSE(TklApplication::GuardedDelivery([]() -> bool { throw 42; }));
    EXPECT_FALSE(TklApplication::GuardedDelivery([]() -> bool { throw EAbort(); }));
    EXPECT_TRUE(TklApplication::GuardedDelivery([] { return true; }));
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.asked().size(), 2) << "a silent abort shows nothing";
}

TEST(StandardErrorDisplay, RunCommandShowsTheErrorOfTheCommand)
{
    DialogScript dialogs;
    dialogs.message("ORA-00942", IDOK);
    bool after = false;
    RunCommand([] { throw platform::db::DatabaseError(942, "table or view does not exist"); });
    RunCommand([&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_TRUE(dialogs.done());
}
