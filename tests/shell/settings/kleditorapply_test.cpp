/*
 * Applies the global editor options to widgets and checks which route a widget takes. Plain and
 * rich text edits get font and text colour directly from GlobalEditorProp(). Other controls go to
 * the appliers registered in shellHooks().editorOptions, where the first one matching the widget's
 * type handles it. Widgets that nothing matches are left alone.
 */
#include "shell/settings/kleditorapply.h"

#include "shell/settings/kleditorsettings.h"
#include "shell/shellhooks.h"
#include "support/scopedoverride.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A type of its own that is also a QTableWidget, so both appliers registered below could accept
// it.
class OwnStringGrid : public QTableWidget
{
};

class ApplyEditorOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GlobalEditorProp();
        // The colour keeps red in its lowest byte: 0x0000FF is red, not blue as in QColor's
        // 0xRRGGBB notation.
        GlobalEditorProp().font = { "DejaVu Sans Mono", 14, 0x0000FF, true };
    }
    void TearDown() override { GlobalEditorProp() = m_saved; }

private:
    TklMemoProp m_saved;
    testsupport::ScopedOverride<ShellHooks> m_hooks { shellHooks(), {} };
};

TEST_F(ApplyEditorOptionsTest, PlainMemoTakesTheHolderFont)
{
    QPlainTextEdit plain;
    QTextEdit rich;
    // The element type is spelled out because the two pointers have different types, from which
    // none can be deduced.
    for (QWidget* memo : std::initializer_list<QWidget*> { &plain, &rich }) {
        SCOPED_TRACE(memo->metaObject()->className());
        ApplyEditorOptions(memo);
        EXPECT_EQ(memo->font().family(), "DejaVu Sans Mono");
        EXPECT_EQ(memo->font().pointSize(), 14);
        EXPECT_TRUE(memo->font().fixedPitch());
        EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::red));
    }
}

TEST_F(ApplyEditorOptionsTest, RegisteredAppliersAreTriedInOrderAndTheFirstMatchWins)
{
    QStringList calls;
    auto& appliers = shellHooks().editorOptions;
    // The more specific applier must be tried first; the QTableWidget one would accept an
    // OwnStringGrid as well and hide it.
    appliers[TEditorControlKind::KlStringGrid] = EditorOptionsApplierFor<OwnStringGrid>([&](OwnStringGrid& grid) {
        calls << "own";
        grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    });
    appliers[TEditorControlKind::StringGrid]
        = EditorOptionsApplierFor<QTableWidget>([&](QTableWidget&) { calls << "any"; });

    OwnStringGrid own;
    ApplyEditorOptions(&own);
    EXPECT_EQ(calls, QStringList { "own" });
    EXPECT_EQ(own.editTriggers(), QAbstractItemView::AllEditTriggers);

    QTableWidget other;
    ApplyEditorOptions(&other);
    EXPECT_EQ(calls, (QStringList { "own", "any" }));

    QLabel label;
    const QFont before = label.font();
    ApplyEditorOptions(&label);
    ApplyEditorOptions(nullptr);
    // Neither the label nor the null pointer reaches an applier, so the count stays at 2.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(label.font(), before);
}

} // namespace
