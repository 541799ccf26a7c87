#include "shell/settings/kleditorapply.h"

#include "shell/settings/kleditorsettings.h"
#include "shell/settings/kloption.h"

#include <QPlainTextEdit>
#include <QTextEdit>

#include <array>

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

std::array<TEditorOptionsApplier, kKindCount>& appliers()
{
    static std::array<TEditorOptionsApplier, kKindCount> table { applyToPlainMemo };
    return table;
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

void RegisterEditorOptionsApplier(TEditorControlKind kind, TEditorOptionsApplier applier)
{
    appliers()[std::size_t(kind)] = std::move(applier);
}

void ApplyEditorOptions(QWidget* control)
{
    if (!control)
        return;
    for (const TEditorOptionsApplier& applier : appliers()) {
        if (applier && applier(control))
            return;
    }
}

bool ApplyEditorOptions(QWidget* control, TEditorControlKind kind)
{
    const TEditorOptionsApplier& applier = appliers()[std::size_t(kind)];
    return control && applier && applier(control);
}
