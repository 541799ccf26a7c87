// The chart module: the program's charts on Qt's chart library, loaded at the first chart.

#include "platform/charts/linechartview.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

namespace {

class QtLineChart final : public platform::charts::LineChartView
{
public:
    QtLineChart(QWidget* parent, const QString& xTitle, const QList<platform::charts::LineStyle>& lines)
    {
        auto* chart = new QChart;
        chart->legend()->setVisible(true);
        m_x->setTitleText(xTitle);
        for (QValueAxis* axis : { m_x, m_y })
            axis->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(m_x, Qt::AlignBottom);
        chart->addAxis(m_y, Qt::AlignLeft);
        for (const platform::charts::LineStyle& style : lines) {
            auto* series = new QLineSeries;
            series->setName(style.name);
            if (style.color.isValid())
                series->setColor(style.color);
            series->setPointsVisible(true);
            chart->addSeries(series);
            series->attachAxis(m_x);
            series->attachAxis(m_y);
            m_series.append(series);
        }
        m_view = new QChartView(chart, parent);
        m_view->setRenderHint(QPainter::Antialiasing);
    }

    QWidget* widget() override { return m_view; }
    void append(int line, const QPointF& point) override { m_series.at(line)->append(point); }
    void clear() override
    {
        for (QLineSeries* series : m_series)
            series->clear();
    }
    void setLineVisible(int line, bool visible) override { m_series.at(line)->setVisible(visible); }
    void setAxes(const platform::charts::CountAxis& x, const platform::charts::CountAxis& y) override
    {
        fit(*m_x, x);
        fit(*m_y, y);
    }

private:
    static void fit(QValueAxis& axis, const platform::charts::CountAxis& counts)
    {
        axis.setTickType(QValueAxis::TicksDynamic);
        axis.setTickAnchor(0);
        axis.setTickInterval(counts.interval);
        axis.setRange(0, counts.top);
    }

    QValueAxis* m_x = new QValueAxis;
    QValueAxis* m_y = new QValueAxis;
    QList<QLineSeries*> m_series;
    QChartView* m_view = nullptr;
};

platform::charts::LineChartView* createLineChart(
    QWidget* parent, const QString& xTitle, const QList<platform::charts::LineStyle>& lines)
{
    return new QtLineChart(parent, xTitle, lines);
}

} // namespace

extern "C" Q_DECL_EXPORT const platform::charts::ModuleFunctions* klChartsModuleFunctions()
{
    static const platform::charts::ModuleFunctions functions { createLineChart };
    return &functions;
}
