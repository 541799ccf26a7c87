// The user-command editor.
#include "connections/fobjectfixture.h"

#include "controls/klstdctl.h"
#include "shell/documents/usercommand.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/usercommandmenu.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "workbench/tools/fusrcmd.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QListWidget>

namespace {

class UserCommandEditorTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        QDir(UserCommandFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(UserCommandFolder()).removeRecursively();
        ConnectionWindowTest::TearDown();
    }

    static void write(const QString& name, int seq)
    {
        TUserCommand command;
        command.Name = name;
        command.Seq = seq;
        command.SQL = "SELECT 1 FROM DUAL";
        WriteUserCommand(command);
    }

    static QStringList listed(const TfrmUserCommand& dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.lstCommand->count(); ++i)
            names.append(dialog.lstCommand->item(i)->text());
        return names;
    }

    static void fill(TfrmUserCommand& dialog, const QString& name, const QString& sql)
    {
        dialog.txtName->setText(name);
        dialog.txtSQL->SetText(sql);
    }
};

TEST_F(UserCommandEditorTest, TheListFollowsTheNumbersAndANewerDocumentIsListedButRefusedWhenShown)
{
    write("TWO", 2);
    write("ONE", 1);
    write("ZERO", 0);
    QFile newer(UserCommandFile("NEWER"));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("<KLDOC KLDOC-VERSION=\"3\"><USERCMD SEQ=\"9\" SQL=\"x\"/></KLDOC>");
    newer.close();
    TfrmUserCommand dialog;
    // the first entry is shown at once, and refused
    EXPECT_THROW(dialog.LoadCommandList(), std::runtime_error);
    EXPECT_EQ(listed(dialog), QStringList({ "NEWER", "ZERO", "ONE", "TWO" }));
    EXPECT_EQ(TfrmUserCommand::EntrySeq(dialog.lstCommand->item(0)), 0);
    EXPECT_EQ(dialog.txtName->text(), "");
    dialog.lstCommand->setCurrentRow(1);
    dialog.lstCommandClick();
    EXPECT_EQ(dialog.txtName->text(), "ZERO");
    EXPECT_EQ(dialog.txtSeq->text(), "");
    EXPECT_EQ(dialog.txtSQL->Text(), "SELECT 1 FROM DUAL");
    dialog.lstCommand->setCurrentRow(0);
    EXPECT_THROW(dialog.ShowCommand(), std::runtime_error);
}

TEST_F(UserCommandEditorTest, AddingWritesTheDocumentAndTheFieldChecksRefuseEmptyValues)
{
    TfrmUserCommand dialog;
    dialog.LoadCommandList();
    {
        testsupport::DialogScript script;
        script.message("名前を入力して下さい。", IDOK);
        fill(dialog, "", "SELECT 1 FROM DUAL");
        EXPECT_FALSE(dialog.SaveCommand());
    }
    {
        testsupport::DialogScript script;
        script.message("ＳＱＬ文を入力して下さい。", IDOK);
        fill(dialog, "ANALYZE", "  ");
        EXPECT_FALSE(dialog.SaveCommand());
    }
    fill(dialog, "ANALYZE", "ANALYZE TABLE &OWNER.&NAME COMPUTE STATISTICS");
    dialog.txtSeq->setText("3");
    dialog.hotCommand->setKeySequence(QKeySequence("Ctrl+Shift+A"));
    dialog.chkError->setChecked(true);
    EXPECT_TRUE(dialog.actAdd->isEnabled());
    dialog.actAddExecute();
    EXPECT_FALSE(dialog.FModified);
    EXPECT_EQ(listed(dialog), QStringList({ "ANALYZE" }));
    const std::optional<QDomElement> element = ReadUserCommandElement("ANALYZE", 0);
    ASSERT_TRUE(element && !element->isNull());
    const TUserCommand saved = UserCommandOf(*element);
    EXPECT_EQ(saved.Seq, 3);
    EXPECT_EQ(UserCommandShortCut(saved.ShortCut), QKeySequence("Ctrl+Shift+A"));
    EXPECT_TRUE(saved.IgnoreError);
    EXPECT_FALSE(saved.Dialog);
    EXPECT_EQ(saved.SQL, "ANALYZE TABLE &OWNER.&NAME COMPUTE STATISTICS");

    // the menu the editor's close rebuilds shows the command with its shortcut
    SetCommandList();
    ASSERT_EQ(UserCommandMenuItems().size(), 1);
    EXPECT_EQ(UserCommandMenuItems().first().ShortCut, QKeySequence("Ctrl+Shift+A"));
}

TEST_F(UserCommandEditorTest, ARenamedCommandCannotBeSavedOverButIsAddedBesideTheFirst)
{
    write("A", 0);
    TfrmUserCommand dialog;
    dialog.LoadCommandList();
    dialog.txtName->setText("B");
    EXPECT_FALSE(dialog.actSave->isEnabled());
    EXPECT_TRUE(dialog.actAdd->isEnabled());
    dialog.actAddExecute();
    EXPECT_EQ(listed(dialog), QStringList({ "A", "B" }));
    EXPECT_TRUE(QFile::exists(UserCommandFile("A")));
    EXPECT_TRUE(QFile::exists(UserCommandFile("B")));

    dialog.txtName->setText("a");
    testsupport::DialogScript script;
    script.message("同名のコマンドが既に存在しています。", IDOK);
    dialog.actAddExecute();
}

TEST_F(UserCommandEditorTest, ChangesAreOfferedForSavingBeforeAnotherCommandIsShown)
{
    write("A", 1);
    write("B", 2);
    TfrmUserCommand dialog;
    dialog.LoadCommandList();
    dialog.txtSQL->SetText("SELECT 2 FROM DUAL");
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。登録しますか？", IDCANCEL);
        dialog.lstCommand->setCurrentRow(1);
        dialog.lstCommandClick();
    }
    EXPECT_EQ(dialog.lstCommand->currentRow(), 0);
    EXPECT_EQ(dialog.txtSQL->Text(), "SELECT 2 FROM DUAL");
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。登録しますか？", IDYES);
        dialog.lstCommand->setCurrentRow(1);
        dialog.lstCommandClick();
    }
    EXPECT_EQ(dialog.txtName->text(), "B");
    EXPECT_EQ(UserCommandOf(*ReadUserCommandElement("A", 0)).SQL, "SELECT 2 FROM DUAL");
}

} // namespace
