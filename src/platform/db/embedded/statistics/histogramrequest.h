#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform::db::embedded {

// The histograms DBMS_STATS's METHOD_OPT asks for: clauses FOR ALL [INDEXED | HIDDEN] COLUMNS [SIZE s] and
// FOR COLUMNS [SIZE s] column [SIZE s] [, ...], a later clause overriding an earlier one for its columns. SIZE is a
// number of buckets (1: none), REPEAT (the buckets the column has), SKEWONLY (where the values are skewed) or AUTO
// (where the column's use calls for one; the engine records no column use, so none).
class HistogramRequest
{
public:
    // The default, FOR ALL COLUMNS SIZE AUTO.
    HistogramRequest() = default;
    // None for a text that is no METHOD_OPT.
    static std::optional<HistogramRequest> parse(const QString& methodOpt);

    enum class Size { Buckets, Repeat, SkewOnly, Auto };
    struct ColumnSize
    {
        Size size = Size::Auto;
        int buckets = 1;
    };
    // What is asked for a column; `indexed`: the column is in an index of the table.
    ColumnSize sizeOf(const QString& column, bool indexed) const;

private:
    struct Clause
    {
        enum class Columns { All, Indexed, Hidden, Listed };
        Columns columns = Columns::All;
        std::vector<std::pair<QString, ColumnSize>> listed;
        ColumnSize size;
    };
    std::vector<Clause> m_clauses;
};

} // namespace platform::db::embedded
