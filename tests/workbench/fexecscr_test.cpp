#include "connections/fobjectfixture.h"

#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "workbench/fexecscr.h"
#include "workbench/fsql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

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

// A newcomer's script: statements ended by ";" on lines of their own. The window's file list speaks the user's
// language and says how files are added, a double click on the file adds it, and the run tells how to separate
// the statements instead of a bare invalid character error.
TEST_F(ScriptWindowTest, AScriptOfSemicolonEndedStatementsIsToldHowToSeparateThem)
{
    TfrmObject* form = scott();
    const QString path = script("two.sql", "select * from dept;\nselect * from salgrade;\n");
    GlobalOption.ScrExecDir = m_dir->path();
    TfrmExecScript* window = TfrmExecScript::ShowWindow(form);
    QAbstractItemModel* files = window->lstFile->model();
    const QStringList headers { "名前", "サイズ", "種類", "更新日時" };
    for (int column = 0; column < headers.size(); ++column)
        EXPECT_EQ(files->headerData(column, Qt::Horizontal).toString(), headers[column]);
    const QModelIndex root = window->lstFile->rootIndex();
    QTRY_VERIFY_WITH_TIMEOUT(files->rowCount(root) > 0, testsupport::kWindowWaitMs);
    QModelIndex file;
    for (int row = 0; row < files->rowCount(root); ++row) {
        if (files->index(row, 0, root).data().toString() == "two.sql")
            file = files->index(row, 0, root);
    }
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(files->index(file.row(), 1, root).data().toString(), "1 KB");
    EXPECT_EQ(files->index(file.row(), 2, root).data().toString(), "SQL ファイル");
    EXPECT_EQ(files->index(file.row(), 3, root).data().toString(),
        QFileInfo(path).lastModified().toString("yyyy/MM/dd H:mm"));
    auto* howTo = window->findChild<QLabel*>("lblHowToRun");
    ASSERT_NE(howTo, nullptr);
    EXPECT_TRUE(howTo->text().contains("ダブルクリック"));
    EXPECT_TRUE(howTo->text().contains("「/」だけの行で区切って"));

    window->lstFile->scrollTo(file);
    testsupport::doubleClick(*window->lstFile->viewport(), window->lstFile->visualRect(file).center());
    ASSERT_EQ(window->lstScript->count(), 1);
    EXPECT_EQ(window->lstScript->item(0)->text(), path);

    testsupport::DialogScript dialogs;
    dialogs.message("スクリプトを実行しますか？", IDYES, QList<bool> { false, false })
        .message("( 1個のエラーが発生しました )", IDOK);
    window->actExecExecute();
    ASSERT_TRUE(dialogs.done());
    const QString log = window->txtLog->Text();
    EXPECT_TRUE(log.contains("ORA-00911")) << qPrintable(log);
    EXPECT_TRUE(log.contains("複数の文を実行するときは、文と文の間を「/」だけの行で区切って下さい。"))
        << qPrintable(log);
}

} // namespace
