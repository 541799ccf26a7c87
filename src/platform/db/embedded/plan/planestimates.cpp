#include "platform/db/embedded/plan/planestimates.h"

#include "platform/db/embedded/plan/sqltokens.h"

#include <algorithm>

namespace platform::db::embedded {

namespace {

// The optimizer's guesses for a column it has no statistics of.
constexpr double kGuessEqual = 0.01;
constexpr double kGuessRange = 0.05;
constexpr double kGuessNull = 0.01;

struct Token
{
    SqlToken::Kind kind;
    QString text;

    bool isWord(const char* word) const
    {
        return kind == SqlToken::Name && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool is(const char* symbol) const { return kind != SqlToken::Name && text == QLatin1String(symbol); }
};

std::vector<Token> significantTokens(const QString& sql)
{
    std::vector<Token> tokens;
    qsizetype at = 0;
    while (at < sql.size()) {
        const SqlToken t = sqlToken(sql, at);
        at = t.end;
        if (t.kind != SqlToken::Blank)
            tokens.push_back({ t.kind, sql.mid(t.begin, t.end - t.begin) });
    }
    return tokens;
}

bool isKeyword(const Token& t)
{
    static const char* const words[] = { "AND", "OR", "NOT", "IS", "NULL", "IN", "LIKE", "GLOB", "BETWEEN", "SELECT",
        "WHERE", "ON", "FROM", "CASE", "WHEN", "THEN", "ELSE", "END", "EXISTS", "ESCAPE", "COLLATE" };
    if (t.kind != SqlToken::Name || t.text.startsWith(u'"'))
        return false;
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return t.isWord(w); });
}

QString unquoted(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

class ConditionReader
{
public:
    explicit ConditionReader(const QString& sql)
        : m_tokens(significantTokens(sql))
    {
    }

    StatementConditions read()
    {
        StatementConditions found;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            if (m_tokens[i].isWord("WHERE") || m_tokens[i].isWord("ON"))
                readConjuncts(i + 1, clauseEnd(i + 1), found);
        }
        mergeRanges(found.filters);
        return found;
    }

private:
    const Token* at(size_t i) const { return i < m_tokens.size() ? &m_tokens[i] : nullptr; }

    // Where a WHERE or ON clause starting at `from` ends: at a parenthesis it did not open, or at a word that starts
    // another clause.
    size_t clauseEnd(size_t from) const
    {
        static const char* const ends[] = { "GROUP", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW",
            "HAVING", "JOIN", "LEFT", "INNER", "CROSS", "NATURAL", "ON", "WHERE", "RETURNING", "SET" };
        int depth = 0;
        for (size_t i = from; i < m_tokens.size(); ++i) {
            const Token& t = m_tokens[i];
            if (t.is("("))
                ++depth;
            else if (t.is(")") && --depth < 0)
                return i;
            else if (depth == 0 && (t.is(";") || std::any_of(std::begin(ends), std::end(ends), [&](const char* w) {
                         return t.isWord(w);
                     })))
                return i;
        }
        return m_tokens.size();
    }

    // The conditions of [from, to) joined by AND, each taken apart where it is a parenthesised AND of its own; one
    // with an OR at its level weighs nothing.
    void readConjuncts(size_t from, size_t to, StatementConditions& found) const
    {
        int depth = 0;
        bool between = false;
        bool hasOr = false;
        size_t start = from;
        const auto take = [&](size_t end) {
            if (!hasOr && end > start)
                readConjunct(start, end, found);
            hasOr = false;
        };
        for (size_t i = from; i < to; ++i) {
            const Token& t = m_tokens[i];
            if (t.is("("))
                ++depth;
            else if (t.is(")"))
                --depth;
            else if (depth == 0 && t.isWord("BETWEEN"))
                between = true;
            else if (depth == 0 && t.isWord("OR"))
                hasOr = true;
            else if (depth == 0 && t.isWord("AND")) {
                if (std::exchange(between, false))
                    continue;
                take(i);
                start = i + 1;
            }
        }
        take(to);
    }

    void readConjunct(size_t from, size_t to, StatementConditions& found) const
    {
        if (m_tokens[from].is("(") && closing(from) == to - 1)
            return readConjuncts(from + 1, to - 1, found);
        size_t end = from;
        if (const auto join = readJoin(from, end); join && end == to)
            found.joins.push_back(*join);
        else if (const auto filter = readFilter(from, end); filter && end == to)
            found.filters.push_back(*filter);
    }

    // The parenthesis that closes the one at `open`.
    size_t closing(size_t open) const
    {
        int depth = 0;
        for (size_t i = open; i < m_tokens.size(); ++i) {
            if (m_tokens[i].is("("))
                ++depth;
            else if (m_tokens[i].is(")") && --depth == 0)
                return i;
        }
        return m_tokens.size();
    }

    // Two ranges on one column are one range between their bounds.
    static void mergeRanges(std::vector<ColumnCondition>& filters)
    {
        for (size_t i = 0; i < filters.size(); ++i) {
            ColumnCondition& range = filters[i];
            if (range.kind != ColumnCondition::Range)
                continue;
            for (size_t j = i + 1; j < filters.size();) {
                const ColumnCondition& other = filters[j];
                if (other.kind != ColumnCondition::Range || other.source != range.source || other.column != range.column
                    || (other.hasFrom && range.hasFrom) || (other.hasTo && range.hasTo)) {
                    ++j;
                    continue;
                }
                if (other.hasFrom) {
                    range.hasFrom = true;
                    range.fromIncluded = other.fromIncluded;
                    range.values[0] = other.values[0];
                } else {
                    range.hasTo = true;
                    range.toIncluded = other.toIncluded;
                    range.values[1] = other.values[1];
                }
                filters.erase(filters.begin() + qsizetype(j));
            }
        }
    }

    // [source .] column
    bool readColumn(size_t& i, QString& source, QString& column) const
    {
        const Token* first = at(i);
        if (!first || first->kind != SqlToken::Name || isKeyword(*first))
            return false;
        const Token* dot = at(i + 1);
        if (dot && dot->is(".")) {
            const Token* second = at(i + 2);
            if (!second || second->kind != SqlToken::Name)
                return false;
            source = unquoted(first->text);
            column = unquoted(second->text);
            i += 3;
        } else {
            source.clear();
            column = unquoted(first->text);
            i += 1;
        }
        // A call is no column.
        const Token* next = at(i);
        return !(next && next->is("("));
    }

    // A literal, or a bind (none: a value not known).
    bool readValue(size_t& i, std::optional<QVariant>& value) const
    {
        const Token* t = at(i);
        if (!t)
            return false;
        if (t->is("?") || t->is(":")) {
            value.reset();
            ++i;
            const Token* number = at(i);
            if (number && (number->kind == SqlToken::Literal || number->kind == SqlToken::Name)
                && !number->text.startsWith(u'\'') && !isKeyword(*number))
                ++i;
            return true;
        }
        bool negative = false;
        if (t->is("-") && at(i + 1) && at(i + 1)->kind == SqlToken::Literal) {
            negative = true;
            t = at(++i);
        }
        if (t->kind != SqlToken::Literal)
            return false;
        ++i;
        if (t->text.startsWith(u'\'')) {
            if (negative)
                return false;
            value = t->text.mid(1, t->text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            return true;
        }
        if (t->text.startsWith(u'x') || t->text.startsWith(u'X')) {
            value.reset();
            return true;
        }
        bool whole = false;
        const qint64 integer = t->text.toLongLong(&whole);
        if (whole)
            value = negative ? -integer : integer;
        else
            value = negative ? -t->text.toDouble() : t->text.toDouble();
        return true;
    }

    std::optional<JoinCondition> readJoin(size_t i, size_t& end) const
    {
        JoinCondition j;
        if (!readColumn(i, j.source, j.column) || j.source.isEmpty())
            return std::nullopt;
        const Token* op = at(i);
        if (!op || !(op->is("=") || op->is("==")))
            return std::nullopt;
        ++i;
        if (!readColumn(i, j.otherSource, j.otherColumn) || j.otherSource.isEmpty() || j.otherSource == j.source)
            return std::nullopt;
        end = i;
        return j;
    }

    std::optional<ColumnCondition> readFilter(size_t i, size_t& end) const
    {
        ColumnCondition c;
        std::optional<QVariant> value;
        size_t start = i;
        // value op column: turned round.
        if (readValue(start, value)) {
            const Token* op = at(start);
            if (!op || op->kind != SqlToken::Comparison)
                return std::nullopt;
            ++start;
            if (!readColumn(start, c.source, c.column))
                return std::nullopt;
            end = start;
            return comparison(c, mirrored(op->text), value);
        }
        // KL_NUM_CMP(column, value) op 0: the engine's comparison of numbers, as column op value.
        if (m_tokens[i].isWord("KL_NUM_CMP") && at(i + 1) && at(i + 1)->is("(")) {
            i += 2;
            if (!readColumn(i, c.source, c.column) || !at(i) || !at(i)->is(","))
                return std::nullopt;
            ++i;
            if (!readValue(i, value) || !at(i) || !at(i)->is(")"))
                return std::nullopt;
            const Token* op = at(i + 1);
            const Token* zero = at(i + 2);
            if (!op || op->kind != SqlToken::Comparison || !zero || zero->text != u"0")
                return std::nullopt;
            end = i + 3;
            return comparison(c, op->text, value);
        }
        if (!readColumn(i, c.source, c.column))
            return std::nullopt;
        const Token* op = at(i);
        if (!op)
            return std::nullopt;
        if (op->kind == SqlToken::Comparison) {
            ++i;
            if (!readValue(i, value))
                return std::nullopt;
            end = i;
            return comparison(c, op->text, value);
        }
        bool negated = false;
        if (op->isWord("IS")) {
            negated = at(i + 1) && at(i + 1)->isWord("NOT");
            i += negated ? 2 : 1;
            if (!at(i) || !at(i)->isWord("NULL"))
                return std::nullopt;
            c.kind = negated ? ColumnCondition::IsNotNull : ColumnCondition::IsNull;
            end = i + 1;
            return c;
        }
        if (op->isWord("NOT")) {
            negated = true;
            op = at(++i);
            if (!op)
                return std::nullopt;
        }
        if (op->isWord("IN") && at(i + 1) && at(i + 1)->is("(")) {
            i += 2;
            c.kind = ColumnCondition::In;
            while (readValue(i, value)) {
                c.values.push_back(value);
                if (at(i) && at(i)->is(","))
                    ++i;
            }
            if (!at(i) || !at(i)->is(")") || c.values.empty())
                return std::nullopt;
            end = i + 1;
            return negated ? std::nullopt : std::optional(c);
        }
        if (op->isWord("LIKE")) {
            ++i;
            if (!readValue(i, value) || negated)
                return std::nullopt;
            if (at(i) && at(i)->isWord("ESCAPE")) {
                i += 2;
                value.reset();
            }
            c.kind = ColumnCondition::Like;
            c.pattern = value ? value->toString() : QString();
            end = i;
            return c;
        }
        if (op->isWord("BETWEEN")) {
            std::optional<QVariant> to;
            ++i;
            if (!readValue(i, value) || !at(i) || !at(i)->isWord("AND"))
                return std::nullopt;
            ++i;
            if (!readValue(i, to) || negated)
                return std::nullopt;
            c.kind = ColumnCondition::Range;
            c.values = { value, to };
            c.hasFrom = c.hasTo = c.fromIncluded = c.toIncluded = true;
            end = i;
            return c;
        }
        return std::nullopt;
    }

    static QString mirrored(const QString& op)
    {
        if (op.startsWith(u'<'))
            return op == u"<>" ? op : QString(op).replace(u'<', u'>');
        if (op.startsWith(u'>'))
            return QString(op).replace(u'>', u'<');
        return op;
    }

    static std::optional<ColumnCondition> comparison(
        ColumnCondition c, const QString& op, const std::optional<QVariant>& value)
    {
        if (op == u"=" || op == u"==") {
            c.kind = ColumnCondition::Equal;
            c.values = { value };
        } else if (op == u"<>" || op == u"!=") {
            c.kind = ColumnCondition::NotEqual;
            c.values = { value };
        } else if (op.startsWith(u'<') || op.startsWith(u'>')) {
            c.kind = ColumnCondition::Range;
            const bool included = op.endsWith(u'=');
            if (op.startsWith(u'>')) {
                c.values = { value, std::nullopt };
                c.hasFrom = true;
                c.fromIncluded = included;
            } else {
                c.values = { std::nullopt, value };
                c.hasTo = true;
                c.toIncluded = included;
            }
        } else {
            return std::nullopt;
        }
        return c;
    }

    std::vector<Token> m_tokens;
};

bool concerns(const QString& conditionSource, const QString& source, const TableFigures& table, const QString& column)
{
    if (!conditionSource.isEmpty())
        return conditionSource.compare(source, Qt::CaseInsensitive) == 0;
    return !table.analyzed || table.columns.contains(column);
}

// The fixed prefix of a LIKE pattern and whether anything follows it.
std::pair<QString, bool> likePrefix(const QString& pattern)
{
    qsizetype wild = 0;
    while (wild < pattern.size() && pattern[wild] != u'%' && pattern[wild] != u'_')
        ++wild;
    return { pattern.left(wild), wild < pattern.size() };
}

// The least text above every text starting with `prefix`.
QString prefixEnd(const QString& prefix)
{
    QString end = prefix;
    end[end.size() - 1] = QChar(end[end.size() - 1].unicode() + 1);
    return end;
}

double guessed(const ColumnCondition& c)
{
    switch (c.kind) {
    case ColumnCondition::Equal:
        return kGuessEqual;
    case ColumnCondition::NotEqual:
        return 1.0 - kGuessEqual;
    case ColumnCondition::In:
        return std::min(1.0, kGuessEqual * double(c.values.size()));
    case ColumnCondition::IsNull:
        return kGuessNull;
    case ColumnCondition::IsNotNull:
        return 1.0 - kGuessNull;
    case ColumnCondition::Range:
        return c.hasFrom && c.hasTo ? kGuessRange * kGuessRange : kGuessRange;
    case ColumnCondition::Like: {
        const auto [prefix, wild] = likePrefix(c.pattern);
        return !wild && !prefix.isEmpty() ? kGuessEqual : kGuessRange;
    }
    }
    return 1.0;
}

double measured(const ColumnCondition& c, const ColumnSelectivity& s)
{
    switch (c.kind) {
    case ColumnCondition::Equal:
        return s.equal(c.values.front());
    case ColumnCondition::NotEqual:
        return std::max(0.0, s.notNullShare() - s.equal(c.values.front()));
    case ColumnCondition::In: {
        double sum = 0;
        for (const std::optional<QVariant>& v : c.values)
            sum += s.equal(v);
        return std::min(sum, s.notNullShare());
    }
    case ColumnCondition::IsNull:
        return s.isNull();
    case ColumnCondition::IsNotNull:
        return s.notNullShare();
    case ColumnCondition::Range:
        // A bound whose value is a bind: the optimizer's guess.
        if ((c.hasFrom && !c.values[0]) || (c.hasTo && !c.values[1]))
            return s.notNullShare() * (c.hasFrom && c.hasTo ? kGuessRange * kGuessRange : kGuessRange);
        return s.range(
            c.hasFrom ? c.values[0] : std::nullopt, c.fromIncluded, c.hasTo ? c.values[1] : std::nullopt, c.toIncluded);
    case ColumnCondition::Like: {
        const auto [prefix, wild] = likePrefix(c.pattern);
        if (prefix.isEmpty())
            return s.notNullShare() * kGuessRange;
        if (!wild)
            return s.equal(QVariant(prefix));
        return s.range(QVariant(prefix), true, QVariant(prefixEnd(prefix)), false);
    }
    }
    return 1.0;
}

} // namespace

StatementConditions StatementConditions::of(const QString& translatedSql)
{
    return ConditionReader(translatedSql).read();
}

double filterSelectivity(
    const StatementConditions& conditions, const QString& source, const TableFigures& table, const QStringList* only)
{
    double selectivity = 1.0;
    for (const ColumnCondition& c : conditions.filters) {
        if (!concerns(c.source, source, table, c.column) || (only && !only->contains(c.column)))
            continue;
        const auto figures = table.columns.constFind(c.column);
        selectivity
            *= figures == table.columns.cend() ? guessed(c) : measured(c, ColumnSelectivity(*figures, table.rows));
    }
    return selectivity;
}

std::optional<qint64> distinctValues(const TableFigures& table, const QString& column)
{
    const auto figures = table.columns.constFind(column);
    if (figures == table.columns.cend() || figures->distinct <= 0)
        return std::nullopt;
    return figures->distinct;
}

std::optional<double> joinSelectivity(const StatementConditions& conditions, const QString& source,
    const TableFigures& table, const QStringList& others,
    const std::function<const TableFigures*(const QString&)>& figuresOf)
{
    std::optional<double> selectivity;
    for (const JoinCondition& j : conditions.joins) {
        const bool forward = j.source.compare(source, Qt::CaseInsensitive) == 0;
        const bool backward = j.otherSource.compare(source, Qt::CaseInsensitive) == 0;
        if (!forward && !backward)
            continue;
        const QString& other = forward ? j.otherSource : j.source;
        if (!others.contains(other, Qt::CaseInsensitive))
            continue;
        const TableFigures* otherTable = figuresOf(other);
        if (!otherTable)
            continue;
        const auto mine = distinctValues(table, forward ? j.column : j.otherColumn);
        const auto theirs = distinctValues(*otherTable, forward ? j.otherColumn : j.column);
        // Unanalysed, a join is taken for one on the smaller table's key.
        const qint64 distinct = mine && theirs ? std::max(*mine, *theirs)
            : mine                             ? *mine
            : theirs                           ? *theirs
                                               : std::min(table.rows, otherTable->rows);
        selectivity = selectivity.value_or(1.0) / double(std::max<qint64>(1, distinct));
    }
    return selectivity;
}

} // namespace platform::db::embedded
