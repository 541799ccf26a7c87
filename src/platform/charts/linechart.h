#pragma once

#include "platform/charts/linechartview.h"

#include <memory>

namespace platform::charts {

// The axis of counts from 0 to at least top, its ticks on whole numbers 1, 2 or 5 times a power of ten apart so
// that no label repeats and at most eight steps show.
CountAxis FitCountAxis(double top);

// A chart of lines over two count axes from 0 that keeps its points. The chart module draws it in a widget of
// its own, a child of the parent given; when the module cannot be loaded, that widget says why and the points are
// still kept.
class LineChart
{
public:
    LineChart(const QString& xTitle, const QList<LineStyle>& lines, QWidget* parent);
    ~LineChart();
    LineChart(const LineChart&) = delete;
    LineChart& operator=(const LineChart&) = delete;

    QWidget* widget() const { return m_widget; }

    void append(int line, const QPointF& point);
    void clear();
    void setLineVisible(int line, bool visible);
    // Fits the axes to counts up to xTop and yTop (FitCountAxis).
    void fitAxes(double xTop, double yTop);

    const QList<QPointF>& points(int line) const { return m_points.at(line); }
    CountAxis axis(Qt::Orientation orientation) const { return orientation == Qt::Horizontal ? m_x : m_y; }
    // Whether the module draws the chart.
    bool isDrawn() const { return m_view != nullptr; }

private:
    std::unique_ptr<LineChartView> m_view;
    QWidget* m_widget = nullptr;
    QList<QList<QPointF>> m_points;
    CountAxis m_x, m_y;
};

} // namespace platform::charts
