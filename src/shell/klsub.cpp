#include "shell/klsub.h"

#include "platform/db/connectionparams.h"
#include "platform/win/codepage.h"
#include "platform/win/widthmap.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

namespace texts {
const QString identifierWithQuote = QStringLiteral("名前に二重引用符 (\") は使用できません: %1");
} // namespace texts

const QStringList knownExtensions { ".doc", ".docx", ".docm", ".xls", ".xlsx", ".xlsm", ".ppt", ".pptx", ".pptm",
    ".mdb", ".accdb", ".txt", ".pdf", ".csv", ".html", ".htm", ".asp", ".xml", ".css", ".wav", ".wma", ".mp3", ".ogg",
    ".m4a", ".cda", ".bmp", ".gif", ".jpeg", ".jpg", ".tiff", ".tif", ".png", ".wmv", ".avi", ".mpeg", ".mpg", ".vob",
    ".ogm", ".mov", ".rm", ".divx", ".lzh", ".zip", ".exe", ".com", ".bat", ".dll", ".ini", ".sql", ".dmp", ".log",
    ".lst", ".klmcr" };

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isSingleByte(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
}

// The position of the extension's point in a file name's last part, or -1 when it has none.
qsizetype extensionPoint(const QString& fileName)
{
    const qsizetype point = fileName.lastIndexOf(u'.');
    return point > fileName.lastIndexOf(u'/') ? point : -1;
}

} // namespace

QString QuoteText(const QString& text, QChar quote)
{
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString QuoteLiteral(const QString& text)
{
    return QuoteText(text, u'\'');
}

QString QuoteIdentifier(const QString& name)
{
    return QuoteIdentifier(name, GlobalOption.UseLowerName);
}

QString QuoteIdentifier(const QString& name, bool useLowerName)
{
    static const QRegularExpression plainName(QRegularExpression::anchoredPattern(u"[A-Z][A-Z0-9_$#]*"));
    if (name.contains(u'"'))
        throw EInvalidIdentifier(texts::identifierWithQuote.arg(name).toStdString());
    if (!useLowerName && plainName.match(name).hasMatch())
        return name;
    return QuoteText(name, u'"');
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString CopyRange(const QString& text, int first, int last)
{
    const int from = std::max(first, 1);
    return last < from ? QString() : text.mid(from - 1, last - from + 1);
}

int PosFrom(const QString& sub, const QString& text, int start)
{
    if (start < 1 || start > text.size() || sub.isEmpty())
        return 0;
    return int(text.indexOf(sub, start - 1)) + 1;
}

bool IsInList(const QString& text, const QStringList& texts)
{
    return texts.contains(text, Qt::CaseSensitive);
}

bool ContainsAny(const QString& text, const QStringList& texts, bool exact)
{
    if (exact)
        return IsInList(text, texts);
    return std::any_of(texts.begin(), texts.end(),
        [&text](const QString& element) { return !element.isEmpty() && text.contains(element); });
}

void RemoveEmptyLines(QStringList& lines)
{
    if (GlobalScriptOption.NullLine)
        lines.removeIf([](const QString& line) { return line.isEmpty(); });
}

int TextByteLength(const QString& text)
{
    int length = 0;
    for (char32_t c : text.toUcs4())
        length += isSingleByte(c) ? 1 : 2;
    return length;
}

QString ToUnicodeHex(const QString& text, int byteLimit)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    if (byteLimit >= 0)
        bytes.truncate(byteLimit);
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QString ToFullWidth(const QString& text)
{
    return platform::win::toFullWidth(text);
}

QString ToHalfWidth(const QString& text)
{
    return platform::win::toHalfWidth(text);
}

double VariantToFloat(const QVariant& value, double defaultValue)
{
    bool ok = false;
    const double number = value.isNull() ? 0 : value.toDouble(&ok);
    return ok ? number : defaultValue;
}

qint32 VariantToInt(const QVariant& value, qint32 defaultValue)
{
    const double number = VariantToFloat(value, std::numeric_limits<double>::quiet_NaN());
    const double rounded = std::nearbyint(number);
    if (std::isnan(rounded) || rounded < std::numeric_limits<qint32>::min()
        || rounded > std::numeric_limits<qint32>::max())
        return defaultValue;
    return qint32(rounded);
}

QDateTime VariantToDateTime(const QVariant& value, const QDateTime& defaultValue)
{
    if (value.isNull())
        return defaultValue;
    const QDateTime dateTime = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    return dateTime.isValid() ? dateTime : defaultValue;
}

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

QString LogonString(const platform::db::ConnectionParams& params)
{
    const QString logon = params.userName() + u'/' + params.password() + u'@' + params.database();
    const QString mode = params.value(QStringLiteral("AuthMode"));
    if (mode.isEmpty() || mode.toUpper() == QLatin1String("NORMAL"))
        return logon;
    return logon + QStringLiteral(" AS ") + mode;
}

void CommitActiveControlEdit()
{
    if (QWidget* focused = QApplication::focusWidget()) {
        QFocusEvent exit(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focused, &exit);
    }
}

void SetSizeEdit(const QString& bytes, QLineEdit& edit, QComboBox& unit)
{
    const QString text = bytes.trimmed();
    if (text.isEmpty()) {
        edit.clear();
        unit.setCurrentIndex(-1);
        return;
    }
    const qlonglong count = text.toLongLong();
    const struct
    {
        const char* name;
        qlonglong size;
    } units[] = { { "TB", 1LL << 40 }, { "GB", 1LL << 30 }, { "MB", 1LL << 20 }, { "KB", 1LL << 10 } };
    for (const auto& candidate : units) {
        const int index = unit.findText(QLatin1String(candidate.name));
        if (index >= 0 && count % candidate.size == 0) {
            edit.setText(QString::number(count / candidate.size));
            unit.setCurrentIndex(index);
            return;
        }
    }
    edit.setText(QString::number(count));
    unit.setCurrentIndex(unit.findText(QStringLiteral("B")));
}
