#pragma once

#include "platform/db/backend.h"
#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/translator.h"

#include <QHash>

#include <memory>

namespace platform::db::embedded {

class Database;
class TokenStream;

// One logged-on session of the embedded database: its own SQLite connection, its user and settings, and its
// transaction. Oracle statements are parsed and translated here and run on the connection.
class EmbeddedSession : public Session
{
public:
    // Logs on with the connection's user, password and mode; ORA-01017 for a wrong user or password.
    EmbeddedSession(std::shared_ptr<Database> database, const ConnectionParams& params);
    ~EmbeddedSession() override;

    // A SYS session without a password check, for building a new database.
    static std::unique_ptr<EmbeddedSession> bootstrap(std::shared_ptr<Database> database);

    std::unique_ptr<Cursor> execute(
        const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options) override;
    void commit() override;
    void rollback() override;
    void setAutoCommit(bool on) override { m_autoCommit = on; }
    bool inTransaction() const override { return m_inTransaction; }

    const SessionState& state() const { return m_state; }

private:
    struct BootstrapTag
    {
    };
    EmbeddedSession(std::shared_ptr<Database> database, BootstrapTag);

    // Takes an idle connection of the database, or opens a new one, and binds the session's functions to it.
    void openConnection();
    // Hands the connection back to the database for a later session, or closes it.
    void releaseConnection();
    void logon(const ConnectionParams& params);
    void loadPrivileges();
    void beginWrite(bool noWait);
    // The translated statement prepared with the values bound by name; ORA-01008 for a missing one.
    Statement prepare(const Translation& translation, const std::vector<BindValue>& binds);
    std::unique_ptr<Cursor> run(const QString& sql, const std::vector<BindValue>& binds);
    std::unique_ptr<Cursor> runQuery(TokenStream& in, const std::vector<BindValue>& binds);
    // The query parsed and translated, or its translation kept from an earlier run.
    Translation translateQuery(TokenStream& in);
    std::unique_ptr<Cursor> runDml(TokenStream& in, const std::vector<BindValue>& binds);
    void runSessionStatement(TokenStream& in);
    void runTransactionStatement(TokenStream& in);
    void runDdl(TokenStream& in);
    [[noreturn]] void raiseFromSqlite(
        const struct SqliteError& error, const QString& statementKind, qint64 targetId = 0);

    std::shared_ptr<Database> m_database;
    sqlite3* m_db = nullptr;
    SessionState m_state;
    StatementCache m_catalogStatements;
    QHash<QString, Translation> m_translations;
    qint64 m_translatedVersion = -1; // the data version of the database when the translations were made
    bool m_autoCommit = false;
    bool m_inTransaction = false;
};

} // namespace platform::db::embedded
