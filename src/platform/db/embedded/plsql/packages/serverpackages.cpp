#include "platform/db/embedded/plsql/packages/serverpackages.h"

namespace platform::db::embedded::plsql {

void registerServerPackages()
{
    registerDbmsOutput();
    registerDbmsUtility();
}

} // namespace platform::db::embedded::plsql
