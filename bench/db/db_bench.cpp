// Figures of the data-access layer on the embedded database: fetch speed against raw SQLite, logon time,
// translation time of the object-list statements and the object listings over a schema of 10,000 objects; a
// script of single-row INSERTs against raw SQLite, CONNECT BY over a million rows and what enforcing constraints
// and writing a materialized view log add to an INSERT ... SELECT; SUM and AVG of fractions against whole numbers.
// Building that database takes minutes; with KL_BENCH_DB_FOLDER set, it is built once in that folder and reused by
// later runs.
#include "benchdatabase.h"
#include "connections/objectlisting.h"
#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace platform::db;
using bench::Logon;

namespace {

constexpr int kFetchRows = 1000000;
constexpr int kListedObjects = 10000;

// The demo database with a table of a million rows and a schema of 10,000 objects, built once.
void prepareDatabase()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), "built", [] {
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(bench::DatabaseFile() + suffix);
        bench::CreateBigTable(kFetchRows);
        bench::CreateManySchema(kListedObjects);
    });
}

// The demo database's file opened through SQLite directly.
sqlite3* openDatabaseFile(int flags)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(bench::DatabaseFile().toUtf8().constData(), &db, flags, nullptr);
    return db;
}

void fetchThroughLayer(benchmark::State& state)
{
    prepareDatabase();
    const auto c = Logon("SCOTT", "tiger");
    for (auto _ : state) {
        Query q(c.get());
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
    sqlite3* db = openDatabaseFile(SQLITE_OPEN_READONLY);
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
    const auto keepOpen = Logon("SCOTT", "tiger");
    for (auto _ : state)
        Logon("SCOTT", "tiger");
}

// The first logon of the program: the database file is checked and opened, and the session reads its schema.
void firstLogonToDemo(benchmark::State& state)
{
    prepareDatabase();
    for (auto _ : state)
        Logon("SCOTT", "tiger");
}

// The object list's statement for the owner MANY and every name on a 19c server, for one kind and its detail or
// general listing.
QString listingOfMany(const QString& kind, bool detail, bool dba)
{
    TObjectListingParams params;
    params.Kind = kind;
    params.Owner = QStringLiteral("MANY");
    params.DBVer = 190000;
    params.DBVerEx = 19000000;
    params.DBAMODE = dba;
    params.TreeData = detail;
    return BuildObjectListing(params).SQL;
}

QString allKindsListing(bool dba)
{
    return listingOfMany(QStringLiteral("%"), false, dba);
}

QString tableDetailListing()
{
    return listingOfMany(QStringLiteral("TABLE"), true, true);
}

QString sequenceListing()
{
    return listingOfMany(QStringLiteral("SEQUENCE"), false, true);
}

QString indexListing()
{
    return listingOfMany(QStringLiteral("INDEX"), false, true);
}

void translateListing(benchmark::State& state, const QString& sql)
{
    prepareDatabase();
    sqlite3* db = openDatabaseFile(SQLITE_OPEN_READONLY);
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
    const auto c = Logon(user, password);
    for (auto _ : state) {
        Query q(c.get());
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

// The table made anew while the timing pauses.
void recreateTable(benchmark::State& state, Connection& c, const QString& table, const QString& create)
{
    state.PauseTiming();
    bench::DropTable(c, table);
    bench::ExecAll(c, { create });
    state.ResumeTiming();
}

// A script of single-row INSERTs into a table with a primary key, a foreign key and a check, committed at the end.
void insertScriptThroughLayer(benchmark::State& state)
{
    prepareDatabase();
    const auto c = Logon("SCOTT", "tiger");
    for (auto _ : state) {
        recreateTable(state, *c, "SCRIPTED",
            "CREATE TABLE SCRIPTED (ID NUMBER(10) PRIMARY KEY, DEPTNO NUMBER(2) REFERENCES DEPT, AMOUNT "
            "NUMBER(10,2) CHECK (AMOUNT >= 0), NOTE VARCHAR2(30))");
        Query q(c.get());
        for (int i = 0; i < kScriptRows; ++i) {
            q.setSql(QStringLiteral("INSERT INTO SCRIPTED VALUES (%1, %2, %3, 'row %1')")
                         .arg(i)
                         .arg(10 * (1 + i % 4))
                         .arg(i * 0.5));
            q.execSql();
        }
        c->commit();
    }
    state.SetItemsProcessed(state.iterations() * kScriptRows);
}

// The same rows and constraints through raw SQLite in one transaction, each statement prepared from its text.
void insertScriptThroughRawSqlite(benchmark::State& state)
{
    prepareDatabase();
    sqlite3* db = openDatabaseFile(SQLITE_OPEN_READWRITE);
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
    const auto c = Logon("SCOTT", "tiger");
    for (auto _ : state) {
        Query q(c.get());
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

// SUM and AVG over a million NUMBER(12,2) values (arg 1) against the same over a million whole numbers (arg 0).
void sumAndAverage(benchmark::State& state)
{
    prepareDatabase();
    const auto c = Logon("SCOTT", "tiger");
    Query exists(c.get());
    exists.setSql("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'SUMMED'");
    exists.open();
    if (exists.field(0).asString() == u"0") {
        for (const char* sql : { "CREATE TABLE SUMMED (WHOLE NUMBER(12), AMOUNT NUMBER(12,2))",
                 "INSERT INTO SUMMED SELECT LEVEL, LEVEL / 100 FROM DUAL CONNECT BY LEVEL <= 1000000", "COMMIT" }) {
            Query q(c.get());
            q.setSql(sql);
            q.execSql();
        }
    }
    const bool fractions = state.range(0) == 1;
    for (auto _ : state) {
        Query q(c.get());
        q.setSql(
            fractions ? "SELECT SUM(AMOUNT), AVG(AMOUNT) FROM SUMMED" : "SELECT SUM(WHOLE), AVG(WHOLE) FROM SUMMED");
        q.open();
        benchmark::DoNotOptimize(q.field(0).asString());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// INSERT ... SELECT of 100,000 rows into a table without constraints (arg 0), with a primary key, a foreign key
// and a check (arg 1), or with those and a materialized view log that records the key, the ROWID, a sequence, a
// filter column and the new values (arg 2).
void insertSelect(benchmark::State& state)
{
    prepareDatabase();
    const auto c = Logon("SCOTT", "tiger");
    const bool constrained = state.range(0) != 0;
    const bool logged = state.range(0) == 2;
    for (auto _ : state) {
        recreateTable(state, *c, "COPIED",
            constrained ? QStringLiteral("CREATE TABLE COPIED (ID NUMBER(10) PRIMARY KEY, DEPTNO NUMBER(2) REFERENCES "
                                         "DEPT, AMOUNT NUMBER(12,2) CHECK (AMOUNT >= 0), NOTE VARCHAR2(60))")
                        : QStringLiteral("CREATE TABLE COPIED (ID NUMBER(10), DEPTNO NUMBER(2), AMOUNT NUMBER(12,2), "
                                         "NOTE VARCHAR2(60))"));
        if (logged) {
            state.PauseTiming();
            bench::ExecAll(*c,
                { QStringLiteral("CREATE MATERIALIZED VIEW LOG ON COPIED WITH PRIMARY KEY, ROWID, SEQUENCE (AMOUNT) "
                                 "INCLUDING NEW VALUES") });
            state.ResumeTiming();
        }
        bench::ExecAll(*c,
            { QStringLiteral("INSERT INTO COPIED SELECT ID, MOD(ID, 4) * 10 + 10, AMOUNT, NOTE FROM BIG WHERE ID <= %1")
                    .arg(kScriptRows) });
        c->commit();
    }
    state.SetItemsProcessed(state.iterations() * kScriptRows);
}

} // namespace

BENCHMARK(insertScriptThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(insertScriptThroughRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(connectByMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sumAndAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(insertSelect)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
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
    return bench::RunBenchmarks(argc, argv);
}
