#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::db::embedded {

// An exact NUMBER: a signed decimal coefficient times a power of ten, kept to the server's 40 significant digits
// (rounded half away from zero) and to magnitudes from 1E-130 to below 1E126 (ORA-01426 above, zero below).
//
// How the engine stores one in SQLite, so that equal numbers are equal values whatever computed them (keys, UNIQUE,
// GROUP BY and DISTINCT compare the stored values as they are):
// - an INTEGER when it is whole and fits 64 bits (the fast path, which most values and all counting take);
// - else a REAL when it has at most 15 significant digits: the double nearest to it, whose shortest text of at most
//   15 digits is the number again (databases written before exact numbers read back this way);
// - else a BLOB holding the server's own bytes of the number (as DUMP shows them), which NUMERIC affinity keeps as
//   they are and which compare byte by byte in numeric order.
// SQLite orders INTEGER and REAL before BLOB, so ordering and range comparisons of values that may be BLOBs go
// through the order key (the server's bytes for every number) and the comparison function instead of SQLite's own.
class Decimal
{
public:
    static constexpr int kDigits = 40;

    Decimal() = default;
    static Decimal fromInteger(qint64 value);
    // The number a double stands for: its shortest text of at most 15 significant digits; nullopt for NaN and
    // the infinities.
    static std::optional<Decimal> fromDouble(double value);
    // A number written as Oracle reads one: sign, digits, one decimal point, an exponent (E or e); blanks around.
    static std::optional<Decimal> parse(QStringView text);
    // The server's bytes of a number (oracleBytes()); nullopt for bytes that are none.
    static std::optional<Decimal> fromOracleBytes(const char* bytes, int length);

    bool isZero() const { return m_digits.isEmpty(); }
    bool isNegative() const { return m_negative; }
    bool isWhole() const { return m_exponent >= 0; }
    int significantDigits() const { return int(m_digits.size()); }
    // The power of ten of the first significant digit (2 for 345.6); 0 for zero.
    int magnitude() const { return isZero() ? 0 : m_exponent + int(m_digits.size()) - 1; }
    // The number when it is whole and fits 64 bits.
    std::optional<qint64> toInteger() const;
    // The nearest double.
    double toDouble() const;
    QByteArray oracleBytes() const;
    // Oracle's text of the number without a format: no leading zero before the point ("-.5"), the exponent form
    // ("1.5E+125") for numbers too long to write out in 40 digits.
    QString toText() const;
    // The decimal digits and the power of ten of the last one (the number is digits * 10^exponent).
    const QByteArray& digits() const { return m_digits; }
    int exponent() const { return m_exponent; }

    Decimal negated() const;
    Decimal abs() const;
    Decimal plus(const Decimal& other) const;
    Decimal minus(const Decimal& other) const { return plus(other.negated()); }
    Decimal times(const Decimal& other) const;
    // ORA-01476 for a zero divisor.
    Decimal dividedBy(const Decimal& other) const;
    // MOD (the sign of the dividend; the dividend itself for a zero divisor) and REMAINDER (the nearest quotient).
    Decimal modulo(const Decimal& other) const;
    Decimal remainder(const Decimal& other) const;
    Decimal power(qint64 exponent) const;
    // POWER: exact for a whole exponent, to the server's digits for another (ORA-01428 for a negative base).
    Decimal raisedTo(const Decimal& exponent) const;
    // Rounded half away from zero, or truncated, to `scale` places after the point (before it when negative).
    Decimal rounded(int scale) const;
    Decimal truncated(int scale) const;
    // The places argument of ROUND and TRUNC as they take it: whole, its fraction dropped.
    static int roundingPlaces(double places);
    Decimal floor() const;
    Decimal ceil() const;
    // A function of the number computed to the server's digits: SQRT, EXP, LN, LOG10, SIN, COS, TAN, ASIN, ACOS,
    // ATAN, SINH, COSH, TANH; nullopt for a name that is none of them. ORA-01428 for an argument outside the
    // function's domain.
    static std::optional<Decimal> function(const QString& name, const Decimal& argument);
    // LOG(base, n) and ATAN2, to the server's digits.
    static Decimal logarithm(const Decimal& base, const Decimal& n);
    static Decimal arcTangent2(const Decimal& y, const Decimal& x);

    static int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b)
    {
        return a.m_negative == b.m_negative && a.m_exponent == b.m_exponent && a.m_digits == b.m_digits;
    }

    // A number from decimal digits (without sign, leading zeros allowed) times 10^exponent, rounded to the server's
    // digits; ORA-01426 when it is too large.
    static Decimal fromDigits(bool negative, QByteArray digits, qint64 exponent);
    // The most bytes a number has in the server's form.
    static constexpr int kMaxOracleBytes = 22;
    // The server's bytes of the number fromDigits makes of the same digits, written at `out` (room for
    // kMaxOracleBytes) without making the number; returns how many.
    static int writeOracleBytes(bool negative, const char* digits, qsizetype count, qint64 exponent, char* out);

private:
    bool m_negative = false;
    int m_exponent = 0;
    QByteArray m_digits; // no leading or trailing zeros; empty for zero
};

} // namespace platform::db::embedded
