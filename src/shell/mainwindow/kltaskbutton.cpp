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
    setFixedWidth(kButtonWidth);
    setFocusPolicy(Qt::NoFocus);
}

void TklTaskButton::SetCaption(const QString& caption)
{
    m_caption = caption;
    setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
}
