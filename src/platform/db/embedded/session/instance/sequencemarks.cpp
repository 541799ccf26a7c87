#include "platform/db/embedded/session/instance/sequencemarks.h"

#include "platform/db/embedded/session/instance/instancefile.h"
#include "platform/db/embedded/session/sqlite.h"

namespace platform::db::embedded {

namespace {

void makeTable(sqlite3* db)
{
    execSql(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS KL$SEQUENCE_MARKS(OBJECT_ID INTEGER PRIMARY KEY, LAST_NUMBER "
                       "INTEGER NOT NULL)"));
}

} // namespace

SequenceMarks::SequenceMarks(InstanceFile& file)
    : m_file(file)
{
}

void SequenceMarks::advance(qint64 sequenceId, const std::function<qint64(std::optional<qint64>)>& take)
{
    m_file.change([&](sqlite3* db) {
        makeTable(db);
        std::optional<qint64> mark;
        {
            Statement read(db, QStringLiteral("SELECT LAST_NUMBER FROM KL$SEQUENCE_MARKS WHERE OBJECT_ID = ?1"));
            read.bindAll(sequenceId);
            if (read.step())
                mark = read.integer(0);
        }
        Statement write(
            db, QStringLiteral("INSERT OR REPLACE INTO KL$SEQUENCE_MARKS(OBJECT_ID, LAST_NUMBER) VALUES (?1, ?2)"));
        write.bindAll(sequenceId, take(mark));
        write.exec();
    });
}

void SequenceMarks::forget(qint64 sequenceId)
{
    m_file.change([&](sqlite3* db) {
        makeTable(db);
        Statement remove(db, QStringLiteral("DELETE FROM KL$SEQUENCE_MARKS WHERE OBJECT_ID = ?1"));
        remove.bindAll(sequenceId);
        remove.exec();
    });
}

} // namespace platform::db::embedded
