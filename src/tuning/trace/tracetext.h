#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>
#include <vector>

// The lines of a trace file as bytes, for readers that compare them with the format's marks (all ASCII) and decode
// only the texts they keep. A file in an encoding that keeps ASCII as it is (UTF-8, the ANSI code page) is read
// as it stands; another (UTF-16, UTF-7) is turned into UTF-8 first. Carriage returns are dropped, as the readers
// take the file's text without them.
class TraceText
{
public:
    // Lines that are already text, held as UTF-8.
    explicit TraceText(const QStringList& lines);
    // A file in the script encoding (a byte-order mark chooses its own); none when it cannot be read.
    static std::optional<TraceText> ofFile(const QString& fileName);

    qsizetype size() const { return qsizetype(m_lines.size()); }
    QByteArrayView operator[](qsizetype index) const
    {
        const Line& line = m_lines[size_t(index)];
        return QByteArrayView(m_bytes.constData() + line.offset, line.length);
    }
    QString decode(QByteArrayView bytes);
    // The lines from first up to, not including, end, joined with CR LF.
    QString join(qsizetype first, qsizetype end);

private:
    struct Line
    {
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    TraceText(QByteArray bytes, QStringDecoder decoder);
    void splitLines();

    QByteArray m_bytes;
    std::vector<Line> m_lines;
    QStringDecoder m_decoder;
    bool m_asciiAsIs = true; // the decoder turns every ASCII byte into that character
};
