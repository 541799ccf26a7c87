// F1 in the workbench's windows brings up each window's own help topic.
#include "connections/fobjectfixture.h"

#include "shell/help/klhhelp.h"
#include "support/helpkeys.h"
#include "workbench/fsql.h"
#include "workbench/fsqllog.h"
#include "workbench/tools/fcomment.h"
#include "workbench/tools/ftmplate.h"
#include "workbench/tools/fusrcmd.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using WorkbenchHelpTest = ConnectionWindowTest;

TEST_F(WorkbenchHelpTest, F1OnEachWindowShowsItsOwnTopicNotTheMainWindows)
{
    TfrmObject* form = scott();
    QTemporaryDir templates;
    const struct
    {
        const char* window;
        std::function<QWidget*()> open;
        int topic;
    } cases[] = {
        { "SQL 実行", [form] { return TfrmSQL::Open(form); }, 30100 },
        { "コメントチェック", [form] { return TklForm::Create<TfrmComment>(form); }, 30600 },
        { "SQL テンプレート", [&templates] { return new TfrmTemplate(templates.path() + u'/', QString(), nullptr); },
            30400 },
        { "ユーザー定義コマンド", [] { return new TfrmUserCommand(); }, 30500 },
        { "SQL 一覧", [] { return new TfrmSQLLog(nullptr); }, 30700 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        window->show();
        EXPECT_EQ(testsupport::helpPageOnF1(*window), HelpPageAddress(c.topic));
        EXPECT_TRUE(HasHelpPage(c.topic));
        if (!window->parentWidget())
            delete window;
    }
}

} // namespace
