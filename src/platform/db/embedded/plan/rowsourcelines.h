#pragma once

#include "platform/db/embedded/sql/planbuilder.h"

#include <vector>

namespace platform::db::embedded {

// The measured figures of a whole execution, carried by the top row source.
struct ExecutionTotals
{
    qint64 rows = 0; // rows the query handed out, or the rows the DML changed
    qint64 consistentReads = 0;
    qint64 physicalReads = 0;
    qint64 elapsed = 0; // microseconds
};

// One row source of an executed statement as its trace's STAT line gives it: the plan's step (its operation,
// options, object and estimates) and, on a top row source, the execution's figures. Both point into what the lines
// were made from.
struct RowSourceLine
{
    int id = 0;
    int parent = 0;
    int position = 0;
    qint64 rows = 0; // counted rows, 0 where none were counted
    const PlanStep* step = nullptr;
    const ExecutionTotals* totals = nullptr; // none below the top
    qint64 objectId() const { return step->object ? step->object->id : 0; }
};

// The row sources of a plan below its statement line, ids from 1. The rows of the top row source and of the
// sources under it that hand on every row they get (a VIEW or SORT ORDER BY of one source, the source a DML
// statement changes rows from) are the execution's own; the engine counts no rows inside one statement, so the
// rest say 0 and give the plan's estimate only as the operation's card=.
std::vector<RowSourceLine> rowSourceLines(const PlanStep& root, const ExecutionTotals& totals);

} // namespace platform::db::embedded
