#include "shell/mainwindow/klstsbar.h"

#include <QEvent>
#include <QLabel>

TklStatusBar::TklStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    FollowWindow();
}

void TklStatusBar::SetPanels(const QList<TklStatusPanel>& panels)
{
    qDeleteAll(FPanels);
    FPanels.clear();
    for (int i = 0; i < panels.size(); ++i) {
        const TklStatusPanel& panel = panels.at(i);
        auto* label = new QLabel(this);
        label->setAlignment(panel.Alignment | Qt::AlignVCenter);
        const bool last = i == panels.size() - 1;
        if (last)
            label->setMinimumWidth(panel.Width);
        else
            label->setFixedWidth(panel.Width);
        addWidget(label, last ? 1 : 0);
        FPanels << label;
    }
}

QString TklStatusBar::PanelText(int index) const
{
    return FPanels.at(index)->text();
}

void TklStatusBar::SetPanelText(int index, const QString& text)
{
    FPanels.at(index)->setText(text);
}

bool TklStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        FollowWindow();
    return QStatusBar::event(event);
}

bool TklStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FHintWindow && event->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::eventFilter(watched, event);
}

void TklStatusBar::FollowWindow()
{
    QWidget* hintWindow = window();
    if (hintWindow == FHintWindow)
        return;
    if (FHintWindow)
        FHintWindow->removeEventFilter(this);
    FHintWindow = hintWindow;
    FHintWindow->installEventFilter(this);
}
