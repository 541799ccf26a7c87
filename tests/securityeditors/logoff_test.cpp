// Logging off a connection with many windows of every kind open on it, through the main window's file menu.
#include "securityfixture.h"

#include "objecteditors/fsource.h"
#include "schemaeditors/schemaeditors.h"
#include "sqleditor/memo/klmemo.h"
#include "support/realinput.h"
#include "tableeditors/table/ftable.h"
#include "workbench/fexecscr.h"
#include "workbench/fsql.h"

#include <QPointer>

namespace {

class LogOffTest : public SecurityEditorTest
{
protected:
    void SetUp() override
    {
        SecurityEditorTest::SetUp();
        connectionsHooks().editors[45] = { TfrmTable::Create, {} };
        RegisterSourceEditor(connectionsHooks());
        RegisterSchemaEditors(shellHooks(), connectionsHooks());
    }

    // ファイル → データベース切断
    static void logOffFromTheFileMenu()
    {
        testsupport::pressKey(Qt::Key_F, Qt::AltModifier);
        testsupport::pressKey(Qt::Key_D);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Every window of the connection is asked once, all before anything closes; after Yes to each the windows close
// while their connection is still open, then the connection; the other connection's windows stay.
TEST_F(LogOffTest, LoggingOffAsksEachWindowOnceAndClosesThemBeforeTheConnection)
{
    TfrmObject* other = scott();
    QPointer<TfrmSQL> otherSql(TfrmSQL::Open(other));
    TfrmObject* form = kladmin();
    QList<QPointer<QWidget>> windows;
    QList<QPointer<TfrmSQL>> typedInto;
    for (int i = 0; i < 4; ++i) {
        TfrmSQL* sql = TfrmSQL::Open(form);
        windows.append(sql);
        if (i < 3) {
            sql->txtSQL->SetText(QStringLiteral("SELECT %1 FROM DUAL").arg(i));
            typedInto.append(sql);
        }
    }
    windows.append(TfrmExecScript::ShowWindow(form));
    const struct
    {
        int kind;
        const char* schema;
        const char* name;
        TOpenMode mode;
    } objects[] = {
        { 45, "SCOTT", "EMP", omData },
        { 45, "SCOTT", "DEPT", omDefine },
        { 47, "SCOTT", "EMP_DEPT_V", omDefine },
        { 51, "SCOTT", "RAISE_SALARY", omDefine },
        { 52, "SCOTT", "ANNUAL_SALARY", omDefine },
        { 58, "SCOTT", "EMP_SEQ", omDefine },
        { 2, "", "SCOTT", omDefine },
        { 68, "", "SALES_READER", omDefine },
    };
    for (const auto& o : objects) {
        QWidget* editor = form->OpenObject(o.kind, o.schema, o.name, o.mode, false, 0);
        EXPECT_NE(editor, nullptr) << o.name;
        windows.append(editor);
    }
    ASSERT_GE(windows.size(), 10);
    ASSERT_TRUE(testsupport::focusWidget(*typedInto.last()->txtSQL));

    QStringList asked;
    bool closedBeforeAQuestion = false;
    bool connectedAtEachQuestion = true;
    const TModalHandler previous = SetModalHandler([&](const TModalPrompt& prompt) {
        asked.append(prompt.text);
        for (const QPointer<QWidget>& window : windows)
            closedBeforeAQuestion = closedBeforeAQuestion || !window;
        connectedAtEachQuestion = connectedAtEachQuestion && form->dbsMain.isOpen();
        TModalAnswer answer;
        answer.result = IDYES;
        return answer;
    });
    logOffFromTheFileMenu();
    SetModalHandler(previous);

    EXPECT_EQ(asked.size(), typedInto.size()) << asked.join(" | ").toStdString();
    for (const QString& question : asked)
        EXPECT_TRUE(question.contains(QStringLiteral("編集中のSQLは保存されていません。"))) << question.toStdString();
    EXPECT_FALSE(closedBeforeAQuestion);
    EXPECT_TRUE(connectedAtEachQuestion);
    for (const QPointer<QWidget>& window : windows)
        EXPECT_FALSE(window) << "a window of the connection stays open";
    EXPECT_EQ(selectorTexts(), QStringList { "SCOTT @ KLDEMO" });
    EXPECT_TRUE(otherSql);
}

} // namespace
