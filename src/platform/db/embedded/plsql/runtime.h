#pragma once

#include "platform/db/backend.h"
#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/catalog/statisticsscope.h"
#include "platform/db/embedded/plsql/expressions.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include <QHash>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace platform::db::embedded::plsql {

struct CompiledUnit;
class Runtime;

// Maps a dotted name a SQL statement uses to the bind that carries a PL/SQL value, or gives an empty name.
using VariableBinder = std::function<QString(const QStringList& parts)>;

// What DBMS_APPLICATION_INFO keeps for a session, shown in V$SESSION.
struct ApplicationInfo
{
    QString module;
    QString action;
    QString clientInfo;
};

// What PL/SQL needs of the session that runs it.
class Host
{
public:
    virtual ~Host() = default;
    // Runs one SQL statement of a block through the session's translator.
    virtual std::unique_ptr<Cursor> runSql(
        const QString& sql, const std::vector<BindValue>& binds, const VariableBinder& binder)
        = 0;
    // Translates one statement of a unit's static SQL without running it, as the unit's variables (by their dotted
    // names) stand in it: the error of what it names wrongly.
    virtual void checkSql(const QString& sql, const QStringList& variables) = 0;
    // The columns of a table or view the session may read (ORA-00942 otherwise).
    virtual std::vector<ColumnDef> columnsOf(const QStringList& name) = 0;
    // A stored unit's object as the session's name resolution finds it; id 0 when there is none.
    virtual ObjectRef findUnit(const QStringList& name) = 0;
    // A table, view or sequence a unit's SQL names, for its dependencies; id 0 when there is none.
    virtual ObjectRef referencedObject(const QStringList& name) = 0;
    // Compiles a stored unit again when a change to what it depends on left it INVALID.
    virtual void revalidate(const QString& owner, const QString& name, const QString& type) = 0;
    // Compiles a stored unit again whatever its status, committing as DDL does.
    virtual void recompile(const QString& owner, const QString& name, const QString& type) = 0;
    // The stored source of a unit (type PACKAGE BODY for a body), lines joined; empty when there is none.
    virtual QString unitSource(const QString& owner, const QString& name, const QString& type) = 0;
    // For RETURNING of an INSERT: the newest row of a table as a mark, and the ROWIDs of the rows added after it.
    virtual qint64 lastRowMark(const QStringList& table) = 0;
    virtual QStringList rowidsAfter(const QStringList& table, qint64 mark) = 0;
    // Stores a LOB's new contents in the row and column its locator names, in the session's transaction, by the
    // time anything else reads the row or ends the transaction; the host may keep the contents given till then.
    // DBMS_LOB changes the data in place: no trigger fires.
    virtual void writeLob(const LobLocator& lob, const QVariant& contents) = 0;
    // The contents last given for that LOB are about to be changed in place: the host lets go of them.
    virtual void lobChanging(const LobLocator& lob) = 0;
    virtual QString nlsDateFormat() const = 0;
    // NLS_TIMESTAMP_TZ_FORMAT for a timestamp with a zone, NLS_TIMESTAMP_FORMAT for one without.
    virtual QString nlsTimestampFormat(bool zoned) const = 0;
    // The zone ALTER SESSION SET TIME_ZONE set; empty for the computer's.
    virtual const QString& timeZone() const = 0;
    virtual DateLanguage nlsDateLanguage() const = 0;
    // The user whose privileges statements run with (CURRENT_USER), and the user who logged on (USER).
    virtual QString currentUser() const = 0;
    virtual QString sessionUser() const = 0;
    virtual QString currentSchema() const = 0;
    // A stored unit with definer's rights runs with its owner's: the owner's privileges granted directly or to
    // PUBLIC, no role, names resolving in the owner's schema. Each enter is ended by one leave, which gives back the
    // rights the unit's caller had.
    virtual void enterOwnerRights(const QString& owner) = 0;
    virtual void leaveOwnerRights() = 0;
    // Gathers those of `scope` (or with `gather` false deletes all) of a table's optimizer statistics, committing as
    // DDL does; ORA-20000 when the table or the partition named does not exist or the session may not analyze it.
    virtual void tableStatistics(const QString& owner, const QString& table, bool gather, const StatisticsScope& scope)
        = 0;
    // The same for an index: its statistics gathered or deleted, committing; ORA-20000 as for a table.
    virtual void indexStatistics(const QString& owner, const QString& index, bool gather) = 0;
    // The catalog tables server packages keep (DBMS_JOB's queue ...): read, and changed in the session's transaction
    // (the rows changed). The SQL is the package's own, never the caller's.
    virtual std::vector<std::vector<QVariant>> catalogRows(const QString& sql, const std::vector<QVariant>& values) = 0;
    virtual qint64 changeCatalog(const QString& sql, const std::vector<QVariant>& values) = 0;
    // DBMS_MVIEW: fills a materialized view's container table from its query again, committing; ORA-23401 when the
    // session has no such materialized view.
    virtual void refreshMaterializedView(const QString& owner, const QString& name) = 0;
    // Runs a job of the queue now in this session, committing, and moves it to its next date; ORA-12011 when it
    // fails.
    virtual void runJob(qint64 job) = 0;
    // DBMS_SYSTEM, DBMS_MONITOR, DBMS_SESSION: sets the SQL trace level (event 10046: 1, 4 with binds, 8 with waits,
    // 12; 0 off) of a session of the database, or with a negative sid of the session itself; ORA-00030 when there is
    // no such session, ORA-01031 for another session when the user may not alter the system.
    virtual void setSqlTrace(qint64 sid, qint64 serial, int level) = 0;
    virtual ApplicationInfo applicationInfo() const = 0;
    virtual void setApplicationInfo(const ApplicationInfo& info) = 0;
    // An autonomous transaction: the work from its beginning to its end is a transaction apart from the caller's,
    // which COMMIT and ROLLBACK end. Its end gives false when it left uncommitted work, which is rolled back.
    virtual void beginAutonomous() = 0;
    virtual bool endAutonomous() = 0;
};

// One activation of a subprogram: its locals and the frame of the subprogram it is nested in.
struct Frame
{
    std::vector<Value> locals;
    Frame* up = nullptr;
    Frame* caller = nullptr; // the frame that called this one, null at the top of a call from the client
    const Subprogram* sub = nullptr;
    int line = 0;
};

// A cursor opened by OPEN or a cursor FOR loop: its rows and attributes.
struct OpenCursor
{
    std::unique_ptr<Cursor> rows;
    std::shared_ptr<const QStringList> columnNames;
    qint64 rowCount = 0;
    bool found = false;
    bool fetched = false; // %FOUND is NULL before the first fetch
    qint64 lockedIn = -1; // a FOR UPDATE cursor's transaction (Runtime::transactionsEnded() at its opening)
};

// What the statement running now can see: the frame, the error being handled, the implicit cursor.
class Context
{
public:
    // The newest context of a runtime is the one whose frame runs now: a trigger fired by its SQL is called from it.
    Context(Runtime& runtime, Frame* frame);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The slot of a variable declared at a nesting level of frames.
    Value& slot(int depth, int index)
    {
        Frame* f = frame;
        while (f->sub->depth > depth)
            f = f->up;
        return f->locals[size_t(index)];
    }
    Frame* frameAt(int depth)
    {
        Frame* f = frame;
        while (f->sub->depth > depth)
            f = f->up;
        return f;
    }
    // Called before each statement: keeps the line for error stacks, stops on cancel, lets a debugger look.
    void step(const Node& statement);

    Runtime& runtime;
    Frame* frame;
    std::vector<const Raised*> handling; // the exceptions whose handlers run now, innermost last
    qint64 sqlRowCount = 0;
    bool sqlFound = false;
    bool sqlUsed = false;
    std::vector<Value> bulkErrors;
    std::map<qint64, qint64> bulkRowCounts; // SQL%BULK_ROWCOUNT: the rows each FORALL index's statement changed
    int exitLabel = 0; // target label id of an EXIT or CONTINUE with a label, 0 for the innermost loop
    const void* gotoTarget = nullptr;
    Value returnValue;

private:
    Context* m_outer;
};

// Throws the PL/SQL exception of an Oracle error.
[[noreturn]] void raiseError(int code, const QString& text);

// The longest LOB the storage keeps in a row, in bytes (SQLite's length limit); a CLOB's character takes a byte at
// least. ORA-22925 for a change that would make a LOB longer.
constexpr qint64 kLobStorageLimit = 1'000'000'000;
[[noreturn]] void raiseLobTooLarge();

// The lines DBMS_OUTPUT keeps for the session until the client reads them.
struct OutputBuffer
{
    bool enabled = false;
    qint64 limit = 20000; // bytes; 0 for no limit
    qint64 used = 0;
    QStringList lines;
    QString partial; // PUT text not yet ended by NEW_LINE
};

// The statement a trigger fires for: INSERT, UPDATE or DELETE, the columns an UPDATE sets, and whether an INSERT
// takes its rows from a query (its row triggers may then not read the table).
struct TriggerEvent
{
    QString kind;
    QStringList columns;
    bool fromQuery = false;
    // A trigger on a schema's or the database's events: `kind` is the event (CREATE, LOGON ...), the object a DDL
    // statement names, its text, the columns an ALTER TABLE modifies, and the error stack of SERVERERROR.
    bool system = false;
    QString objectOwner;
    QString objectName;
    QString objectType;
    QString sqlText;
    QStringList errors;
};

// The PL/SQL side of one session: compiled stored units, package state, DBMS_OUTPUT, cancel and call depth.
class Runtime
{
public:
    explicit Runtime(Host& host);
    ~Runtime();

    // Compiles and runs an anonymous block. Binds the block writes (":x := ...") are updated in place.
    void runBlock(const QString& text, std::vector<BindValue>& binds);

    // Compiles an anonymous block without running it; ORA-06550 with its errors.
    void checkBlock(const QString& text);

    // Runs a trigger body with :NEW and :OLD as records; :NEW comes back changed by a BEFORE ROW trigger. A compound
    // trigger's section runs with `shared`, the state of its declarations for the triggering statement, which its
    // first section initialises.
    void runTrigger(const CompiledUnit& unit, Value* newRow, Value* oldRow, const TriggerEvent& event,
        const Subprogram* section = nullptr, Frame* shared = nullptr);

    // A stored subprogram called by name from PL/SQL: finds the unit, compiles it when needed, runs it.
    Value callStored(
        Context& ctx, const QStringList& name, const std::vector<Argument>& args, bool asFunction, int line);
    // A stored function called by a SQL statement, with Oracle's errors for one that SQL cannot call. `changesRows`
    // tells a DML caller from a query, which the function may not change the database under.
    Value callFromSql(const QStringList& name, const std::vector<Value>& args, bool changesRows);
    // ... called by a view's query, with the rights of the view's owner: a function that runs with its caller's
    // rights runs with the owner's, never with those of whoever reads the view.
    Value callFromView(
        const QString& viewOwner, const QStringList& name, const std::vector<Value>& args, bool changesRows);
    // Refuses a statement that a function called from SQL may not run (ORA-14551, ORA-14552).
    void checkSqlFromFunction(const QString& sql) const;
    // Refuses a statement that reads or changes a table a row trigger is firing for (ORA-04091).
    void checkMutating(const QStringList& tables) const;
    // The compiled form of a stored unit (the body's, for a package body with its head).
    std::shared_ptr<CompiledUnit> compiled(const QString& owner, const QString& name, const QString& type);
    // The state of a package in this session, created and initialised on first use.
    Frame* packageFrame(Context& ctx, const QString& qualifiedName, const QString& kind = QStringLiteral("PACKAGE"));
    // Forgets compiled units after DDL; package state is dropped with them.
    void catalogChanged();
    // The state of a package this session has already instantiated, or null.
    Frame* loadedPackageFrame(const QString& qualifiedName);

    Host& host() { return m_host; }
    OutputBuffer& output() { return m_output; }
    std::vector<BindValue>* binds() { return m_binds; }
    void setBinds(std::vector<BindValue>* binds) { m_binds = binds; }
    Value* triggerRow(bool newRow) { return newRow ? m_newRow : m_oldRow; }
    // The value of a bind of the running block (":name"), kept while the block runs.
    Value& bindValue(const QString& name) { return m_bindValues[name]; }
    const TriggerEvent& triggerEvent() const;

    // A request from another thread to stop the running block at its next statement (ORA-01013); nothing when
    // no block runs.
    void cancel()
    {
        if (m_active.load() > 0)
            m_cancel.store(true);
    }
    // A cancel, or the session's kill, which no handler outlives: every later statement of the block raises
    // ORA-00028 again.
    bool cancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }
    void clearCancel() { m_cancel.store(m_killed.load()); }
    // From another thread: the session was killed.
    void kill()
    {
        m_killed.store(true);
        m_cancel.store(true);
    }
    bool killed() const { return m_killed.load(std::memory_order_relaxed); }
    // Runs a subprogram's body, in a transaction of its own when it is autonomous (ORA-06519 when it leaves work
    // uncommitted).
    Flow runBody(Context& ctx, const Subprogram& sub);
    // Counts nested calls; ORA-06500 past the limit, before the program's own stack runs out.
    void enterCall();
    void leaveCall();

    // Called at each statement boundary when set: the debugger's view of the running block.
    std::function<void(Context&, const Node&)> statementHook;

    // A variable of a server package built into the engine, kept for the session (DBMS_DEBUG.DEFAULT_TIMEOUT).
    Value& serverVariable(const QString& name, const Value& initial);
    // The native state of a server package for the session, ended with it; empty until the package sets it.
    std::shared_ptr<void>& serverPackageState(const QString& package) { return m_serverStates[package]; }
    // Work for the end of the session's transaction (COMMIT or ROLLBACK), for state a server package keeps.
    void onTransactionEnd(std::function<void()> work) { m_transactionEndWork.push_back(std::move(work)); }
    void transactionEnded()
    {
        ++m_transactionsEnded;
        for (const auto& work : m_transactionEndWork)
            work();
    }
    // How many transactions the session has ended: a FOR UPDATE cursor fetches only in the one it opened in.
    qint64 transactionsEnded() const { return m_transactionsEnded; }

private:
    // The subprogram a stored call names, the package state it runs in, its owner and AUTHID, and its unit, which
    // stays while the call runs.
    struct StoredTarget
    {
        const Subprogram* subprogram = nullptr;
        Frame* up = nullptr;
        QString owner;
        bool invokerRights = false;
        std::shared_ptr<CompiledUnit> unit;
    };
    // The stored code running now: its owner (none for an anonymous block) and AUTHID.
    struct RunningCode
    {
        QString owner;
        bool invokerRights = false;
    };
    // Runs a stored unit's code with the rights it has (Host::enterOwnerRights), and keeps which code runs.
    class UnitRights
    {
    public:
        UnitRights(Runtime& runtime, const QString& owner, bool invokerRights);
        ~UnitRights();
        UnitRights(const UnitRights&) = delete;
        UnitRights& operator=(const UnitRights&) = delete;

    private:
        Runtime& m_runtime;
        bool m_ownerRights;
        RunningCode m_callerCode;
    };
    // Null when the name is no stored subprogram the call fits; PLS-00306 when its arguments fit no overload.
    StoredTarget findStored(
        Context& ctx, const QStringList& name, const std::vector<Argument>& args, bool asFunction, int line);
    // A member method runs on its object: ORA-30625 for a NULL one, and an object of a subtype runs the method of
    // the nearest type from its own up that gives the method a body.
    StoredTarget dispatched(Context& ctx, StoredTarget declared, const std::vector<Argument>& args, bool asFunction);

    struct PackageState
    {
        std::shared_ptr<CompiledUnit> packageHead;
        std::shared_ptr<CompiledUnit> body;
        std::unique_ptr<Frame> frame;
    };

    Host& m_host;
    OutputBuffer m_output;
    std::vector<BindValue>* m_binds = nullptr;
    QHash<QString, Value> m_bindValues;
    Value* m_newRow = nullptr;
    Value* m_oldRow = nullptr;
    const TriggerEvent* m_triggerEvent = nullptr; // of the trigger running now
    std::atomic<bool> m_cancel { false };
    std::atomic<bool> m_killed { false };
    std::atomic<int> m_active { 0 }; // blocks and triggers running now
    int m_callDepth = 0;
    int m_recursiveSql = 0; // PL/SQL run by SQL statements (functions, triggers) nested now
    QStringList m_mutating; // the tables whose UPDATE or DELETE row triggers run now
    int m_triggers = 0; // triggers running now, which may not end the transaction
    Context* m_innermost = nullptr; // the context running now
    friend class Context;
    int m_sqlCalls = 0; // functions running for a SQL statement
    int m_queryCalls = 0; // ... of them for a query
    std::map<QString, std::shared_ptr<CompiledUnit>> m_units; // by OWNER.NAME.TYPE
    std::map<QString, PackageState> m_packages;
    // What DDL made stale while calls still run it, kept until the outermost call ends (catalogChanged).
    std::vector<std::shared_ptr<CompiledUnit>> m_retiredUnits;
    std::vector<PackageState> m_retiredPackages;
    RunningCode m_code;
    QHash<QString, Value> m_serverVariables;
    std::map<QString, std::shared_ptr<void>> m_serverStates;
    std::vector<std::function<void()>> m_transactionEndWork;
    qint64 m_transactionsEnded = 0;
};

// The text of an error stack for the client: the error, then the "ORA-06512: at ..." lines.
DatabaseError errorForClient(const Raised& raised);
// An Oracle error turned into a PL/SQL exception.
Raised raisedFrom(const DatabaseError& e);
// Where an exception leaves or is handled in a frame, as a line of its backtrace: "at line n" in an anonymous
// block, "at \"OWNER.UNIT\", line n" in stored code.
QString backtraceLine(const Frame& frame);

} // namespace platform::db::embedded::plsql
