#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

class QIODevice;

// A record of the data file: its bytes as the file holds them, line end included (for the bad and discard files),
// those bytes without the line end (where positions count), and its text as UTF-8 without the line end.
struct LoaderRecord
{
    QByteArrayView text;
    QByteArrayView bytes;
    QByteArrayView content;
};

// Reads the records of a data file a block at a time. A byte-order mark wins; else the control file's character
// set, else the one of NLS_LANG, says how the bytes are read. Records end at a line feed, with the carriage return
// before it, or at the record terminator the control file names, or are all of one length the control file names;
// a last record without its end keeps what it has. Bytes the character set does not hold are read as the
// replacement character.
class LoaderDataRecords
{
public:
    LoaderDataRecords(QIODevice& data, const QString& characterSet, qsizetype blockSize = 1 << 20);
    // Records end at these bytes of the file, or at this text in the file's character set, instead of a line feed.
    void setRecordTerminator(const QByteArray& bytes, const QString& text);
    // Records are this many bytes each, line ends counted as bytes of the record.
    void setFixedLength(qsizetype length) { m_fixedLength = length; }

    // Bytes of a record as UTF-8 text.
    QByteArray decoded(QByteArrayView bytes);

    // The next record, valid until the next call; nothing at the end of the data.
    std::optional<LoaderRecord> next();

private:
    // Reads a further block onto the end of the buffer; false at the end of the data.
    bool readBlock();
    void chooseEncoding(QByteArrayView start);
    // Where the line feed at or after from ends, in the buffer; -1 when the buffer holds none.
    qsizetype lineEnd(qsizetype from) const;
    // The line without its line feed and the carriage return before it.
    void chopLineEnd(QByteArrayView& line) const;

    QIODevice& m_data;
    QString m_characterSet;
    qsizetype m_blockSize;
    bool m_started = false;
    // The decoder of text that is not UTF-8; a line feed takes two bytes in UTF-16.
    std::optional<QStringDecoder> m_decoder;
    bool m_wide = false;
    bool m_bigEndian = false;
    QByteArray m_terminator;
    QString m_terminatorText;
    qsizetype m_fixedLength = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    QByteArray m_text;
};
