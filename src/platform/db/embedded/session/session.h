#pragma once

#include "platform/db/backend.h"
#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/session/autonomous.h"
#include "platform/db/embedded/session/commitlog.h"
#include "platform/db/embedded/session/interrupts/statementstop.h"
#include "platform/db/embedded/session/locks/catalogstamp.h"
#include "platform/db/embedded/session/pendinglobs.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/session/temporaries/temporarytables.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/planbuilder.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/embedded/statistics/segmentspace.h"
#include "platform/db/embedded/statistics/tableuse.h"
#include "platform/db/embedded/storage/spacelimit.h"
#include "platform/db/embedded/storage/tempspace.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace platform::db::embedded {

class Database;
class DatabaseLinks;
struct RemoteStatement;
class SessionKillSwitch;
class SessionStatistics;
class SessionTracer;
struct TraceUsers;
struct PlanCache;
class TokenStream;
namespace instancememory {
class SessionShare;
}

// One logged-on session of the embedded database: its own SQLite connection, its user and settings, and its
// transaction. Oracle statements are parsed and translated here and run on the connection.
class EmbeddedSession : public Session, private plsql::Host
{
public:
    // Logs on with the connection's user, password and mode; ORA-01017 for a wrong user or password.
    EmbeddedSession(std::shared_ptr<Database> database, const ConnectionParams& params);
    ~EmbeddedSession() override;

    // A SYS session without a password check, for building a new database.
    static std::unique_ptr<EmbeddedSession> bootstrap(std::shared_ptr<Database> database);
    // A session of a user without a password check, for a job of DBMS_JOB's queue (sessionjobs.cpp).
    static std::unique_ptr<EmbeddedSession> forJob(
        std::shared_ptr<Database> database, const QString& user, const QString& schema);
    // A session of a database link's user (sessionlinks.cpp): it logs on when the link's password hash equals the
    // user's; ORA-01017 otherwise, ORA-28000 for a locked account, ORA-01045 without CREATE SESSION.
    static std::unique_ptr<EmbeddedSession> overLink(
        std::shared_ptr<Database> database, const QString& user, const QString& passwordHash);
    // Runs a due job of the queue unless another session has taken it; ORA-12011 when it fails.
    void runQueuedJob(qint64 job);

    std::unique_ptr<Cursor> execute(
        const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options) override;
    // DML without triggers is translated and prepared once and run for each row (sessionarrays.cpp).
    ArrayResult executeArray(const QString& sql, const ArrayBinds& binds) override;
    void commit() override;
    void rollback() override;
    void setAutoCommit(bool on) override { m_autoCommit = on; }
    bool inTransaction() const override;
    void cancel() override;
    std::optional<DatabaseError> logonWarning() const override { return m_logonWarning; }
    void shutdownInstance(ShutdownMode mode) override;
    void startupInstance() override;

    const SessionState& state() const { return m_state; }
    plsql::Runtime& plsql();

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
    // The privileges of the current user and of the callers waiting for units run with their owners' rights, from
    // the catalog as it is now.
    void loadPrivileges();
    // Checks the password (whether it matches the stored hash) and the account's state against the profile; a
    // wrong password counts toward the profile's FAILED_LOGIN_ATTEMPTS. The user's number.
    qint64 checkAccount(
        const QString& user, const std::function<bool(const QString&)>& passwordMatches, bool changingPassword);
    void changePassword(qint64 userId, const QString& newPassword);
    // Starts the transaction, waiting for another session's as a row lock waits (lockwait.cpp): NOWAIT gives
    // ORA-00054 at once, WAIT n ORA-30006 after n seconds; a call on the program's main thread waits a second at
    // most and is then told which session holds the lock; any other waits until the holder ends, is killed or
    // the wait is cancelled.
    void beginWrite(bool noWait, int waitSeconds = -1);
    static int waitForLock(void* session, int attempt);
    bool keepWaiting(int attempt);
    [[noreturn]] void raiseLockNotAcquired();
    // ALTER SYSTEM (systemstatements.cpp): each form takes effect or is refused with ORA-03001.
    void runAlterSystem(TokenStream& in);
    void setSystemParameter(TokenStream& in);
    void flushSystemCache(TokenStream& in);
    // Runs `work` as one change of the instance's state: in the instance's file, whatever transaction any session
    // holds; where there is none, in the database file as a transaction of its own, after the session's is committed.
    void changeInstance(const std::function<void(sqlite3*)>& work);
    // After another session killed this one: its transaction let go, ORA-00028 at the first call, ORA-01012 after.
    [[noreturn]] void raiseKilled();
    // Ends the call that the kill stopped with ORA-00028 alone, whatever the code it ran made of the kill's errors.
    [[noreturn]] void endCallKilled();
    // Materialized views (sessionmviews.cpp): a complete refresh inside the current transaction, and at COMMIT the
    // refresh of those refreshed ON COMMIT that the transaction made stale.
    void refill(const QString& owner, const QString& name, const QString& query, qint64 id);
    void refreshOnCommit();
    // The translated statement prepared with the values bound by name; ORA-01008 for a missing one.
    Statement prepare(const Translation& translation, const std::vector<BindValue>& binds);
    Statement prepare(const QString& sql, const QStringList& bindNames, const std::vector<BindValue>& binds);
    static void bindByName(Statement& statement, const QStringList& bindNames, const std::vector<BindValue>& binds);
    // The work of one call of the program: statistics, the kill switch and SERVERERROR triggers around it.
    std::unique_ptr<Cursor> asCall(const QString& sql, const std::function<std::unique_ptr<Cursor>()>& work);
    // Ends the read of the data version that a query joins (runQuery).
    void releaseVersionRead();
    // The counters of the session on the database it is on now, made at its first call there.
    SessionStatistics& statistics();
    // An ORA-00904 without its place gets that of the name in the statement's text.
    static void placeUnknownName(DatabaseError& error, const QString& sql);
    // The rows of an array DML statement run on one prepared statement; none when the statement needs the
    // general path (triggers, more than one step, not INSERT/UPDATE/DELETE).
    ArrayResult runArray(const QString& sql, const ArrayBinds& binds);
    std::optional<ArrayResult> runArrayDml(const QString& sql, const ArrayBinds& binds);
    // An array DML statement translated, kept by its text with its statement prepared on its first run.
    struct KeptArrayDml
    {
        Translation translation;
        QString kind;
        QStringList setColumns;
        Statement statement;
    };
    // Null when the statement is not INSERT, UPDATE or DELETE or does not translate.
    std::optional<KeptArrayDml> translateArrayDml(const QString& sql);
    // Runs one statement; a binder is given for the SQL of a PL/SQL block, whose variables become binds.
    std::unique_ptr<Cursor> run(
        const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder = nullptr);
    std::unique_ptr<Cursor> runQuery(
        TokenStream& in, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    // A statement all of whose objects lie behind one database link, run by the link's session (sessionlinks.cpp).
    // One transaction changes this database or a linked one, not both: a commit across databases is not carried out.
    std::unique_ptr<Cursor> runOverLink(const RemoteStatement& remote, const std::vector<BindValue>& binds);
    void refuseTransactionOverLinks() const;
    std::unique_ptr<Cursor> openQuery(
        const Translation& translation, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    // INSERT ... VALUES of literals, run with the literals as binds (session.cpp); null when the statement has to
    // run as written (triggers, or an error to report).
    struct LiteralInsert
    {
        QString sql;
        std::vector<BindValue> values;
    };
    static std::optional<LiteralInsert> literalInsert(const QString& sql, const std::vector<Token>& tokens);
    std::unique_ptr<Cursor> runLiteralInsert(const LiteralInsert& shaped);
    // Forgets the kept translations when another session has changed the database since they were made.
    void keepTranslationsCurrent();
    // The system privileges of the session and of the callers whose rights it holds, as granted now.
    void reloadSystemPrivileges();
    void forgetTranslations();
    void dropTranslations();
    // The query parsed and translated, or its translation kept from an earlier run.
    Translation translateQuery(
        TokenStream& in, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    // INSERT ALL or INSERT FIRST: its single-table inserts as one statement, its rows counted together.
    std::unique_ptr<Cursor> runMultiTableInsert(
        const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    std::unique_ptr<Cursor> runDml(
        TokenStream& in, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    // An anonymous block: one statement, whose failure undoes its own work and keeps the transaction's earlier work.
    // Triggers: a DML statement on a table with enabled triggers runs row by row (sessiontriggers.cpp).
    struct TableTrigger
    {
        QString owner;
        QString name;
        QString timing; // BEFORE, AFTER
        bool eachRow = false;
        // A compound trigger fires its sections at each timing point, with the state of its declarations kept for
        // the statement.
        std::shared_ptr<plsql::Frame> compoundState;
        QStringList follows; // OWNER.NAME of the triggers its FOLLOWS clause names
        QStringList precedes; // ... and of those its PRECEDES clause names
        // Its compiled code, kept for the statement from the first time it fires.
        mutable std::shared_ptr<plsql::CompiledUnit> unit;
    };
    struct DmlStatement
    {
        std::unique_ptr<InsertStmt> insert;
        std::unique_ptr<UpdateStmt> update;
        std::unique_ptr<DeleteStmt> del;
        std::unique_ptr<MergeStmt> merge;
    };
    // Changes one row at a time with the row triggers around each change.
    class RowWriter;
    // The rows of an INSERT's query, read as they are inserted while nothing else changes data.
    class SourceRows;
    // An INSERT ... SELECT whose row triggers change nothing but :NEW, run as one SQLite statement that fires them
    // for each row (triggeredinsert.cpp).
    class TriggeredInsertSelect;
    // A text given to a number column is read as the statement reads it before the row triggers see :NEW (ORA-01722
    // for a text that is no number): the fields flagged in `numberFields`.
    static void readNumberFields(plsql::Value& row, const std::vector<bool>& numberFields);
    // Its row count, or none when the rows have to be inserted one at a time.
    std::optional<qint64> insertSelectInOneStatement(const ObjectRef& target, const QStringList& columns,
        const QString& query, const std::vector<TableTrigger>& triggers, const plsql::TriggerEvent& event,
        const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    static void registerRowTriggerFunctions(sqlite3* db, EmbeddedSession* session);
    // Whether the rows an INSERT into the table adds, and the triggers it fires, leave the query's rows as they were:
    // it reads only tables (or DUAL) other than the target and calls neither PL/SQL nor sequences.
    bool queryUnaffectedByInsert(const Translation& query, qint64 targetId);
    // Before the session changes data other than the rows an INSERT ... SELECT is inserting (a trigger's SQL, a LOB
    // write ...): the rest of the query's rows are read first, so the statement still inserts what its query gave.
    void settleStreamedSource();
    std::vector<TableTrigger> tableTriggers(qint64 tableId, const QString& event, const QStringList& setColumns);
    void fireTriggers(const std::vector<TableTrigger>& triggers, const QString& timing, bool eachRow,
        const plsql::TriggerEvent& event, plsql::Value* newRow, plsql::Value* oldRow);
    // Triggers on a schema's or the database's events: the enabled ones of an event that fire for this session's
    // user, and the event a DDL statement is, with the object it names.
    std::vector<TableTrigger> systemTriggers(const QString& event);
    plsql::TriggerEvent ddlEvent(const QString& sql);
    void fireSystemTriggers(const QString& timing, const plsql::TriggerEvent& event);
    // LOGON triggers whose failure refuses the logon, unless the user may administer database triggers.
    void fireLogonTriggers();
    // LOGOFF and SERVERERROR triggers, whose own failure changes nothing for the session.
    void fireLogoffTriggers();
    void fireServerErrorTriggers(const DatabaseError& error);
    std::unique_ptr<Cursor> runTriggeredDml(const QString& kind, const QString& sql, const DmlStatement& dml,
        const ObjectRef& target, const std::vector<TableTrigger>& triggers, const std::vector<BindValue>& binds,
        const plsql::VariableBinder* binder);
    // MERGE on a table with triggers for what it does: its updates, deletes and inserts, each with its triggers.
    struct MergeTriggers
    {
        std::vector<TableTrigger> update;
        std::vector<TableTrigger> del;
        std::vector<TableTrigger> insert;
        bool empty() const { return update.empty() && del.empty() && insert.empty(); }
    };
    MergeTriggers mergeTriggers(const MergeStmt& merge, qint64 tableId);
    // Runs a statement's work as one statement: its failure undoes only its own changes (with a savepoint when the
    // work is more than one SQLite statement).
    void runStatementRows(const QString& kind, qint64 targetId, bool savepoint, const std::function<void()>& work);
    // After rows of an INTERVAL partitioned table changed: the partitions their keys need.
    void addIntervalPartitions(qint64 tableId);
    // What a change to the table has to heed, kept with the translations.
    const TableUse& tableUse(qint64 tableId);
    std::unique_ptr<Cursor> runTriggeredMerge(const QString& sql, const MergeStmt& merge, const ObjectRef& target,
        const MergeTriggers& triggers, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    // The rows of a query the session runs for itself, as PL/SQL values.
    std::vector<std::vector<plsql::Value>> queryRows(
        const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder);
    // A DML statement of the session's own, translated and prepared once for many rows.
    Translation translateOwnDml(const QString& sql);
    std::pair<Statement, QStringList> prepareOwnDml(const QString& sql);

    // Gives the binds' values after the block.
    std::vector<BindValue> runBlock(const QString& sql, const std::vector<BindValue>& binds);

    // What PL/SQL asks of the session.
    std::unique_ptr<Cursor> runSql(
        const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder& binder) override;
    void checkSql(const QString& sql, const QStringList& variables) override;
    std::vector<ColumnDef> columnsOf(const QStringList& name) override;
    ObjectRef findUnit(const QStringList& name) override;
    QString unitSource(const QString& owner, const QString& name, const QString& type) override;
    ObjectRef referencedObject(const QStringList& name) override;
    // A translator of the session's statement: an INVALID view the statement uses compiles again.
    Translator statementTranslator(const Catalog& catalog, const QString& sql);
    void revalidate(const QString& owner, const QString& name, const QString& type) override;
    void recompile(const QString& owner, const QString& name, const QString& type) override;
    void compileByName(const QString& owner, const QString& name, const QString& type, bool onlyInvalid);
    qint64 lastRowMark(const QStringList& table) override;
    QStringList rowidsAfter(const QStringList& table, qint64 mark) override;
    void writeLob(const plsql::LobLocator& lob, const QVariant& contents) override;
    void lobChanging(const plsql::LobLocator& lob) override;
    QString nlsDateFormat() const override { return m_state.nlsDateFormat; }
    QString nlsTimestampFormat(bool zoned) const override
    {
        return zoned ? m_state.nlsTimestampTzFormat : m_state.nlsTimestampFormat;
    }
    const QString& timeZone() const override { return m_state.timeZone; }
    DateLanguage nlsDateLanguage() const override;
    QString currentUser() const override { return m_state.who.user; }
    QString sessionUser() const override { return m_state.sessionUser; }
    QString currentSchema() const override { return m_state.who.schema; }
    void enterOwnerRights(const QString& owner) override;
    void leaveOwnerRights() override;
    // Names resolve in another schema until switched back; gives the schema it replaced.
    QString switchSchema(const QString& schema);
    // SET ROLE: the roles the session's privileges come from.
    void setRoles(TokenStream& in);
    void tableStatistics(
        const QString& owner, const QString& table, bool gather, const StatisticsScope& scope) override;
    void indexStatistics(const QString& owner, const QString& index, bool gather) override;
    std::vector<std::vector<QVariant>> catalogRows(const QString& sql, const std::vector<QVariant>& values) override;
    qint64 changeCatalog(const QString& sql, const std::vector<QVariant>& values) override;
    void runJob(qint64 job) override;
    void refreshMaterializedView(const QString& owner, const QString& name) override;
    void executeJob(qint64 job, bool queued);
    void setSqlTrace(qint64 sid, qint64 serial, int level) override;
    // SQL trace (sessiontrace.cpp): the tracer of the session while its trace is on, opened on the first call that
    // is traced; null while it is off.
    SessionTracer* activeTracer();
    // The schema the session parses in and the user whose privileges it has, for the trace's uid and lid.
    TraceUsers traceUsers();
    // The plan a traced statement's STAT lines give, made when the tracer asks for it; none when SQLite cannot
    // plan the translation.
    std::function<std::optional<PlanStep>()> tracedPlan(const QString& translatedSql, const QString& statementOperation,
        const QString& dmlOperation, const QString& targetStorage) const;
    // tracedPlan of a DML statement of a kind (INSERT, UPDATE, DELETE).
    std::function<std::optional<PlanStep>()> tracedDmlPlan(const Translation& translation, const QString& kind) const;
    // A plan made once for all the texts that share one kept statement (the INSERTs of literals a script sends):
    // tracedDmlPlan on the first traced run, kept in `kept` for the next.
    struct TracedPlan
    {
        bool made = false;
        std::optional<PlanStep> plan;
    };
    std::function<std::optional<PlanStep>()> keptTracedPlan(
        std::shared_ptr<TracedPlan>& kept, const Translation& translation, const QString& kind) const;
    // ALTER SESSION SET SQL_TRACE, EVENTS and TRACEFILE_IDENTIFIER; false for another parameter.
    bool setTraceOption(const QString& name, const Token& value);
    void setSessionParameter(const QString& name, const Token& value);
    QString diagnosticInfo(const QString& name) const;
    plsql::ApplicationInfo applicationInfo() const override { return m_applicationInfo; }
    void setApplicationInfo(const plsql::ApplicationInfo& info) override;
    void beginAutonomous() override;
    bool endAutonomous() override;
    void runSessionStatement(TokenStream& in);
    // Containers (sessionpluggable.cpp). CREATE, ALTER and DROP PLUGGABLE DATABASE, in the root, by SYS or a holder
    // of CREATE PLUGGABLE DATABASE.
    void runPluggableStatement(TokenStream& in);
    // ALTER SESSION SET CONTAINER: the session moves to the root or an open PDB, keeping its user and settings, with
    // a new number in the container's session list.
    void setContainer(const QString& name);
    // The container the connection's file is, for the session's functions; in a PDB open READ ONLY the connection
    // takes no change, and one with a STORAGE MAXSIZE grows no further.
    void attachContainer();
    // A logon to a PDB that is closed or unplugged is refused with that error.
    void checkContainerOpen(int closedError) const;
    // Adds the session to its database's session list (logon and container change).
    void registerSession();
    // The temporary tablespace of the session's user as the catalog gives it now takes its sorts and hashes.
    void followTempTablespace();
    // EXPLAIN PLAN [SET STATEMENT_ID = '...'] [INTO table] FOR statement: the plan rows go into the table
    // (explainplan.cpp).
    void runExplainPlan(TokenStream& in);
    void runTransactionStatement(TokenStream& in);
    // LOCK TABLE name [, name ...] IN mode MODE [NOWAIT | WAIT n]: the transaction holds a TM lock in that mode on
    // each table (sessionlocks.cpp).
    void runLockTable(TokenStream& in);
    // COMMIT [WORK] [COMMENT 'text' | WRITE [WAIT | NOWAIT] [IMMEDIATE | BATCH]]
    void runCommit(TokenStream& in);
    // Commits the transaction; `waitForLog` false returns before the commit's log is synced (commitlog.h).
    void commitTransaction(bool waitForLog);
    // Ends the open transaction undoing its work; the work its autonomous transactions committed stays.
    void undoTransaction();
    // SET CONSTRAINTS (sessionconstraints.cpp).
    void runSetConstraints(TokenStream& in);
    void runDdl(TokenStream& in);
    // The table or index a DDL statement made, moved or rebuilt takes its room in its tablespaces as rows do:
    // ORA-01653, ORA-01654 or ORA-01536 when it finds none, the statement undone.
    void checkDdlSpace(const plsql::TriggerEvent& event);
    // Compiles a stored PL/SQL unit, keeping its status, errors and dependencies; false when it has errors.
    bool compileStoredUnit(qint64 id);
    // Writes the LOBs that DBMS_LOB changed through locators into their rows (see PendingLobWrites).
    void storePendingLobs();
    [[noreturn]] void raiseFromSqlite(
        const struct SqliteError& error, const QString& statementKind, qint64 targetId = 0);
    [[noreturn]] void translateSqliteError(const SqliteError& error, const QString& statementKind, qint64 targetId);
    [[noreturn]] void raiseDamaged();
    // A failed statement's error. Where the storage undid the whole transaction with it (SQLite does so for an I/O
    // error, an interrupted write, and a full disk or want of memory in a statement it keeps no journal for), the
    // session's transaction ends too and the error says so.
    DatabaseError statementFailed(const DatabaseError& error);
    // Whether the transaction open at that count of ends has ended since without another beginning.
    bool transactionEndedSince(qint64 transactionEnds) const
    {
        return transactionEnds != m_transactionEnds && !m_inTransaction;
    }

    std::shared_ptr<Database> m_database;
    sqlite3* m_db = nullptr;
    SessionState m_state;
    // The rights of the callers of the stored units running with their owners' rights, the session's own first.
    std::vector<SessionIdentity> m_callerRights;
    QHash<QString, SessionIdentity> m_ownerRights; // the rights of the owners of units run so far, by owner
    SegmentSpace m_segmentSpace;
    SpaceAccount m_spaceAccount;
    std::shared_ptr<TempSpaceUse> m_tempSpace; // while the session has its connection
    std::optional<DatabaseError> m_logonWarning; // what the logon warned of
    AuthMode m_authMode = AuthMode::Normal;
    // The query cursors the program holds open, against OPEN_CURSORS; a cursor outliving the session keeps it.
    std::shared_ptr<std::atomic<int>> m_openCursors = std::make_shared<std::atomic<int>>(0);
    StatementCache m_catalogStatements;
    std::shared_ptr<StatementShelf> m_statementShelf; // the program's queries, kept prepared
    QHash<QString, Translation> m_translations;
    QSet<QString> m_droppedTranslations; // texts whose translations were kept once and dropped
    // An INSERT of literals kept by its text with binds; whether its table has INSERT triggers is learnt on its
    // first run in a transaction, its plan on its first traced run.
    struct KeptInsert
    {
        Translation translation;
        Statement statement;
        std::optional<bool> triggered;
        std::shared_ptr<TracedPlan> tracedPlan;
    };
    std::unordered_map<QString, KeptInsert> m_literalInserts;
    std::unordered_map<QString, KeptArrayDml> m_arrayDmls;
    QHash<qint64, bool> m_intervalTables; // whether a table is INTERVAL partitioned, kept with the translations
    QHash<qint64, TableUse> m_tableUses;
    qint64 m_translatedVersion = -1; // the data version of the database when the translations were made
    CatalogVersion m_translatedCatalog; // the dictionary and schema the translations were made against
    bool m_holdVersionRead = false; // the data version's read is left open for the query that follows
    bool m_autoCommit = false;
    bool m_inTransaction = false;
    bool m_readOnlyTransaction = false; // SET TRANSACTION READ ONLY, till COMMIT or ROLLBACK
    // The constraints checked at COMMIT that SET CONSTRAINTS made the transaction check after each statement
    QList<qint64> m_immediateConstraints;
    bool m_containerMaxSize = false; // a PDB with a STORAGE MAXSIZE: a full file is the container's limit
    std::optional<SpaceLimit> m_spaceLimit; // while the session has its connection
    bool m_lowOnSpace = false; // the transaction's statements keep savepoints, for little room is left
    qint64 m_lastWriteTarget = 0; // the table the transaction's last DML statement changed
    qint64 m_transactionEnds = 0; // commits and rollbacks so far, to tell whether a block ended its transaction
    int m_plsqlDepth = 0; // PL/SQL running: its DML leaves committing to the block's end
    std::unique_ptr<plsql::Runtime> m_plsql;
    std::shared_ptr<SessionStatistics> m_statistics; // from the first call on (sessionstats.h)
    std::shared_ptr<instancememory::SessionShare> m_memoryShare; // while the session has its connection
    plsql::ApplicationInfo m_applicationInfo;
    QSet<qint64> m_callObjects; // the objects the statements of the program's current call use
    bool m_keepsJobsRunning = false; // a logged-on session: the database's job runner runs while it is open
    std::unique_ptr<AutonomousTransactions> m_autonomous;
    std::unique_ptr<DatabaseLinks> m_links; // the sessions opened over database links
    std::unique_ptr<CommitLog> m_commitLog;
    std::unique_ptr<CatalogStamp> m_catalogStamp;
    std::unique_ptr<TemporaryTables> m_temporaryTables;
    SourceRows* m_streamedSource = nullptr; // the INSERT ... SELECT whose query rows are being read as inserted
    TriggeredInsertSelect* m_triggeredInsert = nullptr; // the one whose rows SQLite is inserting
    std::shared_ptr<SessionKillSwitch> m_killSwitch;
    bool m_killReported = false;
    int m_callDepth = 0; // calls under way, a call made inside another counting too
    StatementStop m_statementStop;
    PendingLobWrites m_pendingLobs;
    qint64 m_lobPrefix = -1; // the program's query being run reads no more of each LOB (StatementOptions)
    bool m_storedDates = false; // the program's query being run reads dates as stored (StatementOptions)
    enum class WaitEnd { None, Killed, Cancelled, TimedOut };
    struct LockWait
    {
        bool noWait = false;
        int seconds = -1;
        std::chrono::steady_clock::time_point start;
        int blocker = 0; // the session waited for, as the views show it
        WaitEnd end = WaitEnd::None;
        std::uint32_t endsSeen = 0; // the transactions ended (WriterWake) when the lock was last tried
        std::chrono::steady_clock::time_point holderLookedUp; // when the holder was last looked up
    };
    LockWait m_lockWait;
    std::shared_ptr<SessionTracer> m_tracer; // kept by the traced cursors still open too
    std::shared_ptr<PlanCache> m_tracedPlans; // what the plans of the traced statements share
    QString m_traceIdentifier; // TRACEFILE_IDENTIFIER, part of the trace file's name
    QString m_tracerIdentifier; // the identifier m_tracer's file is named with
    std::pair<QString, qint64> m_schemaUserId; // the last schema looked up for traceUsers(), with its user's number
};

} // namespace platform::db::embedded
