#include "platform/db/embedded/plan/rowsourcelines.h"

namespace platform::db::embedded {

namespace rowsourcelinesdetail {

// A DML row source hands no rows on: what it changes comes from the source below it.
bool changesRows(const PlanStep& s)
{
    return s.operation == u"UPDATE" || s.operation == u"DELETE" || s.operation == u"LOAD TABLE CONVENTIONAL";
}

bool handsOnEveryRow(const PlanStep& s)
{
    return s.children.size() == 1 && (s.operation == u"VIEW" || (s.operation == u"SORT" && s.options == u"ORDER BY"));
}

void addLines(const PlanStep& s, int parent, int position, std::optional<qint64> measured,
    const ExecutionTotals* totals, std::vector<RowSourceLine>& lines)
{
    const int id = int(lines.size()) + 1;
    const bool dml = changesRows(s);
    // Where nothing was counted the line says 0: the estimate stays the operation's card=, never a count.
    const qint64 rows = dml ? 0 : measured.value_or(0);
    lines.push_back({ id, parent, position, rows, &s, totals });
    std::optional<qint64> childRows;
    if (measured && (dml || handsOnEveryRow(s)))
        childRows = measured;
    int childPosition = 0;
    for (const PlanStep& child : s.children)
        addLines(child, id, ++childPosition, s.children.size() == 1 ? childRows : std::nullopt, nullptr, lines);
}

} // namespace rowsourcelinesdetail

std::vector<RowSourceLine> rowSourceLines(const PlanStep& root, const ExecutionTotals& totals)
{
    std::vector<RowSourceLine> lines;
    int position = 0;
    for (const PlanStep& top : root.children)
        rowsourcelinesdetail::addLines(
            top, 0, ++position, root.children.size() == 1 ? std::optional(totals.rows) : std::nullopt, &totals, lines);
    return lines;
}

} // namespace platform::db::embedded
