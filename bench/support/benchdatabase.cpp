#include "benchdatabase.h"

#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/query.h"
#include "platform/db/readornone.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace platform::db;

namespace bench {

QString DatabaseFolder()
{
    static QTemporaryDir dir;
    static const QString kept = qEnvironmentVariable("KL_BENCH_DB_FOLDER");
    return kept.isEmpty() ? dir.path() : kept;
}

QString DatabaseFile()
{
    return DatabaseFolder() + "/KLDEMO.db";
}

void PrepareDatabase(const QString& folder, const QString& builtMark, const std::function<void()>& build)
{
    static QSet<QString> prepared;
    const QString markFile = folder + "/" + builtMark;
    if (prepared.contains(markFile))
        return;
    prepared.insert(markFile);
    embedded::ServiceDirectory::setFolder(folder);
    if (!builtMark.isEmpty() && QFile::exists(markFile))
        return;
    build();
    if (!builtMark.isEmpty()) {
        QFile mark(markFile);
        mark.open(QIODevice::WriteOnly);
    }
}

QStringList LogonLines(const QString& user, const QString& password)
{
    return { "User_Name=" + user, "Password=" + password, "Database=KLDEMO" };
}

std::unique_ptr<Connection> Logon(const QString& user, const QString& password)
{
    auto connection = std::make_unique<Connection>(LogonLines(user, password));
    connection->open();
    return connection;
}

void ExecAll(Connection& connection, const QStringList& statements)
{
    Query q(&connection);
    for (const QString& sql : statements) {
        q.setSql(sql);
        q.execSql();
    }
}

void Exec(Connection& connection, const QString& statement)
{
    ExecAll(connection, { statement });
}

void DropTable(Connection& connection, const QString& table)
{
    ReadOrNone("the table is not there yet", [&] { ExecAll(connection, { "DROP TABLE " + table }); });
}

void CreateBigTable(int rows)
{
    ExecAll(*Logon("KLADMIN", "kladmin"),
        { "CREATE TABLE SCOTT.BIG (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER(12,2), CREATED DATE, "
          "NOTE VARCHAR2(60))" });
    sqlite3* db = nullptr;
    sqlite3_open(DatabaseFile().toUtf8().constData(), &db);
    const QString fill = QStringLiteral(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) INSERT INTO \"SCOTT.BIG\" "
        "SELECT I, 'name ' || I, I * 1.25, '2024-01-01 12:00:00', 'a note of moderate length ' || I FROM N")
                             .arg(rows);
    sqlite3_exec(db, fill.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void CreateManySchema(int objects)
{
    const auto admin = Logon("KLADMIN", "kladmin");
    QStringList statements = { "CREATE USER MANY IDENTIFIED BY many", "GRANT CONNECT, RESOURCE TO MANY" };
    for (int i = 0; i < objects; ++i) {
        statements.append(i % 4 == 0
                ? QStringLiteral("CREATE TABLE MANY.T%1 (ID NUMBER PRIMARY KEY, TEXT VARCHAR2(10))").arg(i)
                : QStringLiteral("CREATE SEQUENCE MANY.S%1").arg(i));
    }
    ExecAll(*admin, statements);
}

void UseTemporaryHome(const QString& folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (folder + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (folder + "/data").toUtf8());
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
