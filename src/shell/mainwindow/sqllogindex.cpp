#include "shell/mainwindow/sqllogindex.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The 8-bit code page of files the program writes without naming an encoding.
constexpr const char* kAnsiCodePage = "CP932";
const auto kIndexLockSuffix = QStringLiteral(".lock");
// another copy holds the lock only while it writes a few lines
constexpr int kIndexLockWait = 5000;

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString joinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

TSqlLogIndexFile::TSqlLogIndexFile(QString fileName, TextEncoding encoding)
    : m_fileName(std::move(fileName))
    , m_encoding(encoding)
{
}

bool TSqlLogIndexFile::load(const QString& folder, QStringList& lines)
{
    lines.clear();
    m_unicode = m_encoding == TextEncoding::Utf8 ? std::optional(QStringConverter::Utf8) : std::nullopt;
    m_byteOrderMark = m_encoding == TextEncoding::Utf8;
    m_loaded = false;
    m_synced.clear();

    const QString path = QDir(folder).filePath(m_fileName);
    QFile file(path);
    if (!file.exists()) {
        m_loaded = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    const auto bom = QStringConverter::encodingForData(bytes);
    if (m_encoding == TextEncoding::Detected && bom) {
        m_unicode = bom;
        m_byteOrderMark = true;
    }
    if (!bytes.isEmpty()) { // an empty file holds no lines: its code page is not even opened
        QStringDecoder decode = m_unicode ? QStringDecoder(*m_unicode) : QStringDecoder(kAnsiCodePage);
        lines = splitLines(decode(bytes));
    }
    m_synced = lines;
    m_loaded = true;
    return true;
}

std::optional<QStringList> TSqlLogIndexFile::read(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const auto bom = QStringConverter::encodingForData(bytes);
    const auto unicode = bom ? bom : (m_encoding == TextEncoding::Utf8 ? m_unicode : std::nullopt);
    QStringDecoder decode = unicode ? QStringDecoder(*unicode) : QStringDecoder(kAnsiCodePage);
    return splitLines(decode(bytes));
}

void TSqlLogIndexFile::mergeOthers(const QString& path, QStringList& lines) const
{
    const std::optional<QStringList> theirs = read(path);
    if (!theirs || *theirs == m_synced)
        return;
    QStringList merged;
    for (const QString& line : *theirs) {
        if (!m_synced.contains(line) && !lines.contains(line))
            merged.append(line); // added by another copy: newer than anything this copy holds
    }
    for (const QString& line : lines) {
        if (m_synced.contains(line) && !theirs->contains(line))
            continue; // removed by another copy
        merged.append(line);
    }
    lines = merged;
}

bool TSqlLogIndexFile::write(const QString& path, const QStringList& lines)
{
    QStringEncoder encode = m_unicode ? QStringEncoder(*m_unicode) : QStringEncoder(kAnsiCodePage);
    // the mark is written as a character so that an empty list still gets it
    const QString mark = m_byteOrderMark ? QString(QChar(QChar::ByteOrderMark)) : QString();
    const QByteArray bytes = encode(mark + joinLines(lines));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    if (!file.commit())
        return false;
    m_synced = lines;
    return true;
}

bool TSqlLogIndexFile::save(const QString& folder, QStringList& lines)
{
    if (!m_loaded)
        return false;
    const QString path = QDir(folder).filePath(m_fileName);
    QLockFile lock(path + kIndexLockSuffix);
    if (!lock.tryLock(kIndexLockWait))
        return false;
    mergeOthers(path, lines);
    return write(path, lines);
}

bool TSqlLogIndexFile::change(const QString& folder, QStringList& lines, const std::function<bool(QStringList&)>& apply)
{
    const QString path = QDir(folder).filePath(m_fileName);
    QLockFile lock(path + kIndexLockSuffix);
    const bool shared = m_loaded && lock.tryLock(kIndexLockWait);
    if (shared)
        mergeOthers(path, lines);
    if (!apply(lines))
        return false;
    if (shared)
        write(path, lines);
    return true;
}

TSqlLogIndexFile& SQLLogHisIndex()
{
    static TSqlLogIndexFile index(QStringLiteral("SQLLOG.IDX"), TSqlLogIndexFile::TextEncoding::Detected);
    return index;
}

TSqlLogIndexFile& SQLLogFavIndex()
{
    static TSqlLogIndexFile index(QStringLiteral("SQLLOGF.IDX"), TSqlLogIndexFile::TextEncoding::Utf8);
    return index;
}
