#pragma once

#include "tools/tkprof/traceprofile.h"

#include <QString>
#include <QStringList>

#include <functional>

// How the report is made: the options of the tkprof command line.
struct TkprofOptions
{
    QString traceFile;
    QStringList sort; // PRSCNT, EXEELA, ...: statements by the sum of these, largest first
    int print = 0; // only the first so many statements; 0 all
    bool aggregate = true;
    bool sys = true; // statements parsed by SYS are reported too
};

// The plan of a statement as the explain user's EXPLAIN PLAN gives it: lines "OPERATION OPTIONS OF 'NAME'" with their
// depth, or the error the statement met.
struct ExplainedPlan
{
    QStringList steps;
    QList<int> depths;
    QString error;
};
using PlanExplainer = std::function<ExplainedPlan(const ProfiledStatement&)>;

// The sort keys, each with its statement figure.
bool IsTkprofSortKey(const QString& key);

// The report of the profile: the statements in sort order with their call table, misses, parsing user, row
// source and plan (when an explainer is given) and waits, then the totals of the non-recursive and recursive
// statements and a summary of the file.
QString TkprofReport(const TraceProfile& profile, const TkprofOptions& options, const PlanExplainer& explain);
