#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

class QWidget;

namespace platform::charts {

// One line of a chart: its name in the legend and its colour (invalid: the chart's own).
struct LineStyle
{
    QString name;
    QColor color;
};

// The value axes of a chart: from 0 to top, ticks every interval from 0.
struct CountAxis
{
    double interval = 1;
    double top = 1;
};

// A chart of lines over two value axes as the chart module draws it.
class LineChartView
{
public:
    virtual ~LineChartView() = default;

    virtual QWidget* widget() = 0;
    virtual void append(int line, const QPointF& point) = 0;
    virtual void clear() = 0;
    virtual void setLineVisible(int line, bool visible) = 0;
    virtual void setAxes(const CountAxis& x, const CountAxis& y) = 0;
};

// The functions of the chart module, which the program loads at the first chart so that start-up does not load the
// chart libraries.
struct ModuleFunctions
{
    // The view is a child of parent; the caller owns the view, parent its widget.
    LineChartView* (*createLineChart)(QWidget* parent, const QString& xTitle, const QList<LineStyle>& lines);
};

} // namespace platform::charts

// The module's one entry point.
extern "C" const platform::charts::ModuleFunctions* klChartsModuleFunctions();
