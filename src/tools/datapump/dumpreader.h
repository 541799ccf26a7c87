#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// A place where a dump file is not as its writer leaves it: the line and what is wrong there.
struct DumpDamage
{
    qint64 line = 0;
    QString reason;
};

// Reads a dump file line by line, counting the lines. Every line must end with a line feed: a line without one
// is a file cut short.
class DumpReader
{
public:
    explicit DumpReader(QIODevice& device);

    // Reads the whole file once to see that it is whole: its last line is "EXIT" and ends with a line feed.
    // Throws DumpDamage otherwise (before anything is imported), else starts again at its first line.
    void checkWhole();

    // Moves to the next line; false at the end of the file. Throws DumpDamage for a line the file's end cuts.
    bool next();
    // The line without its line feed, valid until the next call of next().
    QByteArrayView line() const { return QByteArrayView(m_buffer).sliced(m_start, m_end - m_start); }
    QString text() const { return QString::fromUtf8(line()); }
    qint64 number() const { return m_number; }

    // Throws DumpDamage for the current line.
    [[noreturn]] void damaged(const QString& reason) const;
    // Throws DumpDamage for the line after the last one: the file ended early.
    [[noreturn]] void endedEarly(const QString& awaited) const;

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    qsizetype m_next = 0;
    qint64 m_number = 0;
    bool m_atEnd = false;
};
