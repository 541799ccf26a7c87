// Figures of the data-access layer on the embedded database: fetch speed against raw SQLite, logon time,
// translation time of the object-list statements and the object listings over a schema of 10,000 objects; a
// script of single-row INSERTs against raw SQLite, CONNECT BY over a million rows and what enforcing constraints
// adds to an INSERT ... SELECT.
// Building that database takes minutes; with KL_BENCH_DB_FOLDER set, it is built once in that folder and reused by
// later runs.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace platform::db;

namespace {

constexpr int kFetchRows = 1000000;
constexpr int kListedObjects = 10000;

QString folder()
{
    static QTemporaryDir dir;
    static const QString kept = qEnvironmentVariable("KL_BENCH_DB_FOLDER");
    return kept.isEmpty() ? dir.path() : kept;
}

QStringList logonLines(const QString& user, const QString& password)
{
    return { "User_Name=" + user, "Password=" + password, "Database=KLDEMO" };
}

// The demo database with a table of a million rows and a schema of 10,000 objects, built once.
void prepareDatabase()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    embedded::ServiceDirectory::setFolder(folder());
    const QString builtMark = folder() + "/built";
    if (QFile::exists(builtMark))
        return;
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(folder() + "/KLDEMO.db" + suffix);
    Connection admin(logonLines("KLADMIN", "kladmin"));
    admin.open();
    Query q(&admin);
    for (const char* sql :
        { "CREATE TABLE SCOTT.BIG (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER(12,2), "
          "CREATED DATE, NOTE VARCHAR2(60))",
            "CREATE USER MANY IDENTIFIED BY many", "GRANT CONNECT, RESOURCE TO MANY" }) {
        q.setSql(QString::fromLatin1(sql));
        q.execSql();
    }
    for (int i = 0; i < kListedObjects; ++i) {
        q.setSql(i % 4 == 0 ? QStringLiteral("CREATE TABLE MANY.T%1 (ID NUMBER PRIMARY KEY, TEXT VARCHAR2(10))").arg(i)
                            : QStringLiteral("CREATE SEQUENCE MANY.S%1").arg(i));
        q.execSql();
    }
    admin.close();
    // The rows go in through SQLite directly: building them is not what is measured.
    sqlite3* db = nullptr;
    sqlite3_open((folder() + "/KLDEMO.db").toUtf8().constData(), &db);
    const QString fill = QStringLiteral(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) INSERT INTO \"SCOTT.BIG\" "
        "SELECT I, 'name ' || I, I * 1.25, '2024-01-01 12:00:00', 'a note of moderate length ' || I FROM N")
                             .arg(kFetchRows);
    sqlite3_exec(db, fill.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile mark(builtMark);
    mark.open(QIODevice::WriteOnly);
}

void fetchThroughLayer(benchmark::State& state)
{
    prepareDatabase();
    Connection c(logonLines("SCOTT", "tiger"));
    c.open();
    for (auto _ : state) {
        Query q(&c);
        q.setUnidirectional(true);
        q.setSql("SELECT ID, NAME, AMOUNT, CREATED, NOTE FROM BIG");
        q.open();
        qint64 sum = 0;
        while (!q.eof()) {
            for (int i = 0; i < 5; ++i)
                sum += q.field(i).isNull() ? 0 : 1;
            q.next();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

void fetchThroughRawSqlite(benchmark::State& state)
{
    prepareDatabase();
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder() + "/KLDEMO.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, NAME, AMOUNT, CREATED, NOTE FROM \"SCOTT.BIG\"", -1, &s, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int64(s, 0);
            sum += sqlite3_column_bytes(s, 1);
            sum += qint64(sqlite3_column_double(s, 2));
            sum += sqlite3_column_bytes(s, 3);
            sum += sqlite3_column_bytes(s, 4);
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

// A logon while another session keeps the database open, as a second connection window does.
void logonToDemo(benchmark::State& state)
{
    prepareDatabase();
    Connection keepOpen(logonLines("SCOTT", "tiger"));
    keepOpen.open();
    for (auto _ : state) {
        Connection c(logonLines("SCOTT", "tiger"));
        c.open();
        c.close();
    }
}

// The first logon of the program: the database file is checked and opened, and the session reads its schema.
void firstLogonToDemo(benchmark::State& state)
{
    prepareDatabase();
    for (auto _ : state) {
        Connection c(logonLines("SCOTT", "tiger"));
        c.open();
        c.close();
    }
}

// The object listings of the connection window on a 10g or later server, for the owner MANY and every name.
const QString kOwner = "LIKE 'MANY'";
const QString kName = "'%'";

// The object name (partitions as table.partition) and the later of the last DDL time and the
// object's TIMESTAMP column, for columns read through the alias prefix.
QString objectName(const QString& prefix)
{
    return prefix + "OBJECT_NAME || DECODE(" + prefix + "SUBOBJECT_NAME , NULL, NULL, '.' || " + prefix
        + "SUBOBJECT_NAME) OBJECT_NAME, ";
}

QString updateTime(const QString& prefix)
{
    return "GREATEST(" + prefix + "LAST_DDL_TIME, TO_DATE(DECODE(" + prefix
        + "TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(" + prefix + "LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), " + prefix
        + "TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))";
}

// The listing of every kind; with dba the DBA_ views, otherwise the ALL_ and USER_ views a plain user reads.
QString allKindsListing(bool dba)
{
    const QString c = kOwner;
    const QString n = kName;
    const QString bin = dba ? "DBA_RECYCLEBIN" : "USER_RECYCLEBIN";
    const QString binOwner = dba ? " AND B.OWNER " + c : QString(" ");
    return "SELECT A.OBJECT_TYPE, " + objectName("A.")
        + "A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, A.CREATED, " + updateTime("A.")
        + " , COALESCE(B.COMMENTS, '') , '' "
        + "FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME "
        + "WHERE A.OWNER " + c + " AND A.OBJECT_NAME LIKE " + n + " AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS "
        + "NOT NULL)\r\nAND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + bin + ") AND A.OBJECT_NAME NOT IN "
        + "(SELECT OBJECT_NAME FROM " + bin + ")) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> "
        + "'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME "
        + "FROM ALL_TAB_PARTITIONS A, " + bin + " B WHERE  A.TABLE_NAME = B.OBJECT_NAME" + binOwner
        + ")) OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
        + "ALL_TAB_SUBPARTITIONS A, " + bin + " B WHERE  A.TABLE_NAME = B.OBJECT_NAME" + binOwner + ")))"
        + "\r\nUNION ALL\r\nSELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED  , ''  , "
        + "'' FROM " + (dba ? "DBA_DB_LINKS" : "ALL_DB_LINKS") + " WHERE OWNER " + c + " AND DB_LINK LIKE" + n
        + "\r\nUNION ALL\r\nSELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, NEXT_DATE  , ''  "
        + ", '' FROM ALL_REFRESH WHERE ROWNER " + c + " AND RNAME LIKE" + n
        + "\r\nUNION ALL\r\nSELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', "
        + "C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER " + c + " AND C.CONSTRAINT_NAME LIKE" + n
        + " AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'";
}

// The TABLE detail listing of a 12.1.0.2 or later server.
QString tableDetailListing()
{
    return "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, "
           "B.AVG_ROW_LEN, B.BACKED_UP, B.INMEMORY, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = "
           "C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER "
        + kOwner + " AND B.TABLE_NAME LIKE" + kName + "\r\nAND B.DROPPED <> 'YES'";
}

// The general listing of one kind without its own statement.
QString sequenceListing()
{
    return "SELECT OBJECT_TYPE, " + objectName(QString())
        + "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, CREATED, " + updateTime(QString())
        + " FROM ALL_OBJECTS WHERE OWNER " + kOwner + " AND OBJECT_TYPE LIKE 'SEQUENCE' AND OBJECT_NAME LIKE" + kName;
}

// The general INDEX listing, with its recycle-bin conditions.
QString indexListing()
{
    return "SELECT OBJECT_TYPE, " + objectName(QString())
        + "OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, CREATED, " + updateTime(QString())
        + ", ' ' FROM ALL_OBJECTS WHERE OWNER " + kOwner + " AND OBJECT_TYPE LIKE 'INDEX' AND OBJECT_NAME LIKE" + kName
        + "\r\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND OBJECT_NAME NOT IN (SELECT "
          "OBJECT_NAME FROM DBA_RECYCLEBIN))";
}

void translateListing(benchmark::State& state, const QString& sql)
{
    prepareDatabase();
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder() + "/KLDEMO.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    embedded::Catalog catalog(db);
    embedded::SessionIdentity who;
    who.user = who.schema = "KLADMIN";
    who.grantees = { "KLADMIN", "PUBLIC", "DBA", "SELECT_CATALOG_ROLE" };
    who.systemPrivileges = { "SELECT ANY TABLE", "SELECT ANY DICTIONARY" };
    for (auto _ : state) {
        embedded::TokenStream in(sql, embedded::tokenize(sql));
        embedded::QueryParser parser(in);
        auto select = parser.parseSelect();
        embedded::Translator translator(catalog, who, sql);
        benchmark::DoNotOptimize(translator.translate(*select).sql);
    }
    sqlite3_close(db);
}

// Opens the listing and reads every field of every row as the object list does.
void runListing(
    benchmark::State& state, const QString& user, const QString& password, const QString& sql, int expectedRows)
{
    prepareDatabase();
    Connection c(logonLines(user, password));
    c.open();
    for (auto _ : state) {
        Query q(&c);
        q.setSql(sql);
        q.open();
        int rows = 0;
        qint64 characters = 0;
        for (; !q.eof(); q.next(), ++rows) {
            for (int i = 0; i < q.fieldCount(); ++i)
                characters += q.field(i).asString().size();
        }
        if (rows < expectedRows)
            state.SkipWithError("listing incomplete");
        benchmark::DoNotOptimize(characters);
    }
}

void listAllKinds(benchmark::State& state)
{
    runListing(state, "KLADMIN", "kladmin", allKindsListing(true), kListedObjects);
}

void listAllKindsAsOwner(benchmark::State& state)
{
    runListing(state, "MANY", "many", allKindsListing(false), kListedObjects);
}

void listTableDetails(benchmark::State& state)
{
    runListing(state, "KLADMIN", "kladmin", tableDetailListing(), kListedObjects / 4);
}

void listSequences(benchmark::State& state)
{
    runListing(state, "KLADMIN", "kladmin", sequenceListing(), kListedObjects * 3 / 4);
}

void listIndexes(benchmark::State& state)
{
    runListing(state, "KLADMIN", "kladmin", indexListing(), kListedObjects / 4);
}

constexpr int kScriptRows = 100000;

void execAll(Connection& c, const QStringList& statements, bool ignoreErrors = false)
{
    Query q(&c);
    for (const QString& sql : statements) {
        q.setSql(sql);
        try {
            q.execSql();
        } catch (const DatabaseError&) {
            if (!ignoreErrors)
                throw;
        }
    }
}

// A script of single-row INSERTs into a table with a primary key, a foreign key and a check, committed at the end.
void insertScriptThroughLayer(benchmark::State& state)
{
    prepareDatabase();
    Connection c(logonLines("SCOTT", "tiger"));
    c.open();
    for (auto _ : state) {
        state.PauseTiming();
        execAll(c, { "DROP TABLE SCRIPTED" }, true);
        execAll(c,
            { "CREATE TABLE SCRIPTED (ID NUMBER(10) PRIMARY KEY, DEPTNO NUMBER(2) REFERENCES DEPT, AMOUNT "
              "NUMBER(10,2) CHECK (AMOUNT >= 0), NOTE VARCHAR2(30))" });
        state.ResumeTiming();
        Query q(&c);
        for (int i = 0; i < kScriptRows; ++i) {
            q.setSql(QStringLiteral("INSERT INTO SCRIPTED VALUES (%1, %2, %3, 'row %1')")
                         .arg(i)
                         .arg(10 * (1 + i % 4))
                         .arg(i * 0.5));
            q.execSql();
        }
        c.commit();
    }
    state.SetItemsProcessed(state.iterations() * kScriptRows);
}

// The same rows and constraints through raw SQLite in one transaction, each statement prepared from its text.
void insertScriptThroughRawSqlite(benchmark::State& state)
{
    prepareDatabase();
    sqlite3* db = nullptr;
    sqlite3_open((folder() + "/KLDEMO.db").toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db,
            "DROP TABLE IF EXISTS RAW_SCRIPTED; CREATE TABLE RAW_SCRIPTED (ID NUMBER(10) PRIMARY KEY, DEPTNO "
            "NUMBER(2) REFERENCES \"SCOTT.DEPT\" (DEPTNO), AMOUNT NUMBER(10,2) CHECK (AMOUNT >= 0), NOTE "
            "VARCHAR2(30) CHECK (length(NOTE) <= 30))",
            nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kScriptRows; ++i) {
            const QByteArray sql = QStringLiteral("INSERT INTO RAW_SCRIPTED VALUES (%1, %2, %3, 'row %1')")
                                       .arg(i)
                                       .arg(10 * (1 + i % 4))
                                       .arg(i * 0.5)
                                       .toUtf8();
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kScriptRows);
}

void connectByMillionRows(benchmark::State& state)
{
    prepareDatabase();
    Connection c(logonLines("SCOTT", "tiger"));
    c.open();
    for (auto _ : state) {
        Query q(&c);
        q.setUnidirectional(true);
        q.setSql("SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 1000000");
        q.open();
        qint64 rows = 0;
        for (; !q.eof(); q.next())
            ++rows;
        if (rows != 1000000)
            state.SkipWithError("wrong row count");
    }
}

// INSERT ... SELECT of 100,000 rows into a table without constraints (arg 0) or with a primary key, a foreign key
// and a check (arg 1).
void insertSelect(benchmark::State& state)
{
    prepareDatabase();
    Connection c(logonLines("SCOTT", "tiger"));
    c.open();
    const bool constrained = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        execAll(c, { "DROP TABLE COPIED" }, true);
        execAll(c,
            { constrained
                    ? QStringLiteral("CREATE TABLE COPIED (ID NUMBER(10) PRIMARY KEY, DEPTNO NUMBER(2) REFERENCES "
                                     "DEPT, AMOUNT NUMBER(12,2) CHECK (AMOUNT >= 0), NOTE VARCHAR2(60))")
                    : QStringLiteral("CREATE TABLE COPIED (ID NUMBER(10), DEPTNO NUMBER(2), AMOUNT NUMBER(12,2), "
                                     "NOTE VARCHAR2(60))") });
        state.ResumeTiming();
        execAll(c,
            { QStringLiteral("INSERT INTO COPIED SELECT ID, MOD(ID, 4) * 10 + 10, AMOUNT, NOTE FROM BIG WHERE ID <= %1")
                    .arg(kScriptRows) });
        c.commit();
    }
    state.SetItemsProcessed(state.iterations() * kScriptRows);
}

} // namespace

BENCHMARK(insertScriptThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(insertScriptThroughRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(connectByMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(insertSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(fetchThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(fetchThroughRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(logonToDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(firstLogonToDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(translateListing, allKinds, allKindsListing(true))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(translateListing, tableDetails, tableDetailListing())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(translateListing, indexes, indexListing())->Unit(benchmark::kMicrosecond);
BENCHMARK(listAllKinds)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(listAllKindsAsOwner)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(listTableDetails)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(listSequences)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(listIndexes)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
