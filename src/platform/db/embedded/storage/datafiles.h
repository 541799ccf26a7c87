#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace platform::db::embedded {

struct SessionState;

// The operating-system files of the tablespaces that have files of their own. The rows of their segments stay in
// the database's file; these files hold the space the tablespace was given, so that their sizes on disk are the
// sizes the dictionary shows. A file named without a folder lies in the folder a statement's files go to; one in the
// database's own folder is kept by that relative name, so that the database moves together with its files.
namespace datafiles {

// The folder a statement's relative file names go to: DB_CREATE_FILE_DEST as the session sees it, empty when unset.
QString createFileDest(sqlite3* db, const SessionState& state);

// The name a file named in a statement is kept by: a relative name lies in createFileDest when one is set, and
// else stays relative to the database's folder. A name is taken as written (no expansion of any kind).
QString storedName(const QString& given, const QString& createFileDest);

// The full path of a kept name, for the database file `databaseFile`.
QString pathOf(const QString& stored, const QString& databaseFile);

// Registers KL_FILE_PATH(kept name) and KL_FILE_BYTES(kept name) (the size on disk, NULL for a file that is not
// there) on a connection, both relative to the connection's main database file.
void attach(sqlite3* db);

} // namespace datafiles

// The files a DDL statement made, resized or dropped. Until keep() the changes are the statement's own: a
// statement that fails takes back the files it made and the sizes it changed when this is destroyed; the files it
// dropped are removed only by keep(), once the catalog's change is committed.
class DataFileChanges
{
public:
    DataFileChanges() = default;
    DataFileChanges(const DataFileChanges&) = delete;
    DataFileChanges& operator=(const DataFileChanges&) = delete;
    ~DataFileChanges();

    // Makes the file at `path` with `bytes` (as a sparse file). Without a size, REUSE takes an existing file at its
    // size. ORA-01119 with the reason when the file cannot be made: it exists and REUSE is not given (ORA-27038),
    // it is missing and has no size, or the system refuses it. Returns the file's size.
    qint64 create(const QString& path, std::optional<qint64> bytes, bool reuse);
    // Gives the file of data file `fileId` a new size; ORA-01237 with the system's reason when it cannot.
    void resize(const QString& path, qint64 bytes, qint64 fileId);
    // Removes the file when the statement is kept.
    void removeWhenKept(const QString& path);
    void keep();

private:
    struct Undo
    {
        QString path;
        qint64 bytes = -1; // the size before, -1: the statement made the file
    };
    std::vector<Undo> m_undo;
    QStringList m_removals;
    bool m_kept = false;
};

} // namespace platform::db::embedded
