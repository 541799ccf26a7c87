#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace platform::db::embedded {

// The instance's own state, kept apart from the data: the initialization parameters in force and those kept for the
// next start (KL$PARAMETERS, KL$SPPARAMETERS, KL$MODIFIED_PARAMETERS), the redo log's sequence (KL$REDO_LOG) and
// the open modes of the PDBs (KL$PDB_MODES) live in a file of their own in the folder of sessions, so that ALTER
// SYSTEM and ALTER PLUGGABLE DATABASE change them while a session holds the data's write lock, as Oracle keeps its
// parameter and control files apart. The database file keeps the tables as they were made, from which a new instance
// file takes its rows.
//
// Each connection attaches the file read-only and reads it through temporary views of the tables' names; the views of
// the dictionary that read the tables get temporary copies that read the file, as a view of the database file reads
// only that file.
class InstanceFile
{
public:
    // Opens the file beside the database, made and filled from the database file's tables when new (and for
    // parameters the database file has that it has not).
    InstanceFile(const QString& databasePath, sqlite3* data);
    ~InstanceFile();
    InstanceFile(const InstanceFile&) = delete;
    InstanceFile& operator=(const InstanceFile&) = delete;

    QString path() const { return m_path; }
    // Reads the instance's tables through the file from now on.
    void attachTo(sqlite3* db) const;
    // Attaches the instance file of a database, where it has one, to a connection of its own (opened with URIs), to be
    // read through qualifiedName.
    static void attachReadOnly(sqlite3* db, const QString& databasePath);
    // The name an instance table is read by on the connection: in the attached instance file where it holds it,
    // else in the database file.
    static QString qualifiedName(sqlite3* db, const QString& table);
    // Runs `work` as one transaction on the file; the error that ends it is passed on.
    void change(const std::function<void(sqlite3*)>& work);
    // The same for state the file's durable tables give again (the values in force at a start): its commit does not
    // wait for the disk.
    void changeDerived(const std::function<void(sqlite3*)>& work);

private:
    // Makes the tables the file lacks (or has with other columns) and adds the database file's rows it lacks.
    void fill(sqlite3* data);
    // Makes a table the file lacks, or has with other columns (`kept`): the rows it held keep the columns both have.
    void remake(const QString& table, const QString& made, bool kept);
    // Adds the data's rows of the table the file lacks.
    void copyRows(sqlite3* data, const QString& table);
    // The statements that make the temporary views: the tables' names, then the dictionary views reading them.
    void collectViews(sqlite3* data);
    void runTransaction(const std::function<void(sqlite3*)>& work);

    QString m_path;
    sqlite3* m_db = nullptr;
    QMutex m_mutex;
    QStringList m_viewStatements;
};

} // namespace platform::db::embedded
