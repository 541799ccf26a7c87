#include "platform/db/embedded/plsql/packages/serverpackages.h"

namespace platform::db::embedded::plsql {

void registerServerPackages()
{
    registerDbmsOutput();
    registerDbmsUtility();
    registerDbmsDebug();
    registerDbmsLob();
    registerUtlRaw();
    registerDbmsRandom();
    registerDbmsApplicationInfo();
    registerDbmsMetadata();
    registerDbmsStats();
    registerDbmsJob();
    registerDbmsMview();
    registerDbmsRefresh();
    registerDbmsSystem();
    registerDbmsSession();
    registerDbmsMonitor();
    registerDbmsTransaction();
    registerEventAttributes();
    registerDbmsLock();
    registerDbmsSql();
}

} // namespace platform::db::embedded::plsql
