#pragma once

namespace platform::db::embedded::plsql {

class Context;

// ORA-01013 when the session's call was cancelled: for routines that wait.
void raiseOnCancel(Context& ctx);

// Registers the routines of the server packages built into the engine.
void registerServerPackages();

void registerDbmsOutput();
void registerDbmsUtility();
void registerDbmsDebug();
void registerDbmsLob();
void registerUtlRaw();
void registerDbmsRandom();
void registerDbmsApplicationInfo();
void registerDbmsMetadata();
void registerDbmsStats();
void registerDbmsJob();
void registerDbmsMview();
void registerDbmsRefresh();
void registerDbmsSystem();
void registerDbmsSession();
void registerDbmsMonitor();
void registerDbmsTransaction();
void registerEventAttributes();
void registerDbmsLock();
void registerDbmsSql();

} // namespace platform::db::embedded::plsql
