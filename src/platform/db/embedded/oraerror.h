#pragma once

#include "platform/db/dberror.h"
#include "platform/db/embedded/oracodes.h"

namespace platform::db::embedded {

// Throws the server error of that number with Oracle's text; %1, %2 ... in the text take the arguments.
[[noreturn]] void raise(int code, const QStringList& args = {});

// ORA-03001 (unimplemented feature) for a statement or clause the embedded database does not carry out, naming it.
[[noreturn]] void raiseUnimplemented(const QString& construct);

// Oracle's text of an error number (without the "ORA-nnnnn: " prefix), with the arguments filled in.
QString oraText(int code, const QStringList& args = {});

} // namespace platform::db::embedded
