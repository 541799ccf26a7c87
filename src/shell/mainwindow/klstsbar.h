#pragma once

#include <QPointer>
#include <QStatusBar>

class QLabel;

// One panel of the status bar: its width in pixels and the alignment of its text.
struct TklStatusPanel
{
    int Width = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// The main window's status bar. It never shows the hints (status tips) of controls, actions and menus: the
// window it belongs to takes them as handled and drops them. Only the program writes its panels.
class TklStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TklStatusBar(QWidget* parent = nullptr);

    // Replaces the panels, left to right; the last one also takes the rest of the bar.
    void SetPanels(const QList<TklStatusPanel>& panels);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    QString PanelText(int index) const;
    // The label of a panel; none past the last one.
    QLabel* Panel(int index) const { return FPanels.value(index); }
    void SetPanelText(int index, const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the hint filter to the window the bar now belongs to.
    void FollowWindow();

    QList<QLabel*> FPanels;
    QPointer<QWidget> FHintWindow;
};
