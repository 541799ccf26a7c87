/*
 * Exercises the embedded engine as a container database: PDBs are created, opened, cloned,
 * unplugged, closed and dropped by SQL, and the outcome is read from the V$, DBA and CDB views and
 * from the files on disk. Most statements go through one SYS session that moves between containers
 * with ALTER SESSION SET CONTAINER, so what a query sees depends on the last such move. A new PDB
 * starts mounted; it must be opened before a logon or a move into it, and closed again before it
 * is dropped. The last test changes the SQLite files directly between two logons.
 */
#include "embeddedfixture.h"
#include "platform/db/embedded/session/sessiondirectory.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

using namespace platform::db;

namespace {

// Names no file and no tablespace, so the defaults decide both. In a fresh database the PDB gets
// CON_ID 3, after the root (1) and the seed (2), and tests rely on that number.
const char* const kCreatePdb1 = "CREATE PLUGGABLE DATABASE PDB1 ADMIN USER PDBADM IDENTIFIED BY Secret1";

// Logs on to a named container instead of the fixture's database. The connection is opened before
// it is returned, so a refused logon surfaces here and oraCode can catch it. The caller owns the
// session, which ends with the pointer.
std::unique_ptr<Connection> logonTo(
    const QString& service, const QString& user, const QString& password, const QStringList& extra = {})
{
    auto c = std::make_unique<Connection>(
        QStringList { "User_Name=" + user, "Password=" + password, "Database=" + service, "OSAuthent=No" } + extra);
    c->open();
    return c;
}

} // namespace

class PluggableDatabaseTest : public EmbeddedTest
{
protected:
    // Every call opens a session of its own, starting in the root.
    std::unique_ptr<Connection> sys() { return logon("SYS", "kldemo", { "AuthMode=SysDBA" }); }
    // PDB files land here as long as the session sets no DB_CREATE_FILE_DEST.
    QString pdbFolder() const { return m_dir->path() + QStringLiteral("/KLDEMO_pdbs"); }
};

TEST_F(PluggableDatabaseTest, TheDemoDatabaseIsAContainerWithItsRootAndSeed)
{
    auto s = sys();
    EXPECT_EQ(value(*s, "SELECT CDB FROM V$DATABASE"), "YES");
    EXPECT_EQ(rows(*s, "SELECT CON_ID, NAME, OPEN_MODE FROM V$CONTAINERS ORDER BY CON_ID"),
        (QList<QStringList> { { "1", "CDB$ROOT", "READ WRITE" }, { "2", "PDB$SEED", "READ ONLY" } }));
    // The root is a container but not a PDB, so this view leaves it out.
    EXPECT_EQ(rows(*s, "SELECT NAME FROM V$PDBS"), (QList<QStringList> { { "PDB$SEED" } }));
    EXPECT_EQ(value(*s, "SELECT SYS_CONTEXT('USERENV', 'CON_NAME') FROM DUAL"), "CDB$ROOT");
    // The connection window's test: a container database whose own container is no PDB.
    EXPECT_EQ(rows(*s, "SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID"),
        (QList<QStringList> { { "YES", "<null>" } }));
    // The root's share of the CDB view must agree with the DBA view as seen from the root.
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM CDB_DATA_FILES WHERE CON_ID = 1"),
        value(*s, "SELECT COUNT(*) FROM DBA_DATA_FILES"));
}

TEST_F(PluggableDatabaseTest, APdbIsCreatedMountedOpensForItsAdministratorAndIsDroppedWithItsFile)
{
    auto s = sys();
    exec(*s, kCreatePdb1);
    // The size stays 0 while the PDB is mounted, although its file already exists; it is counted
    // once the PDB is open.
    EXPECT_EQ(rows(*s, "SELECT NAME, OPEN_MODE, RESTRICTED, TOTAL_SIZE FROM V$PDBS WHERE CON_ID > 2"),
        (QList<QStringList> { { "PDB1", "MOUNTED", "NO", "0" } }));
    // The status is NEW until the first opening turns it into NORMAL.
    EXPECT_EQ(value(*s, "SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB1'"), "NEW");
    const QString file = pdbFolder() + QStringLiteral("/PDB1.db");
    EXPECT_TRUE(QFileInfo::exists(file));
    // A closed PDB takes no logon.
    EXPECT_EQ(oraCode([] { logonTo("PDB1", "PDBADM", "Secret1"); }), 1033);

    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN");
    EXPECT_EQ(value(*s, "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB1'"), "READ WRITE");
    EXPECT_GT(value(*s, "SELECT TOTAL_SIZE FROM V$PDBS WHERE NAME = 'PDB1'").toLongLong(), 0);
    EXPECT_EQ(value(*s, "SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB1'"), "NORMAL");
    // The password keeps the case it was typed in.
    EXPECT_EQ(oraCode([] { logonTo("PDB1", "PDBADM", "SECRET1"); }), 1017);
    // This session is kept on purpose: closing the PDB below has to end it.
    auto admin = logonTo("PDB1", "PDBADM", "Secret1");
    EXPECT_EQ(value(*admin, "SELECT SYS_CONTEXT('USERENV', 'CON_NAME') FROM DUAL"), "PDB1");
    EXPECT_EQ(value(*admin, "SELECT GRANTED_ROLE FROM USER_ROLE_PRIVS"), "PDB_DBA");
    // The PDB holds the catalog alone: none of the root's schemas.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = 'SCOTT'"), "0");
    // PDB_DBA alone does not carry the right to create tables.
    EXPECT_EQ(oraCode([&] { exec(*admin, "CREATE TABLE T(N NUMBER)"); }), 1031);
    // A file named without a folder lies beside the PDB's file, and goes with it.
    exec(*s, "ALTER SESSION SET CONTAINER = PDB1");
    exec(*s, "CREATE TABLESPACE PDB_OWN DATAFILE 'pdb_own01.dbf' SIZE 1M");
    exec(*s, "ALTER SESSION SET CONTAINER = CDB$ROOT");
    const QString ownFile = pdbFolder() + QStringLiteral("/pdb_own01.dbf");
    // 1M is 1024 * 1024 = 1048576 bytes, and the file has its full size from the start.
    EXPECT_EQ(QFileInfo(ownFile).size(), 1048576);
    // The session is back in the root, so the PDB's file is found through the CDB view.
    EXPECT_EQ(value(*s, "SELECT BYTES FROM CDB_DATA_FILES WHERE FILE_NAME = :1", { ownFile }), "1048576");

    // Closing ends the PDB's sessions; an open PDB is not dropped.
    EXPECT_EQ(oraCode([&] { exec(*s, "DROP PLUGGABLE DATABASE PDB1 INCLUDING DATAFILES"); }), 65025);
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 CLOSE IMMEDIATE");
    EXPECT_EQ(value(*s, "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB1'"), "MOUNTED");
    // The administrator's session was cut off by the close and learns of it at its next statement,
    // as error 28.
    EXPECT_EQ(oraCode([&] { value(*admin, "SELECT 1 FROM DUAL"); }), 28);
    // The clause removes the PDB's own database file and the tablespace file added later.
    exec(*s, "DROP PLUGGABLE DATABASE PDB1 INCLUDING DATAFILES");
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM V$PDBS WHERE NAME = 'PDB1'"), "0");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(ownFile));
    // nor the folders its instance made: the creation folder is left as empty as it was found
    EXPECT_EQ(QDir(pdbFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(PluggableDatabaseTest, TheDefaultTablespaceNamedAtCreationIsMadeInTheNewPdb)
{
    auto s = sys();
    // What the creation window sends when a default tablespace is given; the seed has no USERS of its own.
    exec(*s,
        "CREATE PLUGGABLE DATABASE \"KLS_PDB\" ADMIN USER \"KLS_PDBADM\" IDENTIFIED BY \"KlsPdb1\" DEFAULT "
        "TABLESPACE \"USERS\"");
    // PDB1 is the counterpart without the clause, to show that USERS comes from the clause and not
    // from the seed.
    exec(*s, kCreatePdb1);
    exec(*s, "ALTER PLUGGABLE DATABASE ALL OPEN");
    exec(*s, "ALTER SESSION SET CONTAINER = KLS_PDB");
    EXPECT_EQ(rows(*s, "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1"),
        (QList<QStringList> { { "SYSAUX" }, { "SYSTEM" }, { "TEMP" }, { "UNDOTBS1" }, { "USERS" } }));
    EXPECT_EQ(value(*s, "SELECT DEFAULT_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'KLS_PDBADM'"), "USERS");
    EXPECT_EQ(value(*s,
                  "SELECT PROPERTY_VALUE FROM DATABASE_PROPERTIES WHERE PROPERTY_NAME = "
                  "'DEFAULT_PERMANENT_TABLESPACE'"),
        "USERS");
    // The clause sets the default of the whole PDB, so a user created afterwards gets USERS too,
    // not just the administrator.
    exec(*s, "CREATE USER LATER IDENTIFIED BY Later1");
    EXPECT_EQ(value(*s, "SELECT DEFAULT_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'LATER'"), "USERS");
    // A PDB created without the clause keeps its objects in SYSTEM.
    exec(*s, "ALTER SESSION SET CONTAINER = PDB1");
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'USERS'"), "0");
    // The same user name is free here because each PDB has its own users.
    exec(*s, "CREATE USER LATER IDENTIFIED BY Later1");
    EXPECT_EQ(value(*s, "SELECT DEFAULT_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'LATER'"), "SYSTEM");
    // It is cloned, unplugged and dropped like any other.
    exec(*s, "ALTER SESSION SET CONTAINER = CDB$ROOT");
    // The source has to be open to be cloned, and here it is open read write. The clone itself
    // still needs opening.
    exec(*s, "CREATE PLUGGABLE DATABASE KLS_CLONE FROM KLS_PDB");
    exec(*s, "ALTER PLUGGABLE DATABASE KLS_CLONE OPEN");
    exec(*s, "ALTER SESSION SET CONTAINER = KLS_CLONE");
    // The count shows that the clone took over the added tablespace.
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'USERS'"), "1");
    exec(*s, "ALTER SESSION SET CONTAINER = CDB$ROOT");
    // Closing them all comes first, since an open PDB cannot be dropped.
    exec(*s, "ALTER PLUGGABLE DATABASE ALL CLOSE IMMEDIATE");
    for (const char* name : { "KLS_CLONE", "KLS_PDB", "PDB1" })
        exec(*s, QStringLiteral("DROP PLUGGABLE DATABASE %1 INCLUDING DATAFILES").arg(QLatin1String(name)));
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM V$PDBS WHERE CON_ID > 2"), "0");
}

TEST_F(PluggableDatabaseTest, RefusedStatementsGiveOraclesErrors)
{
    auto s = sys();
    exec(*s, kCreatePdb1);
    auto scott = logon("SCOTT", "tiger");
    // PDB1 stays mounted throughout these cases, and several codes depend on it: closing it again
    // gives 65020, cloning it 65036 and moving into it 1109. Opening it earlier would change those
    // results.
    const struct
    {
        const char* sql;
        int code;
    } cases[] = {
        { kCreatePdb1, 65012 },
        { "CREATE PLUGGABLE DATABASE PDB$SEED ADMIN USER A IDENTIFIED BY B", 65012 },
        { "ALTER PLUGGABLE DATABASE NOSUCH OPEN", 65011 },
        { "ALTER PLUGGABLE DATABASE PDB1 CLOSE", 65020 },
        { "CREATE PLUGGABLE DATABASE PDB2 FROM PDB1", 65036 },
        { "CREATE PLUGGABLE DATABASE PDB2 FROM PDB1@LINK1", 3001 },
        { "ALTER SESSION SET CONTAINER = PDB1", 1109 },
        { "ALTER SESSION SET CONTAINER = NOSUCH", 65011 },
        { "ALTER SESSION SET DB_CREATE_FILE_DEST = '/no/such/folder'", 2097 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*s, c.sql); }), c.code) << c.sql;
    // With the PDB open, a second OPEN is refused, and SCOTT's two statements fail for lack of
    // privilege rather than because of the PDB's state.
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN");
    EXPECT_EQ(oraCode([&] { exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN"); }), 65019);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER PLUGGABLE DATABASE PDB1 CLOSE"); }), 1031);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER SESSION SET CONTAINER = PDB1"); }), 1031);
    // The DBA role holds CREATE PLUGGABLE DATABASE, as in a stock database.
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SESSION_PRIVS WHERE PRIVILEGE = 'CREATE PLUGGABLE DATABASE'"), "1");
    exec(*s, "ALTER SESSION SET CONTAINER = PDB1");
    // PDBs are created from the root, so even SYS is refused while inside one.
    EXPECT_EQ(oraCode([&] { exec(*s, "CREATE PLUGGABLE DATABASE PDB3 ADMIN USER A IDENTIFIED BY B"); }), 65040);
}

TEST_F(PluggableDatabaseTest, TheSessionMovesBetweenContainersAndAReadOnlyPdbTakesNoChange)
{
    auto s = sys();
    exec(*s, kCreatePdb1);
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN");
    exec(*s, "ALTER SESSION SET CONTAINER = PDB1");
    EXPECT_EQ(value(*s, "SELECT SYS_CONTEXT('USERENV', 'CON_ID') FROM DUAL"), "3");
    // The connection window's test: a container database whose own container is a PDB, which alone it sees.
    EXPECT_EQ(rows(*s, "SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID"),
        (QList<QStringList> { { "YES", "PDB1" } }));
    // Seen from inside a PDB the view shows that PDB alone, without the seed.
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM V$PDBS"), "1");
    exec(*s, "CREATE TABLE PDB_ONLY(N NUMBER)");
    // The insert leaves a transaction open, which the refused move below depends on.
    exec(*s, "INSERT INTO PDB_ONLY VALUES (1)");
    // A transaction keeps the session where it is.
    EXPECT_EQ(oraCode([&] { exec(*s, "ALTER SESSION SET CONTAINER = CDB$ROOT"); }), 65023);
    exec(*s, "COMMIT");
    exec(*s, "ALTER SESSION SET CONTAINER = CDB$ROOT");
    // Back in the root, the PDB's table is unknown and the root's own data is as it was.
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM DBA_TABLES WHERE TABLE_NAME = 'PDB_ONLY'"), "0");
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM SCOTT.EMP"), "14");

    // FORCE is needed because PDB1 is already open: a plain OPEN would fail with 65019.
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY FORCE");
    EXPECT_EQ(value(*s, "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB1'"), "READ ONLY");
    exec(*s, "ALTER SESSION SET CONTAINER = PDB1");
    // The committed row survives the reopening and can be read; the insert after it fails with
    // 16000.
    EXPECT_EQ(value(*s, "SELECT N FROM PDB_ONLY"), "1");
    EXPECT_EQ(oraCode([&] { exec(*s, "INSERT INTO PDB_ONLY VALUES (2)"); }), 16000);
}

TEST_F(PluggableDatabaseTest, AClonePlacedByFileNameConvertAndItsFilesInTheContainerViews)
{
    auto s = sys();
    // The folder must exist before the parameter is set, because a missing one is refused with
    // 2097.
    QDir().mkpath(m_dir->path() + QStringLiteral("/dest"));
    // This moves new PDB files from the usual folder to dest, as PDB1's path below shows.
    exec(*s, QStringLiteral("ALTER SESSION SET DB_CREATE_FILE_DEST = '%1/dest'").arg(m_dir->path()));
    EXPECT_EQ(value(*s, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_create_file_dest'"),
        m_dir->path() + QStringLiteral("/dest"));
    exec(*s, kCreatePdb1);
    // A mounted PDB cannot be cloned; read only is enough for a source.
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY");
    const QString seedSystem = value(*s,
        "SELECT FILE_NAME FROM CDB_DATA_FILES F JOIN V$PDBS P ON P.CON_ID = F.CON_ID WHERE P.NAME = 'PDB$SEED' AND "
        "TABLESPACE_NAME = 'SYSTEM'");
    // The first tablespaces of a container keep their segments in its own database file.
    EXPECT_EQ(seedSystem, m_dir->path() + QStringLiteral("/KLDEMO_pdbseed.db"));
    EXPECT_EQ(value(*s, "SELECT FILE_NAME FROM CDB_DATA_FILES WHERE CON_ID = 3 AND TABLESPACE_NAME = 'SYSTEM'"),
        m_dir->path() + QStringLiteral("/dest/PDB1.db"));

    // The pattern '/PDB1/' does not occur in the source path, which ends in /dest/PDB1.db with a
    // dot after the name. The clone's file therefore stays in dest and is named after the new PDB.
    exec(*s, "CREATE PLUGGABLE DATABASE PDB2 FROM PDB1 FILE_NAME_CONVERT = ('/PDB1/', '/PDB2_FILES/')");
    EXPECT_TRUE(QFileInfo::exists(m_dir->path() + QStringLiteral("/dest/PDB2.db")));
    // A mounted PDB's files are in the file views of the instance, not in the dictionary's.
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM CDB_DATA_FILES WHERE CON_ID = 4"), "0");
    EXPECT_EQ(value(*s, "SELECT NAME FROM V$DATAFILE WHERE CON_ID = 4 AND FILE# = 1"),
        m_dir->path() + QStringLiteral("/dest/PDB2.db"));
    EXPECT_EQ(value(*s, "SELECT TABLESPACE_NAME FROM V$DATAFILE_HEADER WHERE CON_ID = 4 AND FILE# = 1"), "SYSTEM");
    exec(*s, "ALTER PLUGGABLE DATABASE PDB2 OPEN");
    // Once PDB2 is open, the dictionary's view lists as many files as the instance's view, where
    // it had listed none before.
    EXPECT_EQ(value(*s, "SELECT COUNT(*) FROM CDB_DATA_FILES WHERE CON_ID = 4"),
        value(*s, "SELECT COUNT(*) FROM V$DATAFILE WHERE CON_ID = 4"));
    // The clone has the source's administrator.
    auto admin = logonTo("PDB2", "PDBADM", "Secret1");
    EXPECT_EQ(value(*admin, "SELECT SYS_CONTEXT('USERENV', 'CON_NAME') FROM DUAL"), "PDB2");
}

TEST_F(PluggableDatabaseTest, AnUnpluggedPdbIsPluggedInAgainFromItsManifest)
{
    auto s = sys();
    exec(*s, kCreatePdb1);
    // The GUID is noted now to prove later that the plugged-in PDB is the same database under
    // another name.
    const QString guid = value(*s, "SELECT RAWTOHEX(GUID) FROM V$PDBS WHERE NAME = 'PDB1'");
    // The manifest has not been written yet, so there is nothing to plug in.
    EXPECT_EQ(oraCode([&] { exec(*s, "CREATE PLUGGABLE DATABASE PDB1B USING 'PDB1.xml'"); }), 1122);
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 UNPLUG INTO 'PDB1.xml'");
    EXPECT_EQ(value(*s, "SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB1'"), "UNPLUGGED");
    // An unplugged PDB cannot be opened again; it has to be dropped before its files are used
    // anew.
    EXPECT_EQ(oraCode([&] { exec(*s, "ALTER PLUGGABLE DATABASE PDB1 OPEN"); }), 65036);
    // The file must outlive the drop because NOCOPY below takes it over where it lies.
    exec(*s, "DROP PLUGGABLE DATABASE PDB1 KEEP DATAFILES");
    EXPECT_TRUE(QFileInfo::exists(pdbFolder() + QStringLiteral("/PDB1.db")));
    exec(*s, "CREATE PLUGGABLE DATABASE PDB1B USING 'PDB1.xml' NOCOPY");
    // The name changed from PDB1 to PDB1B, but the identity came from the manifest.
    EXPECT_EQ(value(*s, "SELECT RAWTOHEX(GUID) FROM V$PDBS WHERE NAME = 'PDB1B'"), guid);
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1B OPEN");
    EXPECT_EQ(
        value(*logonTo("PDB1B", "PDBADM", "Secret1"), "SELECT SYS_CONTEXT('USERENV', 'CON_NAME') FROM DUAL"), "PDB1B");
    // Saving records the mode the PDB is in at this moment, which is OPEN.
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1B SAVE STATE");
    EXPECT_EQ(
        rows(*s, "SELECT CON_NAME, STATE FROM DBA_PDB_SAVED_STATES"), (QList<QStringList> { { "PDB1B", "OPEN" } }));
}

// A database of an earlier version kept the log's sequence and the PDBs' open modes with its data: they carry over to
// the instance, which keeps them from then on.
TEST_F(PluggableDatabaseTest, AnEarlierDatabasesLogSequenceAndOpenModesCarryOverToItsInstance)
{
    // the first logon makes the instance file, which then loses the tables an earlier version did not have
    value(*sys(), "SELECT 1 FROM DUAL");
    // Runs SQL on a database file through SQLite itself, past the engine. The file is opened
    // without the create flag, so a wrong path fails instead of making an empty database. ASSERT
    // leaves just this lambda, not the test. sqlite3_exec takes several statements in one string,
    // and its message has to be released with sqlite3_free, which accepts null.
    const auto rewrite = [](const QString& file, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close_v2(db);
    };
    // Puts the data file into the earlier shape: the open mode, restriction and open time are
    // columns of KL$PDBS, the log sequence 7 is an entry in KL$META, and the catalog version is 1.
    // The first session is already gone, as it was a temporary.
    rewrite(demoFile(),
        "ALTER TABLE KL$PDBS ADD COLUMN OPEN_MODE TEXT NOT NULL DEFAULT 'MOUNTED'; ALTER TABLE KL$PDBS ADD COLUMN "
        "RESTRICTED TEXT NOT NULL DEFAULT 'NO'; ALTER TABLE KL$PDBS ADD COLUMN OPEN_TIME TEXT; INSERT INTO "
        "KL$PDBS(CON_ID, NAME, DBID, GUID, FILE, STATUS, OPEN_MODE, RESTRICTED, OPEN_TIME) VALUES (3, 'PDB1', 1, "
        "x'01', 'PDB1.db', 'NORMAL', 'READ ONLY', 'YES', '2026-01-02 03:04:05'); DROP TABLE KL$PDB_MODES; DROP TABLE "
        "KL$REDO_LOG; INSERT INTO KL$META(NAME, VALUE) VALUES ('LOG_SEQUENCE', '7'); UPDATE KL$META SET VALUE = '1' "
        "WHERE NAME = 'CATALOG_VERSION'");
    // The instance file loses both tables as well, so the values checked below can come from
    // nowhere but the data file.
    rewrite(platform::db::embedded::SessionDirectory::folderOf(demoFile()) + "/instance.db",
        "DROP TABLE KL$PDB_MODES; DROP TABLE KL$REDO_LOG");

    // This logon meets the old shape and has to carry the values over.
    auto s = sys();
    EXPECT_EQ(
        rows(*s, "SELECT OPEN_MODE, RESTRICTED, TO_CHAR(OPEN_TIME, 'YYYY-MM-DD') FROM V$PDBS WHERE NAME = 'PDB1'"),
        (QList<QStringList> { { "READ ONLY", "YES", "2026-01-02" } }));
    EXPECT_EQ(value(*s, "SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'"), "7");
    // The switch moves the sequence from 7 to 8, and the close turns READ ONLY into MOUNTED.
    // Reading both back shows that later changes hold and the old values do not return.
    exec(*s, "ALTER SYSTEM SWITCH LOGFILE");
    exec(*s, "ALTER PLUGGABLE DATABASE PDB1 CLOSE");
    EXPECT_EQ(value(*s, "SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'"), "8");
    EXPECT_EQ(rows(*s, "SELECT OPEN_MODE, STATUS FROM V$PDBS JOIN DBA_PDBS ON PDB_NAME = NAME WHERE NAME = 'PDB1'"),
        (QList<QStringList> { { "MOUNTED", "NORMAL" } }));
}
