#include "connections/fobjectfixture.h"

#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "workbench/fexecscr.h"
#include "workbench/fsql.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

class ScriptWindowTest : public ConnectionWindowTest
{
protected:
    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(m_dir->path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }
};

TEST_F(ScriptWindowTest, CleanScriptsLeaveTheListAndErrorsAreSummed)
{
    TfrmObject* form = scott();
    TfrmExecScript* window = TfrmExecScript::ShowWindow(form);
    EXPECT_EQ(window->windowTitle(), "スクリプト実行 - SCOTT @ KLDEMO");
    const QString good = script("b_good.sql", "INSERT INTO DEPT VALUES (80, 'A', 'B')\n/\n");
    const QString bad = script("a_bad.sql", "DELETE FROM NO_SUCH_TABLE\n/\n");
    window->AddScripts({ good, bad });
    ASSERT_EQ(window->lstScript->count(), 2);
    EXPECT_EQ(window->lstScript->item(0)->text(), bad);

    testsupport::DialogScript dialogs;
    dialogs.message("スクリプトを実行しますか？", IDYES, QList<bool> { true, false })
        .message("( 1個のエラーが発生しました )", IDOK);
    window->actExecExecute();
    ASSERT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.asked().first().checkBoxes,
        QStringList({ "正常終了したスクリプトをリストから削除する", "エラーが発生した時点で処理を中断する" }));
    ASSERT_EQ(window->lstScript->count(), 1);
    EXPECT_EQ(window->lstScript->item(0)->text(), bad);
    const QString log = window->txtLog->Text();
    EXPECT_TRUE(log.contains("《エラー》"));
    EXPECT_TRUE(log.contains("《正常終了》"));
    EXPECT_TRUE(GlobalOption.ScriptCompDel);
    EXPECT_EQ(value(form->dbsMain, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 80"), "1");
}

// A run-list entry opens in the program's own SQL window, never through the desktop.
TEST_F(ScriptWindowTest, EnteredScriptsOpenInSqlWindows)
{
    TfrmObject* form = scott();
    TfrmExecScript* window = TfrmExecScript::ShowWindow(form);
    window->AddScripts({ script("open.sql", "SELECT * FROM DEPT\n") });
    window->lstScript->item(0)->setSelected(true);
    window->OpenSelectedScripts();
    TfrmSQL* opened = nullptr;
    for (QWidget* child : frmMain->MDIChildren()) {
        if ((opened = qobject_cast<TfrmSQL*>(child)))
            break;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->txtSQL->Text(), "SELECT * FROM DEPT\r\n");
}

} // namespace
