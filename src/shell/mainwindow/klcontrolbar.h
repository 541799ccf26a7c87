#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QToolBar;

// The band container at the top of the main window: tool bars placed at given bounds in rows of 28 pixels;
// each bar can instead float in a small window of its own.
class TklControlBar : public QWidget
{
public:
    explicit TklControlBar(QWidget* parent);

    // Takes the bar in, docked at the given bounds.
    void addBar(QToolBar* bar, const QRect& bounds);
    void dockBar(QToolBar* bar, const QRect& bounds);
    // Moves the bar into a floating window whose position is the bounds' top-left; the bar keeps the bounds'
    // size.
    void floatBar(QToolBar* bar, const QRect& bounds);

    bool isFloating(const QToolBar* bar) const;
    // A docked bar's bounds inside the control bar; for a floating bar its window's position with the bar's
    // own size.
    QRect barBounds(const QToolBar* bar) const;
    // The visibility of the bar, or of its floating window when it floats.
    bool isBarVisible(const QToolBar* bar) const;
    void setBarVisible(QToolBar* bar, bool visible);

    // Paints the control bar and its bars with a gradient ending in color.
    void setBarColor(const QColor& color);

    // Gives each docked bar the width of its buttons at the place it was docked at, and moves a bar that would
    // then cover another in its row to the right of that one. Runs by itself whenever a bar's buttons change and
    // when the control bar shows.
    void fitBars();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* floatingWindow(const QToolBar* bar) const;

    QList<QToolBar*> m_bars;
    QHash<const QToolBar*, QPointer<QWidget>> m_floatingWindows;
    // where each docked bar was put, before fitting moved and sized it
    QHash<const QToolBar*, QRect> m_dockedAt;
    bool m_fitPending = false;
};

// Fills the widget's background with a top-to-bottom gradient from the window colour to color.
void PaintGradient(QWidget* widget, const QColor& color);
