#include "platform/db/embedded/json/jsonfunctions.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

// The sort keys of one row of an ordered aggregate, with their directions.
struct OrderedRow
{
    sqlite3_value* value = nullptr;
    std::vector<sqlite3_value*> keys;
};

// Rows collected by an ordered aggregate; the first `keysFrom` arguments are not keys. Each key argument is
// followed by its flags: 1 descending, 2 NULLs first.
struct Collected
{
    std::vector<OrderedRow> rows;
    std::vector<int> flags;
    QString separator; // LISTAGG's separator, KEEP's function
    QString indicator;
    bool truncate = false; // LISTAGG ON OVERFLOW TRUNCATE, KEEP ... LAST
    bool withCount = false;
    bool distinct = false;
    bool sorted = false; // the rows are in order until another is added
    qint64 nth = 1; // NTH_VALUE's position

    ~Collected()
    {
        for (OrderedRow& r : rows) {
            sqlite3_value_free(r.value);
            for (sqlite3_value* k : r.keys)
                sqlite3_value_free(k);
        }
    }

    void add(int argc, sqlite3_value** argv, int valueAt, int keysFrom)
    {
        OrderedRow row;
        row.value = sqlite3_value_dup(argv[valueAt]);
        flags.clear();
        for (int i = keysFrom; i + 1 < argc; i += 2) {
            row.keys.push_back(sqlite3_value_dup(argv[i]));
            flags.push_back(int(sqlite3_value_int(argv[i + 1])));
        }
        rows.push_back(std::move(row));
        sorted = false;
    }

    int compare(const OrderedRow& a, const OrderedRow& b) const
    {
        for (size_t k = 0; k < a.keys.size(); ++k) {
            const bool descending = flags[k] & 1;
            const bool nullsFirst = flags[k] & 2;
            int c = compareValues(a.keys[k], b.keys[k], descending ? !nullsFirst : nullsFirst);
            if (descending)
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    }

    void sort()
    {
        if (!sorted)
            std::stable_sort(rows.begin(), rows.end(),
                [this](const OrderedRow& a, const OrderedRow& b) { return compare(a, b) < 0; });
        sorted = true;
    }
};

Collected* collectedOf(sqlite3_context* ctx, bool create)
{
    auto** slot = static_cast<Collected**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(Collected*)) : 0));
    if (!slot)
        return nullptr;
    if (create && !*slot)
        *slot = new Collected;
    return *slot;
}

constexpr int kMaxText = 4000;

// KL_LISTAGG(value, separator, overflow, indicator, with count, distinct, key, flags, ...): LISTAGG ... WITHIN
// GROUP (ORDER BY ...). Overflow 0 raises ORA-01489 past 4000 bytes; 1 cuts the list after the last whole value
// that leaves room for the indicator and, with count, the number of values left out.
void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Collected* c = collectedOf(ctx, true);
    if (!c)
        return;
    c->separator = text(argv[1]);
    c->truncate = sqlite3_value_int(argv[2]) != 0;
    c->indicator = isNull(argv[3]) ? QStringLiteral("...") : text(argv[3]);
    c->withCount = sqlite3_value_int(argv[4]) != 0;
    c->distinct = sqlite3_value_int(argv[5]) != 0;
    if (!isNull(argv[0]))
        c->add(argc, argv, 0, 6);
}

// The list of the rows so far: the result of LISTAGG and, over a partition, of its analytic form for each row.
void listaggValue(sqlite3_context* ctx)
{
    Collected* c = collectedOf(ctx, false);
    guarded(ctx, [&] {
        if (!c || c->rows.empty()) {
            sqlite3_result_null(ctx);
            return;
        }
        c->sort();
        QStringList values;
        for (const OrderedRow& r : c->rows) {
            const std::optional<Decimal> number = writtenNumber(r.value);
            const QString v = number ? number->toText() : text(r.value);
            if (!c->distinct || !values.contains(v))
                values.append(v);
        }
        QString joined = values.join(c->separator);
        if (joined.toUtf8().size() > kMaxText) {
            if (!c->truncate)
                raise(ora::kConcatenationTooLong);
            QString kept;
            qsizetype shown = 0;
            for (; shown < values.size(); ++shown) {
                const QString next = (shown ? kept + c->separator : kept) + values[shown];
                const QString tail = c->separator + c->indicator
                    + (c->withCount ? QStringLiteral("(%1)").arg(values.size() - shown - 1) : QString());
                if ((next + tail).toUtf8().size() > kMaxText)
                    break;
                kept = next;
            }
            joined = kept + c->separator + c->indicator
                + (c->withCount ? QStringLiteral("(%1)").arg(values.size() - shown) : QString());
        }
        resultText(ctx, joined);
    });
}

// KL_XMLAGG(value, key, flags, ...): XMLAGG (... ORDER BY ...), the values one after the other.
void xmlaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Collected* c = collectedOf(ctx, true);
    if (c && !isNull(argv[0]))
        c->add(argc, argv, 0, 1);
}

void xmlaggFinal(sqlite3_context* ctx)
{
    Collected* c = collectedOf(ctx, false);
    QString joined;
    if (c) {
        c->sort();
        for (const OrderedRow& r : c->rows)
            joined += text(r.value);
    }
    resultText(ctx, joined);
    delete c;
}

// KL_JSON_ARRAYAGG(value, flags, key, flags, ...): JSON_ARRAYAGG (... ORDER BY ...); the flags as KL_JSON_ARRAY's
// for its one value. No rows give NULL.
void jsonArrayaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Collected* c = collectedOf(ctx, true);
    if (!c)
        return;
    c->separator = text(argv[1]);
    if (!isNull(argv[0]) || !c->separator.startsWith(u'A'))
        c->add(argc, argv, 0, 2);
}

void jsonArrayaggFinal(sqlite3_context* ctx)
{
    Collected* c = collectedOf(ctx, false);
    guarded(ctx, [&] {
        if (!c) {
            sqlite3_result_null(ctx);
            return;
        }
        c->sort();
        QStringList items;
        for (const OrderedRow& r : c->rows)
            items.append(jsonOf(r.value, QStringView(c->separator).mid(1, 1) == u"j"));
        resultText(ctx, u'[' + items.join(u',') + u']');
    });
    delete c;
}

// KL_KEEP(function, last, value, key, flags, ...): MIN(value) KEEP (DENSE_RANK FIRST ORDER BY key) and the like:
// the function over the rows that rank first (or last) by the keys.
void keepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Collected* c = collectedOf(ctx, true);
    if (!c)
        return;
    c->separator = text(argv[0]);
    c->truncate = sqlite3_value_int(argv[1]) != 0;
    c->add(argc, argv, 2, 3);
}

void keepValue(sqlite3_context* ctx)
{
    Collected* c = collectedOf(ctx, false);
    guarded(ctx, [&] {
        if (!c || c->rows.empty()) {
            sqlite3_result_null(ctx);
            return;
        }
        c->sort();
        const OrderedRow& edge = c->truncate ? c->rows.back() : c->rows.front();
        const QString& function = c->separator;
        double sum = 0;
        double squares = 0;
        qint64 count = 0;
        sqlite3_value* best = nullptr;
        for (const OrderedRow& r : c->rows) {
            if (c->compare(r, edge) != 0 || isNull(r.value))
                continue;
            ++count;
            if (function == u"MIN" || function == u"MAX") {
                const int order = best ? compareValues(r.value, best, false) : 0;
                if (!best || (function == u"MIN" ? order < 0 : order > 0))
                    best = r.value;
                continue;
            }
            const double x = number(r.value);
            sum += x;
            squares += x * x;
        }
        if (function == u"COUNT") {
            sqlite3_result_int64(ctx, count);
        } else if (count == 0) {
            sqlite3_result_null(ctx);
        } else if (best) {
            sqlite3_result_value(ctx, best);
        } else if (function == u"SUM") {
            resultNumber(ctx, sum);
        } else if (function == u"AVG") {
            resultNumber(ctx, sum / double(count));
        } else {
            const double variance = count < 2 ? 0.0 : (squares - sum * sum / double(count)) / double(count - 1);
            resultNumber(ctx, function == u"VARIANCE" ? variance : std::sqrt(variance));
        }
    });
}

// The end of an ordered aggregate's group or partition: its result, then its rows go.
template <void (*value)(sqlite3_context*)> void collectedFinal(sqlite3_context* ctx)
{
    value(ctx);
    delete collectedOf(ctx, false);
}

// The analytic forms take the whole partition as their window, so no row ever leaves it.
void collectedInverse(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_error(ctx, "ordered aggregate over a moving window", -1);
}

// KL_NTH_VALUE(value, n, from last, ignore NULLs): the nth value of the window's frame, counted from its first row
// or its last, NULLs left out or not; the form of NTH_VALUE, FIRST_VALUE, LAST_VALUE, LAG and LEAD with FROM LAST or
// IGNORE NULLS. The frame's rows come and go in their order.
void nthValueStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Collected* c = collectedOf(ctx, true);
    if (!c)
        return;
    c->nth = sqlite3_value_int64(argv[1]);
    c->truncate = sqlite3_value_int(argv[2]) != 0;
    c->distinct = sqlite3_value_int(argv[3]) != 0;
    c->add(argc, argv, 0, argc);
}

void nthValueInverse(sqlite3_context* ctx, int, sqlite3_value**)
{
    Collected* c = collectedOf(ctx, false);
    if (!c || c->rows.empty())
        return;
    sqlite3_value_free(c->rows.front().value);
    c->rows.erase(c->rows.begin());
}

void nthValueValue(sqlite3_context* ctx)
{
    const Collected* c = collectedOf(ctx, false);
    qint64 left = c ? c->nth : 0;
    const auto counts = [&](const OrderedRow& r) { return !(c->distinct && isNull(r.value)) && --left == 0; };
    const OrderedRow* found = nullptr;
    if (c && c->truncate) {
        const auto it = std::find_if(c->rows.rbegin(), c->rows.rend(), counts);
        found = it == c->rows.rend() ? nullptr : &*it;
    } else if (c) {
        const auto it = std::find_if(c->rows.begin(), c->rows.end(), counts);
        found = it == c->rows.end() ? nullptr : &*it;
    }
    if (found)
        sqlite3_result_value(ctx, found->value);
    else
        sqlite3_result_null(ctx);
}

// KL_PIVOTSET(key count, key, ..., name, text, ...): PIVOT XML's PivotSet of a group, an item for each row in the
// order of its keys (the values of the FOR columns), with a column element for each name and text.
struct PivotSet
{
    int keyCount = 0;
    QStringList names;
    struct Item
    {
        std::vector<sqlite3_value*> keys;
        QStringList texts;
    };
    std::vector<Item> items;

    ~PivotSet()
    {
        for (Item& item : items) {
            for (sqlite3_value* v : item.keys)
                sqlite3_value_free(v);
        }
    }
};

QString xmlEscaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    return out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

void pivotSetStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto** slot = static_cast<PivotSet**>(sqlite3_aggregate_context(ctx, int(sizeof(PivotSet*))));
    if (!slot || argc < 1)
        return;
    const int keyCount = std::clamp(sqlite3_value_int(argv[0]), 0, argc - 1);
    if (!*slot) {
        *slot = new PivotSet;
        (*slot)->keyCount = keyCount;
        for (int i = 1 + keyCount; i < argc; i += 2)
            (*slot)->names.append(text(argv[i]));
    }
    PivotSet::Item item;
    for (int i = 1; i <= keyCount; ++i)
        item.keys.push_back(sqlite3_value_dup(argv[i]));
    for (int i = 2 + keyCount; i < argc; i += 2)
        item.texts.append(text(argv[i]));
    (*slot)->items.push_back(std::move(item));
}

void pivotSetFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<PivotSet**>(sqlite3_aggregate_context(ctx, 0));
    PivotSet* set = slot ? *slot : nullptr;
    QString xml = QStringLiteral("<PivotSet>");
    if (set) {
        std::stable_sort(set->items.begin(), set->items.end(), [](const PivotSet::Item& a, const PivotSet::Item& b) {
            for (size_t k = 0; k < a.keys.size() && k < b.keys.size(); ++k) {
                if (const int c = compareValues(a.keys[k], b.keys[k], false); c != 0)
                    return c < 0;
            }
            return false;
        });
        for (const PivotSet::Item& item : set->items) {
            xml += QStringLiteral("<item>");
            for (qsizetype i = 0; i < item.texts.size(); ++i)
                xml += QStringLiteral("<column name = \"%1\">%2</column>")
                           .arg(xmlEscaped(set->names.value(i)), xmlEscaped(item.texts[i]));
            xml += QStringLiteral("</item>");
        }
    }
    xml += QStringLiteral("</PivotSet>");
    resultText(ctx, xml);
    delete set;
}

} // namespace

void registerAggregates(sqlite3* db)
{
    sqlite3_create_window_function(db, "KL_LISTAGG", -1, SQLITE_UTF8, nullptr, listaggStep,
        collectedFinal<listaggValue>, listaggValue, collectedInverse, nullptr);
    sqlite3_create_function_v2(db, "KL_XMLAGG", -1, SQLITE_UTF8, nullptr, nullptr, xmlaggStep, xmlaggFinal, nullptr);
    sqlite3_create_window_function(db, "KL_KEEP", -1, SQLITE_UTF8, nullptr, keepStep, collectedFinal<keepValue>,
        keepValue, collectedInverse, nullptr);
    sqlite3_create_window_function(db, "KL_NTH_VALUE", 4, SQLITE_UTF8, nullptr, nthValueStep,
        collectedFinal<nthValueValue>, nthValueValue, nthValueInverse, nullptr);
    sqlite3_create_function_v2(
        db, "KL_JSON_ARRAYAGG", -1, SQLITE_UTF8, nullptr, nullptr, jsonArrayaggStep, jsonArrayaggFinal, nullptr);
    sqlite3_create_function_v2(
        db, "KL_PIVOTSET", -1, SQLITE_UTF8, nullptr, nullptr, pivotSetStep, pivotSetFinal, nullptr);
}

} // namespace platform::db::embedded
