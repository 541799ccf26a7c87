#include "controls/klshortcutlist.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/klshortcuts.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/options/feoption.h"
#include "support/dialogscript.h"
#include "support/qtprinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace platform::editorkit;
using testsupport::DialogScript;

namespace {

TklTreeNode* CommandNode(QTreeWidget* tree, const QString& action)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (TklShortcutList::CommandOf(*it) == action)
            return TklTreeNode::From(*it);
    }
    return nullptr;
}

class EditorOptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        holder.reserveWordList = { "FROM", "SELECT" };
        EditorOption = TEditorOption {};
    }

    EditorProp holder;
};

TEST_F(EditorOptionTest, OkRefusesABadDelayOrAReservedWordWithABlank)
{
    TfrmEditorOption dialog(holder);
    dialog.spnCodeAssistDelayTime->setValue(100);
    {
        DialogScript script;
        script.message(QStringLiteral("コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。"), IDOK);
        dialog.btnOkClick();
    }
    EXPECT_EQ(dialog.pagEditor->currentIndex(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(EditorOption.CodeAssistDelayTime, 800) << "nothing stored";

    dialog.spnCodeAssistDelayTime->setValue(400);
    dialog.txtReserve->setPlainText(QStringLiteral("SELECT\n FOR UPDATE \nFROM"));
    {
        DialogScript script;
        script.message(QStringLiteral("予約語に空白が含まれているため登録できません。(FOR UPDATE)"), IDOK);
        dialog.btnOkClick();
    }
    EXPECT_EQ(dialog.pagEditor->currentIndex(), 3);

    dialog.txtReserve->setPlainText(QStringLiteral("\n\nSELECT\n\nFROM\n\n\n\nWHERE\n"));
    dialog.spnFontSize->setValue(14);
    dialog.btnOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(EditorOption.CodeAssistDelayTime, 400);
    EXPECT_EQ(holder.reserveWordList, (QStringList { "SELECT", "FROM", "", "WHERE" }));
    EXPECT_EQ(holder.font.size, 14);
    EXPECT_EQ(holder.scrollBars, ScrollBars::Both);
}

TEST_F(EditorOptionTest, ShortcutKeysNeedAModifierForLettersAndRefuseDuplicates)
{
    TfrmEditorOption dialog(holder);
    TklShortcutList* tree = dialog.lstShortCut;
    TklTreeNode* replace = CommandNode(tree, "actEditReplace");
    ASSERT_TRUE(replace);
    tree->setCurrentItem(replace);
    const QString before = replace->SubItems().value(0);
    const auto shortcut = [replace] { return replace->SubItems().value(0); };
    tree->ShortCutKey(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(shortcut(), before);
    tree->ShortCutKey(Qt::Key_F11, Qt::NoModifier);
    EXPECT_EQ(shortcut(), before) << "F11 and F12 assign nothing";
    {
        DialogScript script;
        script.message(QStringLiteral("同じショートカットが既に存在しています。"), IDOK);
        tree->ShortCutKey(Qt::Key_F, Qt::ControlModifier);
    }
    EXPECT_EQ(shortcut(), before);
    tree->ShortCutKey(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(shortcut(), QStringLiteral("F5"));
    tree->ShortCutKey(Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(shortcut(), QString());
    dialog.btnOkClick();
    EXPECT_TRUE(GlobalShortcutKeys().shortcut("actEditReplace").isEmpty());
    GlobalShortcutKeys().setShortcut("actEditReplace", QKeySequence(Qt::CTRL | Qt::Key_R));
}

TEST_F(EditorOptionTest, UnspecifiedHitColoursAreBlackOnYellowAndFormatPreviewLeavesTheOptions)
{
    TfrmEditorOption dialog(holder);
    dialog.lstColors->setCurrentRow(2);
    for (QCheckBox* none : { dialog.chkColorNone, dialog.chkBkColorNone }) {
        none->setChecked(false);
        none->setChecked(true);
    }
    const int indent = FormatOption.Indent;
    dialog.spnIndent->setValue(indent + 2);
    dialog.DoFormatChange();
    EXPECT_EQ(FormatOption.Indent, indent);
    dialog.btnOkClick();
    EXPECT_EQ(holder.view.colors.hit.color, ColorValue(0x000000));
    EXPECT_EQ(holder.view.colors.hit.bkColor, ColorValue(0x00FFFF));
    EXPECT_EQ(FormatOption.Indent, indent + 2);
    FormatOption.Indent = indent;
}

TEST(ReservedWordText, EmptyLinesBetweenWordsAreHalved)
{
    EXPECT_EQ(TfrmEditorOption::ReservedWordsOfText(" A \n\nB\n\n\n\n\nC"), (QStringList { "A", "B", "", "", "C" }));
}

TEST_F(EditorOptionTest, AWindowsFontNameSelectsTheInstalledFontThatStandsForItAndIsKept)
{
    const QString used = QStringLiteral("Noto Sans Mono CJK JP");
    ASSERT_TRUE(QFontDatabase::families().contains(used)) << "the set-up installs the CJK fonts";
    holder.font.name = QStringLiteral("ＭＳ ゴシック");
    {
        TfrmEditorOption dialog(holder);
        EXPECT_EQ(dialog.cmbFontName->currentText(), used);
        dialog.btnOkClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(holder.font.name, "ＭＳ ゴシック") << "the stored name stays while it is chosen";
    }
    TfrmEditorOption dialog(holder);
    const int other = dialog.cmbFontName->currentIndex() == 0 ? 1 : 0;
    dialog.cmbFontName->setCurrentIndex(other);
    dialog.btnOkClick();
    EXPECT_EQ(holder.font.name, dialog.cmbFontName->itemText(other));
}

} // namespace
