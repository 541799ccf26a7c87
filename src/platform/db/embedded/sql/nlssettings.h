#pragma once

#include "platform/db/embedded/sql/formatmodel.h"

#include <QString>

namespace platform::db::embedded {

struct SessionState;

// The NLS parameters of a session that follow from its language and territory, as ALTER SESSION and a client's
// NLS_LANG set them. An unknown language or territory raises ORA-12705 and changes nothing.
class NlsSettings
{
public:
    explicit NlsSettings(SessionState& state)
        : m_state(state)
    {
    }

    // NLS_TERRITORY with the date and timestamp formats and the currency it implies.
    void setTerritory(const QString& territory);
    // NLS_LANGUAGE with the date language it implies.
    void setLanguage(const QString& language);
    void setDateLanguage(const QString& language);
    // NLS_NUMERIC_CHARACTERS: two different single-byte characters, neither a digit nor + - < >.
    void setNumericCharacters(const QString& characters);
    // NLS_CURRENCY and NLS_DUAL_CURRENCY: at most ten bytes.
    void setCurrency(const QString& symbol);
    void setDualCurrency(const QString& symbol);
    // NLS_ISO_CURRENCY: a territory, whose ISO currency code C writes.
    void setIsoCurrency(const QString& territory);
    // "language_territory.charset", every part optional: the client's NLS_LANG.
    void applyClientSetting(const QString& nlsLang);

private:
    SessionState& m_state;
};

// The language the session writes month and day names in.
DateLanguage dateLanguageOf(const SessionState& state);
// The language a conversion function's NLS argument names ("NLS_DATE_LANGUAGE = JAPANESE"), the session's without
// one; ORA-12702 for an argument naming no language the engine knows.
DateLanguage dateLanguageOf(const SessionState& state, const QString& parameters);
// The characters the session writes and reads numbers with; with a conversion function's NLS argument
// ("NLS_NUMERIC_CHARACTERS = ',.' NLS_CURRENCY = 'EUR' NLS_ISO_CURRENCY = AMERICA") those it names instead.
// ORA-12702 for an argument that names anything else or a value that is none.
NumberSymbols numberSymbolsOf(const SessionState& state, const QString& parameters = {});

} // namespace platform::db::embedded
