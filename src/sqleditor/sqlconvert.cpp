/*
 * Turns lines of SQL into string-building statements of a programming language and back, and keeps
 * the user's own conversion rules in the registry. A TRuleDetails drives both directions: up to
 * three replacement pairs escape the text, and the row start, the string delimiter and the row end
 * wrap it. BuiltInRule assembles the fixed rules from small helpers, while LoadUserRules and
 * SaveUserRules move the user's rules between their slots and one registry key per slot. The
 * conversions work line by line and return as many lines as they were given.
 */
#include "sqleditor/sqlconvert.h"

#include "shell/settings/klregistry.h"

namespace {

const QString kEditorKey = QStringLiteral("\\Software\\Zentravik\\KL13\\EDITOR");
const QString kBackslash = QStringLiteral("\\");
const QString kQuote = QStringLiteral("\"");
const QString kApostrophe = QStringLiteral("'");

// The replacement pairs stay empty here; the With... helpers fill them. The texts are decoded as
// UTF-8 because rule names contain full-width characters.
TRuleDetails Rule(const char* name, const char* start, const char* end, const QString& symbol, bool blank)
{
    TRuleDetails rule;
    rule.sRuleNm = QString::fromUtf8(name);
    rule.sRowSt = QString::fromUtf8(start);
    rule.sRowEd = QString::fromUtf8(end);
    rule.sStrChar = symbol;
    rule.bHdSpaceOn = blank;
    return rule;
}

// Backslashes doubled, then double quotes escaped with a backslash.
TRuleDetails WithBackslashEscapes(TRuleDetails rule)
{
    // Backslashes must come first. The text a\"b becomes a\\"b and then a\\\"b; in the other order
    // the backslash added in front of the quote would itself be doubled.
    rule.sBefore1 = kBackslash;
    rule.sAfter1 = kBackslash + kBackslash;
    rule.sBefore2 = kQuote;
    rule.sAfter2 = kBackslash + kQuote;
    return rule;
}

// For languages that write a delimiter inside a string twice: with an apostrophe, 'A' becomes
// ''A''. The second and third pair stay empty.
TRuleDetails WithDoubledQuote(TRuleDetails rule, const QString& quote)
{
    rule.sBefore1 = quote;
    rule.sAfter1 = quote + quote;
    return rule;
}

// The order of the pairs is the order of the replacements, and a later pair sees the result of an
// earlier one. Unused pairs are returned as empty texts, which the callers have to skip.
QList<std::pair<QString, QString>> Pairs(const TRuleDetails& rule)
{
    return { { rule.sBefore1, rule.sAfter1 }, { rule.sBefore2, rule.sAfter2 }, { rule.sBefore3, rule.sAfter3 } };
}

QString UserRuleKey(int slot)
{
    return kEditorKey + QStringLiteral("\\USER_RULE") + QString::number(slot);
}

} // namespace

TRuleDetails BuiltInRule(TRuleType rule)
{
    switch (rule) {
    case rtJAVA:
        return WithBackslashEscapes(Rule("Java、C++", "sql = sql + ", ";", kQuote, true));
    case rtJAVA_BUILDER:
        return WithBackslashEscapes(Rule("Java（StringBuilder）", "sb.Append(", ");", kQuote, false));
    case rtVB:
        // The row end is empty because the end of the line ends the statement in this language.
        return WithDoubledQuote(Rule("VB.net", "sql = sql & ", "", kQuote, true), kQuote);
    case rtVB_BUILDER:
        return WithDoubledQuote(Rule("VB.net（StringBuilder）", "sb.Append(", ")", kQuote, false), kQuote);
    case rtC:
        return WithBackslashEscapes(Rule("C#", "sql = sql + ", ";", kQuote, true));
    case rtC_BUILDER:
        return WithBackslashEscapes(Rule("C#（StringBuilder）", "sb.Append(", ");", kQuote, false));
    case rtDELPHI:
        return WithDoubledQuote(Rule("Delphi、Pascal", "sql := sql + ", ";", kApostrophe, true), kApostrophe);
    case rtDELPHI_BUILDER:
        return WithDoubledQuote(Rule("Delphi（TString）", "sb.Add(", ");", kApostrophe, false), kApostrophe);
    case rtRUBY:
        return WithBackslashEscapes(Rule("Ruby", "sql = sql + ", "", kQuote, true));
    case rtPERL:
        return WithBackslashEscapes(Rule("Perl", "$sql = $sql . ", ";", kQuote, true));
    case rtPHP:
        return WithBackslashEscapes(Rule("PHP", "$sql = $sql . ", ";", kQuote, true));
    }
    // Reached for a value outside the enumeration. With this empty rule ConvertToSource returns
    // the lines unchanged.
    return {};
}

QStringList ConvertToSource(const QStringList& lines, const TRuleDetails& rule)
{
    // One decision for the whole block, so the lines keep their alignment to each other. An empty
    // line also counts as one without a leading blank.
    bool blank = false;
    for (const QString& line : lines) {
        if (!line.startsWith(u' ')) {
            blank = rule.bHdSpaceOn;
            break;
        }
    }
    QStringList result;
    result.reserve(lines.size());
    for (QString line : lines) {
        for (const auto& [before, after] : Pairs(rule)) {
            // Replacing an empty text would insert the replacement around each character.
            if (!before.isEmpty())
                line.replace(before, after);
        }
        // With the Delphi rule, WHERE A = 'X' becomes sql := sql + ' WHERE A = ''X'''; where the
        // blank after the first apostrophe keeps the word apart from the previous line's text.
        result.append(rule.sRowSt + rule.sStrChar + (blank ? QStringLiteral(" ") : QString()) + line + rule.sStrChar
            + rule.sRowEd);
    }
    return result;
}

QStringList ConvertToSQL(const QStringList& lines, const TRuleDetails& rule)
{
    QStringList result;
    result.reserve(lines.size());
    for (QString line : lines) {
        for (const auto& [before, after] : Pairs(rule)) {
            // Here the escaped form is searched for, so this is the text that must not be empty.
            // An empty counterpart simply removes it.
            if (!after.isEmpty())
                line.replace(after, before);
        }
        if (!rule.sStrChar.isEmpty()) {
            // The opening delimiter is the first in the line and the closing one the last, so
            // quotes inside the SQL survive although they are already unescaped. From
            // sb.Append("SELECT 1"); the first cut leaves SELECT 1"); and the second SELECT 1. A
            // line without a delimiter is not cut.
            const qsizetype first = line.indexOf(rule.sStrChar.front());
            if (first >= 0)
                line.remove(0, first + 1);
            const qsizetype last = line.lastIndexOf(rule.sStrChar);
            if (last >= 0)
                line.truncate(last);
        }
        result.append(line);
    }
    return result;
}

// Returns 0, the first entry, when the key cannot be opened.
int LoadRuleIndex()
{
    TklRegistry registry;
    if (!registry.openKey(kEditorKey, true))
        return 0;
    const int index = registry.GetInteger(QStringLiteral("ItemIndex"), 0);
    registry.closeKey();
    return index;
}

void SaveRuleIndex(int index)
{
    TklRegistry registry;
    if (!registry.openKey(kEditorKey, true))
        return;
    registry.writeInteger(QStringLiteral("ItemIndex"), index);
    registry.closeKey();
}

// A slot whose key does not open keeps its present contents. The value names must match those in
// SaveUserRules. iItemIndex is not touched here; the index has its own pair of functions.
void LoadUserRules(TRuleInf& rules)
{
    TklRegistry registry;
    for (int slot = 0; slot < UserRuleCount; ++slot) {
        if (!registry.openKey(UserRuleKey(slot), true))
            continue;
        TRuleDetails& rule = rules.wRuleDtl[std::size_t(slot)];
        const auto text = [&registry](const char* name) { return registry.GetString(QString::fromLatin1(name), {}); };
        rule.sRuleNm = text("RuleNm");
        rule.sRowSt = text("RowSt");
        rule.sRowEd = text("RowEd");
        rule.sStrChar = text("StrChar");
        rule.sBefore1 = text("Before1");
        rule.sAfter1 = text("After1");
        rule.sBefore2 = text("Before2");
        rule.sAfter2 = text("After2");
        rule.sBefore3 = text("Before3");
        rule.sAfter3 = text("After3");
        rule.bHdSpaceOn = registry.GetBool(QStringLiteral("HdSpaceOn"), false);
        registry.closeKey();
    }
}

void SaveUserRules(const TRuleInf& rules)
{
    TklRegistry registry;
    for (int slot = 0; slot < UserRuleCount; ++slot) {
        if (!registry.openKey(UserRuleKey(slot), true))
            continue;
        const TRuleDetails& rule = rules.wRuleDtl[std::size_t(slot)];
        // Pointers avoid copying the strings; they stay valid because the rule outlives the table.
        // A new text field needs an entry here and a line in LoadUserRules.
        const std::pair<const char*, const QString*> texts[] = { { "RuleNm", &rule.sRuleNm }, { "RowSt", &rule.sRowSt },
            { "RowEd", &rule.sRowEd }, { "StrChar", &rule.sStrChar }, { "Before1", &rule.sBefore1 },
            { "After1", &rule.sAfter1 }, { "Before2", &rule.sBefore2 }, { "After2", &rule.sAfter2 },
            { "Before3", &rule.sBefore3 }, { "After3", &rule.sAfter3 } };
        for (const auto& [name, value] : texts)
            registry.writeString(QString::fromLatin1(name), *value);
        registry.writeBool(QStringLiteral("HdSpaceOn"), rule.bHdSpaceOn);
        registry.closeKey();
    }
}
