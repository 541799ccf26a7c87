#include "shell/files.h"

#include "platform/db/connectionparams.h"
#include "platform/win/codepage.h"
#include "shell/settings/kloption.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <stdexcept>

namespace {

const QStringList knownExtensions { ".doc", ".docx", ".docm", ".xls", ".xlsx", ".xlsm", ".ppt", ".pptx", ".pptm",
    ".mdb", ".accdb", ".txt", ".pdf", ".csv", ".html", ".htm", ".asp", ".xml", ".css", ".wav", ".wma", ".mp3", ".ogg",
    ".m4a", ".cda", ".bmp", ".gif", ".jpeg", ".jpg", ".tiff", ".tif", ".png", ".wmv", ".avi", ".mpeg", ".mpg", ".vob",
    ".ogm", ".mov", ".rm", ".divx", ".lzh", ".zip", ".exe", ".com", ".bat", ".dll", ".ini", ".sql", ".dmp", ".log",
    ".lst", ".klmcr" };

// The position of the extension's point in a file name's last part, or -1 when it has none.
qsizetype extensionPoint(const QString& fileName)
{
    const qsizetype point = fileName.lastIndexOf(u'.');
    return point > fileName.lastIndexOf(u'/') ? point : -1;
}

} // namespace

QString UniqueFileName(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const qsizetype point = extensionPoint(fileName);
    const QString stem = point < 0 ? fileName : fileName.left(point);
    const QString extension = point < 0 ? QString() : fileName.mid(point);
    for (int counter = 1;; ++counter) {
        const QString candidate = stem + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0')) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString SanitizeFileName(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && !QStringView(u"/*?\\:<>\"|").contains(c))
            name += c;
    }
    return name;
}

bool IsKnownFileExtension(const QString& fileName)
{
    const qsizetype point = extensionPoint(fileName);
    return point >= 0 && knownExtensions.contains(fileName.mid(point).toLower());
}

QString ShortPathDir(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QByteArray ScriptEncoding()
{
    switch (GlobalOption.Encoding) {
    case 1:
        return QByteArrayLiteral("UTF-7");
    case 2:
        return QByteArrayLiteral("UTF-8");
    case 3:
        return QByteArrayLiteral("UTF-16LE");
    case 4:
        return QByteArrayLiteral("UTF-16BE");
    default:
        return platform::win::ansiCodePage();
    }
}

std::optional<QString> ReadScriptFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*bom); // drops the mark
        return QString(decode(bytes));
    }
    QStringDecoder decode(ScriptEncoding().constData());
    return decode.isValid() ? QString(decode(bytes)) : QString::fromUtf8(bytes);
}

bool WriteScriptFile(const QString& fileName, const QString& text, bool byteOrderMark)
{
    QStringEncoder encode(ScriptEncoding().constData());
    const bool unicode = GlobalOption.Encoding >= 1 && GlobalOption.Encoding <= 4;
    const QString mark
        = byteOrderMark && unicode && encode.isValid() ? QString(QChar(QChar::ByteOrderMark)) : QString();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encode.isValid() ? QByteArray(encode(mark + text)) : text.toUtf8());
    return file.commit();
}

QString LogonString(const platform::db::ConnectionParams& params)
{
    const QString logon = params.userName() + u'/' + params.password() + u'@' + params.database();
    const QString mode = params.value(QStringLiteral("AuthMode"));
    if (mode.isEmpty() || mode.toUpper() == QLatin1String("NORMAL"))
        return logon;
    return logon + QStringLiteral(" AS ") + mode;
}

QByteArray ScriptBytes(const QString& text)
{
    QStringEncoder encode(ScriptEncoding().constData(), QStringConverter::Flag::Stateless);
    return encode(text);
}

void WriteScriptFile(const QString& fileName, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ScriptBytes(text)) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
}
