#include "datamove/import/markerscan.h"

#include "platform/win/codepage.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace {
constexpr qsizetype kScanBlockSize = 32768;
} // namespace

TMarkerScanner::TMarkerScanner(QList<QByteArray> markers, TFound found, bool startOfLine, qsizetype maxLine)
    : FMarkers(std::move(markers))
    , FFound(std::move(found))
    , FMaxLine(maxLine)
{
    for (QByteArray& marker : FMarkers) {
        marker.prepend('\n');
        FLongestMarker = std::max(FLongestMarker, marker.size());
    }
    if (startOfLine)
        FPending = QByteArray(1, '\n');
}

void TMarkerScanner::Feed(QByteArrayView block)
{
    FPending.append(block);
    Scan(false);
}

void TMarkerScanner::Finish()
{
    Scan(true);
    FPending.clear();
}

void TMarkerScanner::Scan(bool final)
{
    const char* data = FPending.constData();
    const qsizetype size = FPending.size();
    qsizetype pos = 0;
    qsizetype keepFrom = size;
    while (pos < size) {
        const auto* feed = static_cast<const char*>(std::memchr(data + pos, '\n', size_t(size - pos)));
        if (!feed)
            break;
        const qsizetype at = feed - data;
        if (!final && size - at < FLongestMarker) {
            // too few bytes to tell whether a marker begins here
            keepFrom = at;
            break;
        }
        int matched = -1;
        for (int i = 0; i < FMarkers.size() && matched < 0; ++i) {
            const QByteArray& marker = FMarkers[i];
            if (size - at >= marker.size() && std::memcmp(data + at, marker.constData(), size_t(marker.size())) == 0)
                matched = i;
        }
        if (matched < 0) {
            pos = at + 1;
            continue;
        }
        const qsizetype restFrom = at + FMarkers[matched].size();
        const auto* end = static_cast<const char*>(std::memchr(data + restFrom, '\n', size_t(size - restFrom)));
        if (!end && !final) {
            if (size - at <= FMaxLine)
                keepFrom = at;
            break;
        }
        const qsizetype restEnd = end ? end - data : size;
        if (restEnd - restFrom <= FMaxLine)
            FFound(matched, QByteArrayView(data + restFrom, restEnd - restFrom));
        pos = restEnd;
        if (!end)
            break;
    }
    FPending = keepFrom < size ? FPending.mid(keepFrom) : QByteArray();
}

bool ScanDevice(QIODevice& device, TMarkerScanner& scanner, const std::function<bool()>& stop)
{
    QByteArray block(kScanBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = device.read(block.data(), kScanBlockSize);
        if (read > 0)
            scanner.Feed(QByteArrayView(block.constData(), read));
        if (read < kScanBlockSize) {
            scanner.Finish();
            return true;
        }
        if (stop && stop())
            return false;
    }
}

QString DecodeToolText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi(platform::win::ansiCodePage().constData());
    return ansi(bytes);
}
