#pragma once

#include "platform/db/embedded/catalog/catalog.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <optional>

namespace platform::db::embedded {

// What the SQL functions of one session need to know about it.
struct SessionState
{
    SessionIdentity who;
    // The user who logged on (USER, SESSION_USER), whoever's rights the running statement has.
    QString sessionUser;
    qint64 sessionUserId = 0;
    int sid = 0;
    int serial = 0;
    QString program;
    QDateTime logonTime;
    QString nlsDateFormat = QStringLiteral("RR-MM-DD");
    QString nlsTimestampFormat = QStringLiteral("RR-MM-DD HH24:MI:SSXFF");
    QString nlsTimestampTzFormat = QStringLiteral("RR-MM-DD HH24:MI:SSXFF TZR");
    QString nlsLanguage = QStringLiteral("JAPANESE");
    QString nlsDateLanguage = QStringLiteral("JAPANESE");
    QString nlsTerritory = QStringLiteral("JAPAN");
    QString nlsCurrency = QStringLiteral("￥");
    QString nlsDualCurrency = QStringLiteral("￥");
    // The territory whose ISO currency code C writes.
    QString nlsIsoCurrency = QStringLiteral("JAPAN");
    // The decimal character and the group separator.
    QString nlsNumericCharacters = QStringLiteral(".,");
    // The zone ALTER SESSION SET TIME_ZONE set ("+05:00", "Europe/Paris"); empty for the computer's.
    QString timeZone;
    std::function<qint64(qint64 sequenceId)> nextValue;
    QHash<qint64, qint64> currentValues;
    std::function<QString()> sessionsJson;
    // An entry of V$DIAG_INFO by its name, or "sql_trace": the instance's SQL_TRACE.
    std::function<QString(const QString&)> diagnosticInfo;
    // While a DDL statement runs, the rows it removes or moves are not written into materialized view logs.
    bool runningDdl = false;
    // The last ANALYZE INDEX ... VALIDATE STRUCTURE of the session as a JSON object, which INDEX_STATS shows.
    QString indexStats;
    // The container the session is in: 1 and CDB$ROOT in the root, a pluggable database's number and name in it.
    int conId = 1;
    QString conName = QStringLiteral("CDB$ROOT");
    // The containers the session sees and the files of the pluggable databases, as JSON arrays
    // (pluggabledatabases.h).
    std::function<QString()> containersJson;
    std::function<QString()> containerFilesJson;
    // The initialization parameters ALTER SESSION set, by their lower-case names, as V$PARAMETER shows them (an
    // empty text for none).
    QHash<QString, QString> parameters;
    // The instance's values of the parameters ALTER SYSTEM changes DEFERRED, as they were at the session's logon:
    // such a change counts for the sessions that log on later.
    QHash<QString, QString> deferredAtLogon;
    // The session's value of a parameter, set or kept from its logon; unset, the instance's value counts.
    std::optional<QString> parameter(const QString& name) const
    {
        for (const QHash<QString, QString>* values : { &parameters, &deferredAtLogon }) {
            if (const auto it = values->constFind(name); it != values->cend())
                return *it;
        }
        return std::nullopt;
    }
};

// Registers the Oracle functions and the session's own functions (KL_USER, KL_IS_GRANTEE ...) on a connection.
void registerFunctions(sqlite3* db, SessionState* state);
// REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE and REGEXP_COUNT.
void registerPatternFunctions(sqlite3* db);
// Interval arithmetic, NUMTODSINTERVAL, NUMTOYMINTERVAL, TO_DSINTERVAL, TO_YMINTERVAL and the interval column rule.
void registerIntervalFunctions(sqlite3* db, SessionState* state);
// XMLTYPE values: their constructor and column rule, EXTRACT, EXTRACTVALUE, EXISTSNODE, XMLELEMENT, XMLFOREST,
// XMLCONCAT and XMLSERIALIZE.
void registerXmlFunctions(sqlite3* db);
// CONTAINS: text queries of words and phrases (textquery.cpp).
void registerTextQueryFunctions(sqlite3* db);
// The ordered aggregates: LISTAGG ... WITHIN GROUP, XMLAGG and KEEP (DENSE_RANK FIRST/LAST ...).
void registerAggregates(sqlite3* db);
// The rules a value meets to go into a column (precision, scale, length, padding) and the loop check of CONNECT BY.
void registerColumnRules(sqlite3* db);
// KL_JSON_*: the SQL/JSON functions (jsonfunctions.cpp).
void registerJsonFunctions(sqlite3* db);

} // namespace platform::db::embedded
