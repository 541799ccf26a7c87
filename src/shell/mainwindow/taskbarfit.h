#pragma once

#include <QObject>

class QButtonGroup;
class QScrollArea;

// Keeps every button of the task bar on it: once they no longer fit side by side, each gets an equal share of the
// bar's width (not less than a picture and a few letters), its caption cut to fit. The bar is fitted again when it
// changes its size and after a button comes or goes.
class TTaskBarFit : public QObject
{
public:
    TTaskBarFit(QScrollArea& bar, QButtonGroup& buttons);

    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea& m_bar;
    // watched for its resize: the bar's comes before the viewport has its new width
    QObject* m_viewport;
    QButtonGroup& m_buttons;
};
