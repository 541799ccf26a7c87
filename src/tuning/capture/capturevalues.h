#pragma once

#include "tuning/trace/tracelist.h"

#include <QStringList>

// The texts of a statement's row in the SQL capture: SID, count, CPU and elapsed seconds, the three reads and the
// rows (averages per execution when it ran more than once), and the statement.
QStringList CaptureRowTexts(const TTraceItem& item);
