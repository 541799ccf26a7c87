#include "platform/charts/linechart.h"

#include "platform/modules/moduleloader.h"

#include <QLabel>

#include <cmath>

namespace platform::charts {

namespace {

const ModuleFunctions* module(QString* error)
{
    static QString loadError;
    static const ModuleFunctions* const functions = modules::LoadModule<ModuleFunctions>(
        modules::ModulePath(KL_CHARTS_MODULE_FILE), "klChartsModuleFunctions", &loadError);
    *error = loadError;
    return functions;
}

} // namespace

CountAxis FitCountAxis(double top)
{
    constexpr double kMaxSteps = 8;
    const double reach = std::max(1.0, std::ceil(top));
    double step = 1;
    for (double power = 1; reach / step > kMaxSteps; power *= 10) {
        for (const double multiple : { 1.0, 2.0, 5.0 }) {
            step = multiple * power;
            if (reach / step <= kMaxSteps)
                break;
        }
    }
    return { step, std::ceil(reach / step) * step };
}

LineChart::LineChart(const QString& xTitle, const QList<LineStyle>& lines, QWidget* parent)
    : m_points(lines.size())
{
    QString error;
    if (const ModuleFunctions* functions = module(&error)) {
        m_view.reset(functions->createLineChart(parent, xTitle, lines));
        m_widget = m_view->widget();
    } else {
        auto* message = new QLabel(error, parent);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        m_widget = message;
    }
}

LineChart::~LineChart() = default;

void LineChart::append(int line, const QPointF& point)
{
    m_points[line].append(point);
    if (m_view)
        m_view->append(line, point);
}

void LineChart::clear()
{
    for (QList<QPointF>& points : m_points)
        points.clear();
    if (m_view)
        m_view->clear();
}

void LineChart::setLineVisible(int line, bool visible)
{
    if (m_view)
        m_view->setLineVisible(line, visible);
}

void LineChart::fitAxes(double xTop, double yTop)
{
    m_x = FitCountAxis(xTop);
    m_y = FitCountAxis(yTop);
    if (m_view)
        m_view->setAxes(m_x, m_y);
}

} // namespace platform::charts
