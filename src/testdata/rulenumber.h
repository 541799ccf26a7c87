#pragma once

#include <QString>

#include <compare>
#include <optional>

__extension__ typedef __int128 TRuleUnits;

// A number of a generation rule (a start, an end, an increment, a rounding unit) or a value made from them, held
// exactly: Units × 10^-Decimals. The rule edits take up to 18 characters, so a typed number and the sums, products
// and quotients by powers of ten the rules make of it keep every digit. Where a result would pass 128 bits, its
// finest decimals are dropped first.
class TRuleNumber
{
public:
    static constexpr int kMostDecimals = 38;

    TRuleNumber() = default;
    TRuleNumber(int value);
    // The shortest decimal that reads back as the double.
    TRuleNumber(double value);

    // Decimal text as typed or stored: [+-]digits[.digits][E[+-]digits], '.' as the point; none when the text is
    // no number or its digits do not fit.
    static std::optional<TRuleNumber> Parse(const QString& text);
    // units × 10^-decimals, decimals from 0 to kMostDecimals.
    static TRuleNumber FromUnits(TRuleUnits units, int decimals);

    // Every digit, without an exponent: "-12.5", "0.001", "100000000000000000000"; "0" for zero.
    QString Text() const;
    // The rules' general format: as GeneralNumberText writes a number of at most 15 significant digits (an
    // exponent where that needs one), and every digit of a longer one.
    QString GeneralText() const;
    bool IsZero() const { return m_units == 0; }
    // The digits after the point, trailing zeros not counted.
    int Decimals() const { return m_decimals; }
    // The value in whole units of 10^-decimals, cut toward zero; none where that passes 128 bits.
    std::optional<TRuleUnits> UnitsAt(int decimals) const;
    // Negative, zero or positive as the number is below, at or above 10^exponent.
    int CompareToPowerOfTen(int exponent) const;

    friend TRuleNumber operator+(const TRuleNumber& a, const TRuleNumber& b);
    friend TRuleNumber operator-(const TRuleNumber& a, const TRuleNumber& b);
    friend TRuleNumber operator*(const TRuleNumber& a, qint64 factor);
    friend std::strong_ordering operator<=>(const TRuleNumber& a, const TRuleNumber& b);
    friend bool operator==(const TRuleNumber& a, const TRuleNumber& b) = default;

private:
    // Drops trailing zeros of the decimals, so that equal numbers have equal members.
    void normalize();

    TRuleUnits m_units = 0;
    int m_decimals = 0;
};

// The text of a whole number of units, with a minus sign when negative.
QString UnitsText(TRuleUnits units);
