#include "shell/settings/kleditorapply.h"

#include "shell/settings/kleditorsettings.h"
#include "shell/settings/kloption.h"
#include "shell/shellhooks.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr int kKindCount = int(TEditorControlKind::DataGridH) + 1;

template <class Memo> bool applyToMemo(QWidget* control)
{
    auto* memo = qobject_cast<Memo*>(control);
    if (!memo)
        return false;
    const platform::editorkit::FontSpec& font = GlobalEditorProp().font;
    memo->setFont(platform::editorkit::toQFont(font));
    if (const QColor color = platform::editorkit::toQColor(font.color); color.isValid()) {
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Text, color);
        memo->setPalette(palette);
    }
    return true;
}

bool applyToPlainMemo(QWidget* control)
{
    return applyToMemo<QPlainTextEdit>(control) || applyToMemo<QTextEdit>(control);
}

// The applier of a kind: the hooks' one, else the built-in one of the plain memo.
const TEditorOptionsApplier* applierOf(TEditorControlKind kind)
{
    static const TEditorOptionsApplier plainMemo = applyToPlainMemo;
    const auto& hooks = shellHooks().editorOptions;
    if (const auto found = hooks.find(kind); found != hooks.end() && found->second)
        return &found->second;
    return kind == TEditorControlKind::PlainMemo ? &plainMemo : nullptr;
}

} // namespace

QFont DataGridFont()
{
    QFont font(GlobalOption.DataFontName);
    if (GlobalOption.DataFontSize > 0)
        font.setPointSize(GlobalOption.DataFontSize);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void ApplyEditorOptions(QWidget* control)
{
    if (!control)
        return;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (ApplyEditorOptions(control, TEditorControlKind(kind)))
            return;
    }
}

bool ApplyEditorOptions(QWidget* control, TEditorControlKind kind)
{
    const TEditorOptionsApplier* applier = applierOf(kind);
    return control && applier && (*applier)(control);
}
