#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

class QIODevice;

// Reads the records of a data file a block at a time, as UTF-8: a byte-order mark wins, else the control file's
// character set says how the bytes are read. Records end at a line feed, with the carriage return before it; a
// last record without one keeps what it has. Bytes that are not UTF-8 are read as the replacement character.
class LoaderDataRecords
{
public:
    LoaderDataRecords(QIODevice& data, const QString& characterSet, qsizetype blockSize = 1 << 20);

    // The next record, valid until the next call; nothing at the end of the data.
    std::optional<QByteArrayView> next();

private:
    // Reads a further block onto the end of the buffer; false at the end of the data.
    bool readBlock();
    void chooseDecoder(QByteArrayView start);

    QIODevice& m_data;
    QString m_characterSet;
    qsizetype m_blockSize;
    bool m_started = false;
    // Text read in another encoding is decoded and written back as UTF-8.
    std::optional<QStringDecoder> m_decoder;
    QByteArray m_block;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    QByteArray m_repaired;
};
