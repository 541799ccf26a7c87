#include "embeddedfixture.h"

#include "platform/db/arraydml.h"
#include "platform/db/embedded/storage/spacelimit.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <mutex>
#include <set>

using namespace platform::db;

namespace {

// The SQLite connections the engine has open, each known from its opening to its closing, so that a test can stop
// their file from growing as a full disk does.
class OpenConnections
{
public:
    OpenConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OpenConnections::opened)); }
    ~OpenConnections() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&OpenConnections::opened)); }

    // Each connection's file may grow no further than its pages now (0), or again as far as SQLite allows.
    static void limitGrowth(bool limited)
    {
        const std::lock_guard lock(mutex());
        for (sqlite3* db : open())
            sqlite3_exec(db, limited ? "PRAGMA max_page_count = 1" : "PRAGMA max_page_count = 4294967294", nullptr,
                nullptr, nullptr);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::set<sqlite3*>& open()
    {
        static std::set<sqlite3*> connections;
        return connections;
    }
    static void closed(void* db)
    {
        const std::lock_guard lock(mutex());
        open().erase(static_cast<sqlite3*>(db));
    }
    // A function of no use but its destructor, which SQLite calls as the connection closes.
    static void unused(sqlite3_context*, int, sqlite3_value**) { }
    static int opened(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        {
            const std::lock_guard lock(mutex());
            open().insert(db);
        }
        sqlite3_create_function_v2(
            db, "KL_TEST_OPEN_CONNECTION", 0, SQLITE_UTF8, db, &OpenConnections::unused, nullptr, nullptr, &closed);
        return SQLITE_OK;
    }
};

// A file system whose writes to the log fail while `failing` is set, as a disk with an I/O error does: the default
// file system of the program, passing everything else to the one it replaces.
class FailingLogFileSystem
{
public:
    FailingLogFileSystem()
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "kl-failing-log";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &FailingLogFileSystem::openFile;
        sqlite3_vfs_register(&m_vfs, 1);
        self() = this;
    }
    ~FailingLogFileSystem()
    {
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
        self() = nullptr;
    }
    static inline std::atomic<bool> failing { false };

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file* real;
        bool log;
    };
    static FailingLogFileSystem*& self()
    {
        static FailingLogFileSystem* instance = nullptr;
        return instance;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* system = static_cast<FailingLogFileSystem*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->log = (flags & SQLITE_OPEN_WAL) != 0;
        file->base.pMethods = nullptr;
        const int rc = system->m_real->xOpen(system->m_real, name, file->real, flags, outFlags);
        if (file->real->pMethods) {
            system->m_methods = *file->real->pMethods;
            system->m_realMethods = file->real->pMethods;
            system->m_methods.xWrite = &FailingLogFileSystem::write;
            system->m_methods.xClose = &FailingLogFileSystem::close;
            system->m_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
                return real(f)->pMethods->xRead(real(f), b, n, o);
            };
            system->m_methods.xTruncate
                = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
            system->m_methods.xSync
                = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
            system->m_methods.xFileSize
                = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
            system->m_methods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
            system->m_methods.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
            system->m_methods.xCheckReservedLock
                = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
            system->m_methods.xFileControl
                = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
            system->m_methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
            system->m_methods.xDeviceCharacteristics
                = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
            system->m_methods.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
                return real(f)->pMethods->xShmMap(real(f), p, s, e, m);
            };
            system->m_methods.xShmLock
                = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
            system->m_methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            system->m_methods.xShmUnmap
                = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
            system->m_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), o, n, p);
            };
            system->m_methods.xUnfetch
                = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
            file->base.pMethods = &system->m_methods;
        }
        return rc;
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        if (reinterpret_cast<File*>(f)->log && failing)
            return SQLITE_IOERR_WRITE;
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }
    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }

    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs {};
    sqlite3_io_methods m_methods {};
    const sqlite3_io_methods* m_realMethods = nullptr;
};

class StorageFaultTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        m_scott = logon("SCOTT", "tiger");
        exec(
            *m_scott, "CREATE TABLE FULL_T (N NUMBER, S VARCHAR2(4000), S2 VARCHAR2(4000), S3 VARCHAR2(4000), C CLOB)");
    }
    void TearDown() override
    {
        OpenConnections::limitGrowth(false);
        m_scott.reset();
        EmbeddedTest::TearDown();
    }
    QString keptRows() { return value(*m_scott, "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY N) FROM FULL_T"); }

    OpenConnections m_connections;
    FailingLogFileSystem m_failingLog;
    std::unique_ptr<Connection> m_scott;
};

} // namespace

// A statement that finds no room to grow fails alone with the error of a tablespace that cannot extend, naming the
// table; the transaction's earlier row stays and commits.
TEST_F(StorageFaultTest, AStatementOnAFullDiskFailsAloneNamingItsTable)
{
    const QString wide = QString(4000, u'x');
    const QString lob = QString(200000, u'c');
    const QList<QPair<QString, std::function<void()>>> statements = {
        { "INSERT of literals",
            [&] {
                exec(*m_scott,
                    QStringLiteral("INSERT INTO FULL_T (N, S, S2, S3) VALUES (2, '%1', '%1', '%1')").arg(wide));
            } },
        { "INSERT with binds",
            [&] {
                exec(*m_scott, "INSERT INTO FULL_T (N, C) VALUES (:N, :C)", { 2, lob });
            } },
        { "INSERT of a query",
            [&] {
                exec(*m_scott,
                    "INSERT INTO FULL_T (N, S) SELECT LEVEL + 1, RPAD('y', 4000, 'y') FROM DUAL CONNECT BY LEVEL <= "
                    "50");
            } },
        { "UPDATE", [&] { exec(*m_scott, "UPDATE FULL_T SET C = :C", { lob }); } },
        { "PL/SQL block",
            [&] {
                exec(*m_scott,
                    "BEGIN FOR I IN 2 .. 50 LOOP INSERT INTO FULL_T (N, S) VALUES (I, RPAD('z', 4000, 'z')); END LOOP; "
                    "END;");
            } },
        { "array INSERT",
            [&] {
                ArrayDml insert(*m_scott, "INSERT INTO FULL_T (N, C) VALUES (:N, :C)");
                for (int n = 2; n <= 5; ++n)
                    insert.addRow({ n, lob });
                const ArrayResult result = insert.run();
                EXPECT_EQ(result.rowsAffected, 0);
                ASSERT_EQ(result.errors.size(), 4u);
                throw DatabaseError(result.errors.back().code, result.errors.back().message);
            } },
    };
    for (const auto& [name, statement] : statements) {
        SCOPED_TRACE(name.toStdString());
        exec(*m_scott, "INSERT INTO FULL_T (N, S) VALUES (1, 'kept')");
        OpenConnections::limitGrowth(true);
        const QString error = errorText(statement);
        OpenConnections::limitGrowth(false);
        EXPECT_TRUE(error.startsWith("ORA-01653: unable to extend table SCOTT.FULL_T by 8 in tablespace USERS"))
            << error.toStdString();
        EXPECT_FALSE(error.contains("ORA-02091")) << error.toStdString();
        EXPECT_TRUE(m_scott->inTransaction());
        m_scott->commit();
        EXPECT_EQ(keptRows(), "1");
        exec(*m_scott, "DELETE FROM FULL_T");
        m_scott->commit();
    }
}

// A disk with little room left stops the statement that would fill it at the page limit kept from its free space,
// before the log has no room: the statement fails alone, and once space is freed the transaction commits.
TEST_F(StorageFaultTest, ADiskNearlyFullStopsTheStatementBeforeTheLogHasNoRoom)
{
    using platform::db::embedded::SpaceLimit;
    SpaceLimit::pretendFreeBytes(256 * 1024);
    const auto freed = qScopeGuard([] { SpaceLimit::pretendFreeBytes(std::nullopt); });
    exec(*m_scott, "INSERT INTO FULL_T (N, S) VALUES (1, 'kept')");
    exec(*m_scott, "UPDATE FULL_T SET S = 'kept too' WHERE N = 1");
    const QString error
        = errorText([&] { exec(*m_scott, "INSERT INTO FULL_T (N, C) VALUES (2, :C)", { QString(200000, u'c') }); });
    EXPECT_TRUE(error.startsWith("ORA-01653: unable to extend table SCOTT.FULL_T by 8 in tablespace USERS"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("ORA-02091")) << error.toStdString();
    ASSERT_TRUE(m_scott->inTransaction());
    SpaceLimit::pretendFreeBytes(std::nullopt);
    m_scott->commit();
    EXPECT_EQ(rows(*m_scott, "SELECT N, S FROM FULL_T"), QList<QStringList>({ { "1", "kept too" } }));
}

// Another program's file that fills the disk while a transaction is open stops the transaction's next statement at the
// page limit, before the log has no room, and its COMMIT before the log writes: each fails alone, and the earlier rows
// commit once space is freed.
TEST_F(StorageFaultTest, ADiskFilledDuringATransactionStopsOnlyTheNextStatement)
{
    using platform::db::embedded::SpaceLimit;
    const auto freed = qScopeGuard([] { SpaceLimit::pretendFreeBytes(std::nullopt); });
    for (int n = 1; n <= 10; ++n)
        exec(*m_scott, "INSERT INTO FULL_T (N, S) VALUES (:N, 'kept')", { n });
    SpaceLimit::pretendFreeBytes(0);
    const QString error
        = errorText([&] { exec(*m_scott, "INSERT INTO FULL_T (N, C) VALUES (11, :C)", { QString(200000, u'c') }); });
    EXPECT_TRUE(error.startsWith("ORA-01653: unable to extend table SCOTT.FULL_T by 8 in tablespace USERS"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("ORA-02091")) << error.toStdString();
    ASSERT_TRUE(m_scott->inTransaction());
    // A COMMIT on the full disk fails the same way and keeps the transaction.
    const QString commitError = errorText([&] { m_scott->commit(); });
    EXPECT_TRUE(commitError.startsWith("ORA-01653: unable to extend table SCOTT.FULL_T by 8 in tablespace USERS"))
        << commitError.toStdString();
    ASSERT_TRUE(m_scott->inTransaction());
    SpaceLimit::pretendFreeBytes(std::nullopt);
    m_scott->commit();
    EXPECT_EQ(value(*m_scott, "SELECT COUNT(*) FROM FULL_T WHERE S = 'kept'"), "10");
}

TEST_F(StorageFaultTest, DdlOnAFullDiskNamesTheSegmentItMakes)
{
    exec(*m_scott, "INSERT INTO FULL_T (N, S) SELECT LEVEL + 1, RPAD('y', 4000, 'y') FROM DUAL CONNECT BY LEVEL <= 50");
    m_scott->commit();
    const QList<QPair<QString, QString>> cases = {
        { "CREATE INDEX FULL_I ON FULL_T (S)",
            "ORA-01654: unable to extend index SCOTT.FULL_I by 8 in tablespace USERS" },
        { "CREATE TABLE FULL_COPY AS SELECT * FROM FULL_T",
            "ORA-01653: unable to extend table SCOTT.FULL_COPY by 8 in tablespace USERS" },
    };
    for (const auto& [statement, expected] : cases) {
        const QString sql = statement;
        OpenConnections::limitGrowth(true);
        EXPECT_EQ(errorText([&] { exec(*m_scott, sql); }), expected) << sql.toStdString();
        OpenConnections::limitGrowth(false);
    }
    EXPECT_EQ(value(*m_scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('FULL_I', 'FULL_COPY')"), "0");
}

// A LOB written through its locator that finds no room names its own segment, not the table or the dictionary.
TEST_F(StorageFaultTest, ALobWrittenThroughItsLocatorNamesItsSegment)
{
    exec(*m_scott, "INSERT INTO FULL_T (N, S, C) VALUES (1, 'kept', EMPTY_CLOB())");
    const QString segment = value(*m_scott, "SELECT SEGMENT_NAME FROM USER_LOBS WHERE TABLE_NAME = 'FULL_T'");
    ASSERT_TRUE(segment.startsWith("SYS_LOB")) << segment.toStdString();
    OpenConnections::limitGrowth(true);
    const QString error = errorText([&] {
        exec(*m_scott,
            "DECLARE L CLOB; BEGIN SELECT C INTO L FROM FULL_T WHERE N = 1 FOR UPDATE; FOR I IN 1 .. 20 LOOP "
            "DBMS_LOB.WRITEAPPEND(L, 10000, RPAD('c', 10000, 'c')); END LOOP; COMMIT; END;");
    });
    OpenConnections::limitGrowth(false);
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("ORA-01691: unable to extend lob segment SCOTT.%1 by 8 in tablespace USERS").arg(segment)))
        << error.toStdString();
}

// Where the storage has undone the whole transaction with the statement, the statement's error says so at once, the
// next COMMIT has nothing to commit, and the session goes on.
TEST_F(StorageFaultTest, AStatementThatLostTheTransactionSaysSo)
{
    auto session = logon("SCOTT", "tiger");
    exec(*session, "INSERT INTO FULL_T (N, S) VALUES (1, 'kept')");
    session->commit();
    exec(*session, "INSERT INTO FULL_T (N, S) VALUES (2, 'lost')");
    FailingLogFileSystem::failing = true;
    // More rows than the page cache holds, so that SQLite writes pages to the log before the commit.
    const QString error = errorText([&] {
        exec(*session,
            "INSERT INTO FULL_T (N, S) SELECT LEVEL + 2, RPAD('y', 4000, 'y') FROM DUAL CONNECT BY LEVEL <= 3000");
    });
    FailingLogFileSystem::failing = false;
    EXPECT_EQ(error, "ORA-27072: File I/O error\nORA-02091: transaction rolled back");
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(oraCode([&] { session->commit(); }), 0);
    EXPECT_EQ(keptRows(), "1");
    exec(*session, "INSERT INTO FULL_T (N, S) VALUES (3, 'after')");
    session->commit();
    EXPECT_EQ(keptRows(), "1,3");
}
