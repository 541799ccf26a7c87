#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

// Finds the lines of a byte stream that begin with one of a few markers, the stream read block by block. The
// unfinished part of a block (a marker whose line has not ended yet) is carried into the next, so that a line
// across a block boundary is found like any other; a "line" that runs on for more than maxLine bytes is no
// marker line (binary data) and is dropped, so memory stays bounded.
class TMarkerScanner
{
public:
    // marker: the index of the marker found; rest: the bytes after it up to the line feed.
    using TFound = std::function<void(int marker, QByteArrayView rest)>;

    // The markers are matched right after a line feed; the stream's first line counts when startOfLine is set.
    TMarkerScanner(QList<QByteArray> markers, TFound found, bool startOfLine = false, qsizetype maxLine = 4096);

    void Feed(QByteArrayView block);
    // The end of the stream: a marker line without a closing line feed is taken as it stands.
    void Finish();

private:
    void Scan(bool final);

    QList<QByteArray> FMarkers;
    TFound FFound;
    qsizetype FMaxLine;
    qsizetype FLongestMarker = 0;
    QByteArray FPending;
};

// Reads the device in blocks of 32768 bytes into the scanner until its end or until stop() says so between
// two blocks; true when the whole device was read.
bool ScanDevice(QIODevice& device, TMarkerScanner& scanner, const std::function<bool()>& stop);

// A name as the tools write it into their files: UTF-8 when it is valid UTF-8, else the ANSI code page.
QString DecodeToolText(QByteArrayView bytes);
