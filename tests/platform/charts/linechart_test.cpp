#include "platform/charts/linechart.h"
#include "platform/modules/moduleloader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

using platform::charts::CountAxis;
using platform::charts::FitCountAxis;
using platform::charts::LineChart;

TEST(CountAxisTest, TicksAreWholeStepsOfOneTwoOrFiveTimesAPowerOfTenAndAtMostEight)
{
    const struct
    {
        double top;
        double interval, reach;
    } cases[] = {
        { 0, 1, 1 },
        { 0.4, 1, 1 },
        { 4, 1, 4 },
        { 8, 1, 8 },
        { 9, 2, 10 },
        { 17, 5, 20 },
        { 41, 10, 50 },
        { 80, 10, 80 },
        { 81, 20, 100 },
        { 1234, 200, 1400 },
    };
    for (const auto& c : cases) {
        const CountAxis axis = FitCountAxis(c.top);
        EXPECT_EQ(axis.interval, c.interval) << c.top;
        EXPECT_EQ(axis.top, c.reach) << c.top;
    }
}

TEST(LineChartTest, TheModuleDrawsTheChartAndTheChartKeepsItsPoints)
{
    QWidget window;
    LineChart chart(
        QStringLiteral("経過秒数"), { { QStringLiteral("a"), Qt::black }, { QStringLiteral("b"), {} } }, &window);
    ASSERT_TRUE(chart.isDrawn());
    EXPECT_EQ(chart.widget()->parent(), &window);
    chart.append(0, { 0, 0 });
    chart.append(0, { 1, 3 });
    chart.append(1, { 1, 2 });
    chart.setLineVisible(1, false);
    chart.fitAxes(1, 9);
    EXPECT_EQ(chart.points(0), QList<QPointF>({ { 0, 0 }, { 1, 3 } }));
    EXPECT_EQ(chart.points(1), QList<QPointF>({ { 1, 2 } }));
    EXPECT_EQ(chart.axis(Qt::Vertical).top, 10);
    chart.clear();
    EXPECT_TRUE(chart.points(0).isEmpty());
    EXPECT_TRUE(chart.points(1).isEmpty());
}

TEST(ModuleLoaderTest, AModuleThatCannotBeLoadedIsNamedWithTheReason)
{
    QString error;
    const QString missing = platform::modules::ModulePath("kelvara-missing.so");
    EXPECT_EQ(platform::modules::ResolveModuleEntry(missing, "klMissingModuleFunctions", &error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("モジュール %1 を読み込めません: ").arg(missing)))
        << error.toStdString();
    EXPECT_GT(error.size(), QStringLiteral("モジュール %1 を読み込めません: ").arg(missing).size());

    const QString charts = platform::modules::ModulePath("kelvara-charts.so");
    EXPECT_EQ(platform::modules::ResolveModuleEntry(charts, "klNoSuchEntry", &error), nullptr);
    EXPECT_TRUE(error.contains(charts)) << error.toStdString();
}
