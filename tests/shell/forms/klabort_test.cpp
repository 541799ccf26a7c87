#include "shell/forms/klabort.h"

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
