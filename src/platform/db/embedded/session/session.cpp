#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/statistics/waitevents.h"

#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/containers/pluggabledatabases.h"
#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/diag/sessiontracer.h"
#include "platform/db/embedded/links/databaselinks.h"
#include "platform/db/embedded/links/remotestatement.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plan/statementplan.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/plsql/packagetypes.h"
#include "platform/db/embedded/plsql/sqlcalls.h"
#include "platform/db/embedded/plsql/unitdictionary.h"
#include "platform/db/embedded/session/cursor.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/instance/logonturn.h"
#include "platform/db/embedded/session/interrupts/killswitch.h"
#include "platform/db/embedded/session/jobrunner.h"
#include "platform/db/embedded/session/nospace.h"
#include "platform/db/embedded/session/passwordhash.h"
#include "platform/db/embedded/session/systemparameters.h"
#include "platform/db/embedded/sql/dml/multitableinsert.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/nlssettings.h"
#include "platform/db/embedded/sql/number/decimalcharacter.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/rowid.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/statistics/instancememory.h"
#include "platform/db/embedded/statistics/optimizerstatistics.h"
#include "platform/db/embedded/statistics/sessionstats.h"
#include "platform/db/embedded/statistics/sqlarea.h"
#include "platform/db/embedded/storage/damagedblocks.h"
#include "platform/db/embedded/storage/datafiles.h"
#include "platform/win/threadcpuclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace platform::db::embedded {

namespace {

// An error the alert log records for the DBA: a segment that could not grow, a quota used up.
bool isSpaceError(int code)
{
    return code == ora::kUnableToExtendTable || code == ora::kUnableToExtendIndex
        || code == ora::kUnableToExtendLobSegment || code == ora::kUnableToExtendTempSegment
        || code == ora::kQuotaExceeded;
}

// The zone ALTER SESSION SET TIME_ZONE names: an offset or a region as SESSIONTIMEZONE shows it, the database's
// zone for DBTIMEZONE, none (the computer's) for LOCAL. A region not known is ORA-01882.
QString sessionTimeZone(const Token& value)
{
    if (value.isWord(u"LOCAL"))
        return {};
    const QString zone = value.isWord(u"DBTIMEZONE") ? QStringLiteral("+00:00") : value.text;
    return zoneNameOf(momentIn(QDateTime::currentDateTimeUtc(), zone));
}

// Whether a DML statement ends in "RETURNING ... INTO :bind, ...": its values go to the caller's variables.
bool returnsIntoBinds(const QString& sql)
{
    TokenStream in(sql);
    int depth = 0;
    bool returning = false;
    for (; !in.atEnd(); in.take()) {
        const Token& t = in.peek();
        depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
        if (depth != 0)
            continue;
        if (t.isWord(u"RETURNING") || t.isWord(u"RETURN"))
            returning = true;
        else if (returning && t.isWord(u"INTO") && in.peek(1).type == TokenType::Bind)
            return true;
    }
    return false;
}

QString logonName(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

// What a statement asked of SQLite that its translation could not express, for ORA-03001: the translator has yet to
// learn the construct.
QString refusedConstruct(const QString& sqliteMessage, const QString& statementKind)
{
    if (sqliteMessage.contains(u"parser stack overflow") || sqliteMessage.startsWith(u"Expression tree is too large"))
        return QStringLiteral("expression nested this deep");
    if (sqliteMessage.startsWith(u"too many arguments on function"))
        return QStringLiteral("function call with more than 127 arguments");
    if (sqliteMessage.startsWith(u"too many terms in compound SELECT"))
        return QStringLiteral("more than 500 queries joined by set operators");
    static const QRegularExpression near(QStringLiteral(R"re(^near "(.*)": syntax error$)re"));
    if (const auto m = near.match(sqliteMessage); m.hasMatch())
        return QStringLiteral("%1 with %2").arg(statementKind, m.captured(1).toUpper());
    return QStringLiteral("this form of %1").arg(statementKind.isEmpty() ? QStringLiteral("statement") : statementKind);
}

// A literal of a VALUES list as the value SQLite makes of it: a whole number that fits 64 bits, a decimal of at most
// 15 digits (exact as a double), or a text ('' is NULL); none for any other number.
std::optional<QVariant> literalValue(const Token& literal, bool negative)
{
    if (literal.type == TokenType::String)
        return negative ? std::nullopt : std::optional<QVariant>(literal.text.isEmpty() ? QVariant() : literal.text);
    const QString& text = literal.text;
    const qsizetype point = text.indexOf(u'.');
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (!std::all_of(text.begin(), text.end(), [&](QChar c) { return digit(c) || c == u'.'; })
        || (point >= 0 && text.indexOf(u'.', point + 1) >= 0))
        return std::nullopt;
    const QString digits = QString(text).remove(u'.');
    if (!text.contains(u'.')) {
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return QVariant(negative ? -whole : whole);
    }
    qsizetype significant = digits.size();
    for (const QChar c : digits) {
        if (c != u'0')
            break;
        --significant;
    }
    if (significant > 15 || digits.isEmpty())
        return std::nullopt;
    const double value = text.toDouble();
    return QVariant(negative ? -value : value);
}

} // namespace

std::optional<EmbeddedSession::LiteralInsert> EmbeddedSession::literalInsert(
    const QString& sql, const std::vector<Token>& tokens)
{
    // INSERT ... VALUES (...) with nothing after the list and no binds of its own: its values that are plain
    // literals become binds, so that a script of such INSERTs shares one translation and one prepared statement.
    if (tokens.empty() || !tokens.front().isWord(u"INSERT"))
        return std::nullopt;
    size_t open = 0;
    int depth = 0;
    for (size_t i = 0; i < tokens.size() && open == 0; ++i) {
        const Token& t = tokens[i];
        if (t.type == TokenType::Bind)
            return std::nullopt;
        if (depth == 0 && t.isWord(u"VALUES") && i + 1 < tokens.size() && tokens[i + 1].isSymbol(u"("))
            open = i + 1;
        depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
    }
    if (open == 0)
        return std::nullopt;
    LiteralInsert shaped;
    qsizetype copied = 0;
    depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.type == TokenType::Bind)
            return std::nullopt;
        if (t.isSymbol(u"(")) {
            ++depth;
        } else if (t.isSymbol(u")") && --depth == 0) {
            if (i + 1 >= tokens.size() || tokens[i + 1].type != TokenType::End || shaped.values.empty())
                return std::nullopt;
            break;
        }
        const bool negative = t.isSymbol(u"-");
        const size_t at = negative ? i + 1 : i;
        if (depth != 1 || at + 1 >= tokens.size() || !(tokens[i - 1].isSymbol(u"(") || tokens[i - 1].isSymbol(u","))
            || !(tokens[at + 1].isSymbol(u",") || tokens[at + 1].isSymbol(u")"))
            || !(tokens[at].type == TokenType::String || tokens[at].type == TokenType::Number))
            continue;
        const std::optional<QVariant> value = literalValue(tokens[at], negative);
        if (!value)
            return std::nullopt;
        const QString name = QStringLiteral("KL$L%1").arg(shaped.values.size() + 1);
        shaped.sql += sql.mid(copied, t.pos - copied) + u':' + name;
        copied = tokens[at].end;
        shaped.values.push_back({ name, *value });
        i = at;
    }
    shaped.sql += sql.mid(copied);
    return shaped;
}

std::unique_ptr<Cursor> EmbeddedSession::runLiteralInsert(const LiteralInsert& shaped)
{
    keepTranslationsCurrent();
    auto kept = m_literalInserts.find(shaped.sql);
    if (kept == m_literalInserts.end()) {
        Translation translation;
        try {
            TokenStream in(shaped.sql, tokenize(shaped.sql));
            in.take();
            QueryParser parser(in);
            Catalog catalog(m_db, &m_catalogStatements);
            Translator translator = statementTranslator(catalog, in.sql());
            translator.setNlsDateFormat(m_state.nlsDateFormat);
            translation = translator.translate(*parser.parseInsert());
            in.expectEnd();
        } catch (const DatabaseError&) {
            return nullptr; // the statement as written gives the error, with its position
        }
        // An insert into a view may be its INSTEAD OF triggers' to do: the statement as written looks for them. So
        // does one of several steps.
        if (translation.bindNames.size() != qsizetype(shaped.values.size()) || translation.throughView
            || !translation.steps.empty())
            return nullptr;
        constexpr size_t kKeptInserts = 16;
        if (m_literalInserts.size() >= kKeptInserts)
            m_literalInserts.clear();
        Statement statement(m_db, translation.sql);
        kept = m_literalInserts.emplace(shaped.sql, KeptInsert { std::move(translation), std::move(statement), {} })
                   .first;
    }
    KeptInsert& insert = kept->second;
    const Translation& translation = insert.translation;
    if (m_tracer)
        m_tracer->markParsed(keptTracedPlan(insert.tracedPlan, translation, QStringLiteral("INSERT")));
    beginWrite(false);
    m_database->lockObject(m_state.sid, translation.target.id);
    m_callObjects.insert(translation.target.id);
    if (!insert.triggered)
        insert.triggered = !tableTriggers(translation.target.id, QStringLiteral("INSERT"), {}).empty();
    if (*insert.triggered)
        return nullptr;
    Statement& statement = insert.statement;
    statement.reset();
    for (qsizetype i = 0; i < translation.bindNames.size(); ++i) {
        const auto value = std::find_if(shaped.values.begin(), shaped.values.end(),
            [&](const BindValue& b) { return b.name == translation.bindNames[i]; });
        statement.bind(int(i + 1), value->value);
    }
    const auto done = qScopeGuard([&] { statement.reset(); });
    qint64 rows = 0;
    runStatementRows(QStringLiteral("INSERT"), translation.target.id, false, [&] {
        statement.step();
        rows = sqlite3_changes64(m_db);
    });
    return std::make_unique<CountCursor>(rows);
}

void EmbeddedSession::keepTranslationsCurrent()
{
    // Kept translations hold while no session has changed the database since and this one has run no DDL: another
    // session's commit can change what a name resolves to and what this user may read. A system privilege granted
    // or revoked since counts at once; roles granted since wait for SET ROLE or the next logon.
    Statement& dataVersion = m_catalogStatements[QStringLiteral("PRAGMA data_version")];
    if (!dataVersion.handle())
        dataVersion = Statement(m_db, QStringLiteral("PRAGMA data_version"));
    dataVersion.reset();
    dataVersion.step();
    const qint64 version = dataVersion.integer(0);
    if (version != m_translatedVersion) {
        // Read in the data version's read transaction: a commit that wrote only data leaves the translations.
        const CatalogVersion catalog = m_catalogStamp->read();
        if (catalog != m_translatedCatalog) {
            forgetTranslations();
            reloadSystemPrivileges();
            m_temporaryTables->follow();
            followTempTablespace();
            m_translatedCatalog = catalog;
        }
        m_translatedVersion = version;
    }
    if (!m_holdVersionRead)
        dataVersion.reset();
}

void EmbeddedSession::followTempTablespace()
{
    m_tempSpace->identify(m_state.sid, m_state.serial, m_state.sessionUser);
    m_tempSpace->setTablespace(TempTablespace::ofUser(m_db, m_state.sessionUser));
}

void EmbeddedSession::reloadSystemPrivileges()
{
    Catalog catalog(m_db, &m_catalogStatements);
    catalog.loadSystemPrivileges(m_state.who);
    for (SessionIdentity& caller : m_callerRights)
        catalog.loadSystemPrivileges(caller);
    m_ownerRights.clear();
}

// The kept translations go; a text translated again later counts as a reload of the library cache.
void EmbeddedSession::dropTranslations()
{
    constexpr qsizetype kRememberedDrops = 4096;
    if (m_droppedTranslations.size() + m_translations.size() > kRememberedDrops)
        m_droppedTranslations.clear();
    for (auto it = m_translations.cbegin(); it != m_translations.cend(); ++it)
        m_droppedTranslations.insert(it.key());
    m_translations.clear();
}

void EmbeddedSession::forgetTranslations()
{
    instancememory::countInvalidations(m_db, m_translations.size());
    dropTranslations();
    m_literalInserts.clear();
    m_arrayDmls.clear();
    if (m_tracedPlans)
        m_tracedPlans = std::make_shared<PlanCache>();
    m_intervalTables.clear();
    m_tableUses.clear();
}

void EmbeddedSession::addIntervalPartitions(qint64 tableId)
{
    auto known = m_intervalTables.constFind(tableId);
    if (known == m_intervalTables.constEnd()) {
        Statement interval(
            m_db, QStringLiteral("SELECT 1 FROM KL$PART_OBJECTS WHERE OBJECT_ID = ?1 AND INTERVAL IS NOT NULL"));
        interval.bindAll(tableId);
        known = m_intervalTables.insert(tableId, interval.step());
    }
    if (*known)
        DdlExecutor(m_db, m_state, *m_database).addIntervalPartitions(tableId);
}

const TableUse& EmbeddedSession::tableUse(qint64 tableId)
{
    auto known = m_tableUses.constFind(tableId);
    if (known == m_tableUses.constEnd())
        known = m_tableUses.insert(tableId, TableUse::of(m_db, tableId));
    return *known;
}

Statement EmbeddedSession::prepare(const Translation& translation, const std::vector<BindValue>& binds)
{
    return prepare(translation.sql, translation.bindNames, binds);
}

Statement EmbeddedSession::prepare(
    const QString& sql, const QStringList& bindNames, const std::vector<BindValue>& binds)
{
    Statement statement(m_db, sql);
    bindByName(statement, bindNames, binds);
    return statement;
}

void EmbeddedSession::bindByName(
    Statement& statement, const QStringList& bindNames, const std::vector<BindValue>& binds)
{
    const int parameters = sqlite3_bind_parameter_count(statement.handle());
    for (int i = 0; i < bindNames.size() && i < parameters; ++i) {
        const auto it = std::find_if(binds.begin(), binds.end(),
            [&](const BindValue& b) { return b.name.compare(bindNames[i], Qt::CaseInsensitive) == 0; });
        if (it == binds.end())
            raise(ora::kNotAllVariablesBound);
        statement.bind(i + 1, it->value);
    }
}

EmbeddedSession::EmbeddedSession(std::shared_ptr<Database> database, const ConnectionParams& params)
    : m_database(std::move(database))
{
    openConnection();
    try {
        logon(params);
    } catch (...) {
        releaseConnection();
        throw;
    }
}

EmbeddedSession::EmbeddedSession(std::shared_ptr<Database> database, BootstrapTag)
    : m_database(std::move(database))
{
    openConnection();
    m_state.who.user = QStringLiteral("SYS");
    m_state.who.schema = QStringLiteral("SYS");
    loadPrivileges();
}

std::unique_ptr<EmbeddedSession> EmbeddedSession::bootstrap(std::shared_ptr<Database> database)
{
    return std::unique_ptr<EmbeddedSession>(new EmbeddedSession(std::move(database), BootstrapTag {}));
}

EmbeddedSession::~EmbeddedSession()
{
    if (m_inTransaction) {
        // Work committed by autonomous transactions inside the open one stays.
        try {
            rollback();
        } catch (const SqliteError&) {
        }
    }
    if (m_state.sid)
        fireLogoffTriggers();
    if (m_keepsJobsRunning)
        JobRunner::sessionEnded(m_database.get());
    if (m_state.sid)
        m_database->removeSession(m_state.sid);
    releaseConnection();
    m_database->flushSequences();
}

void EmbeddedSession::openConnection()
{
    m_db = m_database->takeIdleConnection();
    if (!m_db)
        m_db = m_database->openConnection();
    sqlite3_busy_handler(m_db, &EmbeddedSession::waitForLock, this);
    m_statementStop.attach(m_db);
    m_killSwitch = std::make_shared<SessionKillSwitch>(m_db);
    m_autonomous = std::make_unique<AutonomousTransactions>(m_db);
    m_commitLog = std::make_unique<CommitLog>(m_db);
    m_catalogStamp = std::make_unique<CatalogStamp>(m_db);
    m_temporaryTables = std::make_unique<TemporaryTables>(m_db);
    Database* database = m_database.get();
    m_state.sessionsJson = [database] { return database->sessionsJson(); };
    m_state.diagnosticInfo = [this](const QString& name) { return diagnosticInfo(name); };
    sqlite3* db = m_db;
    m_state.nextValue = [database, db](qint64 id) { return database->nextSequenceValue(db, id); };
    registerFunctions(m_db, &m_state);
    registerStatisticsFunction(m_db, m_database->path());
    instancememory::registerFunctions(m_db);
    m_memoryShare = instancememory::attachSession(m_db);
    m_segmentSpace.attach(m_db);
    m_spaceAccount.attach(m_db);
    m_tempSpace = std::make_shared<TempSpaceUse>(m_database->path());
    m_tempSpace->attach(m_db);
    TempSpaceUse::registerFunctions(m_db, m_database->path());
    m_spaceLimit.emplace(m_db, m_database->path());
    datafiles::attach(m_db);
    m_statementShelf = std::make_shared<StatementShelf>(m_db);
    if (!m_plsql)
        m_plsql = std::make_unique<plsql::Runtime>(static_cast<plsql::Host&>(*this));
    m_killSwitch->whenKilled([runtime = m_plsql.get()] { runtime->kill(); });
    plsql::registerSqlCalls(m_db, *m_plsql);
    registerRowTriggerFunctions(m_db, this);
    attachContainer();
}

void EmbeddedSession::releaseConnection()
{
    m_killSwitch->detach();
    // The session's rows of temporary tables go with it; a connection that keeps them is not handed on.
    bool rowsGone = true;
    try {
        m_temporaryTables->dropAll();
    } catch (const SqliteError&) {
        rowsGone = false;
    }
    m_temporaryTables.reset();
    m_memoryShare.reset();
    m_spaceLimit.reset();
    m_tempSpace->detach();
    m_tempSpace.reset();
    sqlite3_busy_handler(m_db, nullptr, nullptr);
    DecimalCharacter::set(m_db, u'.');
    m_statementStop.detach();
    m_autonomous.reset();
    m_commitLog->transactionEnded();
    // A connection is handed on only when it syncs every commit of its own again.
    const bool reusable = m_commitLog->syncsEachCommit();
    m_commitLog.reset();
    m_catalogStamp.reset();
    m_catalogStatements.clear();
    m_statementShelf.reset();
    m_literalInserts.clear();
    m_arrayDmls.clear();
    // A connection still running a statement of this session (a cursor that outlives it) is not handed on.
    if (reusable && rowsGone && sqlite3_next_stmt(m_db, nullptr) == nullptr && sqlite3_get_autocommit(m_db))
        m_database->keepIdleConnection(m_db);
    else
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void EmbeddedSession::logon(const ConnectionParams& params)
{
    const QString user = logonName(params.userName());
    const QString password = params.password();
    if (user.isEmpty())
        raise(ora::kInvalidUsernamePassword);
    if (password.isEmpty())
        raise(ora::kNullPassword);
    // A logon that carries a new password changes the password first, also an expired one.
    const QString newPassword = params.newPassword();
    m_authMode = params.authMode();
    // Only an administrator logs on while the instance is not open, to start it.
    if (m_authMode == AuthMode::Normal && m_database->instanceMode() != InstanceState::Mode::Open)
        raiseInstanceNotOpen(m_database->instanceMode(), true);
    const qint64 userId = checkAccount(
        user, [&](const QString& stored) { return verifyPassword(password, stored); }, !newPassword.isEmpty());
    if (!newPassword.isEmpty())
        changePassword(userId, newPassword);
    m_state.who.userId = userId;
    m_state.who.user = user;
    m_state.who.schema = user;
    m_state.who.enabledRoles = Catalog(m_db, &m_catalogStatements).rolesWithoutPassword(user, true);
    loadPrivileges();
    switch (params.authMode()) {
    case AuthMode::SysDba:
        if (!m_state.who.hasPrivilege(QStringLiteral("SYSDBA")))
            raise(ora::kInsufficientPrivileges);
        m_state.who.user = m_state.who.schema = QStringLiteral("SYS");
        m_state.who.userId = 0;
        m_state.who.enabledRoles.reset();
        loadPrivileges();
        break;
    case AuthMode::SysOper:
        if (!m_state.who.hasPrivilege(QStringLiteral("SYSOPER")))
            raise(ora::kInsufficientPrivileges);
        m_state.who.user = m_state.who.schema = QStringLiteral("PUBLIC");
        m_state.who.userId = 1;
        break;
    case AuthMode::Normal:
        if (!m_state.who.hasPrivilege(QStringLiteral("CREATE SESSION")))
            raise(ora::kLacksCreateSession, { user });
        break;
    }
    checkContainerOpen(ora::kInitializationOrShutdown);
    if (const QString lostLog = m_database->lostLogMessage(); !lostLog.isEmpty() && !m_logonWarning)
        m_logonWarning.emplace(ora::kLogMembersOpenFailed, lostLog);
    NlsSettings(m_state).applyClientSetting(qEnvironmentVariable("NLS_LANG"));
    registerSession();
    try {
        fireLogonTriggers();
    } catch (...) {
        m_database->removeSession(m_state.sid);
        m_state.sid = 0;
        throw;
    }
    JobRunner::sessionStarted(m_database);
    m_keepsJobsRunning = true;
}

// The profile limits of the logon: FAILED_LOGIN_ATTEMPTS wrong passwords in a row lock the account for
// PASSWORD_LOCK_TIME days (a lock of the DBA's stays until it is lifted), an expired password refuses the logon
// unless the logon changes it.
qint64 EmbeddedSession::checkAccount(
    const QString& user, const std::function<bool(const QString&)>& passwordMatches, bool changingPassword)
{
    // A limit of the user's profile, the DEFAULT profile's where it says DEFAULT.
    const auto limit = [](const char* resource) {
        return QStringLiteral("(SELECT CASE WHEN P.LIMIT_VALUE = 'DEFAULT' THEN D.LIMIT_VALUE ELSE P.LIMIT_VALUE END "
                              "FROM KL$PROFILES P JOIN KL$PROFILES D ON D.PROFILE = 'DEFAULT' AND D.RESOURCE_NAME = "
                              "P.RESOURCE_NAME WHERE P.PROFILE = U.PROFILE AND P.RESOURCE_NAME = '%1')")
            .arg(QLatin1String(resource));
    };
    Statement s(m_db,
        QStringLiteral("SELECT U.USER_ID, U.PASSWORD, U.ACCOUNT_STATUS, IFNULL(U.FAILED_LOGINS, 0), "
                       "(JULIANDAY('now', 'localtime') - JULIANDAY(U.LOCK_DATE)), %1, %2, "
                       "(JULIANDAY('now', 'localtime') - JULIANDAY(U.PASSWORD_CHANGED)), %3, %4 "
                       "FROM KL$USERS U WHERE U.NAME = ?1 AND U.TYPE = 'USER'")
            .arg(limit("FAILED_LOGIN_ATTEMPTS"), limit("PASSWORD_LOCK_TIME"), limit("PASSWORD_LIFE_TIME"),
                limit("PASSWORD_GRACE_TIME")));
    s.bindAll(user);
    if (!s.step())
        raise(ora::kInvalidUsernamePassword);
    const qint64 userId = s.integer(0);
    // The account is read again in the user's turn, which lasts until a wrong password is counted.
    const LogonTurn turn(SessionDirectory::folderOf(m_database->path()), userId);
    s.reset();
    s.bindAll(user);
    if (!s.step())
        raise(ora::kInvalidUsernamePassword);
    QString status = s.text(2);
    const qint64 failures = s.integer(3);
    const double lockedDays = s.value(4).toDouble();
    bool attemptsLimited = false;
    const qint64 attempts = s.text(5).toLongLong(&attemptsLimited);
    bool lockTimeLimited = false;
    const double lockTime = s.text(6).toDouble(&lockTimeLimited);
    const QVariant passwordAge = s.value(7);
    bool lifeLimited = false;
    const double lifeTime = s.text(8).toDouble(&lifeLimited);
    bool graceLimited = false;
    const double graceTime = s.text(9).toDouble(&graceLimited);
    const bool passwordRight = passwordMatches(s.text(1));
    s = Statement();
    const auto execBound = [this](const QString& sql, auto... values) {
        Statement update(m_db, sql);
        update.bindAll(values...);
        update.exec();
    };
    if (status.startsWith(u"LOCKED(TIMED)") && lockTimeLimited && lockedDays >= lockTime) {
        execBound(QStringLiteral("UPDATE KL$USERS SET ACCOUNT_STATUS = 'OPEN', LOCK_DATE = NULL, FAILED_LOGINS = 0 "
                                 "WHERE USER_ID = ?1"),
            userId);
        status = QStringLiteral("OPEN");
    }
    if (status.contains(u"LOCKED"))
        raise(ora::kTheAccountIsLocked);
    if (!passwordRight) {
        const bool lock = attemptsLimited && failures + 1 >= attempts;
        execBound(QStringLiteral("UPDATE KL$USERS SET FAILED_LOGINS = IFNULL(FAILED_LOGINS, 0) + 1, ACCOUNT_STATUS = "
                                 "CASE WHEN ?2 THEN CASE WHEN "
                                 "ACCOUNT_STATUS LIKE 'EXPIRED%' THEN 'EXPIRED & LOCKED(TIMED)' ELSE 'LOCKED(TIMED)' "
                                 "END ELSE ACCOUNT_STATUS END, LOCK_DATE = CASE WHEN ?2 THEN DATETIME('now', "
                                 "'localtime') ELSE LOCK_DATE END WHERE USER_ID = ?1"),
            userId, lock ? 1 : 0);
        raise(ora::kInvalidUsernamePassword);
    }
    if (failures > 0)
        execBound(QStringLiteral("UPDATE KL$USERS SET FAILED_LOGINS = 0 WHERE USER_ID = ?1"), userId);
    // PASSWORD_LIFE_TIME days after the password was set it expires, at first with PASSWORD_GRACE_TIME days of grace
    // in which the logon still works.
    if ((status == u"OPEN" || status == u"EXPIRED(GRACE)") && lifeLimited && !passwordAge.isNull()
        && passwordAge.toDouble() >= lifeTime) {
        const bool graceOver = graceLimited && passwordAge.toDouble() >= lifeTime + graceTime;
        status = graceOver ? QStringLiteral("EXPIRED") : QStringLiteral("EXPIRED(GRACE)");
        execBound(QStringLiteral("UPDATE KL$USERS SET ACCOUNT_STATUS = ?2, EXPIRY_DATE = IFNULL(EXPIRY_DATE, ?3) "
                                 "WHERE USER_ID = ?1"),
            userId, status, storedNow());
    }
    if (status == u"EXPIRED" && !changingPassword)
        raise(ora::kPasswordExpired);
    // A logon in the grace period works and is told the days left.
    if (status == u"EXPIRED(GRACE)" && !changingPassword && graceLimited && !passwordAge.isNull()) {
        const auto daysLeft = qint64(std::ceil(lifeTime + graceTime - passwordAge.toDouble()));
        m_logonWarning.emplace(ora::kPasswordWillExpire,
            oraText(ora::kPasswordWillExpire, { QString::number(std::max<qint64>(daysLeft, 1)) }));
    }
    return userId;
}

// The password change of a logon: the new password's hash, and the expiry ends.
void EmbeddedSession::changePassword(qint64 userId, const QString& newPassword)
{
    Statement update(m_db,
        QStringLiteral(
            "UPDATE KL$USERS SET PASSWORD = ?2, PASSWORD_CHANGED = ?3, EXPIRY_DATE = NULL, ACCOUNT_STATUS = "
            "CASE WHEN ACCOUNT_STATUS LIKE 'EXPIRED%' THEN 'OPEN' ELSE ACCOUNT_STATUS END WHERE USER_ID = ?1"));
    update.bindAll(userId, hashPassword(newPassword), storedNow());
    update.exec();
}

void EmbeddedSession::loadPrivileges()
{
    Catalog catalog(m_db, &m_catalogStatements);
    catalog.loadPrivileges(m_state.who);
    for (SessionIdentity& caller : m_callerRights)
        catalog.loadPrivileges(caller);
    m_ownerRights.clear();
    const SessionIdentity& session = m_callerRights.empty() ? m_state.who : m_callerRights.front();
    m_state.sessionUser = session.user;
    m_state.sessionUserId = session.userId;
}

void EmbeddedSession::enterOwnerRights(const QString& owner)
{
    auto rights = m_ownerRights.constFind(owner);
    if (rights == m_ownerRights.cend())
        rights = m_ownerRights.insert(owner, Catalog(m_db, &m_catalogStatements).ownerRights(owner));
    m_callerRights.push_back(std::exchange(m_state.who, *rights));
}

void EmbeddedSession::leaveOwnerRights()
{
    m_state.who = std::move(m_callerRights.back());
    m_callerRights.pop_back();
}

void EmbeddedSession::beginWrite(bool noWait, int waitSeconds)
{
    settleStreamedSource();
    if (m_inTransaction)
        return;
    refuseTransactionOverLinks();
    m_lockWait = LockWait { noWait, waitSeconds, {}, 0, WaitEnd::None, m_database->writerWake().ended() };
    m_commitLog->transactionBegins();
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Set back when no transaction began, once its error has been read.
    const auto noTransaction = qScopeGuard([this] {
        if (!m_inTransaction)
            m_commitLog->transactionEnded();
    });
    if (m_lockWait.blocker)
        m_database->setSessionWait(m_state.sid, 0);
    const LockWait ended = std::exchange(m_lockWait, LockWait {});
    if (ended.start != std::chrono::steady_clock::time_point {}) {
        const qint64 waited
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - ended.start)
                  .count();
        waitevents::countWait(m_database->path(), m_state.sid, waitevents::kRowLockContention, waited);
        if (m_tracer && tracelevel::withWaits(m_tracer->level()))
            m_tracer->rowLockWait(waited, ended.blocker);
    }
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
        m_lockWait = ended;
        raiseLockNotAcquired();
    }
    if (rc != SQLITE_OK)
        throwSqlite(m_db);
    m_database->writerWake().lockTaken();
    m_lowOnSpace = !m_containerMaxSize && m_spaceLimit->apply();
    m_spaceAccount.transactionBegins();
    m_inTransaction = true;
    m_database->startTransaction(m_state.sid);
}

void EmbeddedSession::commit()
{
    commitTransaction(true);
}

void EmbeddedSession::commitTransaction(bool waitForLog)
{
    if (m_killSwitch->killed())
        raiseKilled();
    // A commit the disk has no room to log would lose the transaction: it fails alone, and the transaction commits
    // once space is freed.
    if (m_inTransaction && !m_autonomous->insideNow() && !m_containerMaxSize && !m_spaceLimit->roomForCommit())
        raiseNoSpace(FullSegment::ofObject(m_db, m_lastWriteTarget));
    storePendingLobs();
    if (m_autonomous->insideNow()) {
        m_autonomous->commit();
        return;
    }
    m_immediateConstraints.clear();
    if (m_plsql)
        m_plsql->transactionEnded();
    if (m_links)
        m_links->commit();
    if (m_tracer)
        m_tracer->transactionEnd(false, !m_inTransaction);
    auto syncStart = std::chrono::steady_clock::now();
    // The log is synced last, after the commit's work is visible; a commit that does not wait leaves it to a later
    // one or to a checkpoint.
    const auto settleLog = [&](bool committed) {
        try {
            m_commitLog->transactionEnded();
            const bool synced = committed ? m_commitLog->committed(waitForLog) : waitForLog && m_commitLog->flush();
            if (synced)
                waitevents::countWait(m_database->path(), m_state.sid, waitevents::kLogFileSync,
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - syncStart)
                        .count());
        } catch (const SqliteError& e) {
            raiseFromSqlite(e, QString());
        }
    };
    if (!m_inTransaction)
        return settleLog(false);
    // A constraint whose check waits for COMMIT that the transaction broke rolls the whole transaction back.
    try {
        refreshOnCommit();
        DdlExecutor::checkDeferredConstraints(m_db, m_state.who, m_catalogStatements);
        syncStart = std::chrono::steady_clock::now();
        m_commitLog->commitStarts(waitForLog);
        m_catalogStamp->raiseBeforeCommit();
        execSql(m_db, QStringLiteral("COMMIT"));
    } catch (const SqliteError& e) {
        rollback();
        if (e.code == SQLITE_CONSTRAINT_FOREIGNKEY)
            throw DatabaseError(ora::kTransactionRolledBack,
                oraText(ora::kTransactionRolledBack) + QStringLiteral("\nORA-02291: ")
                    + oraText(ora::kParentKeyNotFound, { QString() }));
        // The log could not grow by the transaction's changes: they are gone, for want of room for the last table
        // they changed.
        if ((e.code & 0xFF) == SQLITE_FULL && !m_containerMaxSize)
            throw DatabaseError(ora::kTransactionRolledBack,
                oraText(ora::kTransactionRolledBack) + u'\n'
                    + noSpaceText(FullSegment::ofObject(m_db, m_lastWriteTarget)));
        raiseFromSqlite(e, QString());
    } catch (const DatabaseError&) {
        rollback();
        throw;
    }
    m_inTransaction = false;
    ++m_transactionEnds;
    m_database->writerWake().transactionEnded();
    const std::vector<qint64> changed = m_database->endTransaction(m_state.sid);
    if (m_statistics)
        m_statistics->countCommit(changed);
    m_autonomous->transactionCommitted();
    m_temporaryTables->transactionEnded(false);
    m_database->flushSequences();
    settleLog(true);
}

void EmbeddedSession::rollback()
{
    m_pendingLobs.drop();
    if (m_autonomous->insideNow()) {
        m_autonomous->rollback();
        return;
    }
    if (m_plsql)
        m_plsql->transactionEnded();
    if (m_links)
        m_links->rollback();
    if (m_tracer)
        m_tracer->transactionEnd(true, !m_inTransaction);
    m_immediateConstraints.clear();
    if (m_inTransaction)
        undoTransaction();
}

void EmbeddedSession::undoTransaction()
{
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_segmentSpace.forget();
    m_commitLog->transactionEnded();
    m_catalogStamp->transactionEnded();
    m_inTransaction = false;
    ++m_transactionEnds;
    m_database->writerWake().transactionEnded();
    m_database->endTransaction(m_state.sid);
    m_autonomous->transactionRolledBack(*m_catalogStamp);
    m_temporaryTables->transactionEnded(true);
    m_database->flushSequences();
}

void EmbeddedSession::beginAutonomous()
{
    storePendingLobs();
    m_autonomous->begin(m_inTransaction);
}

bool EmbeddedSession::endAutonomous()
{
    storePendingLobs();
    if (m_autonomous->insideNow())
        return m_autonomous->end();
    // One that ran as the session's own transaction leaves none open.
    m_autonomous->end();
    if (!m_inTransaction)
        return true;
    rollback();
    return false;
}

std::unique_ptr<Cursor> EmbeddedSession::execute(
    const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options)
{
    m_lobPrefix = options.lobPrefix;
    m_storedDates = options.storedDates;
    const auto callEnded = qScopeGuard([this] {
        m_lobPrefix = -1;
        m_storedDates = false;
    });
    return asCall(sql, [&] {
        if (SessionTracer* tracer = options.traced ? activeTracer() : nullptr)
            return tracer->traceCall(sql, binds, traceUsers(), [&] { return runSql(sql, binds, {}); });
        return runSql(sql, binds, {});
    });
}

void EmbeddedSession::placeUnknownName(DatabaseError& error, const QString& sql)
{
    // A name SQLite did not know comes back without its place: the first name of the text it stands for.
    if (error.code() != ora::kInvalidIdentifier || error.offset() >= 0)
        return;
    const QString written = error.serverText().section(QStringLiteral(": invalid identifier"), 0, 0);
    const QString name = written.section(u'.', -1).remove(u'"');
    if (name.isEmpty())
        return;
    try {
        for (const Token& token : tokenize(sql)) {
            if (token.isName() && token.text.compare(name, Qt::CaseInsensitive) == 0) {
                error.setOffset(token.pos);
                return;
            }
        }
    } catch (const DatabaseError&) {
        // A text the lexer refuses names no place.
    }
}

std::unique_ptr<Cursor> EmbeddedSession::asCall(
    const QString& sql, const std::function<std::unique_ptr<Cursor>()>& work)
{
    if (m_killSwitch->killed())
        raiseKilled();
    if (m_database->instanceMode() == InstanceState::Mode::Down)
        raiseInstanceNotOpen(InstanceState::Mode::Down, false);
    m_statementStop.callStarts();
    m_killSwitch->setRunning(true);
    if (m_callDepth++ == 0)
        m_database->setSessionInCall(m_state.sid, true);
    const auto callEnded = qScopeGuard([this] {
        if (--m_callDepth == 0)
            m_database->setSessionInCall(m_state.sid, false);
        m_statementStop.callEnded();
        m_killSwitch->setRunning(false);
        // A wait outside a transaction's start (a statement SQLite found busy) ends with the call.
        if (std::exchange(m_lockWait.blocker, 0))
            m_database->setSessionWait(m_state.sid, 0);
    });
    const auto started = std::chrono::steady_clock::now();
    const qint64 startedCpu = platform::win::ThreadCpuClock::nowMicroseconds();
    m_callObjects.clear();
    m_segmentSpace.startCall();
    statistics().beginCall({ sql, m_state.who.schema, m_state.who.userId, {} });
    std::unique_ptr<Cursor> cursor;
    const bool hadTransaction = m_inTransaction;
    try {
        cursor = work();
    } catch (DatabaseError& e) {
        placeUnknownName(e, sql);
        if (m_killSwitch->killed())
            endCallKilled();
        // A call that began the transaction and failed has undone all of it: the write lock goes with it.
        if (!hadTransaction && m_inTransaction && !m_autonomous->active())
            undoTransaction();
        if (isSpaceError(e.code()))
            m_database->diagnostics().spaceError(e.code(), e.serverText().section(u'\n', 0, 0));
        fireServerErrorTriggers(e);
        throw;
    }
    // Code that handled the kill's error and ran to its end does not end the call well.
    if (m_killSwitch->killed())
        endCallKilled();
    // A call that moved the session to another container counts there.
    return statistics().countCall({ sql, m_state.who.schema, m_state.who.userId, std::move(m_callObjects) }, started,
        startedCpu, std::move(cursor));
}

SessionStatistics& EmbeddedSession::statistics()
{
    if (!m_statistics)
        m_statistics
            = std::make_shared<SessionStatistics>(m_database->path(), m_state.sid, m_db, m_memoryShare, m_tempSpace);
    return *m_statistics;
}

std::unique_ptr<Cursor> EmbeddedSession::runSql(
    const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder& binder)
{
    if (m_killSwitch->killed())
        raise(ora::kSessionKilled);
    // A failed statement has undone its own work, and with it any that autonomous transactions committed inside
    // it, which is written again.
    const AutonomousTransactions::Mark mark = m_autonomous->mark();
    const auto failed = [&] {
        m_autonomous->undoneSince(mark);
        if (m_inTransaction)
            m_autonomous->restore();
    };
    try {
        storePendingLobs();
        if (!binder)
            return run(sql, binds, nullptr);
        // The SQL of PL/SQL is a recursive call of its own, traced below the call that runs it.
        const auto started = std::chrono::steady_clock::now();
        const qint64 startedCpu = platform::win::ThreadCpuClock::nowMicroseconds();
        const SessionStatistics::PageCounts pages = statistics().pages();
        std::unique_ptr<Cursor> cursor = m_tracer && m_tracer->depth() > 0
            ? m_tracer->traceCall(sql, binds, traceUsers(), [&] { return run(sql, binds, &binder); })
            : run(sql, binds, &binder);
        return statistics().countRecursiveCall(
            { sql, m_state.who.schema, m_state.who.userId, {} }, started, startedCpu, pages, std::move(cursor));
    } catch (const SqliteError& e) {
        failed();
        raiseFromSqlite(e, sql.trimmed().section(u' ', 0, 0).toUpper());
    } catch (const std::bad_alloc&) {
        failed();
        throw statementFailed(
            DatabaseError(ora::kInternalError, oraText(ora::kInternalError, { QStringLiteral("out of memory") })));
    } catch (const DatabaseError& e) {
        failed();
        throw statementFailed(e);
    } catch (...) {
        failed();
        throw;
    }
}

std::unique_ptr<Cursor> EmbeddedSession::run(
    const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    // Sharing one translation pays for many short INSERTs; a long statement is read only as far as its parser gets.
    constexpr qsizetype kLongestSharedInsert = 1 << 20;
    TokenStream in(sql);
    if (m_readOnlyTransaction
        && (in.peekWord(u"INSERT") || in.peekWord(u"UPDATE") || in.peekWord(u"DELETE") || in.peekWord(u"MERGE")))
        raise(ora::kDmlInReadOnlyTransaction);
    if (!binder && m_callerRights.empty() && in.peekWord(u"INSERT") && sql.size() <= kLongestSharedInsert) {
        if (const auto shaped = literalInsert(sql, tokenize(sql))) {
            if (auto done = runLiteralInsert(*shaped))
                return done;
        }
    }
    if (in.atEnd())
        raise(ora::kInvalidSqlStatement);
    const Token& first = in.peek();
    const bool query = first.isWord(u"SELECT") || first.isWord(u"WITH") || first.isSymbol(u"(");
    const bool dml
        = first.isWord(u"INSERT") || first.isWord(u"UPDATE") || first.isWord(u"DELETE") || first.isWord(u"MERGE");
    if (query || dml) {
        if (const auto remote = remoteStatement(sql)) {
            // a block's variables are bound here, where the linked session cannot read them
            if (binder)
                raiseUnimplemented(QStringLiteral("PL/SQL over a database link"));
            return runOverLink(*remote, binds);
        }
    }
    if (query)
        return runQuery(in, binds, binder);
    // A query checks the catalog's version as it translates; another call of the program does it here.
    if (m_plsqlDepth == 0 && m_callerRights.empty())
        keepTranslationsCurrent();
    if (first.isWord(u"INSERT") && (in.peekWord(u"ALL", 1) || in.peekWord(u"FIRST", 1)))
        return runMultiTableInsert(sql, binds, binder);
    if (dml && !binder && returnsIntoBinds(sql)) {
        // Run as the block that holds it, which fills the variables; the block tells how many rows it changed.
        const QString rowsBind = QStringLiteral("KL$RETURNED_ROWS");
        std::vector<BindValue> values = binds;
        values.push_back({ rowsBind, {}, FieldType::Number, ParamDirection::Output, {} });
        values = runBlock(QStringLiteral("BEGIN\n%1;\n:%2 := SQL%ROWCOUNT;\nEND;").arg(sql, rowsBind), values);
        const auto rows
            = std::find_if(values.begin(), values.end(), [&](const BindValue& b) { return b.name == rowsBind; });
        const qint64 count = rows == values.end() ? 0 : rows->value.toLongLong();
        if (rows != values.end())
            values.erase(rows);
        return std::make_unique<CountCursor>(count, values);
    }
    if (dml)
        return runDml(in, binds, binder);
    if (first.isWord(u"BEGIN") || first.isWord(u"DECLARE") || (first.isSymbol(u"<") && in.peekSymbol(u"<", 1))) {
        return std::make_unique<CountCursor>(0, runBlock(sql, binds));
    }
    if ((first.isWord(u"CREATE") || first.isWord(u"ALTER") || first.isWord(u"DROP")) && in.peekWord(u"PLUGGABLE", 1)) {
        runPluggableStatement(in);
        return std::make_unique<CountCursor>(0);
    }
    if ((first.isWord(u"ALTER") && (in.peekWord(u"SESSION", 1) || in.peekWord(u"SYSTEM", 1)))
        || (first.isWord(u"SET") && in.peekWord(u"ROLE", 1))) {
        runSessionStatement(in);
        return std::make_unique<CountCursor>(0);
    }
    if (first.isWord(u"COMMIT") || first.isWord(u"ROLLBACK") || first.isWord(u"SAVEPOINT")
        || (first.isWord(u"SET") && in.peekWord(u"TRANSACTION", 1))) {
        runTransactionStatement(in);
        return std::make_unique<CountCursor>(0);
    }
    if (first.isWord(u"SET") && (in.peekWord(u"CONSTRAINTS", 1) || in.peekWord(u"CONSTRAINT", 1))) {
        runSetConstraints(in);
        return std::make_unique<CountCursor>(0);
    }
    if (first.isWord(u"EXPLAIN")) {
        runExplainPlan(in);
        return std::make_unique<CountCursor>(0);
    }
    if (first.isWord(u"LOCK")) {
        runLockTable(in);
        return std::make_unique<CountCursor>(0);
    }
    // The database keeps no audit trail (AUDIT_TRAIL is NONE): audit options are refused, not kept unused.
    if (first.isWord(u"AUDIT") || first.isWord(u"NOAUDIT"))
        raiseUnimplemented(first.text.toUpper());
    static const QStringList ddl = { "CREATE", "ALTER", "DROP", "TRUNCATE", "GRANT", "REVOKE", "COMMENT", "RENAME",
        "ANALYZE", "PURGE", "FLASHBACK" };
    if (first.type == TokenType::Word && ddl.contains(first.text)) {
        runDdl(in);
        return std::make_unique<CountCursor>(0);
    }
    raise(ora::kInvalidSqlStatement);
}

namespace {

// A statement that changes the database's tablespaces or files, which the alert log records.
bool changesStructure(const QString& sql)
{
    static const QRegularExpression structure(
        QStringLiteral(R"(^\s*(CREATE\s+((BIGFILE|SMALLFILE)\s+)?((TEMPORARY|UNDO)\s+)?TABLESPACE|(ALTER|DROP)\s+)"
                       R"(TABLESPACE|ALTER\s+DATABASE)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return structure.match(sql).hasMatch();
}

// What a translation made for a block's variables may read of their values.
std::function<QVariant(const QString&)> bindValuesOf(const std::vector<BindValue>& binds)
{
    return [&binds](const QString& name) {
        const auto it = std::find_if(binds.begin(), binds.end(), [&](const BindValue& b) { return b.name == name; });
        return it == binds.end() ? QVariant() : it->value;
    };
}

} // namespace

Translation EmbeddedSession::translateQuery(
    TokenStream& in, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    if (binder || !m_callerRights.empty()) {
        // The variables of a block decide what its names mean, and the session's translations are made with its own
        // rights: such a translation is not kept.
        QueryParser parser(in);
        auto select = parser.parseSelect();
        in.expectEnd();
        Catalog catalog(m_db, &m_catalogStatements);
        Translator translator = statementTranslator(catalog, in.sql());
        translator.setNlsDateFormat(m_state.nlsDateFormat);
        if (binder) {
            translator.setVariableBinder(*binder);
            translator.setBindValues(bindValuesOf(binds));
        }
        return translator.translate(*select);
    }
    // A query sent again (a list refilled, a window reopened) keeps its translation.
    keepTranslationsCurrent();
    const auto cached = m_translations.constFind(in.sql());
    if (cached != m_translations.cend()) {
        instancememory::countLibrary(*m_memoryShare, instancememory::LibraryEvent::Hit);
        return *cached;
    }
    instancememory::countLibrary(*m_memoryShare,
        m_droppedTranslations.remove(in.sql()) ? instancememory::LibraryEvent::Reload
                                               : instancememory::LibraryEvent::Miss);
    QElapsedTimer made;
    made.start();
    QueryParser parser(in);
    auto select = parser.parseSelect();
    in.expectEnd();
    Catalog catalog(m_db, &m_catalogStatements);
    Translator translator = statementTranslator(catalog, in.sql());
    translator.setNlsDateFormat(m_state.nlsDateFormat);
    Translation translation = translator.translate(*select);
    instancememory::countTranslationTime(*m_memoryShare, made.nsecsElapsed() / 1000);
    constexpr qsizetype kKeptTranslations = 64;
    if (m_translations.size() >= kKeptTranslations)
        dropTranslations();
    m_translations.insert(in.sql(), translation);
    return translation;
}

void EmbeddedSession::releaseVersionRead()
{
    if (!std::exchange(m_holdVersionRead, false))
        return;
    const auto dataVersion = m_catalogStatements.find(QStringLiteral("PRAGMA data_version"));
    if (dataVersion != m_catalogStatements.end())
        dataVersion->second.reset();
}

std::unique_ptr<Cursor> EmbeddedSession::runQuery(
    TokenStream& in, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    // A query of the program reads the data version that keeps its translation current and its first rows in one
    // read transaction, the check's, which the query joins: the sessions take the shared lock of the log's index
    // once per query instead of twice, and the translation and the rows see the same database.
    m_holdVersionRead = !binder;
    const auto released = qScopeGuard([this] { releaseVersionRead(); });
    const Translation translation = translateQuery(in, binds, binder);
    if (m_tracer)
        m_tracer->markParsed(tracedPlan(translation.sql, QStringLiteral("SELECT STATEMENT"), {}, {}));
    return openQuery(translation, binds, binder);
}

std::unique_ptr<Cursor> EmbeddedSession::openQuery(
    const Translation& translation, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    m_callObjects.unite(translation.referenced);
    for (const qint64 id : translation.referenced) {
        for (const SpaceBound& space : tableUse(id).spaces) {
            if (space.holdsTable)
                space.checkReadable();
        }
    }
    if (translation.forUpdate) {
        releaseVersionRead(); // a write begins on the database as it is now
        beginWrite(translation.noWait, translation.waitSeconds);
    }
    const auto onError = [this, kind = QStringLiteral("SELECT")](const SqliteError& e) { raiseFromSqlite(e, kind); };
    if (m_openCursors->load(std::memory_order_relaxed) >= m_database->openCursorsLimit())
        raise(ora::kMaximumOpenCursorsExceeded);
    if (binder) {
        // The SQL of a block is made for its variables and not kept (see translateQuery).
        auto cursor = std::make_unique<EmbeddedCursor>(prepare(translation, binds), translation, onError);
        cursor->keepStoredComposites();
        cursor->countAmong(m_openCursors);
        return cursor;
    }
    Statement statement = m_statementShelf->take(translation.sql);
    bindByName(statement, translation.bindNames, binds);
    auto cursor = std::make_unique<EmbeddedCursor>(std::move(statement), translation, onError, m_statementShelf);
    cursor->cutLobs(m_lobPrefix);
    if (m_storedDates)
        cursor->keepStoredDates();
    cursor->countAmong(m_openCursors);
    return cursor;
}

std::unique_ptr<Cursor> EmbeddedSession::runMultiTableInsert(
    const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    const QStringList inserts = multiTableInserts(sql);
    beginWrite(false);
    execSql(m_db, QStringLiteral("SAVEPOINT KL$MULTIINSERT"));
    const bool autoCommit = std::exchange(m_autoCommit, false);
    qint64 rows = 0;
    try {
        for (const QString& insert : inserts)
            rows += run(insert, binds, binder)->rowsAffected();
    } catch (...) {
        m_autoCommit = autoCommit;
        if (!sqlite3_get_autocommit(m_db))
            execSql(m_db, QStringLiteral("ROLLBACK TO KL$MULTIINSERT; RELEASE KL$MULTIINSERT"));
        throw;
    }
    m_autoCommit = autoCommit;
    execSql(m_db, QStringLiteral("RELEASE KL$MULTIINSERT"));
    if (m_autoCommit && m_plsqlDepth == 0)
        commit();
    return std::make_unique<CountCursor>(rows);
}

std::unique_ptr<Cursor> EmbeddedSession::runDml(
    TokenStream& in, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    QueryParser parser(in);
    Catalog catalog(m_db, &m_catalogStatements);
    Translator translator = statementTranslator(catalog, in.sql());
    translator.setNlsDateFormat(m_state.nlsDateFormat);
    if (binder) {
        translator.setVariableBinder(*binder);
        translator.setBindValues(bindValuesOf(binds));
    }
    Translation translation;
    const QString kind = in.take().text;
    DmlStatement dml;
    if (kind == u"INSERT")
        dml.insert = parser.parseInsert();
    else if (kind == u"UPDATE")
        dml.update = parser.parseUpdate();
    else if (kind == u"MERGE")
        dml.merge = parser.parseMerge();
    else
        dml.del = parser.parseDelete();
    in.expectEnd();
    QStringList setColumns;
    if (dml.update) {
        for (const Assignment& a : dml.update->sets)
            setColumns += a.columns;
    }
    // The elements of a nested table are no rows of its table: no trigger of the table fires for them.
    const bool nestedRows = dml.insert && !dml.insert->target.nestedColumn.isEmpty();
    // DML on a view is done by its INSTEAD OF triggers.
    if (!dml.merge && !nestedRows) {
        const TargetTable& target = dml.insert ? dml.insert->target : dml.update ? dml.update->target : dml.del->target;
        const ObjectRef object = [&] {
            try {
                return catalog.resolve(target.name, m_state.who, kind,
                    kind == u"DELETE" ? Catalog::ColumnGrants::Refused : Catalog::ColumnGrants::Accepted);
            } catch (DatabaseError& missing) {
                missing.setOffset(target.namePos);
                throw;
            }
        }();
        if (object.type == u"VIEW") {
            auto triggers = tableTriggers(object.id, kind, setColumns);
            std::erase_if(triggers, [](const TableTrigger& t) { return t.timing != u"INSTEAD OF"; });
            if (!triggers.empty()) {
                // A grant on some columns of the view lets its triggers write those only.
                QStringList written = dml.insert ? dml.insert->columns : setColumns;
                if (dml.insert && written.isEmpty()) {
                    for (const ColumnDef& c : catalog.columns(object.id))
                        written.append(c.name);
                }
                for (const QString& column : written) {
                    if (!catalog.mayUseColumn(object, m_state.who, kind, column))
                        raise(ora::kInsufficientPrivileges);
                }
                m_callObjects.insert(object.id);
                beginWrite(false);
                return runTriggeredDml(kind, in.sql(), dml, object, triggers, binds, binder);
            }
        }
    }
    translation = dml.insert ? translator.translate(*dml.insert)
        : dml.update         ? translator.translate(*dml.update)
        : dml.merge          ? translator.translate(*dml.merge)
                             : translator.translate(*dml.del);
    m_callObjects.unite(translation.referenced);
    m_callObjects.insert(translation.target.id);
    if (m_tracer)
        m_tracer->markParsed(dml.merge || !translation.steps.empty() ? nullptr : tracedDmlPlan(translation, kind));
    beginWrite(false);
    m_database->lockObject(m_state.sid, translation.target.id);
    if (dml.merge) {
        const MergeTriggers triggers = mergeTriggers(*dml.merge, translation.target.id);
        if (!triggers.empty())
            return runTriggeredMerge(in.sql(), *dml.merge, translation.target, triggers, binds, binder);
    } else if (!nestedRows) {
        const auto triggers = tableTriggers(translation.target.id, kind, setColumns);
        if (!triggers.empty()) {
            const TargetTable& target = dml.insert ? dml.insert->target
                : dml.update                       ? dml.update->target
                                                   : dml.del->target;
            if (target.partition.given)
                raiseUnimplemented(QStringLiteral("DML through a partition-extended name on a table with triggers"));
            if (translation.throughView)
                raiseUnimplemented(QStringLiteral("DML through a view on a table with triggers"));
            return runTriggeredDml(kind, in.sql(), dml, translation.target, triggers, binds, binder);
        }
    }
    std::vector<Translation::Step> steps = translation.steps;
    if (steps.empty())
        steps.push_back({ translation.sql, 0, true });
    std::vector<Statement> statements;
    for (const Translation::Step& step : steps)
        statements.push_back(prepare(step.sql, translation.bindNames, binds));
    qint64 rows = 0;
    // One SQLite statement undoes its own changes when it fails; several need a savepoint around them.
    runStatementRows(kind, translation.target.id, steps.size() > 1, [&] {
        for (size_t i = 0; i < steps.size(); ++i) {
            const bool row = statements[i].step();
            if (steps[i].errorOnRow != 0 && row)
                raise(steps[i].errorOnRow);
            if (steps[i].counted)
                rows += sqlite3_changes64(m_db);
        }
        statements.clear();
    });
    return std::make_unique<CountCursor>(rows);
}

void EmbeddedSession::runSessionStatement(TokenStream& in)
{
    if (in.acceptWord(u"SET")) {
        in.expectWord(u"ROLE");
        setRoles(in);
        return;
    }
    in.expectWord(u"ALTER");
    if (in.peekWord(u"SYSTEM")) {
        runAlterSystem(in);
        return;
    }
    in.expectWord(u"SESSION");
    if (!in.acceptWord(u"SET")) {
        // ALTER SESSION ENABLE/DISABLE ..., CLOSE DATABASE LINK ...: nothing to keep.
        return;
    }
    // The settings of ALTER SESSION that are no initialization parameters, besides those handled below.
    static const QStringList kSessionOnlyOptions = { "CONSTRAINT", "CONSTRAINTS", "DEFAULT_COLLATION", "EDITION",
        "ERROR_ON_OVERLAP_TIME", "FLAGGER", "INSTANCE", "ISOLATION_LEVEL", "SQL_TRANSLATION_PROFILE",
        "STANDBY_MAX_DATA_DELAY", "TIME_ZONE", "USE_PRIVATE_OUTLINES", "USE_STORED_OUTLINES" };
    while (!in.atEnd()) {
        const QString name = in.expectName(ora::kMissingOrInvalidOption);
        // SET EVENTS takes its text without "=".
        if (!in.acceptSymbol(u"=") && name != u"EVENTS")
            in.fail(ora::kMissingOrInvalidOption);
        Token value = in.take();
        if (value.type == TokenType::End)
            raise(ora::kMissingOrInvalidOption);
        // A size such as 64K or 1M.
        if (value.type == TokenType::Number && !in.atEnd() && in.peek().type == TokenType::Word
            && in.peek().pos == value.end) {
            const Token unit = in.take();
            value.text += unit.text;
            value.end = unit.end;
        }
        if (name == u"CONTAINER") {
            in.expectEnd();
            setContainer(value.type == TokenType::Word ? value.text.toUpper() : value.text);
            return;
        }
        if (name == u"CURRENT_SCHEMA") {
            if (!Catalog(m_db).userExists(value.text))
                raise(ora::kUserDoesNotExist);
            m_state.who.schema = value.text;
            forgetTranslations();
            m_database->setSessionSchema(m_state.sid, value.text);
        } else if (name == u"EVENTS") {
            setTraceOption(name, value);
        } else if (name == u"TIME_ZONE") {
            m_state.timeZone = sessionTimeZone(value);
        } else if (!kSessionOnlyOptions.contains(name)) {
            setSessionParameter(name.toLower(), value);
        }
        in.acceptSymbol(u",");
    }
}

// An initialization parameter for the session: the value is checked, takes effect and shows in V$PARAMETER.
void EmbeddedSession::setSessionParameter(const QString& name, const Token& value)
{
    const QString kept = systemparameters::sessionValue(name, value.text);
    // The kept translations describe TO_CHAR of a date by the date format they were made with.
    if (name == u"nls_date_format" || name == u"nls_territory")
        dropTranslations();
    if (name == u"nls_date_format")
        m_state.nlsDateFormat = value.text;
    else if (name == u"nls_timestamp_format")
        m_state.nlsTimestampFormat = value.text;
    else if (name == u"nls_timestamp_tz_format")
        m_state.nlsTimestampTzFormat = value.text;
    else if (name == u"nls_language")
        NlsSettings(m_state).setLanguage(value.text);
    else if (name == u"nls_date_language")
        NlsSettings(m_state).setDateLanguage(value.text);
    else if (name == u"nls_territory")
        NlsSettings(m_state).setTerritory(value.text);
    else if (name == u"nls_numeric_characters")
        NlsSettings(m_state).setNumericCharacters(value.text);
    else if (name == u"nls_currency")
        NlsSettings(m_state).setCurrency(value.text);
    else if (name == u"nls_dual_currency")
        NlsSettings(m_state).setDualCurrency(value.text);
    else if (name == u"nls_iso_currency")
        NlsSettings(m_state).setIsoCurrency(value.text);
    else
        setTraceOption(name.toUpper(), value);
    DecimalCharacter::set(m_db, m_state.nlsNumericCharacters[0]);
    m_state.parameters.insert(name, kept);
}

DateLanguage EmbeddedSession::nlsDateLanguage() const
{
    return dateLanguageOf(m_state);
}

void EmbeddedSession::runTransactionStatement(TokenStream& in)
{
    const QString word = in.take().text;
    if (word == u"SET") {
        in.expectWord(u"TRANSACTION");
        m_readOnlyTransaction = in.acceptWord(u"READ") && in.acceptWord(u"ONLY");
        return;
    }
    if (word == u"SAVEPOINT") {
        const QString name = in.expectName();
        in.expectEnd();
        beginWrite(false);
        execSql(m_db, QStringLiteral("SAVEPOINT ") + quoteName(QStringLiteral("U$") + name));
        m_autonomous->savepoint(name);
        return;
    }
    in.acceptWord(u"WORK");
    if (word == u"COMMIT" || !in.peekWord(u"TO"))
        m_readOnlyTransaction = false;
    if (word == u"COMMIT")
        return runCommit(in);
    if (in.acceptWord(u"TO")) {
        in.acceptWord(u"SAVEPOINT");
        const QString name = in.expectName();
        in.expectEnd();
        if (!m_inTransaction || !m_autonomous->rollbackToSavepoint(name))
            raise(ora::kSavepointNeverEstablished, { name });
        m_pendingLobs.drop();
        try {
            execSql(m_db, QStringLiteral("ROLLBACK TO ") + quoteName(QStringLiteral("U$") + name));
        } catch (const SqliteError&) {
            raise(ora::kSavepointNeverEstablished, { name });
        }
        m_autonomous->restore();
        return;
    }
    if (in.acceptWord(u"COMMENT"))
        in.take();
    in.expectEnd();
    rollback();
}

void EmbeddedSession::runCommit(TokenStream& in)
{
    // There are no in-doubt distributed transactions here to commit by hand.
    if (in.peekWord(u"FORCE"))
        raiseUnimplemented(QStringLiteral("COMMIT FORCE"));
    bool waitForLog = true;
    if (in.acceptWord(u"COMMENT")) {
        in.take();
    } else if (in.acceptWord(u"WRITE")) {
        // WAIT or NOWAIT, IMMEDIATE or BATCH, in either order. Each commit writes its WAL frames at once, so BATCH
        // and IMMEDIATE write alike.
        bool waitGiven = false;
        bool writeGiven = false;
        while (!in.atEnd()) {
            if (!waitGiven && (in.peekWord(u"WAIT") || in.peekWord(u"NOWAIT"))) {
                waitForLog = in.take().text == u"WAIT";
                waitGiven = true;
            } else if (!writeGiven && (in.acceptWord(u"IMMEDIATE") || in.acceptWord(u"BATCH"))) {
                writeGiven = true;
            } else {
                break;
            }
        }
    }
    in.expectEnd();
    commitTransaction(waitForLog);
}

void EmbeddedSession::runDdl(TokenStream& in)
{
    // DDL commits the open transaction first and commits itself, as Oracle does.
    // Foreign keys are off while a table is rebuilt, so that no cascade runs on its rows.
    if (m_autonomous->insideNow())
        raiseUnimplemented(QStringLiteral("DDL in an autonomous transaction while its caller has uncommitted work"));
    commit();
    m_temporaryTables->leaveToDdl();
    const plsql::TriggerEvent event = ddlEvent(in.sql());
    execSql(m_db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    const auto undoDdl = [this] {
        rollback();
        m_database->forgetMissingSequences(m_db);
        execSql(m_db, QStringLiteral("PRAGMA foreign_keys = ON"));
    };
    bool compiled = true;
    try {
        beginWrite(false);
        fireSystemTriggers(QStringLiteral("BEFORE"), event);
        DdlExecutor ddl(m_db, m_state, *m_database);
        m_state.runningDdl = true;
        const auto ddlDone = qScopeGuard([&] { m_state.runningDdl = false; });
        ddl.run(in);
        checkDdlSpace(event);
        if (m_plsql)
            m_plsql->catalogChanged();
        if (ddl.storedUnit())
            compiled = compileStoredUnit(ddl.storedUnit());
        if (ddl.compileFailed())
            compiled = false;
        fireSystemTriggers(QStringLiteral("AFTER"), event);
        commit();
        ddl.keepFiles();
        if (changesStructure(in.sql()))
            m_database->diagnostics().statementCompleted(in.sql().trimmed());
    } catch (const SqliteError& e) {
        undoDdl();
        // The segment the statement made or grew had no room, or else the dictionary's.
        if ((e.code & 0xFF) == SQLITE_FULL && !m_containerMaxSize)
            raiseNoSpace(FullSegment::named(m_db, event.objectOwner, event.objectName, event.objectType));
        throw;
    } catch (const DatabaseError& e) {
        undoDdl();
        if (changesStructure(in.sql()))
            m_database->diagnostics().statementFailed(in.sql().trimmed(), e.code());
        throw;
    } catch (...) {
        undoDdl();
        throw;
    }
    execSql(m_db, QStringLiteral("PRAGMA foreign_keys = ON"));
    forgetTranslations();
    loadPrivileges();
    followTempTablespace();
    if (m_plsql)
        m_plsql->catalogChanged();
    if (!compiled)
        raise(ora::kSuccessWithCompilationError);
}

void EmbeddedSession::checkDdlSpace(const plsql::TriggerEvent& event)
{
    static const QRegularExpression rebuilt(
        QStringLiteral("\\b(MOVE|REBUILD)\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool makesSegment
        = event.kind == u"CREATE" || (event.kind == u"ALTER" && rebuilt.match(event.sqlText).hasMatch());
    if (!makesSegment || (event.objectType != u"TABLE" && event.objectType != u"INDEX"))
        return;
    Statement table(m_db,
        QStringLiteral("SELECT IFNULL(I.TABLE_ID, O.OBJECT_ID) FROM KL$OBJECTS O LEFT JOIN KL$INDEXES I ON "
                       "I.OBJECT_ID = O.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = ?3"));
    table.bindAll(event.objectOwner, event.objectName, event.objectType);
    if (!table.step())
        return;
    const qint64 tableId = table.integer(0);
    table = Statement();
    // The error's statement is undone with the transaction it began.
    for (const SpaceBound& space : SpaceBound::ofTable(m_db, tableId))
        m_spaceAccount.check(space, [this] {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            m_segmentSpace.forget();
        });
}

bool EmbeddedSession::compileStoredUnit(qint64 id)
{
    Statement object(
        m_db, QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    object.bindAll(id);
    if (!object.step())
        return true;
    const QString owner = object.text(0);
    const QString name = object.text(1);
    const QString type = object.text(2);
    // A unit compiles with its owner's rights, whoever creates it and whatever its AUTHID: names resolve in the
    // owner's schema, and only privileges granted to the owner directly or to PUBLIC count.
    enterOwnerRights(owner);
    const auto ownerRightsLeft = qScopeGuard([this] { leaveOwnerRights(); });
    std::shared_ptr<plsql::CompiledUnit> packageHead;
    if (type == u"PACKAGE BODY" || type == u"TYPE BODY")
        packageHead = plsql::compileUnit(unitSource(owner, name, type.section(u' ', 0, 0)), owner, this);
    const auto unit = plsql::compileUnit(unitSource(owner, name, type), owner, this, packageHead.get());
    execSql(m_db, QStringLiteral("DELETE FROM KL$ERRORS WHERE OBJECT_ID = %1").arg(id));
    for (size_t i = 0; i < unit->errors.size(); ++i) {
        const plsql::CompileError& e = unit->errors[i];
        Statement insert(m_db,
            QStringLiteral(
                "INSERT INTO KL$ERRORS(OBJECT_ID, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER) "
                "VALUES (?1, ?2, ?3, ?4, ?5, 'ERROR', ?6)"));
        insert.bindAll(id, qint64(i + 1), e.line, e.column, e.text, e.number);
        insert.exec();
    }
    plsql::recordSubprograms(m_db, id, *unit);
    Statement status(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = ?1 WHERE OBJECT_ID = ?2"));
    status.bindAll(unit->valid() ? QStringLiteral("VALID") : QStringLiteral("INVALID"), id);
    status.exec();
    // What the unit refers to, for the dependency views; a body depends on its own head.
    execSql(m_db, QStringLiteral("DELETE FROM KL$DEPENDENCIES WHERE OBJECT_ID = %1").arg(id));
    QStringList references = unit->references;
    if (type == u"PACKAGE BODY" || type == u"TYPE BODY")
        references.append(owner + u'.' + name);
    for (const QString& reference : std::as_const(references)) {
        Statement insert(m_db,
            QStringLiteral("INSERT OR IGNORE INTO KL$DEPENDENCIES(OBJECT_ID, REFERENCED_ID) SELECT ?1, OBJECT_ID FROM "
                           "KL$OBJECTS WHERE OWNER = ?2 AND OBJECT_NAME = ?3 AND NAMESPACE = 1 AND OBJECT_ID <> ?1"));
        insert.bindAll(id, reference.section(u'.', 0, 0), reference.section(u'.', 1));
        insert.exec();
    }
    return unit->valid();
}

void EmbeddedSession::cancel()
{
    m_statementStop.request();
    m_plsql->cancel();
}

plsql::Runtime& EmbeddedSession::plsql()
{
    return *m_plsql;
}

std::vector<BindValue> EmbeddedSession::runBlock(const QString& sql, const std::vector<BindValue>& binds)
{
    // The block's work since it started is undone when it fails: back to a savepoint when a transaction was open,
    // otherwise the transaction the block began. Work it committed stays.
    const bool hadTransaction = m_inTransaction;
    const qint64 transactionEnds = m_transactionEnds;
    if (hadTransaction)
        execSql(m_db, QStringLiteral("SAVEPOINT KL$BLOCK"));
    std::vector<BindValue> values = binds;
    ++m_plsqlDepth;
    try {
        plsql().runBlock(sql, values);
        if (m_plsqlDepth == 1)
            storePendingLobs();
    } catch (...) {
        --m_plsqlDepth;
        if (m_plsqlDepth == 0) {
            m_pendingLobs.drop();
            if (hadTransaction && transactionEnds == m_transactionEnds && !sqlite3_get_autocommit(m_db))
                execSql(m_db, QStringLiteral("ROLLBACK TO KL$BLOCK; RELEASE KL$BLOCK"));
            else
                rollback();
        }
        throw;
    }
    --m_plsqlDepth;
    if (hadTransaction && transactionEnds == m_transactionEnds)
        execSql(m_db, QStringLiteral("RELEASE KL$BLOCK"));
    if (m_autoCommit && m_plsqlDepth == 0)
        commit();
    return values;
}

QString EmbeddedSession::switchSchema(const QString& schema)
{
    QString previous = m_state.who.schema;
    if (schema != previous) {
        m_state.who.schema = schema;
        forgetTranslations();
    }
    return previous;
}

void EmbeddedSession::setApplicationInfo(const plsql::ApplicationInfo& info)
{
    m_applicationInfo = info;
    m_database->setSessionApplication(m_state.sid, info.module, info.action, info.clientInfo);
}

void EmbeddedSession::checkSql(const QString& sql, const QStringList& variables)
{
    TokenStream in(sql);
    if (in.atEnd())
        return;
    Catalog catalog(m_db, &m_catalogStatements);
    Translator translator = statementTranslator(catalog, sql);
    translator.setVariableBinder([&variables](const QStringList& parts) {
        const QString name = parts.join(u'.');
        return variables.contains(name) ? name : QString();
    });
    if (isMultiTableInsert(sql)) {
        for (const QString& insert : multiTableInserts(sql))
            checkSql(insert, variables);
        return;
    }
    QueryParser parser(in);
    const Token first = in.peek();
    Translation translation;
    if (first.isWord(u"SELECT") || first.isWord(u"WITH") || first.isSymbol(u"(")) {
        translation = translator.translate(*parser.parseSelect());
    } else {
        in.take();
        if (first.isWord(u"INSERT"))
            translation = translator.translate(*parser.parseInsert());
        else if (first.isWord(u"UPDATE"))
            translation = translator.translate(*parser.parseUpdate());
        else if (first.isWord(u"DELETE"))
            translation = translator.translate(*parser.parseDelete());
        else if (first.isWord(u"MERGE"))
            translation = translator.translate(*parser.parseMerge());
        else
            return;
    }
    // SQLite finds the names the translation left to it, such as columns, when it prepares the statement.
    QStringList prepared;
    for (const Translation::Step& step : translation.steps)
        prepared.append(step.sql);
    if (prepared.isEmpty())
        prepared.append(translation.sql);
    for (const QString& sqlite : std::as_const(prepared)) {
        try {
            Statement(m_db, sqlite);
        } catch (const SqliteError& e) {
            raiseFromSqlite(e, first.text, 0);
        }
    }
}

std::vector<ColumnDef> EmbeddedSession::columnsOf(const QStringList& name)
{
    // A row of the table as "*" reads it: without its invisible columns.
    Catalog catalog(m_db, &m_catalogStatements);
    std::vector<ColumnDef> columns = catalog.columns(catalog.resolve(name, m_state.who, QStringLiteral("SELECT")).id);
    std::erase_if(columns, [](const ColumnDef& c) { return c.hidden; });
    return columns;
}

ObjectRef EmbeddedSession::findUnit(const QStringList& name)
{
    if (name.isEmpty() || name.size() > 2)
        return {};
    Catalog catalog(m_db, &m_catalogStatements);
    ObjectRef unit;
    try {
        unit = catalog.resolve(name, m_state.who, QStringLiteral("EXECUTE"));
    } catch (const DatabaseError&) {
        const auto any
            = name.size() == 2 ? catalog.findObject(name[0], name[1]) : catalog.findObject(m_state.who.schema, name[0]);
        if (!any || !m_state.who.hasAnyPrivilegeOn(QStringLiteral("EXECUTE ANY PROCEDURE"), any->owner))
            return {};
        unit = *any;
    }
    static const QStringList kinds = { "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE" };
    return kinds.contains(unit.type) ? unit : ObjectRef {};
}

ObjectRef EmbeddedSession::referencedObject(const QStringList& name)
{
    if (name.isEmpty() || name.size() > 2)
        return {};
    try {
        return Catalog(m_db, &m_catalogStatements).resolve(name, m_state.who, QStringLiteral("SELECT"));
    } catch (const DatabaseError&) {
        return {};
    }
}

Translator EmbeddedSession::statementTranslator(const Catalog& catalog, const QString& sql)
{
    Translator translator(catalog, m_state.who, sql);
    translator.setViewCompiler(
        [this](qint64 viewId) { return DdlExecutor(m_db, m_state, *m_database).compileInvalidView(viewId); });
    translator.setPackageTypes(
        [this](const QString& declaration) { return plsql::describePackageType(*m_plsql, declaration); });
    return translator;
}

void EmbeddedSession::revalidate(const QString& owner, const QString& name, const QString& type)
{
    compileByName(owner, name, type, true);
}

void EmbeddedSession::recompile(const QString& owner, const QString& name, const QString& type)
{
    commit();
    compileByName(owner, name, type, false);
    m_plsql->catalogChanged();
}

void EmbeddedSession::compileByName(const QString& owner, const QString& name, const QString& type, bool onlyInvalid)
{
    Statement s(m_db,
        QStringLiteral("SELECT OBJECT_ID FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3 "
                       "AND (STATUS = 'INVALID' OR ?4 = 0)"));
    s.bindAll(owner, name, type, onlyInvalid ? 1 : 0);
    if (!s.step())
        return;
    const qint64 id = s.integer(0);
    s = Statement();
    try {
        compileStoredUnit(id);
    } catch (const SqliteError& e) {
        raiseFromSqlite(e, QString());
    }
}

qint64 EmbeddedSession::lastRowMark(const QStringList& table)
{
    const ObjectRef target = Catalog(m_db, &m_catalogStatements).resolve(table, m_state.who, QStringLiteral("INSERT"));
    try {
        Statement s(m_db, QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(quoteName(target.storage)));
        s.step();
        return s.integer(0);
    } catch (const SqliteError& e) {
        raiseFromSqlite(e, QStringLiteral("INSERT"));
    }
}

QStringList EmbeddedSession::rowidsAfter(const QStringList& table, qint64 mark)
{
    const ObjectRef target = Catalog(m_db, &m_catalogStatements).resolve(table, m_state.who, QStringLiteral("INSERT"));
    QStringList rowids;
    try {
        Statement s(m_db,
            QStringLiteral("SELECT KL_ROWID(?1, rowid) FROM %1 WHERE rowid > ?2 ORDER BY rowid")
                .arg(quoteName(target.storage)));
        s.bindAll(target.id, mark);
        while (s.step())
            rowids.append(s.text(0));
    } catch (const SqliteError& e) {
        raiseFromSqlite(e, QStringLiteral("INSERT"));
    }
    return rowids;
}

void EmbeddedSession::writeLob(const plsql::LobLocator& lob, const QVariant& contents)
{
    constexpr int kInvalidRowid = 1410;
    const std::optional<qint64> objectId = rowidObject(lob.rowid);
    try {
        Statement owner(m_db, QStringLiteral("SELECT OWNER, OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
        owner.bindAll(objectId.value_or(0));
        if (!objectId || !owner.step())
            throw DatabaseError(kInvalidRowid, QStringLiteral("invalid ROWID"));
        const ObjectRef table = Catalog(m_db, &m_catalogStatements)
                                    .resolve({ owner.text(0), owner.text(1) }, m_state.who, QStringLiteral("UPDATE"));
        beginWrite(false);
        m_pendingLobs.keep(table.storage, lob.column, lob.rowid, contents);
    } catch (const SqliteError& e) {
        raiseFromSqlite(e, QStringLiteral("UPDATE"));
    }
}

void EmbeddedSession::lobChanging(const plsql::LobLocator& lob)
{
    m_pendingLobs.release(lob.column, lob.rowid);
}

void EmbeddedSession::storePendingLobs()
{
    if (m_pendingLobs.isEmpty())
        return;
    try {
        m_pendingLobs.store(m_db);
    } catch (const PendingLobWrites::Failed& failed) {
        // The disk had no room for the LOB's own segment.
        if ((failed.error.code & 0xFF) == SQLITE_FULL && !m_containerMaxSize) {
            try {
                raiseNoSpace(FullSegment::ofLob(m_db, failed.storage, failed.column));
            } catch (const DatabaseError& e) {
                throw statementFailed(e);
            }
        }
        raiseFromSqlite(failed.error, QStringLiteral("UPDATE"));
    }
}

void EmbeddedSession::tableStatistics(
    const QString& owner, const QString& table, bool gather, const StatisticsScope& scope)
{
    const std::optional<ObjectRef> object = Catalog(m_db, &m_catalogStatements).findObject(owner, table);
    const auto partitioned = [&] {
        const auto scheme = PartitionScheme::load(m_db, object->id);
        return scheme && (scheme->indexOf(scope.partition) >= 0 || scheme->subIndexOf(scope.partition));
    };
    if (!object || object->type != u"TABLE"
        || (owner != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("ANALYZE ANY"), owner)))
        throw DatabaseError(ora::kServerPackageError,
            QStringLiteral("Unable to analyze TABLE \"%1\".\"%2\", insufficient privileges or does not exist")
                .arg(owner, table));
    if (!scope.partition.isEmpty() && !partitioned())
        throw DatabaseError(ora::kServerPackageError,
            QStringLiteral("Unable to analyze TABLE \"%1\".\"%2\" %3, insufficient privileges or does not exist")
                .arg(owner, table, scope.partition));
    commit();
    try {
        beginWrite(false);
        OptimizerStatistics statistics(m_db);
        if (gather)
            statistics.gather(*object, scope);
        else
            statistics.remove(*object, scope);
        commit();
    } catch (const SqliteError& e) {
        rollback();
        raiseFromSqlite(e, QStringLiteral("ANALYZE"));
    } catch (...) {
        rollback();
        throw;
    }
}

void EmbeddedSession::indexStatistics(const QString& owner, const QString& index, bool gather)
{
    Statement found(m_db,
        QStringLiteral("SELECT OBJECT_ID FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = "
                       "'INDEX' AND SUBOBJECT_NAME IS NULL"));
    found.bindAll(owner, index);
    const qint64 id = found.step() ? found.integer(0) : 0;
    found = Statement();
    if (id == 0 || (owner != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("ANALYZE ANY"), owner)))
        throw DatabaseError(ora::kServerPackageError,
            QStringLiteral("Unable to analyze INDEX \"%1\".\"%2\", insufficient privileges or does not exist")
                .arg(owner, index));
    commit();
    try {
        beginWrite(false);
        DdlExecutor ddl(m_db, m_state, *m_database);
        if (gather)
            ddl.gatherIndexStatistics(id);
        else
            execSql(m_db, QStringLiteral("DELETE FROM KL$IND_STATS WHERE OBJECT_ID = %1").arg(id));
        commit();
    } catch (const SqliteError& e) {
        rollback();
        raiseFromSqlite(e, QStringLiteral("ANALYZE"));
    } catch (...) {
        rollback();
        throw;
    }
}

QString EmbeddedSession::unitSource(const QString& owner, const QString& name, const QString& type)
{
    Statement s(m_db,
        QStringLiteral(
            "SELECT S.TEXT FROM KL$SOURCE S JOIN KL$OBJECTS O ON O.OBJECT_ID = S.OBJECT_ID WHERE O.OWNER = ?1 "
            "AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = ?3 ORDER BY S.LINE"));
    s.bindAll(owner, name, type);
    QString text;
    while (s.step())
        text += s.text(0);
    return text;
}

void EmbeddedSession::raiseFromSqlite(const SqliteError& error, const QString& statementKind, qint64 targetId)
{
    try {
        translateSqliteError(error, statementKind, targetId);
    } catch (const DatabaseError& e) {
        throw statementFailed(e);
    }
}

// A read that met a damaged page names the page and its object; the other objects stay readable.
void EmbeddedSession::raiseDamaged()
{
    std::optional<DamagedBlock> damaged;
    try {
        damaged = findDamagedBlock(m_db);
    } catch (const SqliteError&) {
        // Damage the walk cannot pass: the file as a whole is named.
    }
    if (!damaged)
        raise(ora::kDatabaseFileFailedVerification, { m_database->path() });
    raise(ora::kDataBlockCorrupted,
        { QStringLiteral("1"), QString::number(damaged->block), damaged->objectType, damaged->objectName,
            m_database->path() });
}

DatabaseError EmbeddedSession::statementFailed(const DatabaseError& error)
{
    if (!m_inTransaction || !sqlite3_get_autocommit(m_db) || m_autonomous->insideNow())
        return error;
    rollback();
    DatabaseError ended(
        error.code(), error.serverText() + QStringLiteral("\nORA-02091: ") + oraText(ora::kTransactionRolledBack));
    ended.setOffset(error.offset());
    return ended;
}

void EmbeddedSession::translateSqliteError(const SqliteError& error, const QString& statementKind, qint64 targetId)
{
    const QString& message = error.message;
    static const QRegularExpression ora(
        QStringLiteral(R"(^ORA-(\d{5}): (.*)$)"), QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = ora.match(message); m.hasMatch())
        throw DatabaseError(m.captured(1).toInt(), m.captured(2));
    if (const auto refusal = m_tempSpace->takeRefusal())
        raise(ora::kUnableToExtendTempSegment, { QString::number(refusal->first), refusal->second });
    const int primary = error.code & 0xFF;
    if (primary == SQLITE_INTERRUPT)
        raise(ora::kUserRequestedCancel);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        raise(ora::kResourceBusy);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        raiseDamaged();
    // A pluggable database open READ ONLY, and one at its STORAGE MAXSIZE.
    if (primary == SQLITE_READONLY)
        raise(ora::kReadOnlyDatabase);
    if (primary == SQLITE_IOERR)
        raise(ora::kFileIoError);
    // A value longer than the storage keeps in a row: only a LOB grows that long.
    if (primary == SQLITE_TOOBIG)
        raise(ora::kLobValueTooLarge);
    if (primary == SQLITE_FULL) {
        if (m_containerMaxSize)
            raise(ora::kContainerSpaceTooHigh);
        raiseNoSpace(FullSegment::ofObject(m_db, targetId));
    }
    if (message.startsWith(u"no such table") || message.startsWith(u"no such view"))
        raise(ora::kTableOrViewDoesNotExist);
    if (message.startsWith(u"no such column: "))
        raise(ora::kInvalidIdentifier, { quotedPath(message.mid(16).toUpper()) });
    if (message.startsWith(u"no such function: "))
        raise(ora::kInvalidIdentifier, { quotedPath(message.mid(18).toUpper()) });
    if (message.startsWith(u"ambiguous column name"))
        raise(ora::kColumnAmbiguouslyDefined);
    if (message.startsWith(u"misuse of aggregate"))
        raise(ora::kNotASingleGroupGroupFunction);
    if (message.startsWith(u"misuse of window function"))
        raise(ora::kWindowFunctionsNotAllowedHere);
    if (message.contains(u"ORDER BY term out of range"))
        raise(ora::kOrderByItemNotASelectPosition);
    if (message.startsWith(u"wrong number of arguments"))
        raise(ora::kInvalidNumberOfArguments);
    if (message.contains(u"do not have the same number of result columns"))
        raise(ora::kWrongNumberOfResultColumns);
    if (error.code == SQLITE_CONSTRAINT_NOTNULL) {
        const QString column = message.section(u':', 1).trimmed();
        const QString table = column.section(u'.', 0, -2);
        raise(statementKind == u"UPDATE" ? ora::kCannotUpdateToNull : ora::kCannotInsertNullInto,
            { quotedPath(table) + QStringLiteral(".") + quotedPath(column.section(u'.', -1)) });
    }
    if (error.code == SQLITE_CONSTRAINT_CHECK) {
        const QString name = message.section(u':', 1).trimmed();
        if (name.startsWith(u"KL$LEN$"))
            raise(ora::kInsertedValueTooLargeForColumn);
        if (name == u"KL$PART")
            raise(ora::kPartitionKeyMapsToNoPartition);
        raise(ora::kCheckConstraintViolated, { name });
    }
    if (error.code == SQLITE_CONSTRAINT_UNIQUE || error.code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        raise(ora::kUniqueConstraintViolated, { DdlExecutor::uniqueConstraintName(m_db, message) });
    }
    if (error.code == SQLITE_CONSTRAINT_FOREIGNKEY) {
        const bool parentSide = statementKind == u"DELETE";
        raise(parentSide ? ora::kChildRecordFound : ora::kParentKeyNotFound,
            { DdlExecutor::foreignKeyName(m_db, targetId, parentSide) });
    }
    raiseUnimplemented(refusedConstruct(message, statementKind));
}

} // namespace platform::db::embedded
