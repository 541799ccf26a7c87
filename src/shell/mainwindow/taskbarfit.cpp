#include "shell/mainwindow/taskbarfit.h"

#include "shell/mainwindow/kltaskbutton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QScrollArea>

#include <algorithm>

namespace {
constexpr int kNarrowestButton = 48;
} // namespace

TTaskBarFit::TTaskBarFit(QScrollArea& bar, QButtonGroup& buttons)
    : QObject(&bar)
    , m_bar(bar)
    , m_viewport(bar.viewport())
    , m_buttons(buttons)
{
    m_viewport->installEventFilter(this);
}

void TTaskBarFit::Fit()
{
    QList<TklTaskButton*> buttons;
    int natural = 0;
    for (QAbstractButton* b : m_buttons.buttons()) {
        if (auto* button = qobject_cast<TklTaskButton*>(b)) {
            buttons.append(button);
            natural += button->NaturalWidth();
        }
    }
    if (buttons.isEmpty())
        return;
    const int room = m_bar.viewport()->width() - 8;
    const int share = natural <= room ? 0 : std::max(kNarrowestButton, room / int(buttons.size()) - 2);
    for (TklTaskButton* button : buttons)
        button->FitWidth(share);
}

bool TTaskBarFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        Fit();
    return false;
}
