#include "platform/db/embedded/sql/nlssettings.h"

#include <QRegularExpression>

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
};

const Territory kTerritories[] = {
    { "AMERICA", "DD-MON-RR", "DD-MON-RR HH.MI.SSXFF AM", "DD-MON-RR HH.MI.SSXFF AM TZR", u"$" },
    { "JAPAN", "RR-MM-DD", "RR-MM-DD HH24:MI:SSXFF", "RR-MM-DD HH24:MI:SSXFF TZR", u"￥" },
};

struct Language
{
    const char* name;
    DateLanguage dates;
    // The territory NLS_LANG implies when it names only the language.
    const char* territory;
};

const Language kLanguages[] = {
    { "AMERICAN", DateLanguage::English, "AMERICA" },
    { "ENGLISH", DateLanguage::English, nullptr },
    { "JAPANESE", DateLanguage::Japanese, "JAPAN" },
};

const Language* findLanguage(const QString& name)
{
    for (const Language& language : kLanguages)
        if (name.compare(QLatin1String(language.name), Qt::CaseInsensitive) == 0)
            return &language;
    return nullptr;
}

const Language& knownLanguage(const QString& name)
{
    const Language* language = findLanguage(name);
    if (!language)
        raise(ora::kInvalidNlsEnvironment);
    return *language;
}

const Territory& knownTerritory(const QString& name)
{
    for (const Territory& territory : kTerritories)
        if (name.compare(QLatin1String(territory.name), Qt::CaseInsensitive) == 0)
            return territory;
    raise(ora::kInvalidNlsEnvironment);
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
    m_state.nlsCurrency = QString::fromUtf16(t.currency);
}

void NlsSettings::setLanguage(const QString& language)
{
    const Language& l = knownLanguage(language.trimmed());
    m_state.nlsLanguage = m_state.nlsDateLanguage = QString::fromLatin1(l.name);
}

void NlsSettings::setDateLanguage(const QString& language)
{
    m_state.nlsDateLanguage = QString::fromLatin1(knownLanguage(language.trimmed()).name);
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
    static const QRegularExpression setting(
        QStringLiteral(R"(^\s*NLS_DATE_LANGUAGE\s*=\s*'?(\w+)'?\s*$)"), QRegularExpression::CaseInsensitiveOption);
    // the calendar every date here is in, as the dictionary writes partition bounds with it
    static const QRegularExpression gregorian(
        QStringLiteral(R"(^\s*NLS_CALENDAR\s*=\s*'?GREGORIAN'?\s*$)"), QRegularExpression::CaseInsensitiveOption);
    if (gregorian.match(parameters).hasMatch())
        return dateLanguageOf(state);
    const QRegularExpressionMatch match = setting.match(parameters);
    const Language* language = match.hasMatch() ? findLanguage(match.captured(1)) : nullptr;
    if (!language)
        raise(ora::kInvalidNlsParameterString);
    return language->dates;
}

} // namespace platform::db::embedded
