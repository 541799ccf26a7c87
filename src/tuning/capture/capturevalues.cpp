#include "tuning/capture/capturevalues.h"

QStringList CaptureRowTexts(const TTraceItem& item)
{
    const qint64 count = item.FExecCount;
    const auto seconds = [count](qint64 microseconds) {
        const double sum = double(microseconds) / 1000000.0;
        return QString::asprintf("%.4f", count >= 2 ? sum / double(count) : sum);
    };
    const auto figure = [count](qint64 sum) {
        return count >= 2 ? QString::asprintf("%.1f", double(sum) / double(count)) : QString::number(sum) + ".0";
    };
    return { item.FSID, QString::number(count), seconds(item.FCPU), seconds(item.FElapsed), figure(item.FDisk),
        figure(item.FQuery), figure(item.FCurrent), figure(item.FRows), item.FSQL };
}
