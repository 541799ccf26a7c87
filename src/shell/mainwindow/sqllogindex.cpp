#include "shell/mainwindow/sqllogindex.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The 8-bit code page of files the program writes without naming an encoding.
constexpr const char* kAnsiCodePage = "CP932";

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

    QFile file(QDir(folder).filePath(m_fileName));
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
    QStringDecoder decode = m_unicode ? QStringDecoder(*m_unicode) : QStringDecoder(kAnsiCodePage);
    lines = splitLines(decode(bytes));
    m_loaded = true;
    return true;
}

bool TSqlLogIndexFile::save(const QString& folder, const QStringList& lines) const
{
    if (!m_loaded)
        return false;
    QStringEncoder encode = m_unicode ? QStringEncoder(*m_unicode) : QStringEncoder(kAnsiCodePage);
    // the mark is written as a character so that an empty list still gets it
    const QString mark = m_byteOrderMark ? QString(QChar(QChar::ByteOrderMark)) : QString();
    const QByteArray bytes = encode(mark + joinLines(lines));

    QSaveFile file(QDir(folder).filePath(m_fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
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
