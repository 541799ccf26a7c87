#include "tools/sqlldr/datarecords.h"

#include <QIODevice>

LoaderDataRecords::LoaderDataRecords(QIODevice& data, const QString& characterSet, qsizetype blockSize)
    : m_data(data)
    , m_characterSet(characterSet.toUpper())
    , m_blockSize(blockSize)
{
}

void LoaderDataRecords::chooseDecoder(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        m_block.remove(0, 3);
    } else if (start.startsWith("\xFF\xFE")) {
        m_block.remove(0, 2);
        m_decoder.emplace(QStringDecoder::Utf16LE);
    } else if (start.startsWith("\xFE\xFF")) {
        m_block.remove(0, 2);
        m_decoder.emplace(QStringDecoder::Utf16BE);
    } else if (m_characterSet.startsWith(QStringLiteral("JA16SJIS"))) {
        QStringDecoder decoder("Shift_JIS");
        if (decoder.isValid())
            m_decoder.emplace(std::move(decoder));
    } else if (m_characterSet == u"UTF16" || m_characterSet == u"AL16UTF16") {
        m_decoder.emplace(QStringDecoder::Utf16BE);
    }
}

bool LoaderDataRecords::readBlock()
{
    m_block.resize(m_blockSize);
    const qint64 read = m_data.read(m_block.data(), m_blockSize);
    if (read <= 0)
        return false;
    m_block.truncate(read);
    if (!m_started) {
        // The byte-order mark is looked for in the file's first bytes, however few the first read gave.
        while (m_block.size() < 3 && !m_data.atEnd()) {
            char byte = 0;
            if (!m_data.getChar(&byte))
                break;
            m_block.append(byte);
        }
        m_started = true;
        chooseDecoder(m_block);
    }
    if (m_decoder)
        m_buffer.append(QString(m_decoder->decode(m_block)).toUtf8());
    else
        m_buffer.append(m_block);
    return true;
}

std::optional<QByteArrayView> LoaderDataRecords::next()
{
    qsizetype end = m_buffer.indexOf('\n', m_at);
    while (end < 0) {
        // The part of a record left at the end of the buffer moves to its start, and the next block follows it.
        m_buffer.remove(0, m_at);
        m_at = 0;
        const qsizetype searched = m_buffer.size();
        if (!readBlock())
            break;
        end = m_buffer.indexOf('\n', searched);
    }
    QByteArrayView record;
    if (end < 0) {
        if (m_at >= m_buffer.size())
            return std::nullopt;
        record = QByteArrayView(m_buffer).sliced(m_at);
        m_at = m_buffer.size();
    } else {
        record = QByteArrayView(m_buffer).sliced(m_at, end - m_at);
        if (record.endsWith('\r'))
            record.chop(1);
        m_at = end + 1;
    }
    if (record.isValidUtf8())
        return record;
    m_repaired = QString::fromUtf8(record).toUtf8();
    return QByteArrayView(m_repaired);
}
