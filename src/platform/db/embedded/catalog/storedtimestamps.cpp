#include "platform/db/embedded/catalog/storedtimestamps.h"

#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/momentorder.h"
#include "platform/db/embedded/sql/functions/timezones.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace platform::db::embedded {

void canonicalizeStoredTimestamps(sqlite3* db)
{
    std::vector<std::pair<QString, QString>> columns;
    {
        Statement list(db,
            QStringLiteral("SELECT O.STORAGE_NAME, C.COLUMN_NAME FROM KL$COLUMNS C JOIN KL$OBJECTS O ON O.OBJECT_ID = "
                           "C.OBJECT_ID JOIN sqlite_master M ON M.type = 'table' AND M.name = O.STORAGE_NAME WHERE "
                           "O.OBJECT_TYPE = 'TABLE' AND C.DATA_TYPE LIKE 'TIMESTAMP%' AND C.VIRTUAL_COLUMN = 'NO'"));
        while (list.step())
            columns.emplace_back(list.text(0), list.text(1));
    }
    for (const auto& [table, column] : columns) {
        const QString name = quoteName(column);
        std::vector<std::pair<QString, QString>> rewrites;
        {
            Statement values(
                db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE typeof(%1) = 'text'").arg(name, quoteName(table)));
            while (values.step()) {
                const QString stored = values.text(0);
                const std::optional<Moment> moment = readStoredMoment(stored);
                if (!moment)
                    continue;
                const QString canonical = storeTimestamp(*moment, storedWithZone(stored));
                if (canonical != stored)
                    rewrites.emplace_back(stored, canonical);
            }
        }
        try {
            Statement update(
                db, QStringLiteral("UPDATE OR IGNORE %1 SET %2 = ?2 WHERE %2 = ?1").arg(quoteName(table), name));
            for (const auto& [stored, canonical] : rewrites) {
                update.reset();
                update.bindAll(stored, canonical);
                update.exec();
            }
        } catch (const SqliteError&) {
            continue;
        }
    }
}

void orderZonedTimestampsByMoment(sqlite3* db)
{
    static const QRegularExpression zonedColumn(QStringLiteral(R"(TIMESTAMP WITH TIME ZONE(\(\d+\))?+(?! COLLATE))"));
    std::vector<std::pair<QString, QString>> tables;
    {
        Statement list(db,
            QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%TIMESTAMP WITH "
                           "TIME ZONE%'"));
        while (list.step())
            tables.emplace_back(list.text(0), list.text(1));
    }
    for (const auto& [table, declared] : tables) {
        QString sql = declared;
        sql.replace(zonedColumn, QStringLiteral("\\0 COLLATE ") + QLatin1String(kMomentOrder));
        if (sql == declared)
            continue;
        execSql(db, QStringLiteral("SAVEPOINT MOMENT_ORDER"));
        Statement version(db, QStringLiteral("PRAGMA schema_version"));
        version.step();
        const qint64 next = version.integer(0) + 1;
        version = Statement();
        execSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
        Statement declare(db, QStringLiteral("UPDATE sqlite_schema SET sql = ?2 WHERE type = 'table' AND name = ?1"));
        declare.bindAll(table, sql);
        declare.exec();
        declare = Statement();
        // The new version makes the connection read the schema again.
        execSql(db, QStringLiteral("PRAGMA schema_version = %1; PRAGMA writable_schema = RESET").arg(next));
        try {
            execSql(db, QStringLiteral("REINDEX ") + quoteName(table));
        } catch (const SqliteError&) {
            execSql(db, QStringLiteral("ROLLBACK TO MOMENT_ORDER"));
        }
        execSql(db, QStringLiteral("RELEASE MOMENT_ORDER"));
    }
}

} // namespace platform::db::embedded
