#include "platform/db/readornone.h"

namespace platform::db {

Q_LOGGING_CATEGORY(lcReadOrNone, "kl.db.readornone", QtInfoMsg)

} // namespace platform::db
