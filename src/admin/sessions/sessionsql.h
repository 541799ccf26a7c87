#pragma once

#include <QString>

// The statements of the session monitor. The "plain" variants serve versions 9 and 10, the "joined" ones the
// versions before and after them.
namespace sessionsql {

// Whether a database version (DBVer) reads the detail pages with the plain variants.
bool PlainVariant(int dbVer);
// The session list for the toggles pressed (at least one).
QString SessionList(bool user, bool background);
extern const QString Instance;
QString Statistics(bool plain);
extern const QString StatisticName;
QString Cursors(bool plain);
extern const QString CursorText;
// The objects a session uses, without PUBLIC's and SYS's unless asked for.
QString Objects(bool plain, int dbVer, bool withPublic, bool withSys);
extern const QString ObjectId;
extern const QString TableLocks;
// Ending a session and switching its SQL trace, with the session as the binds :SID and :SERIAL. KILL SESSION takes
// no binds: the numbers go in as numbers.
QString KillSession(int sid, int serial, int dbVer);
extern const QString RdsKillSession;
QString SqlTrace(bool on);

} // namespace sessionsql
