#include "shell/mainwindow/kltaskbutton.h"

namespace {
// the height follows the task bar
constexpr int kButtonWidth = 104;
} // namespace

TklTaskButton::TklTaskButton(QWidget* window)
    : m_window(window)
{
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::NoFocus);
}

QSize TklTaskButton::sizeHint() const
{
    const QSize hint = QToolButton::sizeHint();
    return { std::max(kButtonWidth, hint.width()), hint.height() };
}

void TklTaskButton::SetCaption(const QString& caption)
{
    m_caption = caption;
    setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    updateGeometry();
}
