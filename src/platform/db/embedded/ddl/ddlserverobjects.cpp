#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/inmemoryclauses.h"
#include "platform/db/embedded/ddl/physicalclauses.h"
#include "platform/db/embedded/links/databaselinks.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Database links, directories, tablespaces and profiles, and the dispatch of rollback segments, libraries and Java.
// The files of tablespaces are made, resized and removed on this machine (storage/datafiles.h); a directory path is
// never read, and the password of a database link is kept only as a hash (links/databaselinks.h).

namespace platform::db::embedded {

// AUTOEXTEND OFF | ON [NEXT n] [MAXSIZE UNLIMITED | n]
struct AutoExtend
{
    bool on = false;
    qint64 nextBytes = 0; // 0: not given
    qint64 maxBytes = 0; // 0: not given, -1: UNLIMITED
};

// 'file' [SIZE n] [REUSE] [AUTOEXTEND ...]; without a name, a file the system names (an Oracle-managed file).
struct DataFileSpec
{
    QString name;
    std::optional<qint64> bytes;
    bool reuse = false;
    AutoExtend extend;
};

namespace {

using ddlsupport::execBound;

// Blocks a small-file data file may hold at most.
constexpr qint64 kMaxFileBlocks = 4194302;

bool readAutoExtend(TokenStream& in, AutoExtend& extend, int error)
{
    if (in.acceptWords({ "AUTOEXTEND", "OFF" })) {
        extend = AutoExtend {};
        return true;
    }
    if (!in.acceptWords({ "AUTOEXTEND", "ON" }))
        return false;
    extend.on = true;
    if (in.acceptWord(u"NEXT"))
        extend.nextBytes = readSize(in, error);
    if (in.acceptWord(u"MAXSIZE"))
        extend.maxBytes = in.acceptWord(u"UNLIMITED") ? -1 : readSize(in, error);
    return true;
}

// The file's autoextend figures after a clause: what the clause leaves out stays as it was, or takes the
// defaults (one block, no limit) when the file did not grow before.
void applyAutoExtend(sqlite3* db, qint64 fileId, const AutoExtend& extend)
{
    Statement read(db,
        QStringLiteral("SELECT F.AUTOEXTENSIBLE = 'YES', F.INCREMENT_BY, F.MAXBYTES, T.BLOCK_SIZE FROM KL$DATAFILES F "
                       "JOIN KL$TABLESPACES T ON T.NAME = F.TABLESPACE_NAME WHERE F.FILE_ID = ?1"));
    read.bindAll(fileId);
    read.step();
    const bool grew = read.integer(0) != 0;
    const qint64 blockSize = read.integer(3);
    qint64 increment = 0;
    qint64 maxBytes = 0;
    if (extend.on) {
        increment = extend.nextBytes > 0 ? std::max<qint64>(1, extend.nextBytes / blockSize)
            : grew                       ? read.integer(1)
                                         : 1;
        maxBytes = extend.maxBytes > 0     ? extend.maxBytes
            : extend.maxBytes == 0 && grew ? read.integer(2)
                                           : kMaxFileBlocks * blockSize;
    }
    Statement update(db,
        QStringLiteral(
            "UPDATE KL$DATAFILES SET AUTOEXTENSIBLE = ?2, INCREMENT_BY = ?3, MAXBYTES = ?4 WHERE FILE_ID = ?1"));
    update.bindAll(fileId, extend.on ? QStringLiteral("YES") : QStringLiteral("NO"), increment, maxBytes);
    update.exec();
}

void resizeFile(sqlite3* db, qint64 fileId, qint64 bytes)
{
    Statement update(db,
        QStringLiteral("UPDATE KL$DATAFILES SET BYTES = ?2, BLOCKS = ?2 / (SELECT T.BLOCK_SIZE FROM KL$TABLESPACES T "
                       "WHERE T.NAME = KL$DATAFILES.TABLESPACE_NAME) WHERE FILE_ID = ?1"));
    update.bindAll(fileId, bytes);
    update.exec();
}

// An Oracle-managed file the statement gives no size has 100 MB and grows without limit.
void completeManagedFile(DataFileSpec& file)
{
    if (!file.name.isEmpty() || file.bytes)
        return;
    file.bytes = 100 * 1024 * 1024;
    file.extend = { true, 0, -1 };
}

// The files of a DATAFILE or TEMPFILE clause, [, ...]
std::vector<DataFileSpec> readFileSpecs(TokenStream& in, int error)
{
    std::vector<DataFileSpec> files;
    do {
        DataFileSpec file;
        if (in.peek().type == TokenType::String)
            file.name = in.take().text;
        else if (!in.peekWord(u"SIZE") && !in.peekWord(u"AUTOEXTEND"))
            in.fail(ora::kStringLiteralRequired);
        for (;;) {
            if (in.acceptWord(u"SIZE"))
                file.bytes = readSize(in, error);
            else if (in.acceptWord(u"REUSE"))
                file.reuse = true;
            else if (!readAutoExtend(in, file.extend, error))
                break;
        }
        completeManagedFile(file);
        files.push_back(file);
    } while (in.acceptSymbol(u","));
    return files;
}

// The name Oracle gives a managed file: o1_mf_<tablespace>_<unique>_.dbf (.tmp for a temporary file).
QString managedFileName(const QString& tablespace, bool temporary)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString unique;
    for (int i = 0; i < 8; ++i)
        unique += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(36)]);
    return QStringLiteral("o1_mf_%1_%2_.%3")
        .arg(tablespace.toLower(), unique, temporary ? QStringLiteral("tmp") : QStringLiteral("dbf"));
}

bool isManagedFile(const QString& name)
{
    static const QRegularExpression managed(QStringLiteral(R"(^o1_mf_.+_\.(dbf|tmp)$)"));
    return managed.match(QFileInfo(name).fileName()).hasMatch();
}

// A database link name: name[.domain ...][@qualifier], kept upper-cased as Oracle does.
QString readLinkName(TokenStream& in)
{
    QString name = in.expectName();
    while (in.acceptSymbol(u"."))
        name += u'.' + in.expectName();
    if (in.acceptSymbol(u"@"))
        name += u'@' + in.expectName();
    return name;
}

void requireSystemPrivilege(const SessionIdentity& who, const QString& privilege)
{
    if (!who.hasPrivilege(privilege))
        raise(ora::kInsufficientPrivileges);
}

// The resources of a profile in the order the dictionary lists them, with their kind.
const QList<QPair<QString, QString>>& profileResources()
{
    static const QList<QPair<QString, QString>> list = {
        { "COMPOSITE_LIMIT", "KERNEL" },
        { "SESSIONS_PER_USER", "KERNEL" },
        { "CPU_PER_SESSION", "KERNEL" },
        { "CPU_PER_CALL", "KERNEL" },
        { "LOGICAL_READS_PER_SESSION", "KERNEL" },
        { "LOGICAL_READS_PER_CALL", "KERNEL" },
        { "IDLE_TIME", "KERNEL" },
        { "CONNECT_TIME", "KERNEL" },
        { "PRIVATE_SGA", "KERNEL" },
        { "FAILED_LOGIN_ATTEMPTS", "PASSWORD" },
        { "PASSWORD_LIFE_TIME", "PASSWORD" },
        { "PASSWORD_REUSE_TIME", "PASSWORD" },
        { "PASSWORD_REUSE_MAX", "PASSWORD" },
        { "PASSWORD_VERIFY_FUNCTION", "PASSWORD" },
        { "PASSWORD_LOCK_TIME", "PASSWORD" },
        { "PASSWORD_GRACE_TIME", "PASSWORD" },
        { "INACTIVE_ACCOUNT_TIME", "PASSWORD" },
    };
    return list;
}

// A limit as the dictionary shows it: UNLIMITED, DEFAULT, NULL, a function name, or a number (fractions of
// days for the password times, bytes for PRIVATE_SGA).
QString readLimit(TokenStream& in, const QString& resource)
{
    if (in.acceptWord(u"UNLIMITED"))
        return QStringLiteral("UNLIMITED");
    if (in.acceptWord(u"DEFAULT"))
        return QStringLiteral("DEFAULT");
    if (resource == u"PASSWORD_VERIFY_FUNCTION") {
        if (in.acceptWord(u"NULL"))
            return QStringLiteral("NULL");
        QString name = in.expectName(ora::kInvalidResourceLimit);
        while (in.acceptSymbol(u"."))
            name += u'.' + in.expectName(ora::kInvalidResourceLimit);
        return name;
    }
    if (in.peek().type != TokenType::Number)
        in.fail(ora::kInvalidResourceLimit);
    double value
        = resource == u"PRIVATE_SGA" ? double(readSize(in, ora::kInvalidResourceLimit)) : in.take().text.toDouble();
    if (in.acceptSymbol(u"/")) {
        if (in.peek().type != TokenType::Number)
            in.fail(ora::kInvalidResourceLimit);
        const double divisor = in.take().text.toDouble();
        if (divisor == 0)
            raise(ora::kInvalidResourceLimit);
        value /= divisor;
    }
    // A grace time of 0 expires a password the moment its life time ends.
    if (value < 0 || (value == 0 && resource != u"PASSWORD_GRACE_TIME") || !(value < kNoInteger))
        raise(ora::kInvalidResourceLimit);
    if (value == std::floor(value))
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text.startsWith(QStringLiteral("0.")) ? text.mid(1) : text;
}

} // namespace

// ---- dispatch -----------------------------------------------------------------------------------------------------

bool DdlExecutor::createServerObject(TokenStream& in, bool orReplace)
{
    const bool shared = in.acceptWord(u"SHARED");
    if (in.acceptWords({ "PUBLIC", "DATABASE", "LINK" })) {
        createDatabaseLink(in, true);
        return true;
    }
    if (in.acceptWords({ "DATABASE", "LINK" })) {
        createDatabaseLink(in, false);
        return true;
    }
    if (shared)
        in.fail(ora::kInvalidCreateCommand);
    const bool publicSegment = in.acceptWords({ "PUBLIC", "ROLLBACK", "SEGMENT" });
    if (publicSegment || in.acceptWords({ "ROLLBACK", "SEGMENT" })) {
        createRollbackSegment(in, publicSegment);
        return true;
    }
    if (in.acceptWord(u"LIBRARY")) {
        createLibrary(in, orReplace);
        return true;
    }
    if (in.acceptWord(u"DIRECTORY")) {
        createDirectory(in, orReplace);
        return true;
    }
    const bool bigFile = in.acceptWord(u"BIGFILE");
    const bool smallFile = !bigFile && in.acceptWord(u"SMALLFILE");
    QString contents = QStringLiteral("PERMANENT");
    if (in.acceptWord(u"TEMPORARY"))
        contents = QStringLiteral("TEMPORARY");
    else if (in.acceptWord(u"UNDO"))
        contents = QStringLiteral("UNDO");
    if (in.acceptWord(u"TABLESPACE")) {
        createTablespace(in, contents, bigFile);
        return true;
    }
    if (bigFile || smallFile || contents != u"PERMANENT")
        in.fail(ora::kInvalidCreateCommand);
    if (in.acceptWord(u"PROFILE")) {
        createProfile(in);
        return true;
    }
    return false;
}

bool DdlExecutor::alterServerObject(TokenStream& in)
{
    if (in.acceptWord(u"TABLESPACE")) {
        alterTablespace(in);
        return true;
    }
    if (in.acceptWord(u"PROFILE")) {
        alterProfile(in);
        return true;
    }
    if (in.acceptWords({ "ROLLBACK", "SEGMENT" })) {
        alterRollbackSegment(in);
        return true;
    }
    if (in.acceptWord(u"JAVA")) {
        alterJava(in);
        return true;
    }
    if (in.peekWord(u"DATABASE") && (in.peekWord(u"DATAFILE", 1) || in.peekWord(u"TEMPFILE", 1))) {
        in.take();
        alterDataFile(in);
        return true;
    }
    if (in.peekWord(u"DATABASE") && (in.peekWord(u"ADD", 1) || in.peekWord(u"DROP", 1)) && in.peekWord(u"LOGFILE", 2)) {
        in.take();
        alterDatabaseLogfile(in);
        return true;
    }
    return false;
}

bool DdlExecutor::dropServerObject(TokenStream& in)
{
    if (in.acceptWords({ "PUBLIC", "DATABASE", "LINK" }))
        dropDatabaseLink(in, true);
    else if (in.acceptWords({ "DATABASE", "LINK" }))
        dropDatabaseLink(in, false);
    else if (in.acceptWord(u"DIRECTORY"))
        dropDirectory(in);
    else if (in.acceptWord(u"TABLESPACE"))
        dropTablespace(in);
    else if (in.acceptWord(u"PROFILE"))
        dropProfile(in);
    else if (in.acceptWords({ "ROLLBACK", "SEGMENT" }))
        dropRollbackSegment(in);
    else if (in.acceptWord(u"LIBRARY"))
        dropLibrary(in);
    else if (in.acceptWord(u"JAVA"))
        dropJava(in);
    else
        return false;
    return true;
}

// ---- database links -----------------------------------------------------------------------------------------------

void DdlExecutor::createDatabaseLink(TokenStream& in, bool isPublic)
{
    requireSystemPrivilege(
        m_state.who, isPublic ? QStringLiteral("CREATE PUBLIC DATABASE LINK") : QStringLiteral("CREATE DATABASE LINK"));
    const QString name = readLinkName(in);
    QVariant user;
    QVariant host;
    QString password;
    auto readCredentials = [&] {
        in.expectWord(u"IDENTIFIED");
        in.expectWord(u"BY", ora::kMissingByKeyword);
        return ddlsupport::passwordText(in);
    };
    if (in.acceptWords({ "CONNECT", "TO" })) {
        if (!in.acceptWord(u"CURRENT_USER")) {
            user = in.expectName();
            password = readCredentials();
        }
    }
    if (in.acceptWords({ "AUTHENTICATED", "BY" })) {
        in.expectName();
        readCredentials(); // for a shared link's own logon, which the engine does not make
    }
    if (in.acceptWord(u"USING")) {
        if (in.peek().type != TokenType::String)
            in.fail(ora::kMissingHostConnectString);
        host = in.take().text;
    }
    in.expectEnd();
    // A private link belongs to the user who creates it, whatever the current schema.
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : m_state.who.user;
    if (findObject(owner, name, QStringLiteral("DATABASE LINK")) != 0)
        raise(ora::kDuplicateDatabaseLinkName);
    const qint64 id = addObject(owner, name, QStringLiteral("DATABASE LINK"), 10, QString());
    // The password itself is not kept, only a hash the linked database's logon can match.
    const QVariant hash = user.isNull()
        ? QVariant()
        : QVariant(linkPasswordHash(m_db, m_database.path(), host.toString(), user.toString(), password));
    Statement insert(
        m_db, QStringLiteral("INSERT INTO KL$DBLINKS(OBJECT_ID, USERNAME, HOST, VERIFIER) VALUES (?1, ?2, ?3, ?4)"));
    insert.bindAll(id, user, host, hash);
    insert.exec();
}

void DdlExecutor::dropDatabaseLink(TokenStream& in, bool isPublic)
{
    const QString name = readLinkName(in);
    in.expectEnd();
    if (isPublic)
        requireSystemPrivilege(m_state.who, QStringLiteral("DROP PUBLIC DATABASE LINK"));
    const qint64 id
        = findObject(isPublic ? QStringLiteral("PUBLIC") : m_state.who.user, name, QStringLiteral("DATABASE LINK"));
    if (id == 0)
        raise(ora::kDatabaseLinkNotFound);
    dropObject(id);
}

// ---- directories --------------------------------------------------------------------------------------------------

ObjectRef DdlExecutor::directory(const QString& name) const
{
    const qint64 id = findObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"));
    if (id == 0)
        raise(ora::kObjectDoesNotExist, { name });
    return { id, QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"), QString() };
}

void DdlExecutor::createDirectory(TokenStream& in, bool orReplace)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("CREATE ANY DIRECTORY"));
    const QString name = in.expectName();
    in.expectWord(u"AS");
    if (in.peek().type != TokenType::String)
        in.fail(ora::kStringLiteralRequired);
    const QString path = in.take().text;
    in.expectEnd();
    qint64 id = findObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"));
    if (id != 0) {
        if (!orReplace)
            raise(ora::kNameAlreadyUsed);
        execBound(m_db, QStringLiteral("UPDATE KL$DIRECTORIES SET PATH = ?2 WHERE OBJECT_ID = ?1"), id, path);
        touch(id);
        return;
    }
    id = addObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"), 9, QString());
    execBound(m_db, QStringLiteral("INSERT INTO KL$DIRECTORIES(OBJECT_ID, PATH) VALUES (?1, ?2)"), id, path);
    // The creator may read, write and execute in it and grant that on.
    if (m_state.who.user != u"SYS") {
        Statement grant(m_db,
            QStringLiteral("INSERT INTO KL$TABPRIVS(GRANTEE, OBJECT_ID, GRANTOR, PRIVILEGE, GRANTABLE) VALUES "
                           "(?1, ?2, 'SYS', ?3, 'YES')"));
        for (const char* privilege : { "EXECUTE", "READ", "WRITE" }) {
            grant.reset();
            grant.bindAll(m_state.who.user, id, QString::fromLatin1(privilege));
            grant.exec();
        }
    }
}

void DdlExecutor::dropDirectory(TokenStream& in)
{
    const QString name = in.expectName();
    in.expectEnd();
    requireSystemPrivilege(m_state.who, QStringLiteral("DROP ANY DIRECTORY"));
    dropObject(directory(name).id);
}

// ---- tablespaces --------------------------------------------------------------------------------------------------

namespace {

// DEFAULT followed by a tablespace's default In-Memory clause.
bool atInMemoryDefault(const TokenStream& in)
{
    return in.peekWord(u"DEFAULT")
        && (in.peekWord(u"INMEMORY", 1) || (in.peekWord(u"NO", 1) && in.peekWord(u"INMEMORY", 2)));
}

} // namespace

QString DdlExecutor::existingTablespace(const QString& name) const
{
    Statement s(m_db, QStringLiteral("SELECT 1 FROM KL$TABLESPACES WHERE NAME = ?1"));
    s.bindAll(name);
    if (!s.step())
        raise(ora::kTablespaceDoesNotExist, { name });
    return name;
}

QString DdlExecutor::dataFilePath(const QString& given) const
{
    return datafiles::pathOf(datafiles::storedName(given, datafiles::createFileDest(m_db, m_state)), m_database.path());
}

void DdlExecutor::addDataFiles(const std::vector<DataFileSpec>& files, const QString& tablespace, bool temporary)
{
    const QString createFileDest = datafiles::createFileDest(m_db, m_state);
    Statement block(m_db, QStringLiteral("SELECT BLOCK_SIZE FROM KL$TABLESPACES WHERE NAME = ?1"));
    block.bindAll(tablespace);
    block.step();
    const qint64 blockSize = block.integer(0);
    for (const DataFileSpec& file : files) {
        const QString stored = datafiles::storedName(
            file.name.isEmpty() ? managedFileName(tablespace, temporary) : file.name, createFileDest);
        const QString path = datafiles::pathOf(stored, m_database.path());
        // The database's own file counts as one of its files.
        Statement taken(m_db,
            QStringLiteral("SELECT 1 FROM KL$DATAFILES WHERE IFNULL(KL_FILE_PATH(FILE_NAME), (SELECT file FROM "
                           "pragma_database_list WHERE name = 'main')) = ?1"));
        taken.bindAll(path);
        if (taken.step() || QFileInfo(path) == QFileInfo(m_database.path()))
            raise(ora::kFileAlreadyInDatabase, { path });
        const qint64 bytes = m_files.create(path, file.bytes, file.reuse);
        Statement insert(m_db,
            QStringLiteral(
                "INSERT INTO KL$DATAFILES(FILE_ID, FILE_NAME, TABLESPACE_NAME, BYTES, BLOCKS, AUTOEXTENSIBLE, "
                "MAXBYTES, INCREMENT_BY, CREATED) VALUES ((SELECT IFNULL(MAX(FILE_ID), 0) + 1 FROM KL$DATAFILES), "
                "?1, ?2, ?3, ?4, 'NO', 0, 0, datetime('now', 'localtime'))"));
        insert.bindAll(stored, tablespace, bytes, bytes / blockSize);
        insert.exec();
        applyAutoExtend(m_db, sqlite3_last_insert_rowid(m_db), file.extend);
    }
}

void DdlExecutor::createTablespace(TokenStream& in, const QString& contents, bool bigFile)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("CREATE TABLESPACE"));
    const QString name = in.expectName();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$TABLESPACES WHERE NAME = ?1"));
    exists.bindAll(name);
    if (exists.step())
        raise(ora::kTablespaceAlreadyExists, { name });
    const bool temporary = contents == u"TEMPORARY";
    std::vector<DataFileSpec> files;
    qint64 blockSize = 8192;
    QString logging = QStringLiteral("LOGGING");
    QString status = QStringLiteral("ONLINE");
    QString extentManagement = QStringLiteral("LOCAL");
    QString allocation = temporary ? QStringLiteral("UNIFORM") : QStringLiteral("SYSTEM");
    qint64 uniformSize = 1048576;
    QString segmentSpace = contents == u"PERMANENT" ? QStringLiteral("AUTO") : QStringLiteral("MANUAL");
    InMemoryClauses inMemory;
    while (!in.atEnd()) {
        if (in.acceptWord(temporary ? u"TEMPFILE" : u"DATAFILE")) {
            const auto more = readFileSpecs(in, ora::kInvalidCreateTablespaceOption);
            files.insert(files.end(), more.begin(), more.end());
        } else if (in.acceptWord(u"BLOCKSIZE")) {
            blockSize = readSize(in, ora::kInvalidCreateTablespaceOption);
        } else if (in.acceptWord(u"LOGGING") || in.acceptWords({ "FORCE", "LOGGING" })) {
            logging = QStringLiteral("LOGGING");
        } else if (in.acceptWord(u"NOLOGGING")) {
            logging = QStringLiteral("NOLOGGING");
        } else if (in.acceptWord(u"ONLINE")) {
            status = QStringLiteral("ONLINE");
        } else if (in.acceptWord(u"OFFLINE")) {
            status = QStringLiteral("OFFLINE");
        } else if (in.acceptWords({ "EXTENT", "MANAGEMENT" })) {
            if (in.acceptWord(u"DICTIONARY"))
                extentManagement = QStringLiteral("DICTIONARY");
            else
                in.expectWord(u"LOCAL");
        } else if (in.acceptWord(u"AUTOALLOCATE")) {
            allocation = QStringLiteral("SYSTEM");
        } else if (in.acceptWord(u"UNIFORM")) {
            allocation = QStringLiteral("UNIFORM");
            if (in.acceptWord(u"SIZE"))
                uniformSize = readSize(in, ora::kInvalidCreateTablespaceOption);
        } else if (in.acceptWords({ "SEGMENT", "SPACE", "MANAGEMENT" })) {
            segmentSpace = in.acceptWord(u"MANUAL") ? QStringLiteral("MANUAL") : QStringLiteral("AUTO");
            if (segmentSpace == u"AUTO")
                in.expectWord(u"AUTO");
        } else if (in.acceptWords({ "RETENTION", "GUARANTEE" }) || in.acceptWords({ "RETENTION", "NOGUARANTEE" })) {
            // The dictionary shows the retention its contents give.
        } else if (in.acceptWords({ "MINIMUM", "EXTENT" })) {
            readSize(in, ora::kInvalidCreateTablespaceOption);
        } else if (atInMemoryDefault(in)) {
            in.take();
            readInMemoryClause(in, inMemory);
        } else if (in.acceptWord(u"DEFAULT") || in.acceptWord(u"ENCRYPTION")
            || in.acceptWords({ "TABLESPACE", "GROUP" })) {
            // Default storage, compression, encryption and groups are accepted; the dictionary keeps its values.
            while (!in.atEnd() && !atInMemoryDefault(in))
                in.take();
        } else {
            in.fail(ora::kInvalidCreateTablespaceOption);
        }
    }
    if (files.empty()) {
        files.emplace_back();
        completeManagedFile(files.back());
    }
    const bool uniform = allocation == u"UNIFORM";
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$TABLESPACES(NAME, BLOCK_SIZE, INITIAL_EXTENT, NEXT_EXTENT, STATUS, CONTENTS, "
                       "LOGGING, EXTENT_MANAGEMENT, ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT, BIGFILE) VALUES "
                       "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
    insert.bindAll(name, blockSize, uniform ? uniformSize : 65536, uniform ? QVariant(uniformSize) : QVariant(), status,
        contents, temporary ? QStringLiteral("NOLOGGING") : logging, extentManagement, allocation, segmentSpace,
        bigFile ? QStringLiteral("YES") : QStringLiteral("NO"));
    insert.exec();
    addDataFiles(files, name, temporary);
    storeTablespaceInMemory(m_db, name, inMemory);
}

void DdlExecutor::alterTablespace(TokenStream& in)
{
    // MANAGE TABLESPACE takes a tablespace on or off line, makes it read only or writable and backs it up; its files
    // and settings need ALTER TABLESPACE.
    const bool mayAlter = m_state.who.hasPrivilege(QStringLiteral("ALTER TABLESPACE"));
    if (!mayAlter && !m_state.who.hasPrivilege(QStringLiteral("MANAGE TABLESPACE")))
        raise(ora::kInsufficientPrivileges);
    const QString name = existingTablespace(in.expectName());
    const bool managing = in.peekWord(u"OFFLINE") || in.peekWord(u"ONLINE") || in.peekWord(u"READ")
        || in.peekWord(u"BEGIN") || in.peekWord(u"END");
    if (!mayAlter && !managing)
        raise(ora::kInsufficientPrivileges);
    auto setColumn = [&](const QString& column, const QString& value) {
        execBound(m_db, QStringLiteral("UPDATE KL$TABLESPACES SET %1 = ?2 WHERE NAME = ?1").arg(column), name, value);
    };
    if (in.acceptWord(u"ADD")) {
        if (!in.acceptWord(u"DATAFILE"))
            in.expectWord(u"TEMPFILE", ora::kInvalidAlterTablespaceOption);
        const auto files = readFileSpecs(in, ora::kInvalidAlterTablespaceOption);
        in.expectEnd();
        Statement contents(m_db, QStringLiteral("SELECT CONTENTS FROM KL$TABLESPACES WHERE NAME = ?1"));
        contents.bindAll(name);
        contents.step();
        addDataFiles(files, name, contents.text(0) == u"TEMPORARY");
    } else if (in.acceptWord(u"DROP")) {
        if (!in.acceptWord(u"DATAFILE"))
            in.expectWord(u"TEMPFILE", ora::kInvalidAlterTablespaceOption);
        if (in.peek().type != TokenType::String)
            in.fail(ora::kStringLiteralRequired);
        const QString file = in.take().text;
        in.expectEnd();
        const QString path = dataFilePath(file);
        Statement count(m_db,
            QStringLiteral(
                "SELECT SUM(KL_FILE_PATH(FILE_NAME) = ?2), COUNT(*) FROM KL$DATAFILES WHERE TABLESPACE_NAME = ?1"));
        count.bindAll(name, path);
        count.step();
        if (count.integer(0) == 0)
            raise(ora::kNonexistentFile, { file });
        if (count.integer(1) == 1)
            raise(ora::kTablespaceHasOneFile, { name });
        execBound(m_db, QStringLiteral("DELETE FROM KL$DATAFILES WHERE KL_FILE_PATH(FILE_NAME) = ?1"), path);
        m_files.removeWhenKept(path);
    } else if (in.acceptWord(u"OFFLINE")) {
        if (!in.acceptWord(u"NORMAL") && !in.acceptWord(u"TEMPORARY"))
            in.acceptWord(u"IMMEDIATE");
        in.expectEnd();
        if (name == u"SYSTEM")
            raise(ora::kSystemTablespaceCannotGoOffline);
        setColumn(QStringLiteral("STATUS"), QStringLiteral("OFFLINE"));
    } else if (in.acceptWord(u"ONLINE") || in.acceptWords({ "READ", "WRITE" })) {
        in.expectEnd();
        setColumn(QStringLiteral("STATUS"), QStringLiteral("ONLINE"));
    } else if (in.acceptWords({ "READ", "ONLY" })) {
        in.expectEnd();
        setColumn(QStringLiteral("STATUS"), QStringLiteral("READ ONLY"));
    } else if (in.peekWord(u"LOGGING") || in.peekWord(u"NOLOGGING")) {
        const QString logging = in.take().text;
        in.expectEnd();
        setColumn(QStringLiteral("LOGGING"), logging);
    } else if (in.acceptWords({ "RENAME", "TO" })) {
        const QString newName = in.expectName();
        in.expectEnd();
        Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$TABLESPACES WHERE NAME = ?1"));
        exists.bindAll(newName);
        if (exists.step())
            raise(ora::kTablespaceAlreadyExists, { newName });
        for (const char* sql : { "UPDATE KL$TABLESPACES SET NAME = ?2 WHERE NAME = ?1",
                 "UPDATE KL$DATAFILES SET TABLESPACE_NAME = ?2 WHERE TABLESPACE_NAME = ?1",
                 "UPDATE KL$TABLES SET TABLESPACE_NAME = ?2 WHERE TABLESPACE_NAME = ?1",
                 "UPDATE KL$INDEXES SET TABLESPACE_NAME = ?2 WHERE TABLESPACE_NAME = ?1",
                 "UPDATE KL$USERS SET DEFAULT_TABLESPACE = ?2 WHERE DEFAULT_TABLESPACE = ?1",
                 "UPDATE KL$USERS SET TEMPORARY_TABLESPACE = ?2 WHERE TEMPORARY_TABLESPACE = ?1" })
            execBound(m_db, QString::fromLatin1(sql), name, newName);
    } else if (in.peekWord(u"RESIZE") || in.peekWord(u"AUTOEXTEND")) {
        // A bigfile tablespace's one file changes through the tablespace.
        Statement files(m_db,
            QStringLiteral("SELECT F.FILE_ID, T.BIGFILE FROM KL$DATAFILES F JOIN KL$TABLESPACES T ON T.NAME = "
                           "F.TABLESPACE_NAME WHERE T.NAME = ?1"));
        files.bindAll(name);
        if (!files.step() || files.text(1) != u"YES")
            raise(ora::kNotForSmallfileTablespace, { name });
        changeDataFile(in, files.integer(0), 2142);
    } else if (in.acceptWords({ "MINIMUM", "EXTENT" })) {
        readSize(in, ora::kInvalidAlterTablespaceOption);
        in.expectEnd();
    } else if (atInMemoryDefault(in)) {
        in.take();
        InMemoryClauses inMemory;
        readInMemoryClause(in, inMemory);
        in.expectEnd();
        storeTablespaceInMemory(m_db, name, inMemory);
    } else if (in.acceptWord(u"FORCE") || in.acceptWords({ "NO", "FORCE" }) || in.acceptWord(u"BEGIN")
        || in.acceptWord(u"END") || in.acceptWord(u"COALESCE") || in.acceptWord(u"SHRINK")
        || in.acceptWord(u"RETENTION") || in.acceptWord(u"DEFAULT")) {
        // Backup mode, space management and defaults change nothing the dictionary shows.
        while (!in.atEnd())
            in.take();
    } else {
        in.fail(ora::kInvalidAlterTablespaceOption);
    }
}

void DdlExecutor::changeDataFile(TokenStream& in, qint64 fileId, int error)
{
    if (in.acceptWord(u"RESIZE")) {
        const qint64 bytes = readSize(in, error);
        in.expectEnd();
        // The file keeps its header blocks and the extents laid out in it.
        Statement file(m_db,
            QStringLiteral("SELECT KL_FILE_PATH(F.FILE_NAME), (8 + IFNULL((SELECT SUM(E.BLOCKS) FROM "
                           "\"SYS.DBA_EXTENTS\" E WHERE E.FILE_ID = F.FILE_ID), 0)) * T.BLOCK_SIZE FROM KL$DATAFILES F "
                           "JOIN KL$TABLESPACES T ON T.NAME = F.TABLESPACE_NAME WHERE F.FILE_ID = ?1"));
        file.bindAll(fileId);
        file.step();
        if (file.isNull(0))
            raiseUnimplemented(QStringLiteral("RESIZE of the database's own file, which grows with its data"));
        if (bytes < file.integer(1))
            raise(ora::kUsedDataBeyondResize);
        m_files.resize(file.text(0), bytes, fileId);
        resizeFile(m_db, fileId, bytes);
        return;
    }
    AutoExtend extend;
    if (!readAutoExtend(in, extend, error))
        in.fail(error);
    in.expectEnd();
    applyAutoExtend(m_db, fileId, extend);
}

void DdlExecutor::alterDataFile(TokenStream& in)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("ALTER DATABASE"));
    in.take(); // DATAFILE or TEMPFILE
    // A file by its name or by its number (FILE_ID).
    const bool byNumber = in.peek().type == TokenType::Number;
    if (!byNumber && in.peek().type != TokenType::String)
        in.fail(ora::kStringLiteralRequired);
    const QString file = in.take().text;
    // The database's own file stands for each tablespace that shares it.
    Statement find(m_db,
        byNumber ? QStringLiteral("SELECT FILE_ID, FILE_NAME IS NULL FROM KL$DATAFILES WHERE FILE_ID = ?1")
                 : QStringLiteral("SELECT FILE_ID, FILE_NAME IS NULL FROM KL$DATAFILES WHERE "
                                  "IFNULL(KL_FILE_PATH(FILE_NAME), (SELECT file FROM pragma_database_list WHERE name "
                                  "= 'main')) = ?1"));
    find.bindAll(byNumber ? QVariant(file.toLongLong()) : QVariant(dataFilePath(file)));
    std::vector<qint64> fileIds;
    bool shared = false;
    while (find.step()) {
        fileIds.push_back(find.integer(0));
        shared = find.integer(1) != 0;
    }
    find = Statement();
    if (fileIds.empty())
        raise(ora::kNonexistentFile, { file });
    if (in.peekWord(u"ONLINE") || in.peekWord(u"OFFLINE")) {
        // The tables whose tablespace has a file off line cannot be read until it is back.
        const QString state = in.take().text.toUpper();
        if (state == u"OFFLINE")
            in.acceptWord(u"DROP");
        in.expectEnd();
        if (shared)
            raise(ora::kSystemTablespaceCannotGoOffline);
        for (const qint64 fileId : fileIds)
            execBound(
                m_db, QStringLiteral("UPDATE KL$DATAFILES SET ONLINE_STATUS = ?2 WHERE FILE_ID = ?1"), fileId, state);
        return;
    }
    if (shared && in.peekWord(u"RESIZE"))
        raiseUnimplemented(QStringLiteral("RESIZE of the database's own file, which grows with its data"));
    const size_t clause = in.position();
    for (const qint64 fileId : fileIds) {
        in.rewind(clause);
        changeDataFile(in, fileId, ora::kInvalidAlterTablespaceOption);
    }
}

void DdlExecutor::dropTablespace(TokenStream& in)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("DROP TABLESPACE"));
    const QString name = existingTablespace(in.expectName());
    const bool includingContents = in.acceptWords({ "INCLUDING", "CONTENTS" });
    const bool andDataFiles = includingContents && in.acceptWords({ "AND", "DATAFILES" });
    const bool keepDataFiles = includingContents && !andDataFiles && in.acceptWords({ "KEEP", "DATAFILES" });
    in.acceptWords({ "CASCADE", "CONSTRAINTS" });
    in.expectEnd();
    if (name == u"SYSTEM")
        raise(ora::kCannotDropSystemTablespace);
    if (name == u"SYSAUX")
        raise(ora::kCannotDropSysauxTablespace);
    if (name == u"USERS")
        raise(ora::kCannotDropDefaultTablespace);
    if (name == u"TEMP")
        raise(ora::kCannotDropDefaultTemporaryTablespace);
    Statement undo(m_db, QStringLiteral("SELECT 1 FROM KL$PARAMETERS WHERE NAME = 'undo_tablespace' AND VALUE = ?1"));
    undo.bindAll(name);
    if (undo.step())
        raise(ora::kUndoTablespaceInUse, { name });
    Statement contents(m_db,
        QStringLiteral("SELECT OBJECT_ID FROM KL$TABLES WHERE TABLESPACE_NAME = ?1 UNION ALL SELECT OBJECT_ID FROM "
                       "KL$INDEXES WHERE TABLESPACE_NAME = ?1"));
    contents.bindAll(name);
    std::vector<qint64> segments;
    while (contents.step())
        segments.push_back(contents.integer(0));
    if (!segments.empty() && !includingContents)
        raise(ora::kTablespaceNotEmpty);
    for (qint64 id : segments)
        dropObject(id);
    // Its files stay unless the statement says otherwise; Oracle-managed files go unless it says KEEP.
    Statement files(m_db,
        QStringLiteral("SELECT FILE_NAME FROM KL$DATAFILES WHERE TABLESPACE_NAME = ?1 AND FILE_NAME IS NOT NULL"));
    files.bindAll(name);
    while (files.step()) {
        if (andDataFiles || (!keepDataFiles && isManagedFile(files.text(0))))
            m_files.removeWhenKept(datafiles::pathOf(files.text(0), m_database.path()));
    }
    files = Statement();
    for (const char* sql :
        { "DELETE FROM KL$DATAFILES WHERE TABLESPACE_NAME = ?1", "DELETE FROM KL$TABLESPACES WHERE NAME = ?1",
            "UPDATE KL$USERS SET DEFAULT_TABLESPACE = 'USERS' WHERE DEFAULT_TABLESPACE = ?1",
            "UPDATE KL$USERS SET TEMPORARY_TABLESPACE = 'TEMP' WHERE TEMPORARY_TABLESPACE = ?1" })
        execBound(m_db, QString::fromLatin1(sql), name);
}

// ---- profiles -----------------------------------------------------------------------------------------------------

QString DdlExecutor::existingProfile(const QString& name) const
{
    Statement s(m_db, QStringLiteral("SELECT 1 FROM KL$PROFILES WHERE PROFILE = ?1"));
    s.bindAll(name);
    if (!s.step())
        raise(ora::kProfileDoesNotExist, { name });
    return name;
}

void DdlExecutor::setProfileLimits(TokenStream& in, const QString& profile)
{
    in.expectWord(u"LIMIT");
    QStringList seen;
    do {
        const QString resource = in.expectName(ora::kInvalidOrRedundantResource);
        const bool known = std::any_of(profileResources().begin(), profileResources().end(),
            [&](const auto& entry) { return entry.first == resource; });
        if (!known || seen.contains(resource))
            raise(ora::kInvalidOrRedundantResource);
        seen.append(resource);
        const QString limit = readLimit(in, resource);
        if (limit == u"DEFAULT" && profile == u"DEFAULT")
            raise(ora::kInvalidResourceLimit);
        execBound(m_db,
            QStringLiteral("UPDATE KL$PROFILES SET LIMIT_VALUE = ?2 WHERE PROFILE = ?1 AND RESOURCE_NAME = ?3"),
            profile, limit, resource);
    } while (!in.atEnd());
}

void DdlExecutor::createProfile(TokenStream& in)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("CREATE PROFILE"));
    const QString name = in.expectName();
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM KL$PROFILES WHERE PROFILE = ?1"));
    exists.bindAll(name);
    if (exists.step())
        raise(ora::kProfileAlreadyExists, { name });
    // Every resource is listed; those the statement leaves out take the DEFAULT profile's limit.
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$PROFILES(PROFILE, RESOURCE_NAME, RESOURCE_TYPE, LIMIT_VALUE) VALUES "
                       "(?1, ?2, ?3, 'DEFAULT')"));
    for (const auto& [resource, type] : profileResources()) {
        insert.reset();
        insert.bindAll(name, resource, type);
        insert.exec();
    }
    setProfileLimits(in, name);
}

void DdlExecutor::alterProfile(TokenStream& in)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("ALTER PROFILE"));
    setProfileLimits(in, existingProfile(in.expectName()));
}

void DdlExecutor::dropProfile(TokenStream& in)
{
    requireSystemPrivilege(m_state.who, QStringLiteral("DROP PROFILE"));
    const QString name = in.expectName();
    const bool cascade = in.acceptWord(u"CASCADE");
    in.expectEnd();
    if (name == u"DEFAULT")
        raise(ora::kCannotDropDefaultProfile);
    existingProfile(name);
    Statement users(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE PROFILE = ?1"));
    users.bindAll(name);
    if (users.step() && !cascade)
        raise(ora::kProfileHasUsers, { name });
    execBound(m_db, QStringLiteral("UPDATE KL$USERS SET PROFILE = 'DEFAULT' WHERE PROFILE = ?1"), name);
    execBound(m_db, QStringLiteral("DELETE FROM KL$PROFILES WHERE PROFILE = ?1"), name);
}

} // namespace platform::db::embedded
