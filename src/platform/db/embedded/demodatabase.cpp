#include "platform/db/embedded/demodatabase.h"

#include "platform/db/connectionparams.h"
#include "platform/db/embedded/catalog/catalogschema.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/storage/spacereserve.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform::db::embedded {

QStringList splitScript(const QString& script)
{
    QStringList statements;
    QString current;
    const QStringList lines = script.split(u'\n');
    bool inBlock = false; // PL/SQL units end only at a "/" line
    for (const QString& rawLine : lines) {
        const QString line = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
        const QString trimmed = line.trimmed();
        if (trimmed == u"/") {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            inBlock = false;
            continue;
        }
        if (current.trimmed().isEmpty()) {
            static const QRegularExpression blockStart(
                QStringLiteral(
                    R"(^\s*(CREATE\s+(OR\s+REPLACE\s+)?(PROCEDURE|FUNCTION|PACKAGE|TYPE|TRIGGER)|BEGIN|DECLARE)\b)"),
                QRegularExpression::CaseInsensitiveOption);
            inBlock = blockStart.match(line).hasMatch();
        }
        if (trimmed.startsWith(QStringLiteral("--")) && current.trimmed().isEmpty())
            continue;
        current += line + u'\n';
        if (!inBlock && trimmed.endsWith(u';')) {
            QString statement = current.trimmed();
            statement.chop(1);
            statements.append(statement);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

void buildEmptyDatabase(const QString& path)
{
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            sqlite3_close_v2(db);
            raise(ora::kDatabaseFileFailedVerification, { path });
        }
        try {
            execSql(db, QStringLiteral("PRAGMA journal_mode = WAL; BEGIN"));
            createCatalog(db);
            execSql(db, QStringLiteral("COMMIT"));
        } catch (const SqliteError& e) {
            sqlite3_close_v2(db);
            raise(ora::kInternalError, { QStringLiteral("catalog"), e.message });
        }
        sqlite3_close_v2(db);
    }
    std::unique_ptr<EmbeddedSession> session = EmbeddedSession::bootstrap(Database::open(path, false));
    for (const QString& statement : systemTypeStatements())
        session->execute(statement, {}, {});
    for (const QString& type : systemTypeNames()) {
        session->execute(QStringLiteral("GRANT EXECUTE ON MDSYS.%1 TO PUBLIC").arg(type), {}, {});
        session->execute(QStringLiteral("CREATE PUBLIC SYNONYM %1 FOR MDSYS.%1").arg(type), {}, {});
    }
    session->commit();
}

void buildInPlace(const QString& path, const std::function<void(const QString& building)>& build)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = path + QStringLiteral(".building");
    const auto removeLeftovers = [&building] {
        QDir(SessionDirectory::folderOf(building)).removeRecursively();
        QDir(DiagnosticFolders::databaseFolder(building)).removeRecursively();
        QFile::remove(SpaceReserve::pathOf(building));
    };
    QFile::remove(building);
    try {
        // The file holds password hashes: it is the user's alone, and SQLite gives its -wal and -shm files its mode.
        QFile created(building);
        if (!created.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            raise(ora::kDatabaseFileFailedVerification, { path });
        created.close();
        build(building);
    } catch (...) {
        removeLeftovers();
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(building + QLatin1String(suffix));
        throw;
    }
    removeLeftovers();
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        raise(ora::kDatabaseFileFailedVerification, { path });
    }
}

void buildDemoDatabase(const QString& path)
{
    buildEmptyDatabase(path);
    std::shared_ptr<Database> database = Database::open(path, false);
    {
        // "CONNECT user/password" lines switch to a session of that user, for objects only their owner may create.
        static const QRegularExpression connect(QStringLiteral(R"(^CONNECT\s+(\S+)/(\S+)$)"));
        std::unique_ptr<EmbeddedSession> session = EmbeddedSession::bootstrap(database);
        for (const QString& statement : splitScript(demoScript())) {
            try {
                const auto logon = connect.match(statement);
                if (logon.hasMatch()) {
                    session->commit();
                    session = std::make_unique<EmbeddedSession>(database,
                        ConnectionParams({ QStringLiteral("User_Name=") + logon.captured(1),
                            QStringLiteral("Password=") + logon.captured(2) }));
                    continue;
                }
                session->execute(statement, {}, {});
            } catch (const DatabaseError& e) {
                throw DatabaseError(e.code(), e.serverText() + QStringLiteral(" [") + statement.left(80) + u']');
            }
        }
        session->commit();
    }
}

} // namespace platform::db::embedded
