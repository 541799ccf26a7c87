// F1 in the administration and tuning tool windows brings up each window's own help topic.
#include "connections/fobjectfixture.h"

#include "admin/users/fuserlist.h"
#include "shell/help/klhhelp.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/helpkeys.h"
#include "tuning/adviser/findexadviser.h"
#include "tuning/capture/fsqlcatch.h"
#include "tuning/capture/fsqlcrud.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using ToolWindowHelpTest = ConnectionWindowTest;

TEST_F(ToolWindowHelpTest, F1OnEachWindowShowsItsOwnTopic)
{
    TfrmObject* admin = kladmin();
    // a trace folder known, so that the trace windows do not ask for one
    QTemporaryDir traces;
    GlobalTrcOption = {};
    GlobalTrcOption.Path = { "KLDEMO=" + traces.path() + "/" };
    const struct
    {
        const char* window;
        std::function<QWidget*()> open;
        int topic;
    } cases[] = {
        { "ユーザー情報", [admin] { return TfrmToolWindow::Open<TfrmUserList>(*admin); }, 40100 },
        { "インデックスアドバイザ", [admin] { return TfrmIndexAdviser::Create(*admin); }, 51600 },
        { "SQLキャッチ", [admin] { return TfrmToolWindow::Open<TfrmSQLCatch>(*admin); }, 51200 },
        { "テーブルアクセス表", [admin] { return TfrmToolWindow::Open<TfrmSQLCRUD>(*admin); }, 51300 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(testsupport::helpPageOnF1(*window), HelpPageAddress(c.topic));
        EXPECT_TRUE(HasHelpPage(c.topic));
    }
}

} // namespace
