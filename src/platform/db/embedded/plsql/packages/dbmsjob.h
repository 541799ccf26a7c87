#pragma once

#include <QString>

namespace platform::db::embedded::plsql {

// The anonymous block that runs a job's WHAT, with the binds :JOB, :NEXT_DATE (in and out, as
// 'YYYY-MM-DD HH24:MI:SS') and :BROKEN (out, 'Y' or 'N').
QString jobBlock(const QString& what);

} // namespace platform::db::embedded::plsql
