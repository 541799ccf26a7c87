#include "tools/toolcharset.h"

#include <QStringDecoder>

#include <utility>

QByteArray ToolCharacterSetEncoding(const QString& nlsLang)
{
    static const std::pair<const char*, const char*> kCharacterSets[] = {
        { "JA16SJIS", "Shift_JIS" },
        { "JA16SJISTILDE", "Shift_JIS" },
        { "JA16SJISYEN", "Shift_JIS" },
        { "JA16EUC", "EUC-JP" },
        { "JA16EUCTILDE", "EUC-JP" },
        { "WE8ISO8859P1", "ISO-8859-1" },
        { "WE8ISO8859P15", "ISO-8859-15" },
        { "WE8MSWIN1252", "windows-1252" },
        { "US7ASCII", "US-ASCII" },
        { "ZHS16GBK", "GBK" },
        { "KO16MSWIN949", "windows-949" },
    };
    const qsizetype dot = nlsLang.lastIndexOf(u'.');
    const QString name = dot < 0 ? QString() : nlsLang.mid(dot + 1).trimmed().toUpper();
    for (const auto& [characterSet, encoding] : kCharacterSets) {
        if (name == QLatin1String(characterSet))
            return encoding;
    }
    return QByteArrayLiteral("UTF-8");
}

QString EffectiveNlsLang(const QString& nlsLang)
{
    return nlsLang.trimmed().isEmpty() ? qEnvironmentVariable("NLS_LANG") : nlsLang.trimmed();
}

QString DecodeToolText(const QByteArray& bytes)
{
    QStringDecoder decode(ToolCharacterSetEncoding(qEnvironmentVariable("NLS_LANG")).constData());
    return decode.isValid() ? QString(decode(bytes)) : QString::fromUtf8(bytes);
}
