#include "tools/sqlldr/datarecords.h"

#include "tools/toolcharset.h"

#include <QIODevice>
#include <QStringEncoder>

LoaderDataRecords::LoaderDataRecords(QIODevice& data, const QString& characterSet, qsizetype blockSize)
    : m_data(data)
    , m_characterSet(characterSet.trimmed().toUpper())
    , m_blockSize(blockSize)
{
}

void LoaderDataRecords::setRecordTerminator(const QByteArray& bytes, const QString& text)
{
    m_terminator = bytes;
    m_terminatorText = text;
}

void LoaderDataRecords::chooseEncoding(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        m_buffer.remove(0, 3);
        return;
    }
    const bool little = start.startsWith("\xFF\xFE");
    const bool big = start.startsWith("\xFE\xFF");
    if (little || big) {
        m_buffer.remove(0, 2);
        m_wide = true;
        m_bigEndian = big;
    } else if (m_characterSet == u"UTF16" || m_characterSet == u"AL16UTF16") {
        m_wide = true;
        m_bigEndian = true;
    }
    if (m_wide) {
        m_decoder.emplace(
            m_bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        if (!m_terminatorText.isEmpty())
            m_terminator = QStringEncoder(m_bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE)
                               .encode(m_terminatorText);
        return;
    }
    const QString nlsLang = m_characterSet.isEmpty() ? EffectiveNlsLang(QString()) : u'.' + m_characterSet;
    const QByteArray encoding = ToolCharacterSetEncoding(nlsLang);
    if (!m_terminatorText.isEmpty()) {
        QStringEncoder encoder(encoding.constData());
        m_terminator = encoder.isValid() ? QByteArray(encoder.encode(m_terminatorText)) : m_terminatorText.toUtf8();
    }
    if (encoding == "UTF-8")
        return;
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (decoder.isValid())
        m_decoder.emplace(std::move(decoder));
}

bool LoaderDataRecords::readBlock()
{
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + m_blockSize);
    const qint64 read = m_data.read(m_buffer.data() + kept, m_blockSize);
    m_buffer.truncate(kept + std::max<qint64>(read, 0));
    if (read <= 0)
        return false;
    if (!m_started) {
        // The byte-order mark is looked for in the file's first bytes, however few the first read gave.
        while (m_buffer.size() < 3 && !m_data.atEnd()) {
            char byte = 0;
            if (!m_data.getChar(&byte))
                break;
            m_buffer.append(byte);
        }
        m_started = true;
        chooseEncoding(m_buffer);
    }
    return true;
}

qsizetype LoaderDataRecords::lineEnd(qsizetype from) const
{
    if (m_fixedLength > 0)
        return from + m_fixedLength <= m_buffer.size() ? from + m_fixedLength : -1;
    if (!m_terminator.isEmpty()) {
        for (qsizetype at = m_buffer.indexOf(m_terminator, from); at >= 0;
             at = m_buffer.indexOf(m_terminator, at + 1)) {
            // Wide text is searched at whole characters only.
            if (!m_wide || (at - from) % 2 == 0)
                return at + m_terminator.size();
        }
        return -1;
    }
    if (!m_wide) {
        const qsizetype at = m_buffer.indexOf('\n', from);
        return at < 0 ? -1 : at + 1;
    }
    for (qsizetype at = from; at + 1 < m_buffer.size(); at += 2) {
        const char high = m_buffer[m_bigEndian ? at : at + 1];
        const char low = m_buffer[m_bigEndian ? at + 1 : at];
        if (high == 0 && low == '\n')
            return at + 2;
    }
    return -1;
}

std::optional<LoaderRecord> LoaderDataRecords::next()
{
    qsizetype end = lineEnd(m_at);
    while (end < 0) {
        // The part of a record left at the end of the buffer moves to its start, and the next block follows it.
        m_buffer.remove(0, m_at);
        m_at = 0;
        if (!readBlock())
            break;
        end = lineEnd(0);
    }
    if (end < 0) {
        if (m_at >= m_buffer.size())
            return std::nullopt;
        end = m_buffer.size();
    }
    const QByteArrayView bytes = QByteArrayView(m_buffer).sliced(m_at, end - m_at);
    m_at = end;
    // A line end in a record of fixed length is a part of its bytes.
    QByteArrayView line = bytes;
    if (m_fixedLength == 0 && !m_terminator.isEmpty()) {
        if (line.endsWith(m_terminator))
            line.chop(m_terminator.size());
    } else if (m_fixedLength == 0) {
        chopLineEnd(line);
    }
    if (!m_decoder && line.isValidUtf8())
        return LoaderRecord { line, bytes, line };
    m_text = decoded(line);
    return LoaderRecord { m_text, bytes, line };
}

QByteArray LoaderDataRecords::decoded(QByteArrayView bytes)
{
    if (!m_decoder && bytes.isValidUtf8())
        return bytes.toByteArray();
    return (m_decoder ? QString(m_decoder->decode(bytes)) : QString::fromUtf8(bytes)).toUtf8();
}

void LoaderDataRecords::chopLineEnd(QByteArrayView& line) const
{
    const auto endsWith = [this, &line](char ending) {
        if (!m_wide)
            return line.endsWith(ending);
        return line.size() >= 2 && line[line.size() - (m_bigEndian ? 1 : 2)] == ending
            && line[line.size() - (m_bigEndian ? 2 : 1)] == 0;
    };
    if (endsWith('\n')) {
        line.chop(m_wide ? 2 : 1);
        if (endsWith('\r'))
            line.chop(m_wide ? 2 : 1);
    }
}
