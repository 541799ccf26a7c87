#include "platform/win/widthmap.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace platform::win {

namespace {

constexpr char16_t voicedMark = 0xFF9E; // ﾞ
constexpr char16_t semiVoicedMark = 0xFF9F; // ﾟ

// The full-width forms of the half-width katakana block U+FF61 to U+FF9F, in code order.
constexpr std::array<char16_t, 63> katakanaFullWidth { 0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1,
    0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C };

// Narrow characters outside ASCII and their full-width forms.
constexpr std::array<std::pair<char16_t, char16_t>, 7> signsFullWidth { {
    { 0x00A2, 0xFFE0 },
    { 0x00A3, 0xFFE1 },
    { 0x00AC, 0xFFE2 },
    { 0x00AF, 0xFFE3 },
    { 0x00A6, 0xFFE4 },
    { 0x00A5, 0xFFE5 },
    { 0x20A9, 0xFFE6 },
} };

// The kana that take the voiced mark and those that take the semi-voiced one. The marked form is the base
// code + 1 (ヴ: U+30F4) or + 2.
bool takesVoicedMark(char16_t c)
{
    return QStringView(u"ウカキクケコサシスセソタチツテトハヒフヘホ").contains(QChar(c));
}

bool takesSemiVoicedMark(char16_t c)
{
    return QStringView(u"ハヒフヘホ").contains(QChar(c));
}

char16_t voiced(char16_t base)
{
    return base == 0x30A6 ? char16_t(0x30F4) : char16_t(base + 1);
}

struct HalfWidthTables
{
    QHash<char16_t, char16_t> single; // full-width character -> half-width character
    QHash<char16_t, std::pair<char16_t, char16_t>> marked; // marked full-width kana -> half-width kana + mark
};

const HalfWidthTables& halfWidthTables()
{
    static const HalfWidthTables tables = [] {
        HalfWidthTables t;
        for (char16_t i = 0; i < katakanaFullWidth.size(); ++i) {
            const char16_t half = char16_t(0xFF61 + i);
            const char16_t full = katakanaFullWidth[i];
            t.single.insert(full, half);
            if (takesVoicedMark(full))
                t.marked.insert(voiced(full), { half, voicedMark });
            if (takesSemiVoicedMark(full))
                t.marked.insert(char16_t(full + 2), { half, semiVoicedMark });
        }
        t.single.insert(0x3099, voicedMark);
        t.single.insert(0x309A, semiVoicedMark);
        for (const auto& [narrow, wide] : signsFullWidth)
            t.single.insert(wide, narrow);
        return t;
    }();
    return tables;
}

} // namespace

QString toFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            out += QChar(0x3000);
        } else if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            const char16_t full = katakanaFullWidth[c - 0xFF61];
            const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
            if (next == voicedMark && takesVoicedMark(full)) {
                out += QChar(voiced(full));
                ++i;
            } else if (next == semiVoicedMark && takesSemiVoicedMark(full)) {
                out += QChar(char16_t(full + 2));
                ++i;
            } else {
                out += QChar(full);
            }
        } else {
            const auto sign = std::find_if(
                signsFullWidth.begin(), signsFullWidth.end(), [c](const auto& pair) { return pair.first == c; });
            out += QChar(sign != signsFullWidth.end() ? sign->second : c);
        }
    }
    return out;
}

QString toHalfWidth(const QString& text)
{
    const HalfWidthTables& tables = halfWidthTables();
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0x3000) {
            out += u' ';
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
        } else if (const auto marked = tables.marked.constFind(c); marked != tables.marked.cend()) {
            out += QChar(marked->first);
            out += QChar(marked->second);
        } else {
            out += QChar(tables.single.value(c, c));
        }
    }
    return out;
}

} // namespace platform::win
