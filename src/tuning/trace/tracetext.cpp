#include "tuning/trace/tracetext.h"

#include "shell/files.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace tracetextdetail {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool decodesAsciiAsIs(QStringDecoder& decoder)
{
    QByteArray ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += char(c);
    return QString(decoder(ascii)) == QLatin1StringView(ascii);
}

// Encodings whose bytes 0 to 127 always stand for the ASCII characters, whatever comes before them on a line.
bool keepsAscii(const QByteArray& encoding)
{
    return encoding == "UTF-8" || !encoding.startsWith("UTF-");
}

} // namespace tracetextdetail

TraceText::TraceText(const QStringList& lines)
    : TraceText(lines.join(u'\n').toUtf8(), QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless))
{
}

TraceText::TraceText(QByteArray bytes, QStringDecoder decoder)
    : m_bytes(std::move(bytes))
    , m_decoder(std::move(decoder))
{
    m_asciiAsIs = tracetextdetail::decodesAsciiAsIs(m_decoder);
    if (std::memchr(m_bytes.constData(), '\r', size_t(m_bytes.size())))
        m_bytes.removeIf([](char c) { return c == '\r'; });
    splitLines();
}

std::optional<TraceText> TraceText::ofFile(const QString& fileName)
{
    using Decoder = QStringDecoder;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        if (*bom == QStringConverter::Utf8)
            return TraceText(bytes.sliced(3), Decoder(Decoder::Utf8, Decoder::Flag::Stateless));
        Decoder whole(*bom); // drops the mark
        return TraceText(QString(whole(bytes)).toUtf8(), Decoder(Decoder::Utf8, Decoder::Flag::Stateless));
    }
    const QByteArray encoding = ScriptEncoding();
    Decoder decoder(encoding.constData(), Decoder::Flag::Stateless);
    if (!decoder.isValid())
        return TraceText(std::move(bytes), Decoder(Decoder::Utf8, Decoder::Flag::Stateless));
    if (tracetextdetail::keepsAscii(encoding))
        return TraceText(std::move(bytes), std::move(decoder));
    return TraceText(QString(decoder(bytes)).toUtf8(), Decoder(Decoder::Utf8, Decoder::Flag::Stateless));
}

void TraceText::splitLines()
{
    const char* const begin = m_bytes.constData();
    const char* const end = begin + m_bytes.size();
    m_lines.reserve(size_t(m_bytes.size() / 48 + 1));
    const char* line = begin;
    for (;;) {
        const char* const newline = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* const lineEnd = newline ? newline : end;
        m_lines.push_back({ line - begin, lineEnd - line });
        if (!newline)
            break;
        line = newline + 1;
    }
}

QString TraceText::decode(QByteArrayView bytes)
{
    if (m_asciiAsIs && tracetextdetail::isAscii(bytes))
        return QString::fromLatin1(bytes);
    return m_decoder(bytes);
}

QString TraceText::join(qsizetype first, qsizetype end)
{
    if (first >= end)
        return {};
    const Line& from = m_lines[size_t(first)];
    const Line& to = m_lines[size_t(end - 1)];
    QString text = decode(QByteArrayView(m_bytes.constData() + from.offset, to.offset + to.length - from.offset));
    if (end - first > 1)
        text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}
