#include "tools/datapump/pumpjob.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/query.h"
#include "tools/datapump/exportobjects.h"
#include "tools/toolconsole.h"
#include "tools/toolnames.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using platform::db::DatabaseError;

namespace pumpjobmsg {
const QString Banner = QStringLiteral("%1: Release 19.0.0.0.0 - Production on %2");
const QString LogNotUsable = QStringLiteral("ORA-39002: invalid operation\nORA-39070: Unable to open the log file.");
const QString BadDirectory = QStringLiteral("ORA-39087: directory name %1 is invalid");
const QString PathInName = QStringLiteral("ORA-39088: file name cannot contain a path specification");
const QString OriginalNotOpened = QStringLiteral("%1: failed to open %2 for %3");
const QString MissingLogFolder
    = QStringLiteral("ORA-39002: invalid operation\nORA-39070: Unable to open the log file.\n"
                     "ORA-29283: invalid file operation: nonexistent file or path [29434]\n"
                     "Linux-x86_64 Error: 2: No such file or directory: %1");
const QString MissingDumpFolder = QStringLiteral("ORA-31641: unable to create dump file \"%1\"\n"
                                                 "ORA-27040: file create error, unable to create file\n"
                                                 "Linux-x86_64 Error: 2: No such file or directory: %2");
const QString MissingOriginalFolder = QStringLiteral("%1: failed to open %2 for %3\n"
                                                     "Linux-x86_64 Error: 2: No such file or directory: %4");
const QString DataPumpLogon = QStringLiteral("UDE-%1: operation generated ORACLE error %2\n%3");
const QString OriginalLogon = QStringLiteral("%1: ORACLE error %2 encountered\n%3");
const QString ExportWrite = QStringLiteral("EXP-00002: error in writing to export file %1\n%2");
const QString ImportLogWrite = QStringLiteral("IMP-00021: operating system error - error code (dec %1, hex 0x%2)\n%3");
const QString DumpWrite = QStringLiteral("ORA-39095: Dump file space has been exhausted: Unable to allocate %1 bytes\n"
                                         "ORA-31643: unable to close dump file \"%2\"\n%3");
const QString LogWrite
    = QStringLiteral("ORA-39002: invalid operation\nORA-29285: file write error: log file \"%1\"\n%2");
const QString SqlWrite
    = QStringLiteral("ORA-39002: invalid operation\nORA-29285: file write error: SQL file \"%1\"\n%2");
const QString ExportLogWrite = QStringLiteral("error in writing to log file %1\n%2");
const QString LogNotOpened = QStringLiteral("ORA-39002: invalid operation\nORA-39070: Unable to open the log file.\n"
                                            "ORA-29283: invalid file operation: %1\n%2");
const QString OriginalLogNotOpened = QStringLiteral("%1: failed to open %2 for write\n%3");
const QString ParametersFailed = QStringLiteral("%1: failed to process parameters, type '%2 HELP=Y' for help");
} // namespace pumpjobmsg

QString PumpBadDumpFileLines()
{
    // the server's own wording
    return QStringLiteral("ORA-39001: invalid argument value\nORA-39000: bad dump file specification\n");
}

QString PumpStoppedLine(const QString& jobName)
{
    return QStringLiteral("Job \"%1\" stopped due to fatal error at %2").arg(jobName, PumpNowText());
}

QString PumpNowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
}

QString PumpQualifiedName(const QString& owner, const QString& name)
{
    return QuotedToolName(owner) + u'.' + QuotedToolName(name);
}

namespace {

const char* programName(PumpTool tool)
{
    switch (tool) {
    case PumpTool::Expdp:
        return "EXPDP";
    case PumpTool::Impdp:
        return "IMPDP";
    case PumpTool::Exp:
        return "EXP";
    case PumpTool::Imp:
        return "IMP";
    }
    return "";
}

ToolKeywords keywordsOf(PumpTool tool)
{
    switch (tool) {
    case PumpTool::Expdp:
        return ExpdpKeywords();
    case PumpTool::Impdp:
        return ImpdpKeywords();
    case PumpTool::Exp:
        return ExpKeywords();
    case PumpTool::Imp:
        return ImpKeywords();
    }
    return {};
}

} // namespace

PumpLog::PumpLog(ToolConsole& console, PumpTool tool)
    : m_console(console)
    , m_tool(tool)
{
}

bool PumpLog::open(const QString& path, ToolFilePlace place)
{
    if (m_file.open(path, place))
        return true;
    failure(m_tool == PumpTool::Expdp || m_tool == PumpTool::Impdp
            ? pumpjobmsg::LogNotOpened.arg(path, m_file.errorText())
            : pumpjobmsg::OriginalLogNotOpened.arg(
                m_tool == PumpTool::Exp ? "EXP-00028" : "IMP-00021", path, m_file.errorText()));
    return false;
}

void PumpLog::line(const QString& text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    if (m_file.isOpen() && !(m_file.write(bytes) && m_file.flush()))
        fail();
    m_console.write(text + u'\n');
}

void PumpLog::close()
{
    if (m_file.isOpen() && !m_file.close())
        fail();
}

void PumpLog::failure(const QString& text)
{
    if (m_file.isOpen() && !m_file.failed()) {
        m_file.write((text + u'\n').toUtf8());
        m_file.flush();
    }
    m_console.write(text + u'\n');
}

void PumpLog::fail()
{
    throw PumpWriteFailure { PumpWriteFailureText(m_tool, m_file, PumpFile::Log) };
}

PumpJob::PumpJob(PumpTool tool, ToolConsole& console)
    : m_tool(tool)
    , m_console(console)
    , m_log(console, tool)
    , m_parameters(keywordsOf(tool))
{
}

bool PumpJob::start(const QStringList& arguments, bool& helpShown)
{
    helpShown = false;
    m_console.write(u'\n'
        + pumpjobmsg::Banner.arg(isExport() ? QStringLiteral("Export") : QStringLiteral("Import"), PumpNowText())
        + QStringLiteral("\n\n"));
    const QString program = QString::fromLatin1(programName(m_tool));
    QString error;
    if (!m_parameters.read(arguments, error)) {
        m_console.write(error + u'\n');
        if (original())
            m_console.write(u'\n'
                + pumpjobmsg::ParametersFailed.arg(m_tool == PumpTool::Exp ? "EXP-00019" : "IMP-00022", program)
                + u'\n');
        return false;
    }
    if (m_parameters.flag(QStringLiteral("HELP"), false)) {
        m_console.write(ToolHelpText(program, keywordsOf(m_tool)));
        helpShown = true;
        return false;
    }
    std::optional<ToolLogon> logon = ParseToolLogon(m_parameters.logon());
    if (!logon) {
        m_console.write(QStringLiteral("Username: "));
        QString user;
        m_console.readLine(user);
        logon = ParseToolLogon(user);
    }
    try {
        if (!logon)
            throw DatabaseError(1017, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        CompleteToolLogon(*logon, m_console, QStringLiteral("Password: "));
        m_connection = OpenToolConnection(*logon);
    } catch (const DatabaseError& refused) {
        const QString code = QString::number(refused.code());
        m_console.write(
            (original() ? pumpjobmsg::OriginalLogon.arg(
                 m_tool == PumpTool::Exp ? "EXP-00056" : "IMP-00058", code, refused.message())
                        : pumpjobmsg::DataPumpLogon.arg(code.rightJustified(5, u'0'), code, refused.message()))
            + u'\n');
        return false;
    }
    m_logon = *logon;
    m_console.write(QStringLiteral("Connected to: the embedded database %1\n").arg(m_logon.database));
    return true;
}

bool PumpJob::mayUseDirectory(const QString& directory, const QString& privilege)
{
    if (m_logon.user == u"SYS")
        return true;
    return DictionaryRows(*m_connection,
               QStringLiteral("SELECT COUNT(*) FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = 'SYS' AND TABLE_NAME = :NAME "
                              "AND PRIVILEGE = :PRIVILEGE AND (GRANTEE IN (USER, 'PUBLIC') "
                              "OR GRANTEE IN (SELECT ROLE FROM SESSION_ROLES))"),
               { directory, privilege })
               .value(0)
               .value(0)
        != u"0";
}

bool PumpJob::embedded() const
{
    return platform::db::embedded::ServiceDirectory::isEmbedded(m_logon.database);
}

bool PumpJob::writes(PumpFile file) const
{
    return file != PumpFile::Dump || isExport();
}

void PumpJob::refuseFile(PumpFile file, const QString& path, const QString& reason)
{
    if (original())
        m_log.failure(pumpjobmsg::OriginalNotOpened.arg(
                          m_tool == PumpTool::Exp ? "EXP-00028" : "IMP-00002", path, writes(file) ? "write" : "read")
            + u'\n' + reason);
    else
        m_log.failure((file == PumpFile::Dump ? PumpBadDumpFileLines() : pumpjobmsg::LogNotUsable + u'\n') + reason);
}

QString PumpJob::filePath(const QString& value, const QString& fallbackName, PumpFile file)
{
    QString directory = m_parameters.value(QStringLiteral("DIRECTORY"));
    QString name = value.isEmpty() ? fallbackName : value;
    if (const qsizetype colon = name.indexOf(u':'); colon > 0) {
        directory = name.left(colon);
        name = name.mid(colon + 1);
    }
    // Data Pump's files without a directory and without a folder of their own go to its stock directory.
    if (directory.isEmpty() && !original() && !name.contains(u'/'))
        directory = QStringLiteral("DATA_PUMP_DIR");
    QString path = name;
    if (!directory.isEmpty()) {
        directory = directory.toUpper();
        // A file of a directory lies in its folder: a name may not lead out of it.
        if (name.contains(u'/') || name.contains(QChar(u'\0')) || name == u"." || name == u"..") {
            refuseFile(file, name, pumpjobmsg::PathInName);
            return {};
        }
        const QString privilege = writes(file) ? QStringLiteral("WRITE") : QStringLiteral("READ");
        const QList<QStringList> found = DictionaryRows(*m_connection,
            QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = :NAME"), { directory });
        if (found.isEmpty() || !mayUseDirectory(directory, privilege)) {
            refuseFile(file, directory + u':' + name, pumpjobmsg::BadDirectory.arg(directory));
            return {};
        }
        path = QDir(found[0][0]).filePath(name);
        m_directoryFiles.insert(path);
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return path;
    if (original())
        m_log.failure(pumpjobmsg::MissingOriginalFolder.arg(
            m_tool == PumpTool::Exp ? "EXP-00028" : "IMP-00002", path, writes(file) ? "write" : "read", folder));
    else if (file != PumpFile::Dump)
        m_log.failure(pumpjobmsg::MissingLogFolder.arg(folder));
    else
        m_log.failure(PumpBadDumpFileLines() + pumpjobmsg::MissingDumpFolder.arg(path, folder));
    return {};
}

bool PumpJob::openLog(const QString& fallbackName)
{
    if (m_parameters.flag(QStringLiteral("NOLOGFILE"), false))
        return true;
    const QString path = filePath(m_parameters.value(QStringLiteral("LOGFILE")), fallbackName, PumpFile::Log);
    return !path.isEmpty() && m_log.open(path, placeOf(path));
}

QString PumpWriteFailureText(PumpTool tool, const ToolOutputFile& file, PumpFile kind)
{
    switch (tool) {
    case PumpTool::Exp:
        return (kind == PumpFile::Dump ? pumpjobmsg::ExportWrite : pumpjobmsg::ExportLogWrite)
            .arg(file.path(), file.errorText());
    case PumpTool::Imp:
        return pumpjobmsg::ImportLogWrite.arg(file.errorCode()).arg(file.errorCode(), 0, 16).arg(file.errorText());
    case PumpTool::Expdp:
    case PumpTool::Impdp:
        break;
    }
    switch (kind) {
    case PumpFile::Dump:
        return pumpjobmsg::DumpWrite.arg(file.bufferSize()).arg(file.path(), file.errorText());
    case PumpFile::Sql:
        return pumpjobmsg::SqlWrite.arg(file.path(), file.errorText());
    case PumpFile::Log:
        break;
    }
    return pumpjobmsg::LogWrite.arg(file.path(), file.errorText());
}
