#include "platform/db/embedded/sql/nlssettings.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sessionstate.h"

namespace platform::db::embedded {

namespace nlssettingsdata {

struct Territory
{
    const char* name;
    const char* dateFormat;
    const char* timestampFormat;
    const char* timestampTzFormat;
    const char16_t* currency;
    const char* isoCurrency;
    const char* numericCharacters;
};

const Territory kTerritories[] = {
    { "AMERICA", "DD-MON-RR", "DD-MON-RR HH.MI.SSXFF AM", "DD-MON-RR HH.MI.SSXFF AM TZR", u"$", "USD", ".," },
    { "JAPAN", "RR-MM-DD", "RR-MM-DD HH24:MI:SSXFF", "RR-MM-DD HH24:MI:SSXFF TZR", u"￥", "JPY", ".," },
};

struct Language
{
    const char* name;
    DateLanguage dates;
    // The territory NLS_LANG implies when it names only the language.
    const char* territory;
    // A language only dates are written in (NLS_DATE_LANGUAGE), no session's language.
    bool datesOnly;
};

const Language kLanguages[] = {
    { "AMERICAN", DateLanguage::English, "AMERICA", false },
    { "ENGLISH", DateLanguage::English, nullptr, false },
    { "JAPANESE", DateLanguage::Japanese, "JAPAN", false },
    { "GERMAN", DateLanguage::German, nullptr, true },
    { "FRENCH", DateLanguage::French, nullptr, true },
};

const Language* findLanguage(const QString& name)
{
    for (const Language& language : kLanguages)
        if (name.compare(QLatin1String(language.name), Qt::CaseInsensitive) == 0)
            return &language;
    return nullptr;
}

const Language& knownDateLanguage(const QString& name)
{
    const Language* language = findLanguage(name);
    if (!language)
        raise(ora::kInvalidNlsEnvironment);
    return *language;
}

const Language& knownLanguage(const QString& name)
{
    const Language& language = knownDateLanguage(name);
    if (language.datesOnly)
        raise(ora::kInvalidNlsEnvironment);
    return language;
}

const Territory* findTerritory(const QString& name)
{
    for (const Territory& territory : kTerritories)
        if (name.compare(QLatin1String(territory.name), Qt::CaseInsensitive) == 0)
            return &territory;
    return nullptr;
}

const Territory& knownTerritory(const QString& name)
{
    const Territory* territory = findTerritory(name);
    if (!territory)
        raise(ora::kInvalidNlsEnvironment);
    return *territory;
}

bool validNumericCharacters(const QString& characters)
{
    static const QString kRefused = QStringLiteral("+-<>");
    if (characters.size() != 2 || characters[0] == characters[1])
        return false;
    return std::all_of(characters.begin(), characters.end(),
        [](QChar c) { return c.unicode() < 0x80 && !c.isDigit() && !kRefused.contains(c); });
}

bool validCurrency(const QString& symbol)
{
    constexpr int kMaxBytes = 10;
    return !symbol.isEmpty() && symbol.toUtf8().size() <= kMaxBytes;
}

// The settings of a conversion function's NLS argument by their upper-case names, each value as written inside its
// quotes or upper-cased without them; nullopt for a text that is no list of settings.
std::optional<QList<std::pair<QString, QString>>> nlsArgumentSettings(const QString& parameters)
{
    static const QRegularExpression setting(
        QStringLiteral(R"re(\G\s*(\w+)\s*=\s*(?:'([^']*)'|"([^"]*)"|([^\s'"]+))\s*)re"));
    QList<std::pair<QString, QString>> settings;
    qsizetype at = 0;
    while (at < parameters.size()) {
        const QRegularExpressionMatch match = setting.match(parameters, at);
        if (!match.hasMatch() || match.capturedLength() == 0)
            return std::nullopt;
        const QString value = match.capturedStart(4) >= 0 ? match.captured(4).toUpper()
            : match.capturedStart(3) >= 0                 ? match.captured(3)
                                                          : match.captured(2);
        settings.append({ match.captured(1).toUpper(), value });
        at = match.capturedEnd();
    }
    if (settings.isEmpty())
        return std::nullopt;
    return settings;
}

} // namespace nlssettingsdata

using namespace nlssettingsdata;

void NlsSettings::setTerritory(const QString& territory)
{
    const Territory& t = knownTerritory(territory.trimmed());
    m_state.nlsTerritory = QString::fromLatin1(t.name);
    m_state.nlsDateFormat = QString::fromLatin1(t.dateFormat);
    m_state.nlsTimestampFormat = QString::fromLatin1(t.timestampFormat);
    m_state.nlsTimestampTzFormat = QString::fromLatin1(t.timestampTzFormat);
    m_state.nlsCurrency = m_state.nlsDualCurrency = QString::fromUtf16(t.currency);
    m_state.nlsIsoCurrency = m_state.nlsTerritory;
    m_state.nlsNumericCharacters = QString::fromLatin1(t.numericCharacters);
}

void NlsSettings::setLanguage(const QString& language)
{
    const Language& l = knownLanguage(language.trimmed());
    m_state.nlsLanguage = m_state.nlsDateLanguage = QString::fromLatin1(l.name);
}

void NlsSettings::setDateLanguage(const QString& language)
{
    m_state.nlsDateLanguage = QString::fromLatin1(knownDateLanguage(language.trimmed()).name);
}

void NlsSettings::setNumericCharacters(const QString& characters)
{
    if (!validNumericCharacters(characters))
        raise(ora::kInvalidNlsEnvironment);
    m_state.nlsNumericCharacters = characters;
}

void NlsSettings::setCurrency(const QString& symbol)
{
    if (!validCurrency(symbol))
        raise(ora::kInvalidNlsEnvironment);
    m_state.nlsCurrency = symbol;
}

void NlsSettings::setDualCurrency(const QString& symbol)
{
    if (!validCurrency(symbol))
        raise(ora::kInvalidNlsEnvironment);
    m_state.nlsDualCurrency = symbol;
}

void NlsSettings::setIsoCurrency(const QString& territory)
{
    m_state.nlsIsoCurrency = QString::fromLatin1(knownTerritory(territory.trimmed()).name);
}

void NlsSettings::applyClientSetting(const QString& nlsLang)
{
    // The character set after the dot is the client's own business: the session always speaks UTF-8.
    const QString names = nlsLang.section(u'.', 0, 0).trimmed();
    if (names.isEmpty())
        return;
    const qsizetype underscore = names.indexOf(u'_');
    const QString language = underscore < 0 ? names : names.left(underscore);
    QString territory = underscore < 0 ? QString() : names.mid(underscore + 1);
    // Both are checked before either is set, so that a wrong setting leaves the session as it was.
    if (!language.isEmpty() && territory.isEmpty())
        territory = QLatin1String(knownLanguage(language).territory);
    if (!language.isEmpty())
        knownLanguage(language);
    if (!territory.isEmpty())
        knownTerritory(territory);
    if (!language.isEmpty())
        setLanguage(language);
    if (!territory.isEmpty())
        setTerritory(territory);
}

DateLanguage dateLanguageOf(const SessionState& state)
{
    const Language* language = findLanguage(state.nlsDateLanguage);
    return language ? language->dates : DateLanguage::Japanese;
}

DateLanguage dateLanguageOf(const SessionState& state, const QString& parameters)
{
    if (parameters.isNull())
        return dateLanguageOf(state);
    const auto settings = nlsArgumentSettings(parameters);
    if (!settings)
        raise(ora::kInvalidNlsParameterString);
    DateLanguage dates = dateLanguageOf(state);
    for (const auto& [name, value] : *settings) {
        const Language* language = name == u"NLS_DATE_LANGUAGE" ? findLanguage(value.toUpper()) : nullptr;
        // the calendar every date here is in, as the dictionary writes partition bounds with it
        const bool gregorian = name == u"NLS_CALENDAR" && value.compare(u"GREGORIAN", Qt::CaseInsensitive) == 0;
        if (!language && !gregorian)
            raise(ora::kInvalidNlsParameterString);
        if (language)
            dates = language->dates;
    }
    return dates;
}

NumberSymbols numberSymbolsOf(const SessionState& state, const QString& parameters)
{
    const Territory* isoTerritory = findTerritory(state.nlsIsoCurrency);
    NumberSymbols symbols { state.nlsNumericCharacters[0], state.nlsNumericCharacters[1], state.nlsCurrency,
        isoTerritory ? QString::fromLatin1(isoTerritory->isoCurrency) : QString(), state.nlsDualCurrency };
    if (parameters.isNull())
        return symbols;
    const auto settings = nlsArgumentSettings(parameters);
    if (!settings)
        raise(ora::kInvalidNlsParameterString);
    for (const auto& [name, value] : *settings) {
        if (name == u"NLS_NUMERIC_CHARACTERS" && validNumericCharacters(value)) {
            symbols.decimal = value[0];
            symbols.group = value[1];
        } else if (name == u"NLS_CURRENCY" && validCurrency(value)) {
            symbols.currency = value;
        } else if (name == u"NLS_DUAL_CURRENCY" && validCurrency(value)) {
            symbols.dualCurrency = value;
        } else if (const Territory* territory = name == u"NLS_ISO_CURRENCY" ? findTerritory(value) : nullptr) {
            symbols.isoCurrency = QString::fromLatin1(territory->isoCurrency);
        } else {
            raise(ora::kInvalidNlsParameterString);
        }
    }
    return symbols;
}

} // namespace platform::db::embedded
