#include "tools/sqlplus/sqlplussession.h"

#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/query.h"
#include "platform/db/statementkind.h"
#include "tools/sqlplus/sqlplusresult.h"
#include "tools/toolconsole.h"
#include "tools/toollogon.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using platform::db::DatabaseError;
using platform::db::Query;

namespace sqlplussessionmsg {
const QString Connected = QStringLiteral("Connected.");
const QString NotConnected = QStringLiteral("SP2-0640: Not connected");
const QString NoLongerConnected = QStringLiteral("Warning: You are no longer connected to ORACLE.");
const QString UnknownCommand = QStringLiteral("SP2-0734: unknown command beginning \"%1...\" - rest of line ignored.");
const QString CannotOpen = QStringLiteral("SP2-0310: unable to open file \"%1\"");
const QString TooDeep = QStringLiteral("SP2-0309: SQL*Plus command procedures may only be nested to a depth of %1.");
const QString Undefined = QStringLiteral("SP2-0135: symbol %1 is UNDEFINED");
const QString BindNotDeclared = QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.");
const QString NoVariable = QStringLiteral("SP2-0559: Bind variable %1 not declared.");
const QString BadVariableType
    = QStringLiteral("Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) |");
const QString NotSpooling = QStringLiteral("not spooling currently");
const QString CannotCreateSpool = QStringLiteral("SP2-0606: Cannot create SPOOL file \"%1\"");
const QString CannotCloseSpool = QStringLiteral("SP2-0308: cannot close spool file");
const QString NoErrors = QStringLiteral("No errors.");
const QString ObjectMissing = QStringLiteral("ORA-04043: object %1 does not exist");
const QString CompiledWithErrors = QStringLiteral("Warning: %1 created with compilation errors.");
const QString EnterValue = QStringLiteral("Enter value for %1: ");
const QString EnterPassword = QStringLiteral("Enter password: ");
const QString ChangingPassword = QStringLiteral("Changing password for %1");
const QString NewPassword = QStringLiteral("New password: ");
const QString RetypePassword = QStringLiteral("Retype new password: ");
const QString PasswordMismatch = QStringLiteral("SP2-0650: New passwords do not match");
const QString PasswordUnchanged = QStringLiteral("Password unchanged");
const QString PasswordChanged = QStringLiteral("Password changed");
const QString ExitSyntax = QStringLiteral("SP2-0584: EXIT variable \"%1\" was non-numeric");
const QString HostFailed = QStringLiteral("SP2-0734: HOST command could not be started");
const QString IllegalShutdownOption = QStringLiteral("SP2-0717: illegal SHUTDOWN option");
const QString IllegalStartupOptions = QStringLiteral("SP2-0714: invalid combination of STARTUP options");
const QString IdleInstance = QStringLiteral("Connected to an idle instance.");
const QString DatabaseClosed = QStringLiteral("Database closed.");
const QString DatabaseDismounted = QStringLiteral("Database dismounted.");
const QString InstanceShutDown = QStringLiteral("ORACLE instance shut down.");
const QString InstanceStarted = QStringLiteral("ORACLE instance started.");
const QString DatabaseMounted = QStringLiteral("Database mounted.");
const QString DatabaseOpened = QStringLiteral("Database opened.");
} // namespace sqlplussessionmsg

namespace sqlplussessionsql {
const QString DateFormats = QStringLiteral("SELECT PARAMETER, VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER IN "
                                           "('NLS_DATE_FORMAT', 'NLS_TIMESTAMP_FORMAT', 'NLS_TIMESTAMP_TZ_FORMAT')");
const QString OutputEnable = QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;");
const QString OutputDisable = QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;");
const QString OutputGetLine = QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;");
const QString Columns = QStringLiteral(
    "SELECT COLUMN_NAME, NULLABLE, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_USED, CHAR_LENGTH "
    "FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
const QString Synonym = QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS "
                                       "WHERE OWNER IN (USER, 'PUBLIC') AND SYNONYM_NAME = :NAME ORDER BY "
                                       "DECODE(OWNER, 'PUBLIC', 1, 0)");
const QString Errors
    = QStringLiteral("SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = :NAME "
                     "AND TYPE = :TYPE ORDER BY SEQUENCE");
// The parameters whose names hold the text SHOW PARAMETER gives, with their kind as a word.
const QString Parameters = QStringLiteral(
    "SELECT NAME, DECODE(TYPE, 1, 'boolean', 2, 'string', 3, 'integer', 4, 'file', 5, 'number', 6, 'big integer', "
    "'unknown'), DISPLAY_VALUE FROM V$PARAMETER WHERE UPPER(NAME) LIKE '%' || UPPER(:NAME) || '%' "
    "ORDER BY NAME");
const QString Sga = QStringLiteral("SELECT NAME, VALUE FROM V$SGA");
} // namespace sqlplussessionsql

namespace {

constexpr int kPasswordExpired = 28001;

// The command word's full name when word abbreviates it to at least minimum letters.
bool abbreviates(const QString& word, const char* name, int minimum)
{
    const QString full = QString::fromLatin1(name);
    return word.size() >= minimum && word.size() <= full.size() && full.startsWith(word);
}

QString firstWord(const QString& text)
{
    return text.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
}

QString afterFirstWord(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype space = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return space < 0 ? QString() : trimmed.mid(space).trimmed();
}

QStringList optionWords(const QString& args)
{
    return args.toUpper().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// NORMAL (the default), TRANSACTIONAL [LOCAL], IMMEDIATE or ABORT.
std::optional<platform::db::ShutdownMode> shutdownModeOf(const QString& args)
{
    const QStringList words = optionWords(args);
    if (words.isEmpty())
        return platform::db::ShutdownMode::Normal;
    const QString& mode = words.first();
    if (mode == u"TRANSACTIONAL" && (words.size() == 1 || (words.size() == 2 && words[1] == u"LOCAL")))
        return platform::db::ShutdownMode::Transactional;
    if (words.size() > 1)
        return std::nullopt;
    if (mode == u"NORMAL")
        return platform::db::ShutdownMode::Normal;
    if (mode == u"IMMEDIATE")
        return platform::db::ShutdownMode::Immediate;
    if (mode == u"ABORT")
        return platform::db::ShutdownMode::Abort;
    return std::nullopt;
}

QString unquote(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && (t.startsWith(u'\'') || t.startsWith(u'"')) && t.endsWith(t[0]))
        return t.mid(1, t.size() - 2);
    return t;
}

// Where a statement's text stands at its end: ended by ";" outside quotes and comments, still open, or inside a
// string literal. A "'" inside a double-quoted name is part of the name.
enum class StatementEnd { Open, Terminated, InString };

StatementEnd statementEnd(const QString& text)
{
    QChar quote;
    bool inComment = false;
    qsizetype lastCode = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inComment) {
            if (c == u'*' && i + 1 < text.size() && text[i + 1] == u'/') {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            lastCode = i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            lastCode = i;
        } else if (c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            inComment = true;
            ++i;
        } else if (!c.isSpace()) {
            lastCode = i;
        }
    }
    if (quote == u'\'')
        return StatementEnd::InString;
    return quote.isNull() && lastCode >= 0 && text[lastCode] == u';' ? StatementEnd::Terminated : StatementEnd::Open;
}

bool startsPlSql(const QString& line)
{
    const QString word = firstWord(line).toUpper();
    return word == u"BEGIN" || word == u"DECLARE" || platform::db::createsProgramUnit(line);
}

const QRegularExpression& sqlStart()
{
    static const QRegularExpression words(
        QStringLiteral(
            "^(SELECT|WITH|INSERT|UPDATE|DELETE|MERGE|CREATE|ALTER|DROP|TRUNCATE|GRANT|REVOKE|COMMENT|RENAME|COMMIT|"
            "ROLLBACK|SAVEPOINT|LOCK|EXPLAIN|ANALYZE|CALL|SET\\s+(TRANSACTION|ROLE|CONSTRAINTS?)|BEGIN|DECLARE|PURGE|"
            "FLASHBACK|AUDIT|NOAUDIT|\\()(\\s|$|;|\\()"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

} // namespace

SqlPlusSession::SqlPlusSession(ToolConsole& console, bool silent)
    : m_console(console)
    , m_silent(silent)
{
}

SqlPlusSession::~SqlPlusSession() = default;

void SqlPlusSession::print(const QString& line)
{
    if (m_settings.termOut || m_sources.empty()) {
        QString shown = line;
        if (m_settings.trimOut) {
            while (shown.endsWith(u' '))
                shown.chop(1);
        }
        m_console.write(shown + u'\n');
    }
    if (m_spool) {
        QString spooled = line;
        if (m_settings.trimSpool) {
            while (spooled.endsWith(u' '))
                spooled.chop(1);
        }
        const QByteArray bytes = (spooled + u'\n').toUtf8();
        if (m_spool->write(bytes) != bytes.size())
            spoolFailed();
    }
}

bool SqlPlusSession::closeSpool()
{
    if (!m_spool)
        return true;
    const bool written = m_spool->flush();
    m_spool->close();
    if (written && m_spool->error() == QFileDevice::NoError) {
        m_spool.reset();
        return true;
    }
    spoolFailed();
    return false;
}

void SqlPlusSession::spoolFailed()
{
    // What the spool lost cannot be written again: the run ends as on an error, with the failure's exit code.
    m_spool.reset();
    m_console.write(sqlplussessionmsg::CannotCloseSpool + u'\n');
    m_exitCode = exitCodeOf(QStringLiteral("FAILURE"), 0);
    m_exited = true;
}

void SqlPlusSession::printMessage(const QString& message)
{
    print(QString());
    print(message);
    print(QString());
}

void SqlPlusSession::printError(const DatabaseError& error)
{
    for (const QString& line : error.message().split(u'\n'))
        print(line);
    print(QString());
}

bool SqlPlusSession::connect(ToolLogon logon)
{
    CompleteToolLogon(logon, m_console, sqlplussessionmsg::EnterPassword);
    m_connection.reset();
    try {
        m_connection = OpenToolConnection(logon);
    } catch (const DatabaseError& error) {
        print(QStringLiteral("ERROR:"));
        printError(error);
        print(QString());
        if (error.code() != kPasswordExpired || !changeExpiredPassword(logon))
            return false;
    }
    if (const auto warning = m_connection->logonWarning()) {
        print(QStringLiteral("ERROR:"));
        printError(*warning);
        print(QString());
    }
    m_idleInstance = !logon.mode.isEmpty() && connectedToIdleInstance();
    if (m_idleInstance)
        print(sqlplussessionmsg::IdleInstance);
    m_defines.insert(QStringLiteral("_USER"), logon.user);
    m_defines.insert(QStringLiteral("_CONNECT_IDENTIFIER"), logon.database);
    readDateFormats();
    if (m_settings.serverOutput)
        enableServerOutput();
    return true;
}

bool SqlPlusSession::changeExpiredPassword(ToolLogon& logon)
{
    print(sqlplussessionmsg::ChangingPassword.arg(logon.user));
    const auto ask = [this](const QString& prompt) {
        m_console.write(prompt);
        QString line;
        m_console.readHiddenLine(line);
        // the password is not shown: the line break after it is the tool's
        m_console.write(QStringLiteral("\n"));
        return line;
    };
    const QString newPassword = ask(sqlplussessionmsg::NewPassword);
    if (ask(sqlplussessionmsg::RetypePassword) != newPassword) {
        print(sqlplussessionmsg::PasswordMismatch);
        print(sqlplussessionmsg::PasswordUnchanged);
        return false;
    }
    try {
        m_connection = OpenToolConnection(logon, newPassword);
    } catch (const DatabaseError& error) {
        print(QStringLiteral("ERROR:"));
        printError(error);
        print(sqlplussessionmsg::PasswordUnchanged);
        return false;
    }
    logon.password = newPassword;
    print(sqlplussessionmsg::PasswordChanged);
    return true;
}

void SqlPlusSession::readDateFormats()
{
    m_dateFormats = SqlPlusDateFormats();
    try {
        Query q(m_connection.get());
        q.setSql(sqlplussessionsql::DateFormats);
        q.setTraced(false);
        q.open();
        for (; !q.eof(); q.next()) {
            const QString format = q.field(1).asString();
            if (format.isEmpty())
                continue;
            const QString parameter = q.field(0).asString();
            if (parameter == u"NLS_DATE_FORMAT")
                m_dateFormats.date = format;
            else if (parameter == u"NLS_TIMESTAMP_FORMAT")
                m_dateFormats.timestamp = format;
            else
                m_dateFormats.timestampWithZone = format;
        }
    } catch (const DatabaseError&) {
        m_dateFormats = SqlPlusDateFormats();
    }
}

void SqlPlusSession::enableServerOutput()
{
    if (!m_connection)
        return;
    try {
        Query q(m_connection.get());
        q.setSql(m_settings.serverOutput ? sqlplussessionsql::OutputEnable : sqlplussessionsql::OutputDisable);
        q.execSql();
    } catch (const DatabaseError& error) {
        printError(error);
    }
}

void SqlPlusSession::printServerOutput()
{
    if (!m_settings.serverOutput || !m_connection)
        return;
    try {
        Query q(m_connection.get());
        q.setSql(sqlplussessionsql::OutputGetLine);
        for (;;) {
            q.paramByName(QStringLiteral("LINE")).setDataType(platform::db::FieldType::String);
            q.paramByName(QStringLiteral("STATUS")).setDataType(platform::db::FieldType::Integer);
            q.execSql();
            if (q.paramByName(QStringLiteral("STATUS")).value().toInt() != 0)
                break;
            print(q.paramByName(QStringLiteral("LINE")).value().toString());
        }
    } catch (const DatabaseError& error) {
        printError(error);
    }
}

void SqlPlusSession::startScript(const QString& text, bool nested)
{
    // The script's name may stand in double quotes, blanks and all.
    static const QRegularExpression scriptName(QStringLiteral("^\\s*(\"[^\"]*\"|\\S+)(.*)$"));
    const QRegularExpressionMatch m = scriptName.match(text);
    if (!m.hasMatch())
        return;
    // A script that calls itself stops here and goes on with its next line.
    constexpr size_t kDeepestScript = 20;
    if (m_sources.size() >= kDeepestScript) {
        print(sqlplussessionmsg::TooDeep.arg(kDeepestScript));
        return;
    }
    const QStringList words = m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString name = unquote(m.captured(1));
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".sql");
    if (nested && !m_sources.empty() && QFileInfo(name).isRelative())
        name = QDir(m_sources.back().folder).filePath(name);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        print(sqlplussessionmsg::CannotOpen.arg(name));
        return;
    }
    Source source;
    QString content = QString::fromUtf8(file.readAll());
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.lines = content.split(u'\n');
    if (source.lines.size() > 1 && source.lines.last().isEmpty())
        source.lines.removeLast();
    source.folder = QFileInfo(name).absolutePath();
    for (const QString& word : words)
        source.arguments.append(unquote(word));
    m_sources.push_back(source);
}

QString SqlPlusSession::prompt() const
{
    if (m_silent)
        return {};
    return m_collecting ? QStringLiteral("%1  ").arg(m_buffer.size() + 1, 3) : QStringLiteral("SQL> ");
}

bool SqlPlusSession::readLine(QString& line, bool& fromScript)
{
    while (!m_sources.empty()) {
        Source& source = m_sources.back();
        if (source.next < source.lines.size()) {
            line = source.lines[source.next++];
            fromScript = true;
            return true;
        }
        m_sources.pop_back();
        // A script that ends inside a string literal would take the lines after it into the literal: the
        // statement goes to the server, which names the fault, and nothing after it is swallowed unseen.
        if (m_collecting && !m_plsql && statementEnd(m_buffer.join(u'\n')) == StatementEnd::InString)
            runBuffer();
    }
    fromScript = false;
    m_console.write(prompt());
    return m_console.readLine(line);
}

int SqlPlusSession::run()
{
    QString line;
    bool fromScript = false;
    while (!m_exited && readLine(line, fromScript)) {
        if (fromScript && m_settings.echo)
            print(prompt() + line);
        // A SQL*Plus command continues on the next line after a trailing "-".
        while (!m_collecting && line.endsWith(u'-') && !sqlStart().match(line.trimmed()).hasMatch()
            && !line.trimmed().startsWith(QStringLiteral("--"))) {
            QString next;
            bool nextFromScript = false;
            if (!readLine(next, nextFromScript))
                break;
            line = line.left(line.size() - 1) + u' ' + next;
        }
        handleLine(line);
    }
    if (!m_exited && m_connection) {
        try {
            m_connection->commit();
        } catch (const DatabaseError&) {
        }
    }
    closeSpool();
    return m_exitCode;
}

void SqlPlusSession::handleLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (m_collecting) {
        if (trimmed == u"/") {
            runBuffer();
        } else if (trimmed == u".") {
            m_collecting = false;
        } else if (trimmed.isEmpty() && !m_plsql) {
            m_collecting = false;
        } else {
            addStatementLine(line);
        }
        return;
    }
    if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
        return;
    if (trimmed == u"/") {
        if (!m_buffer.isEmpty())
            runBuffer();
        return;
    }
    if (sqlStart().match(trimmed).hasMatch()) {
        beginStatement(line);
        return;
    }
    runCommand(line);
}

void SqlPlusSession::beginStatement(const QString& line)
{
    m_buffer.clear();
    m_verifyLines.clear();
    m_collecting = true;
    m_plsql = startsPlSql(line);
    addStatementLine(line);
}

void SqlPlusSession::addStatementLine(const QString& line)
{
    bool changed = false;
    const QString substituted = substitute(line, changed);
    const int number = int(m_buffer.size()) + 1;
    m_buffer.append(substituted);
    const bool terminated = !m_plsql && statementEnd(m_buffer.join(u'\n')) == StatementEnd::Terminated;
    // The buffer keeps the statement without its terminator, the line its indentation: an error's place is shown
    // under it. The old and new lines show the line as the buffer holds it.
    const auto buffered = [terminated](QString text) {
        if (terminated) {
            while (text.endsWith(u' ') || text.endsWith(u'\t'))
                text.chop(1);
            text.chop(1);
        }
        return text;
    };
    if (terminated)
        m_buffer.last() = buffered(substituted);
    if (changed && m_settings.verify) {
        m_verifyLines.append(QStringLiteral("old %1: %2").arg(number, 3).arg(buffered(line)));
        m_verifyLines.append(QStringLiteral("new %1: %2").arg(number, 3).arg(buffered(substituted)));
    }
    if (terminated)
        runBuffer();
}

void SqlPlusSession::runBuffer()
{
    m_collecting = false;
    for (const QString& verify : std::as_const(m_verifyLines))
        print(verify);
    m_verifyLines.clear();
    runStatement(m_buffer.join(u'\n'));
}

void SqlPlusSession::sqlError(int code)
{
    if (!m_exitOnError)
        return;
    endTransaction(m_errorExitEnd);
    m_exitCode = exitCodeOf(m_errorExitCode, code);
    m_exited = true;
}

void SqlPlusSession::runStatement(const QString& text)
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        sqlError(0);
        return;
    }
    const SqlPlusInterrupt::Running running(m_interrupt, *m_connection);
    Query query(m_connection.get());
    const SqlPlusUnit unit = SqlPlusCreatedUnit(text);
    try {
        // The body of a stored unit goes to the server as written: its ":NEW" and ":OLD" are the unit's own.
        query.setParamCreation(!platform::db::createsProgramUnit(text));
        query.setSql(text);
        bindVariables(query);
        if (query.kind() == platform::db::StatementKind::Query) {
            // A LOB is read no further than SET LONG shows; rows are printed as they are fetched, none kept.
            query.setLobPrefix(m_settings.longWidth);
            query.setUnidirectional(true);
            query.open();
            SqlPlusResultPrinter printer(m_settings, m_columns, m_report, m_dateFormats, variables());
            printer.print(query, [this](const QString& line) { print(line); });
            return;
        }
        if (!unit.kind.isEmpty())
            m_lastUnit = unit;
        query.execSql();
        takeBindValues(query);
        printServerOutput();
        if (query.kind() == platform::db::StatementKind::Session)
            readDateFormats();
        const QString feedback = SqlPlusFeedback(text, query.rowsAffected());
        if (m_settings.feedback > 0 && !feedback.isEmpty())
            printMessage(feedback);
    } catch (const DatabaseError& error) {
        if (error.code() == platform::db::embedded::ora::kSuccessWithCompilationError && !unit.kind.isEmpty()) {
            const QString kind = unit.kind.left(1) + unit.kind.mid(1).toLower();
            printMessage(sqlplussessionmsg::CompiledWithErrors.arg(kind));
            return;
        }
        printServerOutput();
        if (error.code() == 0 && error.serverText().startsWith(QStringLiteral("SP2-"))) {
            print(error.serverText());
            return;
        }
        printErrorPlace(text, error.offset());
        printError(error);
        print(QString());
        sqlError(error.code());
    }
}

void SqlPlusSession::printErrorPlace(const QString& text, qsizetype offset)
{
    // The line the server found the error on, with a "*" under the place.
    if (offset < 0 || offset > text.size()) {
        print(QStringLiteral("ERROR at line 1:"));
        return;
    }
    const qsizetype lineStart = text.lastIndexOf(u'\n', offset - 1) + 1;
    const qsizetype lineEnd = text.indexOf(u'\n', offset);
    const QString line = text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
    print(line);
    print(QString(offset - lineStart, u' ') + u'*');
    print(QStringLiteral("ERROR at line %1:").arg(text.left(lineStart).count(u'\n') + 1));
}

void SqlPlusSession::bindVariables(Query& query)
{
    for (platform::db::Param& param : query.params()) {
        const QString name = param.name().toUpper();
        const auto bind = m_binds.constFind(name);
        if (bind == m_binds.constEnd())
            throw DatabaseError(sqlplussessionmsg::BindNotDeclared.arg(name));
        if (bind->cursor) {
            param.setAsCursor();
            continue;
        }
        param.setDataType(bind->number ? platform::db::FieldType::Number : platform::db::FieldType::String);
        param.setValue(bind->value);
    }
}

void SqlPlusSession::takeBindValues(Query& query)
{
    for (platform::db::Param& param : query.params()) {
        auto bind = m_binds.find(param.name().toUpper());
        if (bind == m_binds.end())
            continue;
        if (bind->cursor)
            bind->rows = param.resultSet();
        else
            bind->value = param.value();
    }
}

QString SqlPlusSession::askValue(const QString& promptText)
{
    m_console.write(promptText);
    QString line;
    m_console.readLine(line);
    return line;
}

QString SqlPlusSession::substitute(const QString& line, bool& changed, bool forShell)
{
    changed = false;
    if (!m_settings.define)
        return line;
    const QChar mark = m_settings.defineChar;
    QString result;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != mark) {
            result += line[i];
            continue;
        }
        qsizetype start = i + 1;
        const bool keep = start < line.size() && line[start] == mark;
        if (keep)
            ++start;
        qsizetype end = start;
        while (end < line.size()
            && (line[end].isLetterOrNumber() || line[end] == u'_' || line[end] == u'$' || line[end] == u'#'))
            ++end;
        if (end == start) {
            result += line[i];
            continue;
        }
        const QString name = line.mid(start, end - start).toUpper();
        QString value;
        bool number = false;
        const int position = name.toInt(&number);
        if (number && !m_sources.empty() && position >= 1 && position <= m_sources.back().arguments.size()) {
            value = m_sources.back().arguments[position - 1];
        } else if (m_defines.contains(name)) {
            value = m_defines.value(name);
        } else {
            value = askValue(sqlplussessionmsg::EnterValue.arg(line.mid(start, end - start)));
            if (keep)
                m_defines.insert(name, value);
        }
        if (number && keep)
            m_defines.insert(name, value);
        // In a HOST command a value is one word the shell takes as it stands.
        result += forShell ? u'\'' + QString(value).replace(u'\'', QStringLiteral("'\\''")) + u'\'' : value;
        changed = true;
        i = end - 1;
        if (end < line.size() && line[end] == u'.')
            i = end;
    }
    return result;
}

bool SqlPlusSession::runCommand(const QString& rawLine)
{
    QString line = rawLine.trimmed();
    if (line.startsWith(u'@')) {
        const bool nested = line.startsWith(QStringLiteral("@@"));
        bool changed = false;
        startScript(substitute(line.mid(nested ? 2 : 1), changed), nested);
        return true;
    }
    const QString word = firstWord(line).toUpper();
    if (abbreviates(word, "REMARK", 3))
        return true;
    bool changed = false;
    if (abbreviates(word, "HOST", 2) || line.startsWith(u'!')) {
        doHost(substitute(line.startsWith(u'!') ? line.mid(1) : afterFirstWord(line), changed, true));
        return true;
    }
    line = substitute(line, changed);
    QString args = afterFirstWord(line);
    if (args.endsWith(u';') && !abbreviates(word, "PROMPT", 3))
        args.chop(1);
    if (abbreviates(word, "START", 3)) {
        startScript(args, false);
    } else if (abbreviates(word, "CONNECT", 4)) {
        doConnect(args);
    } else if (abbreviates(word, "DISCONNECT", 4)) {
        if (m_connection)
            m_connection->commit();
        m_connection.reset();
    } else if (abbreviates(word, "DEFINE", 3)) {
        doDefine(args);
    } else if (abbreviates(word, "UNDEFINE", 5)) {
        doUndefine(args);
    } else if (word == u"SET") {
        doSet(args);
    } else if (abbreviates(word, "SPOOL", 3)) {
        doSpool(args);
    } else if (abbreviates(word, "PROMPT", 3)) {
        print(afterFirstWord(line));
    } else if (abbreviates(word, "COLUMN", 3)) {
        doColumn(args);
    } else if (abbreviates(word, "CLEAR", 2)) {
        doClear(args);
    } else if (abbreviates(word, "BREAK", 3)) {
        QString error;
        if (!ParseSqlPlusBreak(args, m_report.breaks, error))
            print(error);
    } else if (abbreviates(word, "COMPUTE", 4)) {
        QString error;
        if (!ParseSqlPlusCompute(args, m_report.computes, error))
            print(error);
    } else if (abbreviates(word, "TTITLE", 3)) {
        ParseSqlPlusTitle(args, m_report.top);
    } else if (abbreviates(word, "BTITLE", 3)) {
        ParseSqlPlusTitle(args, m_report.bottom);
    } else if (abbreviates(word, "VARIABLE", 3)) {
        doVariable(args);
    } else if (abbreviates(word, "PRINT", 3)) {
        doPrint(args);
    } else if (abbreviates(word, "EXECUTE", 4)) {
        runStatement(QStringLiteral("BEGIN ") + args + QStringLiteral("; END;"));
    } else if (abbreviates(word, "DESCRIBE", 4)) {
        doDescribe(args);
    } else if (abbreviates(word, "SHOW", 3)) {
        doShow(args);
    } else if (abbreviates(word, "SHUTDOWN", 8)) {
        doShutdown(args);
    } else if (abbreviates(word, "STARTUP", 7)) {
        doStartup(args);
    } else if (word == u"WHENEVER") {
        doWhenever(args);
    } else if (word == u"EXIT" || word == u"QUIT") {
        doExit(args);
    } else if (abbreviates(word, "ACCEPT", 3)) {
        doAccept(args);
    } else {
        print(sqlplussessionmsg::UnknownCommand.arg(line.left(10)));
        return false;
    }
    return true;
}

void SqlPlusSession::doConnect(const QString& args)
{
    const std::optional<ToolLogon> logon = ParseToolLogon(args);
    if (!logon) {
        print(QStringLiteral("SP2-0306: Invalid option."));
        return;
    }
    if (connect(*logon)) {
        if (!m_idleInstance)
            print(sqlplussessionmsg::Connected);
    } else {
        print(sqlplussessionmsg::NoLongerConnected);
        sqlError(platform::db::embedded::ora::kInvalidUsernamePassword);
    }
}

void SqlPlusSession::doDefine(const QString& args)
{
    auto show = [this](const QString& name) {
        print(QStringLiteral("DEFINE %1 = \"%2\" (CHAR)").arg(name.leftJustified(15), m_defines.value(name)));
    };
    if (args.isEmpty()) {
        for (auto it = m_defines.constBegin(); it != m_defines.constEnd(); ++it)
            show(it.key());
        return;
    }
    const qsizetype equals = args.indexOf(u'=');
    if (equals < 0) {
        const QString name = args.trimmed().toUpper();
        if (m_defines.contains(name))
            show(name);
        else
            print(sqlplussessionmsg::Undefined.arg(args.trimmed()));
        return;
    }
    m_defines.insert(args.left(equals).trimmed().toUpper(), unquote(args.mid(equals + 1)));
}

void SqlPlusSession::doUndefine(const QString& args)
{
    for (const QString& name : args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        m_defines.remove(name.toUpper());
}

void SqlPlusSession::doSet(const QString& args)
{
    QStringList words = args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        const QString option = words.takeFirst();
        QString value;
        if (option.toUpper().startsWith(QStringLiteral("SERVEROUT"))) {
            value = words.join(u' ');
            words.clear();
        } else if (!words.isEmpty()) {
            value = words.takeFirst();
        }
        const bool output = m_settings.serverOutput;
        QString error;
        if (!ApplySqlPlusSet(m_settings, option, value, error)) {
            print(error);
            return;
        }
        if (output != m_settings.serverOutput)
            enableServerOutput();
    }
}

void SqlPlusSession::doSpool(const QString& args)
{
    // A file name in double quotes may hold blanks.
    static const QRegularExpression word(QStringLiteral("\"[^\"]*\"|\\S+"));
    QStringList words;
    for (auto it = word.globalMatch(args); it.hasNext();)
        words.append(it.next().captured());
    if (words.isEmpty()) {
        print(m_spool ? QStringLiteral("currently spooling to %1").arg(m_spool->fileName())
                      : sqlplussessionmsg::NotSpooling);
        return;
    }
    const QString first = words.first().toUpper();
    if (first == u"OFF" || first == u"OUT") {
        if (!m_spool)
            print(sqlplussessionmsg::NotSpooling);
        closeSpool();
        return;
    }
    QString name = unquote(words.first());
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".lst");
    const QString mode = words.value(1).toUpper();
    const bool append = mode == u"APP" || mode == u"APPEND";
    if (mode == u"CREATE" && QFileInfo::exists(name)) {
        print(QStringLiteral("SP2-0771: File \"%1\" already exists.").arg(name));
        return;
    }
    if (!closeSpool())
        return;
    auto file = std::make_unique<QFile>(name);
    if (!file->open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        print(sqlplussessionmsg::CannotCreateSpool.arg(name));
        return;
    }
    m_spool = std::move(file);
}

void SqlPlusSession::doColumn(const QString& args)
{
    static const QRegularExpression word(QStringLiteral("'[^']*'|\"[^\"]*\"|\\S+"));
    QStringList words;
    for (auto it = word.globalMatch(args); it.hasNext();)
        words.append(it.next().captured());
    if (words.isEmpty())
        return;
    const QString name = words.takeFirst().toUpper();
    SqlPlusColumn column = m_columns.value(name);
    while (!words.isEmpty()) {
        const QString key = words.takeFirst().toUpper();
        const auto argument = [&] { return words.isEmpty() ? QString() : unquote(words.takeFirst()); };
        if (abbreviates(key, "CLEAR", 3)) {
            m_columns.remove(name);
            return;
        }
        if (abbreviates(key, "FORMAT", 3)) {
            column.format = argument();
        } else if (abbreviates(key, "HEADING", 3)) {
            column.heading = argument();
            column.hasHeading = true;
        } else if (abbreviates(key, "NEW_VALUE", 5)) {
            column.newValue = argument().toUpper();
        } else if (abbreviates(key, "OLD_VALUE", 5) || abbreviates(key, "JUSTIFY", 3)) {
            argument();
        } else if (abbreviates(key, "NOPRINT", 5)) {
            column.noPrint = true;
        } else if (abbreviates(key, "PRINT", 3)) {
            column.noPrint = false;
        } else if (abbreviates(key, "WRAPPED", 3)) {
            column.wrapping = QStringLiteral("WRAPPED");
        } else if (abbreviates(key, "WORD_WRAPPED", 3)) {
            column.wrapping = QStringLiteral("WORD_WRAPPED");
        } else if (abbreviates(key, "TRUNCATED", 3)) {
            column.wrapping = QStringLiteral("TRUNCATED");
        }
    }
    m_columns.insert(name, column);
}

void SqlPlusSession::doHost(const QString& command)
{
    // The command goes to the shell as one argument; substitution values in it were quoted for the shell.
    if (command.trimmed().isEmpty())
        return;
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
    if (!shell.waitForStarted()) {
        print(sqlplussessionmsg::HostFailed);
        return;
    }
    shell.waitForFinished(-1);
    m_console.write(QString::fromLocal8Bit(shell.readAll()));
}

void SqlPlusSession::doClear(const QString& args)
{
    const QString what = firstWord(args).toUpper();
    if (abbreviates(what, "COLUMNS", 3)) {
        m_columns.clear();
        print(QStringLiteral("columns cleared"));
    } else if (abbreviates(what, "BREAKS", 3)) {
        m_report.breaks.clear();
        print(QStringLiteral("breaks cleared"));
    } else if (abbreviates(what, "COMPUTES", 4)) {
        m_report.computes.clear();
        print(QStringLiteral("computes cleared"));
    }
}

SqlPlusVariables SqlPlusSession::variables()
{
    return { [this](const QString& name) { return m_defines.value(name); },
        [this](const QString& name, const QString& value) { m_defines.insert(name, value); } };
}

void SqlPlusSession::doVariable(const QString& args)
{
    static const QRegularExpression declaration(
        QStringLiteral(
            "^(\\w+)\\s+(NUMBER|VARCHAR2|CHAR|NCHAR|NVARCHAR2|CLOB|REFCURSOR)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declaration.match(args.trimmed());
    if (!m.hasMatch()) {
        print(sqlplussessionmsg::BadVariableType);
        return;
    }
    BindVariable bind;
    bind.type = m.captured(2).toUpper();
    bind.number = bind.type == u"NUMBER";
    bind.cursor = bind.type == u"REFCURSOR";
    bind.width = bind.number ? m_settings.numWidth : m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    if (bind.type == u"CLOB")
        bind.width = m_settings.longWidth;
    if (!m.captured(3).isEmpty())
        bind.type += QStringLiteral("(%1)").arg(m.captured(3));
    m_binds.insert(m.captured(1).toUpper(), bind);
}

void SqlPlusSession::doPrint(const QString& args)
{
    QStringList names = args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (names.isEmpty())
        names = m_binds.keys();
    for (QString name : names) {
        if (name.startsWith(u':'))
            name.remove(0, 1);
        name = name.toUpper();
        auto bind = m_binds.find(name);
        if (bind == m_binds.end()) {
            print(sqlplussessionmsg::NoVariable.arg(name));
            continue;
        }
        if (bind->cursor) {
            std::shared_ptr<platform::db::Cursor> rows = bind->rows;
            if (!rows || !m_connection) {
                print(QStringLiteral("ERROR:"));
                print(QStringLiteral("ORA-24338: statement handle not executed"));
                print(QString());
                continue;
            }
            Query query(m_connection.get());
            query.setResultSet(rows);
            bind->rows.reset();
            try {
                query.open();
                SqlPlusResultPrinter printer(m_settings, m_columns, m_report, m_dateFormats, variables());
                printer.print(query, [this](const QString& line) { print(line); });
            } catch (const DatabaseError& error) {
                printError(error);
            }
            continue;
        }
        const int width = bind->number ? std::max(bind->width, int(name.size())) : bind->width;
        QString value = bind->value.isNull() ? QString()
            : bind->number                   ? platform::db::embedded::numberText(bind->value)
                                             : bind->value.toString();
        print(QString());
        if (m_settings.heading && m_settings.pageSize > 0) {
            print(bind->number ? name.rightJustified(width) : name.left(width).leftJustified(width));
            print(QString(width, u'-'));
        }
        print(bind->number ? value.rightJustified(width) : value.leftJustified(width));
        print(QString());
    }
}

void SqlPlusSession::doDescribe(const QString& args)
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        return;
    }
    QString target = args.trimmed();
    auto name
        = [](const QString& part) { return part.startsWith(u'"') ? part.mid(1, part.size() - 2) : part.toUpper(); };
    QString owner = m_connection->params().userName().toUpper();
    QString object = name(target);
    if (const qsizetype dot = target.indexOf(u'.'); dot > 0) {
        owner = name(target.left(dot));
        object = name(target.mid(dot + 1));
    }
    QList<QStringList> columns;
    auto read = [&](const QString& o, const QString& n) {
        Query q(m_connection.get());
        q.setSql(sqlplussessionsql::Columns);
        q.paramByName(QStringLiteral("OWNER")).setValue(o);
        q.paramByName(QStringLiteral("NAME")).setValue(n);
        q.open();
        columns.clear();
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row.append(q.field(i).asString());
            columns.append(row);
        }
    };
    try {
        read(owner, object);
        if (columns.isEmpty() && !target.contains(u'.')) {
            Query q(m_connection.get());
            q.setSql(sqlplussessionsql::Synonym);
            q.paramByName(QStringLiteral("NAME")).setValue(object);
            q.open();
            if (!q.eof())
                read(q.field(0).asString(), q.field(1).asString());
        }
    } catch (const DatabaseError& error) {
        printError(error);
        return;
    }
    if (columns.isEmpty()) {
        print(QStringLiteral("ERROR:"));
        print(sqlplussessionmsg::ObjectMissing.arg(target));
        print(QString());
        return;
    }
    print(QStringLiteral(" %1 %2 %3")
              .arg(QStringLiteral("Name").leftJustified(41), QStringLiteral("Null?").leftJustified(8),
                  QStringLiteral("Type")));
    print(QStringLiteral(" %1 %2 %3").arg(QString(41, u'-'), QString(8, u'-'), QString(28, u'-')));
    for (const QStringList& c : std::as_const(columns)) {
        const QString type = c[2];
        QString shown = type;
        if (type == u"VARCHAR2" || type == u"CHAR" || type == u"NVARCHAR2" || type == u"NCHAR") {
            const bool chars = c[6] == u"C" && !type.startsWith(u'N');
            shown += QStringLiteral("(%1%2)").arg(chars ? c[7]
                    : type.startsWith(u'N')             ? c[7]
                                                        : c[3],
                chars ? QStringLiteral(" CHAR") : QString());
        } else if (type == u"RAW") {
            shown += QStringLiteral("(%1)").arg(c[3]);
        } else if (type == u"NUMBER" && !c[4].isEmpty()) {
            shown += c[5].isEmpty() || c[5] == u"0" ? QStringLiteral("(%1)").arg(c[4])
                                                    : QStringLiteral("(%1,%2)").arg(c[4], c[5]);
        } else if (type == u"NUMBER" && c[5] == u"0") {
            shown = QStringLiteral("NUMBER(38)");
        }
        print(QStringLiteral(" %1 %2 %3")
                  .arg(c[0].leftJustified(41), (c[1] == u"N" ? QStringLiteral("NOT NULL") : QString()).leftJustified(8),
                      shown));
    }
}

void SqlPlusSession::doShow(const QString& args)
{
    const QString what = firstWord(args).toUpper();
    if (abbreviates(what, "ERRORS", 3)) {
        doShowErrors(afterFirstWord(args));
    } else if (abbreviates(what, "PARAMETERS", 4)) {
        doShowParameters(afterFirstWord(args).trimmed());
    } else if (what == u"SGA") {
        doShowSga();
    } else if (what == u"USER") {
        print(QStringLiteral("USER is \"%1\"")
                  .arg(m_connection ? m_connection->params().userName().toUpper() : QString()));
    } else {
        print(QStringLiteral("SP2-0158: unknown SHOW option \"%1\"").arg(firstWord(args)));
    }
}

void SqlPlusSession::doShowParameters(const QString& name)
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        return;
    }
    QList<QStringList> rows;
    try {
        Query q(m_connection.get());
        q.setSql(sqlplussessionsql::Parameters);
        q.paramByName(QStringLiteral("NAME")).setValue(name);
        q.open();
        for (; !q.eof(); q.next())
            rows.append({ q.field(0).asString(), q.field(1).asString(), q.field(2).asString() });
    } catch (const DatabaseError& error) {
        printError(error);
        return;
    }
    if (rows.isEmpty())
        return;
    // NAME, TYPE and VALUE are 36, 11 and 30 wide; a longer value goes on in the lines below its column.
    constexpr int kValueWidth = 30;
    const QString indent(36 + 1 + 11 + 1, u' ');
    print(QString());
    print(QStringLiteral("%1 %2 %3")
              .arg(QStringLiteral("NAME").leftJustified(36), QStringLiteral("TYPE").leftJustified(11),
                  QStringLiteral("VALUE")));
    print(QStringLiteral("%1 %2 %3").arg(QString(36, u'-'), QString(11, u'-'), QString(kValueWidth, u'-')));
    for (const QStringList& row : std::as_const(rows)) {
        const QString value = row[2];
        print(QStringLiteral("%1 %2 %3")
                  .arg(row[0].leftJustified(36), row[1].leftJustified(11), value.left(kValueWidth)));
        for (qsizetype at = kValueWidth; at < value.size(); at += kValueWidth)
            print(indent + value.mid(at, kValueWidth));
    }
}

void SqlPlusSession::doShowSga()
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        return;
    }
    QList<QPair<QString, qint64>> areas;
    try {
        Query q(m_connection.get());
        q.setSql(sqlplussessionsql::Sga);
        q.open();
        for (; !q.eof(); q.next())
            areas.append({ q.field(0).asString(), q.field(1).asString().toLongLong() });
    } catch (const DatabaseError& error) {
        printError(error);
        return;
    }
    qint64 total = 0;
    for (const auto& area : std::as_const(areas))
        total += area.second;
    const auto line = [this](const QString& label, qint64 bytes) {
        print(QStringLiteral("%1%2 bytes").arg(label.leftJustified(24), QString::number(bytes).rightJustified(11)));
    };
    print(QString());
    line(QStringLiteral("Total System Global Area"), total);
    for (const auto& area : std::as_const(areas))
        line(area.first, area.second);
}

void SqlPlusSession::doShowErrors(const QString& args)
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        return;
    }
    SqlPlusUnit unit = m_lastUnit;
    if (!args.isEmpty()) {
        const SqlPlusUnit named = SqlPlusCreatedUnit(QStringLiteral("CREATE ") + args);
        if (named.kind.isEmpty()) {
            print(QStringLiteral("SP2-0565: Illegal identifier."));
            return;
        }
        unit = named;
    }
    if (unit.kind.isEmpty()) {
        print(sqlplussessionmsg::NoErrors);
        return;
    }
    const QString owner = unit.owner.isEmpty() ? m_connection->params().userName().toUpper() : unit.owner;
    QList<QStringList> errors;
    try {
        Query q(m_connection.get());
        q.setSql(sqlplussessionsql::Errors);
        q.paramByName(QStringLiteral("OWNER")).setValue(owner);
        q.paramByName(QStringLiteral("NAME")).setValue(unit.name);
        q.paramByName(QStringLiteral("TYPE")).setValue(unit.kind);
        q.open();
        for (; !q.eof(); q.next())
            errors.append({ q.field(0).asString(), q.field(1).asString(), q.field(2).asString() });
    } catch (const DatabaseError& error) {
        printError(error);
        return;
    }
    if (errors.isEmpty()) {
        print(sqlplussessionmsg::NoErrors);
        return;
    }
    print(QStringLiteral("Errors for %1 %2:")
              .arg(unit.kind, unit.owner.isEmpty() ? unit.name : unit.owner + u'.' + unit.name));
    print(QString());
    print(QStringLiteral("LINE/COL ERROR"));
    print(QStringLiteral("-------- ") + QString(65, u'-'));
    for (const QStringList& e : std::as_const(errors))
        print(QStringLiteral("%1/%2").arg(e[0], e[1]).leftJustified(8) + u' ' + e[2]);
}

void SqlPlusSession::doWhenever(const QString& args)
{
    const QStringList words = args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.value(0).toUpper() != u"SQLERROR") {
        print(sqlplussessionmsg::UnknownCommand.arg(QStringLiteral("WHENEVER ") + words.value(0)));
        return;
    }
    const QString action = words.value(1).toUpper();
    if (action == u"EXIT") {
        m_exitOnError = true;
        m_errorExitCode = words.value(2);
        m_errorExitEnd = words.value(3);
        const QString code = m_errorExitCode.toUpper();
        if (code == u"COMMIT" || code == u"ROLLBACK") {
            m_errorExitEnd = code;
            m_errorExitCode.clear();
        }
    } else if (action == u"CONTINUE") {
        m_exitOnError = false;
    }
}

int SqlPlusSession::exitCodeOf(const QString& word, int sqlCode)
{
    const QString upper = word.toUpper();
    if (upper.isEmpty() || upper == u"SUCCESS")
        return upper.isEmpty() && sqlCode != 0 ? sqlCode : 0;
    if (upper == u"FAILURE")
        return 1;
    if (upper == u"WARNING")
        return 2;
    if (upper == u"SQL.SQLCODE")
        return sqlCode;
    bool ok = false;
    const int number = upper.toInt(&ok);
    if (ok)
        return number;
    const QString name = upper.startsWith(u':') ? upper.mid(1) : upper;
    if (m_binds.contains(name))
        return m_binds.value(name).value.toInt();
    if (m_defines.contains(name))
        return m_defines.value(name).toInt();
    print(sqlplussessionmsg::ExitSyntax.arg(word));
    return 1;
}

void SqlPlusSession::endTransaction(const QString& word)
{
    if (!m_connection)
        return;
    try {
        if (word.toUpper() == u"ROLLBACK")
            m_connection->rollback();
        else
            m_connection->commit();
    } catch (const DatabaseError& error) {
        printError(error);
    }
}

void SqlPlusSession::doExit(const QString& args)
{
    const QStringList words = args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString code = words.value(0);
    QString end = words.value(1);
    if (code.toUpper() == u"COMMIT" || code.toUpper() == u"ROLLBACK") {
        end = code;
        code.clear();
    }
    endTransaction(end);
    m_exitCode = code.isEmpty() ? 0 : exitCodeOf(code, 0);
    m_exited = true;
}

void SqlPlusSession::doAccept(const QString& args)
{
    static const QRegularExpression promptClause(
        QStringLiteral("\\bPROMPT\\s+('[^']*'|\"[^\"]*\"|\\S+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression defaultClause(
        QStringLiteral("\\bDEF(?:AULT)?\\s+('[^']*'|\"[^\"]*\"|\\S+)"), QRegularExpression::CaseInsensitiveOption);
    const QString name = firstWord(args).toUpper();
    if (name.isEmpty())
        return;
    const QRegularExpressionMatch p = promptClause.match(args);
    const QRegularExpressionMatch d = defaultClause.match(args);
    QString value = askValue(p.hasMatch() ? unquote(p.captured(1)) : QString());
    if (value.isEmpty() && d.hasMatch())
        value = unquote(d.captured(1));
    m_defines.insert(name, value);
}

bool SqlPlusSession::connectedToIdleInstance()
{
    try {
        Query probe(m_connection.get());
        probe.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
        probe.setTraced(false);
        probe.open();
        return false;
    } catch (const DatabaseError& error) {
        return error.code() == platform::db::embedded::ora::kOracleNotAvailable;
    }
}

void SqlPlusSession::doShutdown(const QString& args)
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        return;
    }
    const std::optional<platform::db::ShutdownMode> mode = shutdownModeOf(args);
    if (!mode) {
        print(sqlplussessionmsg::IllegalShutdownOption);
        return;
    }
    try {
        m_connection->shutdownInstance(*mode);
    } catch (const DatabaseError& error) {
        printError(error);
        sqlError(error.code());
        return;
    }
    if (*mode != platform::db::ShutdownMode::Abort) {
        print(sqlplussessionmsg::DatabaseClosed);
        print(sqlplussessionmsg::DatabaseDismounted);
    }
    print(sqlplussessionmsg::InstanceShutDown);
}

// STARTUP [FORCE] [OPEN]: the instance opens with its database; FORCE aborts a running one first.
void SqlPlusSession::doStartup(const QString& args)
{
    if (!m_connection) {
        print(sqlplussessionmsg::NotConnected);
        return;
    }
    QStringList words = optionWords(args);
    const bool force = words.removeAll(QStringLiteral("FORCE")) == 1;
    words.removeAll(QStringLiteral("OPEN"));
    if (!words.isEmpty()) {
        print(sqlplussessionmsg::IllegalStartupOptions);
        return;
    }
    try {
        if (force) {
            try {
                m_connection->shutdownInstance(platform::db::ShutdownMode::Abort);
            } catch (const DatabaseError& error) {
                if (error.code() != platform::db::embedded::ora::kOracleNotAvailable)
                    throw;
            }
        }
        m_connection->startupInstance();
    } catch (const DatabaseError& error) {
        printError(error);
        sqlError(error.code());
        return;
    }
    print(sqlplussessionmsg::InstanceStarted);
    doShowSga();
    print(sqlplussessionmsg::DatabaseMounted);
    print(sqlplussessionmsg::DatabaseOpened);
}
