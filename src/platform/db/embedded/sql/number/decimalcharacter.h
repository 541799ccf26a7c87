#pragma once

#include "platform/db/embedded/sql/number/decimal.h"

#include <sqlite3.h>

namespace platform::db::embedded {

// The decimal character SQL reads a text as a number with (NLS_NUMERIC_CHARACTERS): a session sets its connection's,
// and a statement stepping on a thread makes its connection's the thread's for the time of the step.
class DecimalCharacter
{
public:
    // The decimal character of a connection's session; '.', the default, forgets the connection.
    static void set(sqlite3* db, QChar decimal);
    // The decimal character of the connection whose statement steps on this thread ('.' outside any step).
    static QChar current();

    // Names the connection whose statement steps on this thread for the scope.
    class Stepping
    {
    public:
        explicit Stepping(sqlite3* db);
        ~Stepping();
        Stepping(const Stepping&) = delete;
        Stepping& operator=(const Stepping&) = delete;

    private:
        sqlite3* m_previous;
    };
};

// A text read as a number without a model, with the decimal character in the place of the point: nullopt for a text
// that is no number, such as one with a point where another character is the decimal character.
std::optional<Decimal> readNumberText(QStringView text, QChar decimal);
// A number's text without a model (TO_CHAR of a number, TM), with the decimal character in the place of the point.
QString decimalText(const Decimal& value, QChar decimal);

} // namespace platform::db::embedded
