/*
 * Turns a METHOD_OPT text into a list of clauses and answers from that list which size a column
 * gets. The text is cut into words first, then parse walks them with one index that the clause
 * loop and the SIZE reader share. A word out of place gives up the whole request, so a caller gets
 * every clause or none. sizeOf goes through the clauses in the order written, which is what lets a
 * later clause win over an earlier one.
 */
#include "platform/db/embedded/statistics/histogramrequest.h"

#include <QRegularExpression>

namespace platform::db::embedded {

namespace {

constexpr int kMostBuckets = 2048;

// The words of the text: names (upper-cased unless quoted), numbers and commas.
QStringList wordsOf(const QString& text)
{
    // The alternatives are tried from left to right: a quoted name stays one word with its quotes,
    // and any other non-blank character becomes a word of its own, so nothing but blanks is
    // dropped from the text.
    static const QRegularExpression word(QStringLiteral("\"[^\"]*\"|[A-Za-z0-9_$#]+|,|\\S"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        words.append(w.startsWith(u'"') ? w : w.toUpper());
    }
    return words;
}

} // namespace

std::optional<HistogramRequest> HistogramRequest::parse(const QString& methodOpt)
{
    const QStringList words = wordsOf(methodOpt);
    HistogramRequest request;
    qsizetype i = 0;
    // Past the end this gives an empty word, which equals no keyword, so looking ahead needs no
    // bounds check.
    const auto word = [&](qsizetype at) { return at < words.size() ? words[at] : QString(); };
    // SIZE n | REPEAT | AUTO | SKEWONLY, when it comes next.
    const auto readSize = [&](ColumnSize& size) {
        // Without SIZE the passed size stays as it was: AUTO for a clause, the clause's own size
        // for a listed column.
        if (word(i) != u"SIZE")
            return true;
        const QString value = word(i + 1);
        i += 2;
        bool number = false;
        const int buckets = value.toInt(&number);
        if (number) {
            if (buckets < 1 || buckets > kMostBuckets)
                return false;
            size = { Size::Buckets, buckets };
        } else if (value == u"REPEAT") {
            size = { Size::Repeat, 1 };
        } else if (value == u"AUTO") {
            size = { Size::Auto, 1 };
        } else if (value == u"SKEWONLY") {
            size = { Size::SkewOnly, 1 };
        } else {
            return false;
        }
        return true;
    };
    while (i < words.size()) {
        if (word(i) != u"FOR")
            return std::nullopt;
        ++i;
        Clause clause;
        if (word(i) == u"ALL") {
            ++i;
            // FOR ALL INDEXED and FOR ALL HIDDEN may leave out COLUMNS, as scripts have long written them
            const bool some = word(i) == u"INDEXED" || word(i) == u"HIDDEN";
            if (some) {
                clause.columns = word(i) == u"INDEXED" ? Clause::Columns::Indexed : Clause::Columns::Hidden;
                ++i;
            }
            if (word(i) == u"COLUMNS")
                ++i;
            else if (!some)
                return std::nullopt;
            if (!readSize(clause.size))
                return std::nullopt;
        } else if (word(i) == u"COLUMNS") {
            ++i;
            clause.columns = Clause::Columns::Listed;
            if (!readSize(clause.size))
                return std::nullopt;
            // Commas between columns are optional. FOR COLUMNS SIZE 10 A, B SIZE 20 gives A the
            // clause's 10 buckets and B its own 20.
            while (i < words.size() && word(i) != u"FOR") {
                QString column = word(i++);
                // A comma here is an empty list item, as in A,,B, and SIZE here is a second size
                // for the same column.
                if (column == u"," || column == u"SIZE")
                    return std::nullopt;
                if (column.startsWith(u'"'))
                    column = column.mid(1, column.size() - 2);
                ColumnSize size = clause.size;
                if (!readSize(size))
                    return std::nullopt;
                clause.listed.push_back({ column, size });
                if (word(i) == u",")
                    ++i;
            }
            if (clause.listed.empty())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        request.m_clauses.push_back(std::move(clause));
    }
    // A text without words gives a request without clauses, the same as the default one.
    return request;
}

HistogramRequest::ColumnSize HistogramRequest::sizeOf(const QString& column, bool indexed) const
{
    ColumnSize size;
    for (const Clause& clause : m_clauses) {
        switch (clause.columns) {
        case Clause::Columns::All:
            size = clause.size;
            break;
        case Clause::Columns::Indexed:
            if (indexed)
                size = clause.size;
            break;
        // The clause is accepted by parse but changes no column's size.
        case Clause::Columns::Hidden:
            break;
        case Clause::Columns::Listed:
            for (const auto& [name, listedSize] : clause.listed) {
                // Names are compared exactly; parse has upper-cased the unquoted ones. A column
                // listed twice takes the later size.
                if (name == column)
                    size = listedSize;
            }
            break;
        }
    }
    return size;
}

} // namespace platform::db::embedded
