#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QFile;

// The lines of a trace file as bytes, for readers that compare them with the format's marks (all ASCII) and decode
// only the texts they keep. A file in an encoding that keeps ASCII as it is (UTF-8, the ANSI code page) is read a
// piece at a time as it stands; one in another encoding (UTF-16, UTF-7) is turned into UTF-8 first. Carriage
// returns are dropped, as the readers take the file's text without them.
class TraceText
{
public:
    // Lines that are already text, held as UTF-8.
    explicit TraceText(const QStringList& lines);
    // A file in the script encoding (a byte-order mark chooses its own).
    explicit TraceText(const QString& fileName);
    ~TraceText();
    TraceText(const TraceText&) = delete;
    TraceText& operator=(const TraceText&) = delete;

    // Hands every line to take, in order; false when the file cannot be opened or read (the lines before a failed
    // read have been handed over) or when the reading was stopped.
    bool readLines(const std::function<void(QByteArrayView)>& take);
    // Asked after each piece of a file read piece by piece: false stops the reading there.
    void setGoOn(std::function<bool()> goOn) { m_goOn = std::move(goOn); }
    // True when goOn stopped the reading.
    bool stopped() const { return m_stopped; }
    QString decode(QByteArrayView bytes);

private:
    void useDecoder(QStringDecoder decoder);
    void takeLines(QByteArrayView bytes, const std::function<void(QByteArrayView)>& take) const;
    bool readFile(const std::function<void(QByteArrayView)>& take);
    bool readWhole(QByteArray bytes, QStringDecoder& decoder, const std::function<void(QByteArrayView)>& take);

    std::unique_ptr<QFile> m_file;
    QByteArray m_text; // the whole text, when it is not read from the file piece by piece
    QStringDecoder m_decoder;
    bool m_asciiAsIs = true; // the decoder turns every ASCII byte into that character
    std::function<bool()> m_goOn;
    bool m_stopped = false;
};
