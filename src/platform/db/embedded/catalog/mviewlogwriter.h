#pragma once

#include <QtGlobal>

struct sqlite3;

namespace platform::db::embedded {

// Writes each change to a master table into its materialized view log, in the changing transaction. SQLite
// triggers on the master's storage write the log rows, so every statement that changes rows (INSERT, UPDATE,
// DELETE, MERGE, a cascade of a foreign key) logs them, and a table without a log pays nothing. DDL writes no log
// rows for the rows it removes or moves (TRUNCATE, partition maintenance):
//
//   INSERT               one row  DMLTYPE$$ 'I', OLD_NEW$$ 'N', the new values
//   DELETE               one row  'D', 'O', the old values
//   UPDATE               one row  'U', 'U', the old values, and with INCLUDING NEW VALUES one more 'U', 'N' with the
//                        new values; an update of the primary key of a log WITH PRIMARY KEY is logged as the
//                        delete of the old key and the insert of the new one
//
// SNAPTIME$$ is 4000-01-01 until a refresh reads the row. CHANGE_VECTOR$$ has a bit for each column, numbered
// from 1 in the low bits of the first byte: all set for an insert, none for a delete, the changed columns' for an
// update. SEQUENCE$$ counts the rows of every log of the database; XID$$ numbers the writing transaction as the
// transaction views do.
class MaterializedViewLogWriter
{
public:
    explicit MaterializedViewLogWriter(sqlite3* db)
        : m_db(db)
    {
    }

    // Makes the triggers of a master's log again from what the log records; none when the master has no log.
    void install(qint64 masterId) const;
    void remove(qint64 masterId) const;

private:
    sqlite3* m_db;
};

} // namespace platform::db::embedded
