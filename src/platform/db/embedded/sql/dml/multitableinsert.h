#pragma once

#include <QString>
#include <QStringList>

namespace platform::db::embedded {

// Whether a statement's text is a multi-table insert (INSERT ALL or INSERT FIRST).
bool isMultiTableInsert(const QString& sql);

// A multi-table insert as the single-table INSERT ... SELECT statements that carry it out, one for each INTO clause
// in order: each reads the subquery's rows its clause takes (by its WHEN condition, and for INSERT FIRST by no
// earlier condition holding; ELSE by none holding) and inserts its VALUES, or the subquery's columns without them.
// ORA-00925 without INTO clauses, ORA-00928 without the subquery.
QStringList multiTableInserts(const QString& sql);

} // namespace platform::db::embedded
