#include "platform/db/embedded/containers/pluggableddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/demodatabase.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/passwordhash.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/storage/datafiles.h"
#include "platform/db/embedded/storage/spacereserve.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>
#include <vector>

namespace platform::db::embedded {

using pluggable::Pdb;

struct PluggableDdl::Creation
{
    QString name;
    QString adminUser;
    QString adminPassword;
    QString defaultTablespace;
    QString source; // the PDB cloned, empty for the seed
    std::optional<qint64> maxSize;
    std::vector<std::pair<QString, QString>> fileNameConvert;
    // From a plug-in's manifest: the identity the PDB keeps.
    qint64 dbid = 0;
    QByteArray guid;
};

namespace {

constexpr qint64 kDefaultTablespaceBytes = 100LL << 20;

// A size of the STORAGE clause; none for UNLIMITED.
std::optional<qint64> readSize(TokenStream& in)
{
    const qint64 bytes = ddlsupport::readQuota(in);
    return bytes < 0 ? std::nullopt : std::optional<qint64>(bytes);
}

// ('from', 'to', ...) of FILE_NAME_CONVERT and SOURCE_FILE_NAME_CONVERT, after "="; NONE gives no pairs.
std::vector<std::pair<QString, QString>> readConversion(TokenStream& in)
{
    std::vector<std::pair<QString, QString>> pairs;
    in.expectSymbol(u"=");
    if (in.acceptWord(u"NONE"))
        return pairs;
    in.expectSymbol(u"(");
    do {
        if (in.peek().type != TokenType::String)
            in.fail(ora::kMissingOrInvalidOption);
        const QString from = in.take().text;
        in.expectSymbol(u",");
        if (in.peek().type != TokenType::String)
            in.fail(ora::kMissingOrInvalidOption);
        pairs.emplace_back(from, in.take().text);
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    return pairs;
}

QString readLiteral(TokenStream& in)
{
    if (in.peek().type != TokenType::String)
        in.fail(ora::kMissingOrInvalidOption);
    return in.take().text;
}

// The files of a database's tablespaces that have files of their own.
void removeOwnDataFiles(const QString& file)
{
    QStringList dataFiles;
    sqlite3* db = nullptr;
    if (QFileInfo::exists(file)
        && sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        try {
            Statement files(db, QStringLiteral("SELECT FILE_NAME FROM KL$DATAFILES WHERE FILE_NAME IS NOT NULL"));
            while (files.step())
                dataFiles.append(datafiles::pathOf(files.text(0), file));
        } catch (const SqliteError&) {
            // A file that is no database has no data files to remove.
        }
    }
    sqlite3_close_v2(db);
    for (const QString& dataFile : std::as_const(dataFiles)) {
        QFile::remove(dataFile);
        // the folder made for them, once it holds nothing else
        QDir().rmdir(QFileInfo(dataFile).absolutePath());
    }
}

// The file with its log, its reserve, its sessions and diagnostics; the diagnostics' and the data pump's folders its
// instance made beside it go too once nothing else is in them.
void removeDatabaseFile(const QString& file)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(file + QLatin1String(suffix));
    QFile::remove(SpaceReserve::pathOf(file));
    QDir(SessionDirectory::folderOf(file)).removeRecursively();
    QDir(DiagnosticFolders::databaseFolder(file)).removeRecursively();
    QDir beside = QFileInfo(file).absoluteDir();
    for (const char* folder : { "diag/rdbms", "diag", "dpdump" })
        beside.rmdir(QLatin1String(folder));
}

void execBound(sqlite3* db, const QString& sql, const std::vector<QVariant>& values)
{
    Statement s(db, sql);
    for (size_t i = 0; i < values.size(); ++i)
        s.bind(int(i + 1), values[i]);
    s.exec();
}

// The seed holds SYSTEM, SYSAUX, UNDOTBS1 and TEMP only: a PDB's own permanent tablespace is the one its creation
// names, SYSTEM otherwise. Seeds built before keep a USERS tablespace, dropped here from the PDBs made of them.
void dropUsersTablespace(sqlite3* db)
{
    for (const char* sql : { "DELETE FROM KL$DATAFILES WHERE TABLESPACE_NAME = 'USERS'",
             "DELETE FROM KL$TABLESPACES WHERE NAME = 'USERS'", "DELETE FROM KL$QUOTAS WHERE TABLESPACE_NAME = 'USERS'",
             "UPDATE KL$USERS SET DEFAULT_TABLESPACE = 'SYSTEM' WHERE DEFAULT_TABLESPACE = 'USERS'",
             "INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('DEFAULT_PERMANENT_TABLESPACE', 'SYSTEM')" })
        execSql(db, QString::fromLatin1(sql));
}

} // namespace

void PluggableDdl::run(const QString& verb, TokenStream& in)
{
    in.expectWord(u"PLUGGABLE");
    in.expectWord(u"DATABASE");
    if (verb == u"CREATE")
        create(in);
    else if (verb == u"ALTER")
        alter(in);
    else
        drop(in);
}

Pdb PluggableDdl::existing(const QString& name) const
{
    const auto pdb = pluggable::findPdb(m_db, name);
    if (!pdb)
        raise(ora::kPdbDoesNotExist, { name });
    return *pdb;
}

QString PluggableDdl::creationFolder() const
{
    if (!m_createFileDest.isEmpty())
        return m_createFileDest;
    const QFileInfo root(m_rootPath);
    return root.absolutePath() + u'/' + root.completeBaseName() + QStringLiteral("_pdbs");
}

void PluggableDdl::create(TokenStream& in)
{
    m_beginWrite();
    Creation creation;
    creation.name = in.expectName();
    if (creation.name == pluggable::rootName() || creation.name == pluggable::seedName()
        || pluggable::findPdb(m_db, creation.name))
        raise(ora::kPdbAlreadyExists, { creation.name });
    QString manifest;
    if (in.acceptWord(u"ADMIN")) {
        in.expectWord(u"USER");
        creation.adminUser = in.expectName();
        in.expectWord(u"IDENTIFIED");
        in.expectWord(u"BY", ora::kMissingByKeyword);
        creation.adminPassword = ddlsupport::passwordText(in);
    } else if (in.acceptWord(u"FROM")) {
        creation.source = in.expectName();
        if (in.acceptSymbol(u"@"))
            raiseUnimplemented(QStringLiteral("CREATE PLUGGABLE DATABASE ... FROM ...@database link"));
    } else if (in.acceptWord(u"USING")) {
        manifest = readLiteral(in);
    } else {
        in.fail(ora::kMissingKeyword);
    }
    while (!in.atEnd()) {
        if (in.acceptWords({ "DEFAULT", "TABLESPACE" })) {
            creation.defaultTablespace = in.expectName();
        } else if (in.acceptWord(u"STORAGE")) {
            if (!in.acceptWord(u"UNLIMITED")) {
                in.expectSymbol(u"(");
                do {
                    if (in.acceptWord(u"MAXSIZE")) {
                        creation.maxSize = readSize(in);
                    } else {
                        // The engine sorts and hashes in memory: no PDB ever takes shared temporary space, so any
                        // limit on it holds.
                        in.expectWord(u"MAX_SHARED_TEMP_SIZE", ora::kMissingOrInvalidOption);
                        readSize(in);
                    }
                } while (in.acceptSymbol(u","));
                in.expectSymbol(u")");
            }
        } else if (in.acceptWord(u"FILE_NAME_CONVERT")) {
            creation.fileNameConvert = readConversion(in);
        } else if (!manifest.isEmpty() && in.acceptWord(u"SOURCE_FILE_NAME_CONVERT")) {
            creation.fileNameConvert = readConversion(in);
        } else if (!manifest.isEmpty() && (in.acceptWord(u"COPY") || in.acceptWord(u"NOCOPY"))) {
        } else {
            raiseUnimplemented(QStringLiteral("CREATE PLUGGABLE DATABASE ... ") + in.peek().text);
        }
    }
    if (!creation.defaultTablespace.isEmpty() && creation.adminUser.isEmpty())
        raiseUnimplemented(QStringLiteral("CREATE PLUGGABLE DATABASE ... FROM ... DEFAULT TABLESPACE"));
    QString source;
    if (!manifest.isEmpty()) {
        plugIn(creation, manifest);
        source = creation.source;
    } else if (creation.source.isEmpty()) {
        source = seed();
    } else {
        const Pdb from = existing(creation.source);
        if (!from.open())
            raise(ora::kPdbNotOpenInRequiredMode, { from.name });
        source = from.file;
    }
    if (creation.guid.isEmpty()) {
        creation.dbid = QRandomGenerator::global()->bounded(1000000000, 2000000000);
        creation.guid = QUuid::createUuid().toRfc4122();
    }
    const QString file = QDir(creationFolder()).absoluteFilePath(creation.name + QStringLiteral(".db"));
    if (QFileInfo::exists(file))
        raise(ora::kCreatedFileExists);
    Statement next(m_db, QStringLiteral("SELECT MAX(IFNULL(MAX(CON_ID), 0), 2) + 1 FROM KL$PDBS"));
    next.step();
    const int conId = int(next.integer(0));
    next = Statement();
    const QString clonedFrom = manifest.isEmpty() && !creation.source.isEmpty() ? source : QString();
    DataFileChanges dataFiles;
    buildInPlace(file, [&](const QString& building) {
        copyDatabase(source, building);
        makePdb(building, clonedFrom, creation, conId, dataFiles);
    });
    try {
        execBound(m_db,
            QStringLiteral("INSERT INTO KL$PDBS(CON_ID, NAME, DBID, GUID, FILE, CREATE_SCN, MAX_SIZE, CREATED) "
                           "SELECT ?1, ?2, ?3, ?4, ?5, (SELECT COUNT(*) FROM KL$OBJECTS), ?6, "
                           "datetime('now', 'localtime')"),
            { conId, creation.name, creation.dbid, creation.guid, file,
                creation.maxSize ? QVariant(*creation.maxSize) : QVariant() });
        m_modes.forget(conId);
    } catch (...) {
        removeDatabaseFile(file);
        throw;
    }
    dataFiles.keep();
}

QString PluggableDdl::seed() const
{
    const QString file = pluggable::seedFile(m_rootPath);
    if (QFileInfo::exists(file))
        return file;
    Statement rootDbid(m_db, QStringLiteral("SELECT VALUE FROM KL$META WHERE NAME = 'DBID'"));
    rootDbid.step();
    const QString cdbDbid = rootDbid.text(0);
    rootDbid = Statement();
    buildInPlace(file, [&](const QString& building) {
        buildEmptyDatabase(building);
        {
            std::unique_ptr<EmbeddedSession> session = EmbeddedSession::bootstrap(Database::open(building, false));
            session->execute(QStringLiteral("CREATE ROLE PDB_DBA"), {}, {});
            session->execute(QStringLiteral("GRANT CONNECT TO PDB_DBA"), {}, {});
            session->commit();
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(building.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        try {
            execBound(db,
                QStringLiteral("INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('CON_ID', ?1), ('CON_NAME', ?2), "
                               "('CDB_ROOT', ?3), ('CDB_DBID', ?4), ('GUID', ?5)"),
                { pluggable::kSeedId, pluggable::seedName(), QFileInfo(m_rootPath).absoluteFilePath(), cdbDbid,
                    QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper()) });
            execBound(db,
                QStringLiteral("UPDATE KL$DATAFILES SET FILE_NAME = ?1 || replace(FILE_NAME, rtrim(FILE_NAME, "
                               "replace(FILE_NAME, '/', '')), '')"),
                { QFileInfo(file).absolutePath() + QStringLiteral("/pdbseed/") });
            dropUsersTablespace(db);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        sqlite3_close_v2(db);
    });
    return file;
}

void PluggableDdl::copyDatabase(const QString& from, const QString& to)
{
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    const auto done = [&] {
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
    };
    if (sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(to.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
        done();
        raise(ora::kDatabaseFileFailedVerification, { from });
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
    if (backup)
        rc = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    if (rc == SQLITE_OK) {
        try {
            execSql(target, QStringLiteral("PRAGMA journal_mode = WAL"));
        } catch (const SqliteError&) {
            rc = SQLITE_ERROR;
        }
    }
    done();
    if (rc != SQLITE_OK)
        raise(ora::kDatabaseFileFailedVerification, { from });
}

void PluggableDdl::makePdb(
    const QString& file, const QString& clonedFrom, const Creation& creation, int conId, DataFileChanges& files) const
{
    const QString folder = QFileInfo(creationFolder()).absoluteFilePath() + u'/' + creation.name + u'/';
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        try {
            Statement rootDbid(m_db, QStringLiteral("SELECT VALUE FROM KL$META WHERE NAME = 'DBID'"));
            rootDbid.step();
            execSql(db, QStringLiteral("BEGIN"));
            execBound(db,
                QStringLiteral("INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('CON_ID', ?1), ('CON_NAME', ?2), "
                               "('CDB_ROOT', ?3), ('CDB_DBID', ?4), ('DBID', ?5), ('GUID', ?6), ('CREATED', "
                               "datetime('now', 'localtime'))"),
                { conId, creation.name, QFileInfo(m_rootPath).absoluteFilePath(), rootDbid.text(0), creation.dbid,
                    QString::fromLatin1(creation.guid.toHex().toUpper()) });
            // SYS and SYSTEM are common users: their passwords are the root's.
            Statement common(
                m_db, QStringLiteral("SELECT NAME, PASSWORD FROM KL$USERS WHERE NAME IN ('SYS', 'SYSTEM')"));
            while (common.step()) {
                execBound(db, QStringLiteral("UPDATE KL$USERS SET PASSWORD = ?2 WHERE NAME = ?1"),
                    { common.text(0), common.value(1) });
            }
            common = Statement();
            if (creation.source.isEmpty())
                dropUsersTablespace(db);
            // A clone's names are converted from the full names of the source's files, and its files made as
            // large as those.
            std::vector<std::pair<qint64, QString>> names;
            QList<std::pair<QString, QString>> copies;
            Statement own(
                db, QStringLiteral("SELECT FILE_ID, FILE_NAME FROM KL$DATAFILES WHERE FILE_NAME IS NOT NULL"));
            while (own.step()) {
                const QString name = clonedFrom.isEmpty() ? own.text(1) : datafiles::pathOf(own.text(1), clonedFrom);
                const QString target = pluggable::convertFileName(name, creation.fileNameConvert)
                                           .value_or(folder + name.section(u'/', -1));
                names.emplace_back(own.integer(0), target);
                if (!clonedFrom.isEmpty() && QFileInfo::exists(name))
                    copies.append({ name, target });
            }
            own = Statement();
            for (const auto& [id, name] : names) {
                execBound(db,
                    QStringLiteral("UPDATE KL$DATAFILES SET FILE_NAME = ?2, CREATED = datetime('now', "
                                   "'localtime') WHERE FILE_ID = ?1"),
                    { id, name });
            }
            for (const auto& [from, to] : std::as_const(copies)) {
                QDir().mkpath(QFileInfo(to).absolutePath());
                files.create(to, QFileInfo(from).size(), false);
            }
            execSql(db, QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        sqlite3_close_v2(db);
    }
    if (creation.adminUser.isEmpty())
        return;
    {
        // The administrator gets a password nobody knows first, then the one given as its hash: the password is
        // never part of a statement's text.
        std::unique_ptr<EmbeddedSession> session = EmbeddedSession::bootstrap(Database::open(file, false));
        const QString user = quoteName(creation.adminUser);
        session->execute(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2")
                             .arg(user, quoteName(QUuid::createUuid().toString(QUuid::Id128))),
            {}, {});
        session->execute(QStringLiteral("GRANT PDB_DBA TO %1").arg(user), {}, {});
        if (!creation.defaultTablespace.isEmpty()) {
            const QString tablespace = quoteName(creation.defaultTablespace);
            QDir().mkpath(folder);
            session->execute(
                QStringLiteral("CREATE TABLESPACE %1 DATAFILE %2 SIZE %3")
                    .arg(
                        tablespace, quoteText(folder + creation.defaultTablespace.toLower() + QStringLiteral("01.dbf")))
                    .arg(kDefaultTablespaceBytes),
                {}, {});
            session->execute(QStringLiteral("ALTER USER %1 DEFAULT TABLESPACE %2").arg(user, tablespace), {}, {});
        }
        session->commit();
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    try {
        execBound(db, QStringLiteral("UPDATE KL$USERS SET PASSWORD = ?2 WHERE NAME = ?1"),
            { creation.adminUser, hashPassword(creation.adminPassword) });
        if (!creation.defaultTablespace.isEmpty())
            execBound(db,
                QStringLiteral(
                    "INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('DEFAULT_PERMANENT_TABLESPACE', ?1)"),
                { creation.defaultTablespace });
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

void PluggableDdl::alter(TokenStream& in)
{
    std::vector<Pdb> pdbs;
    const bool all = in.acceptWord(u"ALL");
    if (all)
        pdbs = pluggable::registeredPdbs(m_db);
    else
        pdbs.push_back(existing(in.expectName()));
    if (in.acceptWord(u"OPEN")) {
        QString mode = QStringLiteral("READ WRITE");
        bool restricted = false;
        bool force = false;
        while (!in.atEnd()) {
            if (in.acceptWords({ "READ", "WRITE" }))
                mode = QStringLiteral("READ WRITE");
            else if (in.acceptWords({ "READ", "ONLY" }))
                mode = QStringLiteral("READ ONLY");
            else if (in.acceptWord(u"UPGRADE") || in.acceptWord(u"MIGRATE"))
                mode = QStringLiteral("MIGRATE");
            else if (in.acceptWord(u"RESTRICTED"))
                restricted = true;
            else if (in.acceptWord(u"FORCE"))
                force = true;
            else
                raiseUnimplemented(QStringLiteral("ALTER PLUGGABLE DATABASE ... OPEN ") + in.peek().text);
        }
        for (const Pdb& pdb : pdbs) {
            if (!(all && pdb.open() && !force))
                open(pdb, mode, restricted, force);
        }
        return;
    }
    if (in.acceptWord(u"CLOSE")) {
        in.acceptWord(u"IMMEDIATE") || in.acceptWord(u"NORMAL");
        in.expectEnd();
        for (const Pdb& pdb : pdbs) {
            if (!(all && !pdb.open()))
                close(pdb);
        }
        return;
    }
    m_beginWrite();
    const bool save = in.acceptWords({ "SAVE", "STATE" });
    if (save || in.acceptWords({ "DISCARD", "STATE" })) {
        in.expectEnd();
        for (const Pdb& pdb : pdbs) {
            execBound(m_db, QStringLiteral("UPDATE KL$PDBS SET SAVED_STATE = ?2 WHERE CON_ID = ?1"),
                { pdb.conId, save && pdb.open() ? QVariant(pdb.openMode) : QVariant() });
        }
        return;
    }
    if (!all && in.acceptWords({ "UNPLUG", "INTO" })) {
        const QString manifest = readLiteral(in);
        in.expectEnd();
        unplug(pdbs.front(), manifest);
        return;
    }
    raiseUnimplemented(QStringLiteral("ALTER PLUGGABLE DATABASE ... ") + in.peek().text);
}

void PluggableDdl::open(const Pdb& pdb, const QString& mode, bool restricted, bool force)
{
    if (pdb.status == u"UNPLUGGED")
        raise(ora::kPdbNotOpenInRequiredMode, { pdb.name });
    if (pdb.open() && !force)
        raise(ora::kPdbAlreadyOpen, { pdb.name });
    if (pdb.open() && mode == u"MIGRATE")
        raise(ora::kPdbAlreadyOpen, { pdb.name });
    if (pdb.open()) {
        // FORCE: the sessions in the PDB end, and it opens again in the mode asked.
        if (auto database = Database::ifOpen(pdb.file))
            database->killAllSessions();
    }
    m_modes.open(pdb.conId, mode, restricted);
}

void PluggableDdl::close(const Pdb& pdb)
{
    if (!pdb.open())
        raise(ora::kPdbAlreadyClosed, { pdb.name });
    // The sessions in the PDB end at once, as with CLOSE IMMEDIATE: a closed PDB has no session.
    if (auto database = Database::ifOpen(pdb.file))
        database->killAllSessions();
    m_modes.close(pdb.conId);
}

void PluggableDdl::drop(TokenStream& in)
{
    m_beginWrite();
    const Pdb pdb = existing(in.expectName());
    bool including = false;
    if (in.acceptWord(u"INCLUDING"))
        including = true;
    else
        in.acceptWord(u"KEEP");
    if (!in.atEnd())
        in.expectWord(u"DATAFILES");
    in.expectEnd();
    if (pdb.open())
        raise(ora::kPdbNotClosed, { pdb.name });
    execBound(m_db, QStringLiteral("DELETE FROM KL$PDBS WHERE CON_ID = ?1"), { pdb.conId });
    m_modes.forget(pdb.conId);
    if (including) {
        removeOwnDataFiles(pdb.file);
        removeDatabaseFile(pdb.file);
    }
}

// The manifest of an unplugged PDB: its name, identity and file, and its data files as its catalog names them.
void PluggableDdl::unplug(const Pdb& pdb, const QString& manifest)
{
    if (pdb.open())
        raise(ora::kPdbNotClosed, { pdb.name });
    const QString path = QDir(QFileInfo(m_rootPath).absolutePath()).absoluteFilePath(manifest);
    QFile out(path);
    if (QFileInfo::exists(path) || !out.open(QIODevice::WriteOnly))
        raise(ora::kCreatedFileExists);
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("PDB"));
    xml.writeTextElement(QStringLiteral("pdbname"), pdb.name);
    xml.writeTextElement(QStringLiteral("dbid"), QString::number(pdb.dbid));
    xml.writeTextElement(QStringLiteral("guid"), QString::fromLatin1(pdb.guid.toHex().toUpper()));
    xml.writeTextElement(QStringLiteral("file"), pdb.file);
    xml.writeEndElement();
    xml.writeEndDocument();
    out.close();
    execBound(m_db, QStringLiteral("UPDATE KL$PDBS SET STATUS = 'UNPLUGGED' WHERE CON_ID = ?1"), { pdb.conId });
}

// USING 'manifest': the PDB keeps the identity the manifest gives; its file is copied from where the manifest
// names it, or from where SOURCE_FILE_NAME_CONVERT says it was moved to.
void PluggableDdl::plugIn(Creation& creation, const QString& manifest)
{
    QFile in(QDir(QFileInfo(m_rootPath).absolutePath()).absoluteFilePath(manifest));
    if (!in.open(QIODevice::ReadOnly))
        raise(ora::kDatabaseFileFailedVerification, { manifest });
    QXmlStreamReader xml(&in);
    QString file;
    while (xml.readNextStartElement() || (!xml.atEnd() && !xml.hasError())) {
        if (xml.isStartElement() && xml.name() == u"dbid")
            creation.dbid = xml.readElementText().toLongLong();
        else if (xml.isStartElement() && xml.name() == u"guid")
            creation.guid = QByteArray::fromHex(xml.readElementText().toLatin1());
        else if (xml.isStartElement() && xml.name() == u"file")
            file = xml.readElementText();
        else if (!xml.isStartElement())
            xml.readNext();
    }
    if (file.isEmpty() || creation.guid.isEmpty())
        raise(ora::kDatabaseFileFailedVerification, { manifest });
    for (const Pdb& pdb : pluggable::registeredPdbs(m_db)) {
        if (pdb.guid == creation.guid && pdb.status != u"UNPLUGGED")
            raise(ora::kPdbAlreadyExists, { pdb.name });
    }
    creation.source = pluggable::convertFileName(file, creation.fileNameConvert).value_or(file);
    creation.fileNameConvert.clear();
    if (!QFileInfo::exists(creation.source))
        raise(ora::kDatabaseFileFailedVerification, { creation.source });
}

} // namespace platform::db::embedded
