/*
 * Suspends one session's PL/SQL inside its statement hook and lets another session inspect, change
 * and resume it, by handshakes over a mutex-guarded Channel found through a process-wide registry.
 * The target makes the channel with INITIALIZE and installs a TargetHook with DEBUG_ON; its next
 * watched statement then parks there. The debugger attaches by id, waits with SYNCHRONIZE and
 * steps with CONTINUE, which hands break flags to the parked hook. Variables and the backtrace are
 * reached by posting a function into the channel, which the target runs on its own thread while
 * parked, so the debugger never touches the target's frames directly.
 */
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

// DBMS_DEBUG: a debug session drives the PL/SQL of a target session. The target stops at statement boundaries and
// waits; the debug session reads and changes its frames, sets breakpoints and lets it run on. The two sessions meet
// through a channel named by the id the target's INITIALIZE gives.

namespace platform::db::embedded::plsql {

namespace {

using namespace std::chrono_literals;

constexpr int kProbeMajor = 2;
constexpr int kProbeMinor = 4;
constexpr int kDefaultTimeout = 3600; // seconds

// Result codes.
constexpr int kSuccess = 0;
constexpr int kErrorBogusFrame = 1;
constexpr int kErrorNoSuchObject = 3;
constexpr int kErrorIllegalValue = 5;
constexpr int kErrorIllegalNull = 6;
constexpr int kErrorValueMalformed = 7;
constexpr int kErrorOther = 8;
constexpr int kErrorNameIncomplete = 11;
constexpr int kErrorIllegalLine = 12;
constexpr int kErrorNoSuchBreakpoint = 13;
constexpr int kErrorIdleBreakpoint = 14;
constexpr int kErrorBadHandle = 16;
constexpr int kErrorUnimplemented = 17;
constexpr int kErrorIndexedTable = 18;
constexpr int kErrorCommunication = 29;
constexpr int kErrorTimeout = 31;
constexpr int kErrorNullValue = 32;

// Break flags.
constexpr int kBreakException = 2;
// Two bits, 4 + 8, so a test must compare the masked flags with the whole 12; a plain & would
// accept one of the two bits alone.
constexpr int kBreakAnyCall = 12;
constexpr int kBreakReturn = 16;
constexpr int kBreakNextLine = 32;
constexpr int kBreakAnyReturn = 512;
constexpr int kBreakHandler = 2048;
constexpr int kAbortExecution = 8192;

// Reasons for a stop.
constexpr int kReasonStarting = 2;
constexpr int kReasonBreakpoint = 3;
constexpr int kReasonEnter = 6;
constexpr int kReasonReturn = 7;
constexpr int kReasonLine = 9;
constexpr int kReasonException = 11;
constexpr int kReasonHandler = 16;
constexpr int kReasonKernelExit = 25;

// Namespaces of a program unit.
constexpr int kNamespaceCursor = 0;
constexpr int kNamespaceTopLevel = 1;
constexpr int kNamespacePackageBody = 2;
constexpr int kNamespaceTrigger = 3;
constexpr int kNamespaceNone = 255;

constexpr int kBreakpointUnused = 0;
constexpr int kBreakpointActive = 1;

const QString kPackage = QStringLiteral("DBMS_DEBUG");
const QString kTimeoutVariable = QStringLiteral("DBMS_DEBUG.DEFAULT_TIMEOUT");

// ---- records ---------------------------------------------------------------------------------------------------

TypeSpec scalarType(TypeSpec::Kind kind, const char* name)
{
    return builtinScalarType(kind, QString::fromLatin1(name));
}

TypeSpec recordType(const char* name, std::vector<std::pair<QString, TypeSpec>> fields)
{
    return builtinRecordType(QStringLiteral("SYS.DBMS_DEBUG"), QString::fromLatin1(name), std::move(fields));
}

const TypeSpec& programInfoType()
{
    // Built at the first call, so it does not depend on the order in which file-level statics are
    // set up. The language makes that first call thread-safe, which matters because both sessions
    // build records on their own threads.
    static const TypeSpec type = [] {
        const TypeSpec integer = scalarType(TypeSpec::Kind::Integer, "BINARY_INTEGER");
        const TypeSpec text = scalarType(TypeSpec::Kind::Text, "VARCHAR2");
        return recordType("PROGRAM_INFO",
            { { "NAMESPACE", integer }, { "NAME", text }, { "OWNER", text }, { "DBLINK", text }, { "LINE#", integer },
                { "LIBUNITTYPE", integer }, { "ENTRYPOINTNAME", text } });
    }();
    return type;
}

const TypeSpec& runtimeInfoType()
{
    static const TypeSpec type = [] {
        const TypeSpec integer = scalarType(TypeSpec::Kind::Integer, "BINARY_INTEGER");
        // PROGRAM nests the PROGRAM_INFO type. The field names here must match the ones
        // StopInfo::toRecord passes to setField, since a name that is not found is dropped without
        // an error.
        return recordType("RUNTIME_INFO",
            { { "LINE#", integer }, { "TERMINATED", integer }, { "BREAKPOINT", integer }, { "STACKDEPTH", integer },
                { "INTERPRETERDEPTH", integer }, { "REASON", integer }, { "PROGRAM", programInfoType() },
                { "OER", integer } });
    }();
    return type;
}

const TypeSpec& breakpointInfoType()
{
    static const TypeSpec type = [] {
        const TypeSpec integer = scalarType(TypeSpec::Kind::Integer, "BINARY_INTEGER");
        const TypeSpec text = scalarType(TypeSpec::Kind::Text, "VARCHAR2");
        return recordType("BREAKPOINT_INFO",
            { { "NAME", text }, { "OWNER", text }, { "DBLINK", text }, { "LINE#", integer }, { "LIBUNITTYPE", integer },
                { "STATUS", integer } });
    }();
    return type;
}

// Gives a pointer into the record itself, so writing through it changes the record. Null means the
// value carries no record or has no field of that name, and callers rely on this to treat a null
// argument like an empty record.
Value* fieldOf(Value& record, const char* name)
{
    if (!record.record)
        return nullptr;
    const int i = record.record->indexOf(QString::fromLatin1(name));
    return i < 0 ? nullptr : &record.record->fields[size_t(i)];
}

void setField(Value& record, const char* name, Value value)
{
    if (Value* field = fieldOf(record, name))
        *field = std::move(value);
}

// Where a frame's code comes from, as PROGRAM_INFO tells it.
struct ProgramInfo
{
    // The defaults describe a place with no known unit: no namespace, empty names and a unit type
    // of -1.
    int nameSpace = kNamespaceNone;
    QString owner;
    QString name;
    QString entry;
    int libUnitType = -1;
    int line = 0;

    // Leaves out line, entry and unit type, so each subprogram of one package body counts as the
    // same unit. The line is compared separately in Channel::breakpointAt.
    bool sameUnit(const ProgramInfo& other) const
    {
        return nameSpace == other.nameSpace && owner == other.owner && name == other.name;
    }

    Value toRecord() const
    {
        Value r = initialValue(programInfoType());
        // The internal "no namespace" value is not written out; the field keeps its initial value.
        // On the way back, fromRecord turns a null field into kNamespaceNone.
        if (nameSpace != kNamespaceNone)
            setField(r, "NAMESPACE", Value::integer(nameSpace));
        setField(r, "NAME", Value::text(name));
        setField(r, "OWNER", Value::text(owner));
        setField(r, "LINE#", Value::integer(line));
        setField(r, "LIBUNITTYPE", Value::integer(libUnitType));
        setField(r, "ENTRYPOINTNAME", Value::text(entry));
        return r;
    }

    static ProgramInfo fromRecord(Value record)
    {
        // Takes over just what identifies a unit: namespace, owner and name. Line, entry and unit
        // type keep their defaults, and the names are compared later with the case they were given
        // in.
        ProgramInfo p;
        const auto text = [&](const char* name) {
            const Value* v = fieldOf(record, name);
            return v && !v->isNull() ? v->toText() : QString();
        };
        const Value* ns = fieldOf(record, "NAMESPACE");
        p.nameSpace = ns && !ns->isNull() ? int(ns->toInteger()) : kNamespaceNone;
        p.owner = text("OWNER");
        p.name = text("NAME");
        return p;
    }

    static ProgramInfo ofFrame(const Frame& frame)
    {
        ProgramInfo p;
        p.line = frame.line;
        const Subprogram* sub = frame.sub;
        // A frame without a named unit keeps empty owner and name. A breakpoint cannot match it,
        // since unitOf refuses an empty name.
        if (!sub || sub->unitName.isEmpty()) {
            p.nameSpace = kNamespaceTopLevel; // an anonymous block
            return p;
        }
        // The unit name is split at its first dot: "SCOTT.PAY" gives owner SCOTT and name PAY, and
        // what follows a second dot would stay in the name.
        p.owner = sub->unitName.section(u'.', 0, 0);
        p.name = sub->unitName.section(u'.', 1);
        p.entry = sub->name;
        static const QHash<QString, int> libUnitTypes
            = { { "PROCEDURE", 7 }, { "FUNCTION", 8 }, { "PACKAGE", 9 }, { "PACKAGE BODY", 11 }, { "TRIGGER", 12 } };
        p.libUnitType = libUnitTypes.value(sub->unitType, -1);
        p.nameSpace = sub->unitType == u"PACKAGE BODY" ? kNamespacePackageBody
            : sub->unitType == u"TRIGGER"              ? kNamespaceTrigger
                                                       : kNamespaceTopLevel;
        return p;
    }
};

// Where the target stopped and why.
struct StopInfo
{
    ProgramInfo program;
    int depth = 0;
    int breakpoint = 0;
    int reason = 0;
    bool terminated = false;

    Value toRecord() const
    {
        Value r = initialValue(runtimeInfoType());
        // The line appears twice in the result: here and inside PROGRAM. Both come from
        // program.line, so they agree.
        setField(r, "LINE#", Value::integer(program.line));
        setField(r, "TERMINATED", Value::integer(terminated ? 1 : 0));
        setField(r, "BREAKPOINT", Value::integer(breakpoint));
        setField(r, "STACKDEPTH", Value::integer(depth));
        // Tells just whether there is a stack: 1 with at least one frame, 0 for the end record
        // that currentStop builds with depth 0.
        setField(r, "INTERPRETERDEPTH", Value::integer(depth > 0 ? 1 : 0));
        setField(r, "REASON", Value::integer(reason));
        setField(r, "PROGRAM", program.toRecord());
        setField(r, "OER", Value::integer(0));
        return r;
    }
};

struct Breakpoint
{
    ProgramInfo program;
    int line = 0;
    int status = kBreakpointActive;
};

// What the two sessions share. Every field is guarded by the mutex.
struct Channel
{
    std::mutex mutex;
    std::condition_variable changed;

    // The target's side.
    bool parked = false; // stopped at a statement, waiting for the debugger
    // Ends waits on both sides: waitForStop accepts it as an answer, and a parked target runs on.
    // A later DEBUG_ON clears it, so the same channel can be used again.
    bool ended = false; // debugging switched off, or the target session gone
    // Unlike ended, this does not satisfy a debugger's wait; it just makes the hook return early
    // until DEBUG_ON clears it.
    bool released = false; // detached or timed out: the target runs on without stopping
    // Needed because parked stays true for a moment after a resume, until the target's thread
    // wakes. Comparing the count before and after tells a new stop from the old one.
    quint64 stops = 0; // counts the stops, so the debugger sees a new one
    StopInfo stop;

    // The debugger's side.
    bool resume = false;
    // Read by the target together with resume, so it has to be set under the same lock before
    // resume is signalled.
    int flags = 0;
    // A single slot, not a queue: the target moves the function out, runs it and then sets
    // requestDone.
    std::function<void(Context&)> request; // work to run in the stopped target
    bool requestDone = false;
    // Deleted entries stay in place as unused, so the numbers already handed out keep pointing at
    // the same breakpoint.
    std::vector<Breakpoint> breakpoints; // numbered from 1 by position

    const Breakpoint* breakpointAt(const ProgramInfo& program, int& number) const
    {
        // The first active match wins, so of two breakpoints on the same line the lower number is
        // reported. When that one is deleted, the search passes over it and the other still stops
        // the target. On a miss, number is left as it was.
        for (size_t i = 0; i < breakpoints.size(); ++i) {
            const Breakpoint& b = breakpoints[i];
            if (b.status == kBreakpointActive && b.line == program.line && b.program.sameUnit(program)) {
                number = int(i) + 1;
                return &b;
            }
        }
        return nullptr;
    }
};

// Guards the registry map alone. It and a channel's mutex are not held at the same time, which
// rules out a deadlock between the two; keep it so when adding code.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Holds weak pointers, so the registry does not keep a channel alive: the target's SessionDebug
// owns it, and a debugger holds it just for the length of a call.
std::map<QString, std::weak_ptr<Channel>>& registry()
{
    static std::map<QString, std::weak_ptr<Channel>> channels;
    return channels;
}

std::shared_ptr<Channel> channelNamed(const QString& id)
{
    const std::lock_guard lock(registryMutex());
    const auto it = registry().find(id);
    // Null both for an id that was not registered and for a channel whose owner is gone, as lock()
    // fails on an expired pointer.
    return it == registry().end() ? nullptr : it->second.lock();
}

// A session's part in debugging: the channel it is the target of, and the id it is attached to as debugger.
struct SessionDebug
{
    // A session can hold both roles at once: targetId and target belong to the target role,
    // attachedId to the debugger role.
    QString targetId;
    std::shared_ptr<Channel> target;
    QString attachedId;

    // Runs when the session's state is dropped, so a debugger still waiting is woken and told that
    // the program ended instead of sitting out its timeout.
    ~SessionDebug() { endTarget(); }

    void endTarget()
    {
        if (!target)
            return;
        {
            // The flags are set and waiters woken first, in a scope of their own, so that the
            // channel's mutex is free again before the registry's is taken.
            const std::lock_guard lock(target->mutex);
            target->ended = true;
            target->parked = false;
            target->changed.notify_all();
        }
        const std::lock_guard lock(registryMutex());
        registry().erase(targetId);
        target.reset();
    }
};

SessionDebug& sessionDebug(Runtime& runtime)
{
    // The slot is a shared_ptr<void>, but one made from a shared_ptr<SessionDebug> still destroys
    // it as a SessionDebug, so the destructor above runs. The first call creates the state; later
    // calls in the same session get the same object.
    std::shared_ptr<void>& state = runtime.serverPackageState(kPackage);
    if (!state)
        state = std::make_shared<SessionDebug>();
    return *static_cast<SessionDebug*>(state.get());
}

std::chrono::seconds timeoutOf(Context& ctx)
{
    const Value& v = ctx.runtime.serverVariable(kTimeoutVariable, Value::integer(kDefaultTimeout));
    // A null setting means the default of 3600 seconds, and anything below 1 is raised to 1, so a
    // wait is at least one second long. The variable is read from the calling session, so debugger
    // and target can have different timeouts.
    return std::chrono::seconds(std::max<qint64>(1, v.isNull() ? kDefaultTimeout : v.toInteger()));
}

int stackDepth(const Frame* frame)
{
    // Follows the callers, not the enclosing subprograms, so a null frame gives 0 and the
    // outermost frame has depth 1. Stepping and frame numbers both build on this count.
    int depth = 0;
    for (; frame; frame = frame->caller)
        ++depth;
    return depth;
}

// ---- the target ------------------------------------------------------------------------------------------------

// Watches the target's statements while debugging is on, and holds it at each stop until the debugger lets it go.
class TargetHook
{
public:
    // The timeout is fixed when DEBUG_ON builds the hook; a later SET_TIMEOUT in the target takes
    // effect with the next DEBUG_ON.
    TargetHook(std::shared_ptr<Channel> channel, std::chrono::seconds timeout)
        : m_channel(std::move(channel))
        , m_timeout(timeout)
    {
    }

    void onStatement(Context& ctx, const Node& statement)
    {
        // Evaluating an expression for the debugger runs PL/SQL in this same session, whose
        // statements would come back here and park inside the request. This test comes before the
        // lock, so that work is not held up.
        if (m_serving)
            return; // the debugger's own work in this session
        if (statement.line <= 0
            || (ctx.frame->sub && static_cast<const Node*>(ctx.frame->sub->body.get()) == &statement))
            return; // a subprogram's or package's own block: its first statement is the first stop
        std::unique_lock lock(m_channel->mutex);
        Channel& ch = *m_channel;
        // Checked under the lock at each statement, so a detach or an end reaches a running target
        // at its next statement.
        if (ch.released || ch.ended)
            return;
        const int depth = stackDepth(ctx.frame);
        StopInfo stop;
        stop.depth = depth;
        // The first statement seen by a new hook stops without looking at flags or breakpoints.
        // This is the stop that SYNCHRONIZE waits for.
        if (!m_started) {
            m_started = true;
            stop.reason = kReasonStarting;
        } else if (!ch.breakpoints.empty()) {
            // Built just when there are breakpoints, as this runs at each statement. The
            // statement's own line is put in, because that is the one to be matched.
            ProgramInfo here = ProgramInfo::ofFrame(*ctx.frame);
            here.line = statement.line;
            if (ch.breakpointAt(here, stop.breakpoint))
                stop.reason = kReasonBreakpoint;
        }
        // Breakpoints come before stepping: when a step lands on a line with a breakpoint, the
        // stop is reported as the breakpoint with its number.
        if (!stop.reason)
            stop.reason = stepReason(ctx, depth);
        if (!stop.reason)
            return;
        stop.program = ProgramInfo::ofFrame(*ctx.frame);
        stop.program.line = statement.line;
        park(ctx, lock, stop);
    }

private:
    // Compares the present depth and exception handling with those saved at the last resume. After
    // a resume at depth 2 with the any-call flags, a statement at depth 3 is reported as enter, at
    // depth 1 as return and at depth 2 as line. With flags 0 it gives 0, and just breakpoints can
    // stop the target.
    int stepReason(const Context& ctx, int depth) const
    {
        // More exceptions in handling than at the resume means a handler was entered since then.
        // This is tested first, so it wins over a line or return reason; with both flags set, the
        // handler reason is reported.
        if ((m_flags & (kBreakException | kBreakHandler)) && ctx.handling.size() > m_resumeHandling)
            return (m_flags & kBreakHandler) ? kReasonHandler : kReasonException;
        if ((m_flags & kBreakAnyCall) == kBreakAnyCall)
            return depth > m_resumeDepth ? kReasonEnter : depth < m_resumeDepth ? kReasonReturn : kReasonLine;
        // Statements deeper than the resumed frame are passed over, so a call on the line runs
        // through. A shallower depth means the frame was left, and that still stops.
        if ((m_flags & kBreakNextLine) && depth <= m_resumeDepth)
            return depth < m_resumeDepth ? kReasonReturn : kReasonLine;
        // Both return flags act alike: the stop comes at the first statement run in a shallower
        // frame, after the return, not at the RETURN itself.
        if ((m_flags & (kBreakAnyReturn | kBreakReturn)) && depth < m_resumeDepth)
            return kReasonReturn;
        return 0;
    }

    // Enters and leaves the loop with the lock held. The wait gives it up while sleeping, which is
    // what lets the debugger read the stop and post requests.
    void park(Context& ctx, std::unique_lock<std::mutex>& lock, const StopInfo& stop)
    {
        Channel& ch = *m_channel;
        ch.stop = stop;
        ch.parked = true;
        // Clears a resume left over from before, which would otherwise end this stop at once.
        // Raising the count after it, still under the lock, makes the new stop visible to
        // waitForStop.
        ch.resume = false;
        ++ch.stops;
        ch.changed.notify_all();
        // One deadline for the whole stop, on a clock that does not jump with the system time.
        // Serving requests does not extend it.
        const auto deadline = std::chrono::steady_clock::now() + m_timeout;
        int flags = 0;
        for (;;) {
            // A waiting request is served before resume is looked at, and the continue checks
            // again for more work before sleeping.
            if (ch.request) {
                auto request = std::move(ch.request);
                ch.request = nullptr;
                // The request runs without the lock: it may execute PL/SQL and take long, and the
                // debugger must be able to get the mutex back when its own wait times out. The
                // functions runInTarget posts catch their exceptions, so the steps after the call
                // are reached.
                lock.unlock();
                m_serving = true;
                request(ctx);
                m_serving = false;
                lock.lock();
                ch.requestDone = true;
                ch.changed.notify_all();
                continue;
            }
            if (ch.resume) {
                ch.resume = false;
                flags = ch.flags;
                break;
            }
            // Released, ended, cancelled or left waiting too long: run on without the debugger.
            if (ch.released || ch.ended || ctx.runtime.cancelRequested()
                || std::chrono::steady_clock::now() >= deadline) {
                // Marks the target released in each of these cases, so that after a timeout or a
                // cancel it does not park again at the next statement.
                ch.released = true;
                break;
            }
            // Wakes at least every 100 ms even without a notification, because a cancel request is
            // polled and does not signal this condition variable.
            ch.changed.wait_for(lock, 100ms);
        }
        ch.parked = false;
        // The baseline for stepReason. It is taken when the target leaves the stop, so the next
        // step is measured from the frame where it stood.
        m_flags = flags;
        m_resumeDepth = stop.depth;
        m_resumeHandling = ctx.handling.size();
        // Released is set first, so that exception handlers and cleanup run while the error
        // unwinds do not stop again. The lock is given up before the raise, as the error leaves
        // the hook from here.
        if (flags & kAbortExecution) {
            ch.released = true;
            lock.unlock();
            raise(ora::kUserRequestedCancel);
        }
    }

    std::shared_ptr<Channel> m_channel;
    std::chrono::seconds m_timeout;
    bool m_serving = false; // only the target's thread reads and writes it
    bool m_started = false;
    int m_flags = 0;
    int m_resumeDepth = 0;
    size_t m_resumeHandling = 0;
};

// ---- the debugger's access to the stopped target ---------------------------------------------------------------

// The channel of the attached target, or null when this session is attached to none.
std::shared_ptr<Channel> attachedChannel(Context& ctx)
{
    // The id is looked up afresh at each call, so a target that has ended its channel shows up as
    // null here, not as a stale pointer.
    const QString& id = sessionDebug(ctx.runtime).attachedId;
    return id.isEmpty() ? nullptr : channelNamed(id);
}

// Waits for the target to stop (or end); false on the timeout.
bool waitForStop(Channel& ch, std::unique_lock<std::mutex>& lock, std::chrono::seconds timeout, quint64 after)
{
    // The caller passes the last stop it has seen. With 0, a stop that is already there counts, as
    // stops are numbered from 1; with 4, a target still parked at stop 4 does not, and the wait
    // goes on to stop 5.
    return ch.changed.wait_for(lock, timeout, [&] { return ch.ended || (ch.parked && ch.stops > after); });
}

StopInfo currentStop(const Channel& ch)
{
    // Once the target has ended, its last stop is out of date. An end record is given instead,
    // with no program, depth 0 and terminated set.
    if (!ch.ended)
        return ch.stop;
    StopInfo end;
    end.terminated = true;
    end.reason = kReasonKernelExit;
    return end;
}

// Runs work in the stopped target's session and gives its result code.
int runInTarget(Context& ctx, const std::function<int(Context&)>& work)
{
    const auto ch = attachedChannel(ctx);
    if (!ch)
        return kErrorCommunication;
    std::unique_lock lock(ch->mutex);
    // A running target has nobody to pick up the request, so this fails at once instead of waiting
    // for the timeout.
    if (!ch->parked)
        return kErrorCommunication;
    int result = kErrorOther;
    ch->requestDone = false;
    // Any exception is turned into a result code here, because otherwise it would travel through
    // park into the target's own PL/SQL.
    ch->request = [&result, &work](Context& target) {
        try {
            result = work(target);
        } catch (...) {
            result = kErrorOther;
        }
    };
    ch->changed.notify_all();
    if (!ch->changed.wait_for(lock, timeoutOf(ctx), [&] { return ch->requestDone || ch->ended; })) {
        ch->request = nullptr;
        return kErrorTimeout;
    }
    // The wait also ends when the target does; without requestDone the work did not finish, so
    // result is not a real answer. With it, result was written before the flag was set under the
    // mutex, which makes the read below valid.
    if (!ch->requestDone) {
        ch->request = nullptr;
        return kErrorCommunication;
    }
    return result;
}

// One part of a variable name as the debugger gives it: the name (a quoted name keeps its case, others are
// upper-cased) and the element indexes after it, as in V_TAB(1).
struct NamePart
{
    QString name;
    QStringList indexes;
};

// The text from an opening parenthesis to its closing one (quotes inside kept whole); the position after it.
qsizetype indexEnd(const QString& t, qsizetype open)
{
    // Nested parentheses are counted: in "V_TAB(F(1))(2)" with open at 5 the answer is 11, just
    // past the first index. A doubled quote inside a text flips the state twice and so changes
    // nothing. Without a closing parenthesis the end of the text is given.
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open; i < t.size(); ++i) {
        if (t[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && t[i] == u'(')
            ++depth;
        else if (!quoted && t[i] == u')' && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// A variable's name, its record fields after dots and element indexes in parentheses: "R.TAB(2).SAL".
QList<NamePart> nameParts(const QString& text)
{
    // "R.TAB(2).SAL" becomes R without indexes, TAB with index "2", and SAL. Several index groups,
    // as in T(1)(2), are kept in order on one part. Blank text gives an empty list, which callers
    // test before they use the first part.
    QList<NamePart> parts;
    const QString t = text.trimmed();
    qsizetype i = 0;
    while (i < t.size()) {
        NamePart part;
        if (t[i] == u'"') {
            const qsizetype close = t.indexOf(u'"', i + 1);
            part.name = t.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? t.size() : close + 1;
        } else {
            qsizetype stop = i;
            while (stop < t.size() && t[stop] != u'.' && t[stop] != u'(')
                ++stop;
            part.name = t.mid(i, stop - i).trimmed().toUpper();
            i = stop;
        }
        while (i < t.size() && t[i] == u'(') {
            const qsizetype after = indexEnd(t, i);
            // With the opening parenthesis at i and the position after the closing one in after,
            // the text between them has after - i - 2 characters: for "(1)" at 5, after is 8 and
            // one character is taken.
            part.indexes.append(t.mid(i + 1, after - i - 2).trimmed());
            i = after;
        }
        parts.append(part);
        if (i < t.size() && t[i] == u'.')
            ++i;
    }
    return parts;
}

// A variable found in a frame: its storage and its declaration.
struct FoundVariable
{
    Value* value = nullptr;
    const NamedSlot* declaration = nullptr;
};

FoundVariable findIn(Frame* frame, const std::vector<NamedSlot>& variables, const QString& name)
{
    // Searched from the back, so of two declarations with the same name the later one wins. The
    // slot is checked against the frame's locals, so a declaration without storage there is passed
    // over.
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) {
        if (it->name == name && size_t(it->slot) < frame->locals.size())
            return { &frame->locals[size_t(it->slot)], &*it };
    }
    return {};
}

// A local or parameter of a frame, or of the frames it is nested in.
FoundVariable findLocal(Frame* frame, const QString& name)
{
    // Goes up through the enclosing subprograms, nearest first, so an inner variable hides an
    // outer one of the same name. A caller's locals are not found this way; they need the caller's
    // frame number.
    for (Frame* f = frame; f && f->sub; f = f->up) {
        if (FoundVariable found = findIn(f, f->sub->variables, name); found.value)
            return found;
    }
    return {};
}

// A variable of a package the target session has instantiated.
FoundVariable findPackageVariable(Context& target, const ProgramInfo& program, const QString& name)
{
    if (program.nameSpace != kNamespaceTopLevel && program.nameSpace != kNamespacePackageBody)
        return {};
    const QString owner = program.owner.isEmpty() ? target.runtime.host().currentSchema() : program.owner;
    // Without a loaded frame there is no storage to show, and the name is reported as not found.
    Frame* frame = target.runtime.loadedPackageFrame(owner + u'.' + program.name);
    if (!frame)
        return {};
    // A body handle sees the body's variables first and then the head's; a top-level handle sees
    // just the head's. Both sets of slots refer to the same package frame.
    if (program.nameSpace == kNamespacePackageBody) {
        if (const auto body = target.runtime.compiled(owner, program.name, QStringLiteral("PACKAGE BODY")))
            if (FoundVariable found = findIn(frame, body->main->variables, name); found.value)
                return found;
    }
    const auto head = target.runtime.compiled(owner, program.name, QStringLiteral("PACKAGE"));
    return head ? findIn(frame, head->main->variables, name) : FoundVariable {};
}

// A frame by its number: 0 the current one, else its depth on the stack (1 the outermost).
Frame* frameAt(Context& target, qint64 number)
{
    const int depth = stackDepth(target.frame);
    if (number < 0 || number > depth)
        return nullptr;
    Frame* frame = target.frame;
    // Takes depth - number steps to the caller: with depth 3, number 1 takes two steps to the
    // outermost frame and number 3 takes none. Number 0 is treated as the depth itself, the
    // current frame.
    for (qint64 i = number == 0 ? depth : number; i < depth && frame; ++i)
        frame = frame->caller;
    return frame;
}

// Where a frame number or a package handle points, in the target.
using Locator = std::function<FoundVariable(Context& target, const QString& name)>;

// Decides by the value's type, since frame number and handle come in the same argument. The
// returned function looks nothing up until it runs in the target; a null stands for the current
// frame.
Locator locatorOf(const Value& where)
{
    if (where.type == Value::Type::Record) {
        const ProgramInfo program = ProgramInfo::fromRecord(where);
        return [program](Context& target, const QString& name) { return findPackageVariable(target, program, name); };
    }
    const qint64 frameNumber = where.isNull() ? 0 : where.toInteger();
    return [frameNumber](Context& target, const QString& name) -> FoundVariable {
        Frame* frame = frameAt(target, frameNumber);
        return frame ? findLocal(frame, name) : FoundVariable {};
    };
}

bool frameExists(Context& target, const Value& where)
{
    // A package handle passes without a check; if its package is not loaded, the lookup that
    // follows reports no such object.
    return where.type == Value::Type::Record || frameAt(target, where.isNull() ? 0 : where.toInteger());
}

// Follows the fields after the variable's name.
// The element of a collection an index names: a number, or a quoted text for a table indexed by VARCHAR2.
Value* elementOf(Value* value, const QString& index)
{
    // Also accepts a null value, so followFields can chain several indexes without testing after
    // each one.
    if (!value || value->type != Value::Type::Collection || !value->collection)
        return nullptr;
    Collection& collection = *value->collection;
    CollectionKey key;
    if (collection.textKeys) {
        QString text = index;
        // A quoted key is unwrapped and its doubled quotes made single: 'O''NEIL' looks up O'NEIL.
        // Text without quotes is used as the key unchanged.
        if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
            text = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        key = text;
    } else {
        bool number = false;
        key = index.toLongLong(&number);
        if (!number)
            return nullptr;
    }
    const auto found = collection.elements.find(key);
    return found == collection.elements.end() ? nullptr : &found->second;
}

// The value a name reaches from its variable's value: through record fields and collection elements.
Value* followFields(Value* value, const QList<NamePart>& parts)
{
    // The first part names the variable itself, so just its indexes apply; each later part picks a
    // field and then its indexes. For "R.TAB(2).SAL" the value goes from R to its field TAB, to
    // element 2, to the field SAL. A missing step ends the walk with null.
    for (qsizetype i = 0; value && i < parts.size(); ++i) {
        if (i > 0) {
            if (!value->record)
                return nullptr;
            const int index = value->record->indexOf(parts[i].name);
            value = index < 0 ? nullptr : &value->record->fields[size_t(index)];
        }
        for (const QString& index : parts[i].indexes)
            value = elementOf(value, index);
    }
    return value;
}

// Declared ahead because the two functions call each other: a record's text needs its fields'
// texts, and a field may be a record.
int valueText(Context& target, const Value& v, QString& text);

// A record as the debugger shows it: each field with its value, "(EMPNO => 7369, ENAME => SMITH)".
QString recordText(Context& target, const Record& record)
{
    QStringList fields;
    for (size_t i = 0; i < record.fields.size(); ++i) {
        QString field;
        // A field that cannot be shown does not fail the whole record: null is written as NULL,
        // and a collection or a record without contents as "...".
        switch (valueText(target, record.fields[i], field)) {
        case kSuccess:
            break;
        case kErrorNullValue:
            field = QStringLiteral("NULL");
            break;
        default:
            field = QStringLiteral("...");
        }
        fields.append((record.names ? record.names->value(qsizetype(i)) : QString()) + QStringLiteral(" => ") + field);
    }
    return u'(' + fields.join(QStringLiteral(", ")) + u')';
}

int valueText(Context& target, const Value& v, QString& text)
{
    // Records and collections are sorted out before the null test, so each gets its own code and
    // not the one for a null scalar.
    if (v.type == Value::Type::Record && v.record) {
        text = recordText(target, *v.record);
        return kSuccess;
    }
    if (v.type == Value::Type::Record)
        return kErrorNameIncomplete;
    if (v.type == Value::Type::Collection)
        return kErrorIndexedTable;
    if (v.isNull())
        return kErrorNullValue;
    text = v.type == Value::Type::Boolean ? QString::fromLatin1(v.b ? "TRUE" : "FALSE") : implicitText(v, target);
    return kSuccess;
}

// Evaluates a PL/SQL expression in the target session.
Value evaluate(Context& target, const QString& expression)
{
    // The expression is assigned to a bind variable of a small block, and its value is read back
    // from the bind. The block adds the closing semicolon itself, so the expression must come
    // without one.
    std::vector<BindValue> binds { { QStringLiteral("KL_DEBUG_VALUE"), QVariant(), FieldType::Unknown } };
    target.runtime.runBlock(QStringLiteral("BEGIN :KL_DEBUG_VALUE := %1; END;").arg(expression), binds);
    return Value::fromVariant(binds[0].value);
}

int assign(Context& target, const Locator& locate, const QString& statement)
{
    // Splits at the first ":=", so "V_SAL := 100;" gives the name V_SAL and, once the semicolons
    // are cut, the expression 100.
    const qsizetype at = statement.indexOf(QStringLiteral(":="));
    if (at < 0)
        return kErrorValueMalformed;
    const QList<NamePart> parts = nameParts(statement.left(at));
    QString expression = statement.mid(at + 2).trimmed();
    while (expression.endsWith(u';'))
        expression.chop(1);
    if (parts.isEmpty() || expression.trimmed().isEmpty())
        return kErrorValueMalformed;
    const FoundVariable found = locate(target, parts[0].name);
    Value* value = followFields(found.value, parts);
    // Tested before the declaration is used: findIn fills value and declaration together, so a
    // value found here means the declaration is there too.
    if (!value)
        return kErrorNoSuchObject;
    // Looks at the variable's declaration, so a field or element of a constant is refused as well.
    // This and the next test come before the evaluation, so a refused assignment has no side
    // effects from its expression.
    if (found.declaration->constant)
        return kErrorUnimplemented;
    if (value->type == Value::Type::Record || value->type == Value::Type::Collection)
        return kErrorNameIncomplete;
    Value result;
    try {
        result = evaluate(target, expression);
    } catch (const DatabaseError& e) {
        // An expression that does not compile is the caller's malformed text; one that compiles
        // but fails while running has an illegal value.
        return e.code() == ora::kPlsqlCompilationError ? kErrorValueMalformed : kErrorIllegalValue;
    }
    // The declared type applies just when the name is the variable alone. For a field or an
    // element the type is null, and the result is stored without coerce or the NOT NULL test.
    const TypeSpec* type = parts.size() == 1 && parts[0].indexes.isEmpty() ? &found.declaration->type : nullptr;
    if (result.isNull() && type && type->notNull)
        return kErrorIllegalNull;
    try {
        *value = type ? coerce(result, *type, target) : result;
    } catch (const DatabaseError& e) {
        // The conversion can fail with either of two exception types, so both are caught and
        // mapped alike: a value that does not fit is illegal, anything else is an other error.
        return e.code() == ora::kPlsqlNumericOrValueError ? kErrorIllegalValue : kErrorOther;
    } catch (const Raised& r) {
        return r.code == ora::kPlsqlNumericOrValueError ? kErrorIllegalValue : kErrorOther;
    }
    return kSuccess;
}

// The unit a breakpoint names, compiled in this session; null when there is none.
std::shared_ptr<CompiledUnit> unitOf(Context& ctx, ProgramInfo& program)
{
    // Fills in the owner of the program passed by reference. setBreakpoint stores that program,
    // and sameUnit needs an owner equal to the one ofFrame reads from a running frame.
    if (program.name.isEmpty())
        return nullptr;
    if (program.owner.isEmpty())
        program.owner = ctx.runtime.host().currentSchema();
    QString type;
    if (program.nameSpace == kNamespacePackageBody)
        type = QStringLiteral("PACKAGE BODY");
    else if (program.nameSpace == kNamespaceTrigger)
        type = QStringLiteral("TRIGGER");
    else if (program.nameSpace == kNamespaceTopLevel)
        type = ctx.runtime.host().findUnit({ program.owner, program.name }).type;
    // Reached for a namespace without a unit type here, such as the cursor one, and for a name the
    // lookup does not know.
    if (type.isEmpty())
        return nullptr;
    try {
        return ctx.runtime.compiled(program.owner, program.name, type);
    } catch (const DatabaseError&) {
        return nullptr;
    }
}

// ---- the routines ----------------------------------------------------------------------------------------------

// PROBE_VERSION(major OUT, minor OUT)
Value probeVersion(Context&, std::vector<Value>& a)
{
    a[0] = Value::integer(kProbeMajor);
    a[1] = Value::integer(kProbeMinor);
    return {};
}

// SET_TIMEOUT(timeout) RETURN the timeout now in force
Value setTimeout(Context& ctx, std::vector<Value>& a)
{
    Value& timeout = ctx.runtime.serverVariable(kTimeoutVariable, Value::integer(kDefaultTimeout));
    // The same limits as in timeoutOf: null gives 3600, and 0 or a negative number gives 1. The
    // returned value is the one stored, not the one asked for.
    timeout = Value::integer(std::max<qint64>(1, a[0].isNull() ? kDefaultTimeout : a[0].toInteger()));
    return timeout;
}

// INITIALIZE(debug_session_id := NULL, diagnostics := 0) RETURN the id the debug session attaches with
Value initialize(Context& ctx, std::vector<Value>& a)
{
    SessionDebug& state = sessionDebug(ctx.runtime);
    // An earlier channel is ended first, so its debugger is woken before the new one takes its
    // place. Removing the hook means statements do not stop until DEBUG_ON is called.
    state.endTarget();
    ctx.runtime.statementHook = nullptr;
    QString id = a[0].isNull() ? QString() : a[0].toText();
    // Without an id of its own the session gets a random 64-bit number written as 16 upper-case
    // hex digits, padded with zeros on the left.
    if (id.isEmpty())
        id = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')).toUpper();
    state.target = std::make_shared<Channel>();
    state.targetId = id;
    const std::lock_guard lock(registryMutex());
    registry()[id] = state.target;
    return Value::text(id);
}

// DEBUG_ON(no_client_side_plsql_engine := TRUE, immediate := FALSE): the session's PL/SQL stops for the debugger.
Value debugOn(Context& ctx, std::vector<Value>&)
{
    SessionDebug& state = sessionDebug(ctx.runtime);
    // DEBUG_ON needs the channel that INITIALIZE makes, so calling it first is an error.
    if (!state.target)
        raiseError(ora::kUnhandledUserDefinedException,
            oraText(ora::kUnhandledUserDefinedException) + QStringLiteral(" (DBMS_DEBUG.ILLEGAL_INIT)"));
    {
        const std::lock_guard lock(state.target->mutex);
        // Undoes an earlier DEBUG_OFF, detach or timeout, as the hook would otherwise return at
        // once. Breakpoints in the channel are kept.
        state.target->ended = false;
        state.target->released = false;
    }
    // A new hook starts without flags and reports a starting stop again. The lambda shares
    // ownership of it, so it lives as long as it is installed.
    auto hook = std::make_shared<TargetHook>(state.target, timeoutOf(ctx));
    ctx.runtime.statementHook = [hook](Context& c, const Node& statement) { hook->onStatement(c, statement); };
    return {};
}

// DEBUG_OFF: the session runs without stopping again; a waiting debugger learns that the program ended.
Value debugOff(Context& ctx, std::vector<Value>&)
{
    ctx.runtime.statementHook = nullptr;
    SessionDebug& state = sessionDebug(ctx.runtime);
    if (state.target) {
        const std::lock_guard lock(state.target->mutex);
        // The channel stays registered and owned, so DEBUG_ON can switch debugging on again under
        // the same id.
        state.target->ended = true;
        state.target->changed.notify_all();
    }
    return {};
}

// ATTACH_SESSION(debug_session_id, diagnostics := 0)
Value attachSession(Context& ctx, std::vector<Value>& a)
{
    // Just notes the id, without checking it. An unknown id shows later, when a routine that needs
    // the channel returns the communication error.
    sessionDebug(ctx.runtime).attachedId = a[0].isNull() ? QString() : a[0].toText();
    return {};
}

// DETACH_SESSION: the target runs on without stopping.
Value detachSession(Context& ctx, std::vector<Value>&)
{
    // Must come before the id is cleared, as the channel is found through it. Clearing the
    // breakpoints also makes their numbers start from 1 again for the next debugger.
    if (const auto ch = attachedChannel(ctx)) {
        const std::lock_guard lock(ch->mutex);
        ch->released = true;
        ch->breakpoints.clear();
        ch->changed.notify_all();
    }
    sessionDebug(ctx.runtime).attachedId.clear();
    return {};
}

// SYNCHRONIZE(run_info OUT, info_requested := NULL) RETURN: waits for the target to stop.
Value synchronize(Context& ctx, std::vector<Value>& a)
{
    const auto ch = attachedChannel(ctx);
    if (!ch)
        return Value::integer(kErrorCommunication);
    std::unique_lock lock(ch->mutex);
    // Passing 0 accepts a stop that came before this call, so it does not matter which session
    // gets there first.
    if (!waitForStop(*ch, lock, timeoutOf(ctx), 0))
        return Value::integer(kErrorTimeout);
    a[0] = currentStop(*ch).toRecord();
    return Value::integer(kSuccess);
}

// CONTINUE(run_info IN OUT, breakflags, info_requested := NULL) RETURN: lets the target run to its next stop.
Value continueTarget(Context& ctx, std::vector<Value>& a)
{
    const auto ch = attachedChannel(ctx);
    if (!ch)
        return Value::integer(kErrorCommunication);
    const std::chrono::seconds timeout = timeoutOf(ctx);
    std::unique_lock lock(ch->mutex);
    // Waits for a current stop first, so CONTINUE also works while the target is still running
    // towards one. The timeout applies to this wait and again to the one after the resume.
    if (!waitForStop(*ch, lock, timeout, 0))
        return Value::integer(kErrorTimeout);
    if (!ch->ended) {
        // Without this count the second wait would end at once, because parked still describes the
        // old stop until the target's thread wakes. If that second wait times out, the target has
        // already been told to run on.
        const quint64 seen = ch->stops;
        ch->flags = a[1].isNull() ? 0 : int(a[1].toInteger());
        ch->resume = true;
        ch->changed.notify_all();
        if (!waitForStop(*ch, lock, timeout, seen))
            return Value::integer(kErrorTimeout);
    }
    a[0] = currentStop(*ch).toRecord();
    return Value::integer(kSuccess);
}

// GET_RUNTIME_INFO(info_requested, run_info OUT) RETURN
Value getRuntimeInfo(Context& ctx, std::vector<Value>& a)
{
    const auto ch = attachedChannel(ctx);
    if (!ch)
        return Value::integer(kErrorCommunication);
    const std::lock_guard lock(ch->mutex);
    // Does not wait, unlike SYNCHRONIZE: a target that is still running gives an error.
    if (!ch->parked && !ch->ended)
        return Value::integer(kErrorCommunication);
    a[1] = currentStop(*ch).toRecord();
    return Value::integer(kSuccess);
}

// SET_BREAKPOINT(program, line#, breakpoint# OUT, fuzzy := 0, iterations := 0) RETURN
Value setBreakpoint(Context& ctx, std::vector<Value>& a)
{
    const auto ch = attachedChannel(ctx);
    if (!ch)
        return Value::integer(kErrorCommunication);
    ProgramInfo program = ProgramInfo::fromRecord(a[0]);
    // A null or empty handle means the unit the target is stopped in. That unit is copied under
    // the lock, which is then given up, so that the mutex is not held while the unit is compiled.
    // In an anonymous block the name stays empty and the result is a bad handle.
    if (program.name.isEmpty() && program.owner.isEmpty()) {
        const std::lock_guard lock(ch->mutex);
        if (!ch->parked)
            return Value::integer(kErrorBadHandle);
        program = ch->stop.program; // the unit running now
    }
    const auto unit = unitOf(ctx, program);
    if (!unit || !unit->valid())
        return Value::integer(kErrorBadHandle);
    int line = a[1].isNull() ? 0 : int(a[1].toInteger());
    const int fuzzy = a[3].isNull() ? 0 : int(a[3].toInteger());
    const int lastLine = unit->statementLines.isEmpty()
        ? 0
        : *std::max_element(unit->statementLines.begin(), unit->statementLines.end());
    while (fuzzy != 0 && line >= 1 && line <= lastLine && !unit->statementLines.contains(line))
        line += fuzzy > 0 ? 1 : -1;
    if (!unit->statementLines.contains(line))
        return Value::integer(kErrorIllegalLine);
    program.line = line;
    const std::lock_guard lock(ch->mutex);
    ch->breakpoints.push_back({ program, line, kBreakpointActive });
    // The number is the list's new size, which matches the position counted from 1. A second
    // breakpoint on the same line gets a number of its own.
    a[2] = Value::integer(qint64(ch->breakpoints.size()));
    return Value::integer(kSuccess);
}

// DELETE_BREAKPOINT(breakpoint) RETURN
Value deleteBreakpoint(Context& ctx, std::vector<Value>& a)
{
    const auto ch = attachedChannel(ctx);
    if (!ch)
        return Value::integer(kErrorCommunication);
    const std::lock_guard lock(ch->mutex);
    const qint64 number = a[0].isNull() ? 0 : a[0].toInteger();
    if (number < 1 || number > qint64(ch->breakpoints.size()))
        return Value::integer(kErrorNoSuchBreakpoint);
    Breakpoint& b = ch->breakpoints[size_t(number - 1)];
    if (b.status == kBreakpointUnused)
        return Value::integer(kErrorIdleBreakpoint);
    // Marked, not erased: erasing would move later breakpoints down by one, and the numbers the
    // debugger holds would point at the wrong ones.
    b.status = kBreakpointUnused;
    return Value::integer(kSuccess);
}

// SHOW_BREAKPOINTS(listing IN OUT VARCHAR2) or SHOW_BREAKPOINTS(listing OUT breakpoint_table)
Value showBreakpoints(Context& ctx, std::vector<Value>& a)
{
    // Copied under the lock so that the listing is built without holding it. A session attached to
    // no target lists none.
    std::vector<Breakpoint> breakpoints;
    if (const auto ch = attachedChannel(ctx)) {
        const std::lock_guard lock(ch->mutex);
        breakpoints = ch->breakpoints;
    }
    // The argument's type tells which of the two forms was called.
    if (a[0].type == Value::Type::Collection) {
        auto table = std::make_shared<Collection>();
        table->kind = Collection::Kind::Associative;
        for (size_t i = 0; i < breakpoints.size(); ++i) {
            const Breakpoint& b = breakpoints[i];
            if (b.status == kBreakpointUnused)
                continue;
            Value r = initialValue(breakpointInfoType());
            setField(r, "NAME", Value::text(b.program.name));
            setField(r, "OWNER", Value::text(b.program.owner));
            setField(r, "LINE#", Value::integer(b.line));
            setField(r, "LIBUNITTYPE", Value::integer(b.program.libUnitType));
            setField(r, "STATUS", Value::integer(b.status));
            // Keyed by breakpoint number, so deleted ones leave gaps: with number 2 deleted of
            // three, the keys are 1 and 3. The text form keeps a line for number 2, marked unused.
            table->elements[qint64(i) + 1] = r;
        }
        a[0].collection = table;
        return {};
    }
    QStringList lines;
    for (size_t i = 0; i < breakpoints.size(); ++i) {
        const Breakpoint& b = breakpoints[i];
        lines.append(b.status == kBreakpointUnused ? QStringLiteral("%1. unused").arg(i + 1)
                                                   : QStringLiteral("%1. %2, Line %3 [%4]")
                                                         .arg(i + 1)
                                                         .arg(b.program.name)
                                                         .arg(b.line)
                                                         .arg(b.program.owner));
    }
    a[0] = Value::text(lines.isEmpty() ? QStringLiteral("No breakpoints currently set") : lines.join(u'\n'));
    return {};
}

// GET_VALUE(variable_name, frame# | handle, scalar_value OUT, format := NULL) RETURN
Value getValue(Context& ctx, std::vector<Value>& a)
{
    const QList<NamePart> parts = nameParts(a[0].isNull() ? QString() : a[0].toText());
    const Value where = a[1];
    const Locator locate = locatorOf(where);
    QString text;
    // The name is parsed here, but looked up and turned into text in the target. The frame is
    // checked first, so a wrong frame number is told apart from an unknown name.
    const int result = parts.isEmpty() ? kErrorNoSuchObject : runInTarget(ctx, [&](Context& target) {
        if (!frameExists(target, where))
            return kErrorBogusFrame;
        const Value* value = followFields(locate(target, parts[0].name).value, parts);
        return value ? valueText(target, *value, text) : kErrorNoSuchObject;
    });
    // On failure the output is null, so the result code is what separates a null variable from an
    // error.
    a[2] = result == kSuccess ? Value::text(text) : Value();
    return Value::integer(result);
}

// SET_VALUE(frame# | handle, assignment_statement) RETURN: the expression is PL/SQL run in the target session.
Value setValue(Context& ctx, std::vector<Value>& a)
{
    const Value where = a[0];
    const Locator locate = locatorOf(where);
    const QString statement = a[1].isNull() ? QString() : a[1].toText();
    return Value::integer(runInTarget(ctx, [&](Context& target) {
        return frameExists(target, where) ? assign(target, locate, statement) : kErrorBogusFrame;
    }));
}

// PRINT_BACKTRACE(listing IN OUT VARCHAR2): one line per frame, the outermost first.
Value printBacktrace(Context& ctx, std::vector<Value>& a)
{
    QStringList lines;
    runInTarget(ctx, [&](Context& target) {
        std::vector<ProgramInfo> frames;
        for (const Frame* f = target.frame; f; f = f->caller)
            frames.push_back(ProgramInfo::ofFrame(*f));
        // Frames are gathered from the innermost outwards and written in reverse. The printed
        // numbers are the ones GET_VALUE and SET_VALUE take: with three frames, index 2 is printed
        // as 1, the outermost.
        for (size_t i = frames.size(); i-- > 0;) {
            const ProgramInfo& p = frames[i];
            const QString name = p.name.isEmpty()        ? QStringLiteral("anonymous block")
                : p.entry.isEmpty() || p.entry == p.name ? p.owner + u'.' + p.name
                                                         : p.owner + u'.' + p.name + u'.' + p.entry;
            lines.append(QStringLiteral("%1: %2 (line %3)").arg(frames.size() - i).arg(name).arg(p.line));
        }
        return kSuccess;
    });
    // When the target is not stopped or not attached, no lines were gathered and the listing is
    // empty.
    a[0] = Value::text(lines.join(u'\n'));
    return {};
}

void registerConstants()
{
    // Values used by the routines are registered through the same C++ constants, so what PL/SQL
    // code compares with cannot drift from what the routines return.
    const std::pair<const char*, int> constants[] = { { "SUCCESS", kSuccess },
        { "ERROR_BOGUS_FRAME", kErrorBogusFrame }, { "ERROR_NO_DEBUG_INFO", 2 },
        { "ERROR_NO_SUCH_OBJECT", kErrorNoSuchObject }, { "ERROR_UNKNOWN_TYPE", 4 },
        { "ERROR_ILLEGAL_VALUE", kErrorIllegalValue }, { "ERROR_ILLEGAL_NULL", kErrorIllegalNull },
        { "ERROR_VALUE_MALFORMED", kErrorValueMalformed }, { "ERROR_OTHER", kErrorOther },
        { "ERROR_NAME_INCOMPLETE", kErrorNameIncomplete }, { "ERROR_ILLEGAL_LINE", kErrorIllegalLine },
        { "ERROR_NO_SUCH_BREAKPT", kErrorNoSuchBreakpoint }, { "ERROR_IDLE_BREAKPT", kErrorIdleBreakpoint },
        { "ERROR_BAD_HANDLE", kErrorBadHandle }, { "ERROR_UNIMPLEMENTED", kErrorUnimplemented },
        { "ERROR_INDEXED_TABLE", kErrorIndexedTable }, { "ERROR_COMMUNICATION", kErrorCommunication },
        { "ERROR_TIMEOUT", kErrorTimeout }, { "ERROR_NULLVALUE", kErrorNullValue },
        { "BREAK_EXCEPTION", kBreakException }, { "BREAK_ANY_CALL", kBreakAnyCall }, { "BREAK_RETURN", kBreakReturn },
        { "BREAK_NEXT_LINE", kBreakNextLine }, { "BREAK_ANY_RETURN", kBreakAnyReturn },
        { "BREAK_HANDLER", kBreakHandler }, { "ABORT_EXECUTION", kAbortExecution }, { "REASON_NONE", 0 },
        { "REASON_INTERPRETER_STARTING", kReasonStarting }, { "REASON_BREAKPOINT", kReasonBreakpoint },
        { "REASON_ENTER", kReasonEnter }, { "REASON_RETURN", kReasonReturn }, { "REASON_FINISH", 8 },
        { "REASON_LINE", kReasonLine }, { "REASON_EXCEPTION", kReasonException }, { "REASON_EXIT", 15 },
        { "REASON_HANDLER", kReasonHandler }, { "REASON_KNL_EXIT", kReasonKernelExit }, { "INFO_GETSTACKDEPTH", 2 },
        { "INFO_GETBREAKPOINT", 4 }, { "INFO_GETLINEINFO", 8 }, { "INFO_GETOERINFO", 32 },
        { "NAMESPACE_CURSOR", kNamespaceCursor }, { "NAMESPACE_PKGSPEC_OR_TOPLEVEL", kNamespaceTopLevel },
        { "NAMESPACE_PKG_BODY", kNamespacePackageBody }, { "NAMESPACE_TRIGGER", kNamespaceTrigger },
        { "NAMESPACE_NONE", kNamespaceNone }, { "BREAKPOINT_STATUS_UNUSED", kBreakpointUnused },
        { "BREAKPOINT_STATUS_ACTIVE", kBreakpointActive }, { "BREAKPOINT_STATUS_DISABLED", 4 },
        { "BREAKPOINT_STATUS_REMOTE", 8 } };
    for (const auto& [name, value] : constants)
        registerBuiltinConstant(kPackage + u'.' + QString::fromLatin1(name), Value::integer(value));
}

} // namespace

void registerDbmsDebug()
{
    registerConstants();
    // The default here has to agree with the one timeoutOf and setTimeout pass, which is why they
    // share the constant.
    registerBuiltinVariable(kTimeoutVariable, Value::integer(kDefaultTimeout));
    // The same TypeSpec objects serve as templates when the routines build their records, so a
    // declared variable and a returned record have the same fields.
    registerBuiltinType(QStringLiteral("DBMS_DEBUG.PROGRAM_INFO"), programInfoType());
    registerBuiltinType(QStringLiteral("DBMS_DEBUG.RUNTIME_INFO"), runtimeInfoType());
    registerBuiltinType(QStringLiteral("DBMS_DEBUG.BREAKPOINT_INFO"), breakpointInfoType());
    const auto routine = [](const char* name, BuiltinRoutine r) {
        registerBuiltin(kPackage + u'.' + QString::fromLatin1(name), std::move(r));
    };
    const Value null;
    const Value zero = Value::integer(0);
    // The order of the names fixes the index in the routine's argument vector, and the true flags
    // mark the arguments it writes: SET_BREAKPOINT writes a[2], so its third flag is set. Keep
    // both in step with the routine when changing a signature.
    routine("PROBE_VERSION", { { "MAJOR", "MINOR" }, { true, true }, 2, false, probeVersion, {} });
    routine("SET_TIMEOUT", { { "TIMEOUT" }, {}, 1, true, setTimeout, {} });
    routine("INITIALIZE", { { "DEBUG_SESSION_ID", "DIAGNOSTICS" }, {}, 0, true, initialize, { null, zero } });
    routine("DEBUG_ON",
        { { "NO_CLIENT_SIDE_PLSQL_ENGINE", "IMMEDIATE" }, {}, 0, false, debugOn,
            { Value::boolean(true), Value::boolean(false) } });
    routine("DEBUG_OFF", { {}, {}, 0, false, debugOff, {} });
    routine("ATTACH_SESSION", { { "DEBUG_SESSION_ID", "DIAGNOSTICS" }, {}, 1, false, attachSession, { null, zero } });
    routine("DETACH_SESSION", { {}, {}, 0, false, detachSession, {} });
    routine("SYNCHRONIZE", { { "RUN_INFO", "INFO_REQUESTED" }, { true, false }, 1, true, synchronize, {} });
    routine("CONTINUE",
        { { "RUN_INFO", "BREAKFLAGS", "INFO_REQUESTED" }, { true, false, false }, 2, true, continueTarget, {} });
    routine("GET_RUNTIME_INFO", { { "INFO_REQUESTED", "RUN_INFO" }, { false, true }, 2, true, getRuntimeInfo, {} });
    routine("SET_BREAKPOINT",
        { { "PROGRAM", "LINE#", "BREAKPOINT#", "FUZZY", "ITERATIONS" }, { false, false, true, false, false }, 3, true,
            setBreakpoint, { null, null, null, zero, zero } });
    routine("DELETE_BREAKPOINT", { { "BREAKPOINT" }, {}, 1, true, deleteBreakpoint, {} });
    routine("SHOW_BREAKPOINTS", { { "LISTING" }, { true }, 1, false, showBreakpoints, {} });
    routine("GET_VALUE",
        { { "VARIABLE_NAME", "FRAME#", "SCALAR_VALUE", "FORMAT" }, { false, false, true, false }, 3, true, getValue,
            {} });
    routine("SET_VALUE", { { "FRAME#", "ASSIGNMENT_STATEMENT" }, {}, 2, true, setValue, {} });
    routine("PRINT_BACKTRACE", { { "LISTING" }, { true }, 1, false, printBacktrace, {} });
}

} // namespace platform::db::embedded::plsql
