#include "tools/datapump/datapump.h"

#include "platform/db/arraydml.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "tools/datapump/dumpformat.h"
#include "tools/datapump/exportobjects.h"
#include "tools/datapump/tableconstraints.h"
#include "tools/toolconsole.h"
#include "tools/toollogon.h"
#include "tools/toolnames.h"
#include "tools/toolparameters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

using platform::db::DatabaseError;
using platform::db::Query;

namespace datapumpmsg {
const QString Banner = QStringLiteral("%1: Release 19.0.0.0.0 - Production on %2");
const QString BadDirectory = QStringLiteral("ORA-39002: invalid operation\nORA-39070: Unable to open the log file.\n"
                                            "ORA-39087: directory name %1 is invalid");
const QString DumpExists
    = QStringLiteral("ORA-39001: invalid argument value\nORA-39000: bad dump file specification\n"
                     "ORA-31641: unable to create dump file \"%1\"\nORA-27038: created file already exists");
const QString DumpMissing
    = QStringLiteral("ORA-39001: invalid argument value\nORA-39000: bad dump file specification\n"
                     "ORA-31640: unable to open dump file \"%1\" for read\n"
                     "ORA-27041: unable to open file\nLinux-x86_64 Error: 2: No such file or directory");
const QString NotADump = QStringLiteral("ORA-39001: invalid argument value\nORA-39000: bad dump file specification\n"
                                        "ORA-39143: dump file \"%1\" may be an original export dump file");
const QString TableExists = QStringLiteral(
    "ORA-39151: Table %1 exists. All dependent metadata and data will be skipped due to table_exists_action of skip");
const QString TableExistsAppend = QStringLiteral(
    "Table %1 exists. Data will be appended to existing table but all dependent metadata will be skipped due to "
    "table_exists_action of append");
const QString ObjectFailed = QStringLiteral("ORA-39083: Object type %1:%2 failed to create with error:\n%3\n\n"
                                            "Failing sql is:\n%4");
const QString RowsFailed
    = QStringLiteral("ORA-31693: Table data object %1 failed to load/unload and is being skipped due to error:\n%2");
} // namespace datapumpmsg

namespace originalexportmsg {
const QString AboutUsers = QStringLiteral("About to export specified users ...");
const QString AboutTables = QStringLiteral("About to export specified tables via Conventional Path ...");
const QString AboutFull = QStringLiteral("About to export the entire database ...");
const QString AboutTablespaces = QStringLiteral("About to export selected tablespaces ...");
const QString AboutSchema = QStringLiteral(". about to export %1's tables via Conventional Path ...");
const QString Rows = QStringLiteral(". . exporting table %1 %2 rows exported");
const QString ExportDone = QStringLiteral("Export terminated successfully without warnings.");
const QString ExportWarnings = QStringLiteral("Export terminated successfully with warnings.");
const QString ExportFailed = QStringLiteral("EXP-00000: Export terminated unsuccessfully");
const QString FileHead = QStringLiteral("Export file created by EXPORT:V19.00.00 via conventional path");
const QString Importing = QStringLiteral(". importing %1's objects into %2");
const QString ImportRows = QStringLiteral(". . importing table %1 %2 rows imported");
const QString Exists
    = QStringLiteral("IMP-00015: following statement failed because the object already exists:\n \"%1\"");
const QString Failed = QStringLiteral("IMP-00017: following statement failed with ORACLE error %1:\n \"%2\"\n%3");
const QString CannotOpen = QStringLiteral("IMP-00002: failed to open %1 for read");
const QString NotADump = QStringLiteral("IMP-00010: not a valid export file, header failed verification");
const QString ImportDone = QStringLiteral("Import terminated successfully without warnings.");
const QString ImportWarnings = QStringLiteral("Import terminated successfully with warnings.");
const QString ImportFailed = QStringLiteral("IMP-00000: Import terminated unsuccessfully");
} // namespace originalexportmsg

namespace {

constexpr int kPumpSuccess = 0;
constexpr int kPumpFailure = 1;
constexpr int kPumpWithErrors = 5;

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
}

QString qualifiedName(const QString& owner, const QString& name)
{
    return QuotedToolName(owner) + u'.' + QuotedToolName(name);
}

class PumpLog
{
public:
    explicit PumpLog(ToolConsole& console)
        : m_console(console)
    {
    }
    bool open(const QString& path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void line(const QString& text)
    {
        m_console.write(text + u'\n');
        if (m_file.isOpen())
            m_file.write((text + u'\n').toUtf8());
    }

private:
    ToolConsole& m_console;
    QFile m_file;
};

// One Data Pump job: the parameters, the session and the folders its files go to.
class PumpJob
{
public:
    PumpJob(const char* tool, ToolConsole& console)
        : m_tool(tool)
        , m_console(console)
        , m_log(console)
    {
    }

    // Reads the parameters and logs on; false (after the messages) when the job cannot start.
    bool start(const QStringList& arguments);
    // The path of a file parameter "[DIRECTORY:]name"; empty after the message when the directory is unknown.
    QString filePath(const QString& value, const QString& fallbackName);

    const char* m_tool;
    ToolConsole& m_console;
    PumpLog m_log;
    ToolParameters m_parameters;
    ToolLogon m_logon;
    std::unique_ptr<platform::db::Connection> m_connection;
    int m_errors = 0;
    // exp and imp: the original tools' lines in place of the Data Pump ones.
    bool m_original = false;
};

bool PumpJob::start(const QStringList& arguments)
{
    m_console.write(u'\n' + datapumpmsg::Banner.arg(QString::fromLatin1(m_tool), nowText()) + QStringLiteral("\n\n"));
    QString error;
    if (!m_parameters.read(arguments, error)) {
        m_console.write(error + u'\n');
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
            throw DatabaseError(1017, QStringLiteral("invalid username/password; logon denied"));
        CompleteToolLogon(*logon, m_console, QStringLiteral("Password: "));
        m_connection = OpenToolConnection(*logon);
    } catch (const DatabaseError& refused) {
        m_console.write(
            QStringLiteral("UDE-01017: operation generated ORACLE error 1017\n") + refused.message() + u'\n');
        return false;
    }
    m_logon = *logon;
    m_console.write(QStringLiteral("Connected to: the embedded database %1\n").arg(m_logon.database));
    return true;
}

QString PumpJob::filePath(const QString& value, const QString& fallbackName)
{
    QString directory = m_parameters.value(QStringLiteral("DIRECTORY"));
    QString name = value.isEmpty() ? fallbackName : value;
    if (const qsizetype colon = name.indexOf(u':'); colon > 0) {
        directory = name.left(colon);
        name = name.mid(colon + 1);
    }
    if (directory.isEmpty())
        return name;
    Query q(m_connection.get());
    q.setSql(QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = :NAME"));
    q.paramByName(QStringLiteral("NAME")).setValue(directory.toUpper());
    q.open();
    if (q.eof()) {
        m_console.write(datapumpmsg::BadDirectory.arg(directory.toUpper()) + u'\n');
        return {};
    }
    return QDir(q.field(0).asString()).filePath(QFileInfo(name).fileName());
}

// Writes a table's rows; returns their number.
qint64 writeRows(
    platform::db::Connection& connection, const ExportedObject& table, const QString& condition, QTextStream& out)
{
    Query q(&connection);
    q.setUnidirectional(true);
    q.setSql(QStringLiteral("SELECT * FROM %1 %2").arg(qualifiedName(table.owner, table.name), condition));
    q.open();
    QString letters;
    for (int i = 0; i < q.fieldCount(); ++i)
        letters += QLatin1Char(dumpformat::ColumnLetter(int(q.field(i).type())));
    out << "ROWS " << letters << '\n';
    qint64 count = 0;
    for (; !q.eof(); q.next()) {
        out << '|';
        for (int i = 0; i < q.fieldCount(); ++i) {
            if (i > 0)
                out << '\t';
            out << dumpformat::EncodeField(letters[i].toLatin1(), q.field(i).value());
        }
        out << '\n';
        ++count;
    }
    out << "ENDROWS " << count << '\n';
    return count;
}

// The condition QUERY= puts on a table's rows: "[[schema.]table:]WHERE ...", the user's own SQL run with the
// user's own rights; empty for a table another table's QUERY names.
QString rowCondition(const ToolParameters& p, const ExportedObject& table)
{
    QString query = p.value(QStringLiteral("QUERY")).trimmed();
    static const QRegularExpression named(QStringLiteral("^([\\w$#.\"]+)\\s*:\\s*(.*)$"));
    if (const QRegularExpressionMatch m = named.match(query); m.hasMatch()) {
        const QStringList parts = m.captured(1).remove(u'"').toUpper().split(u'.');
        if (parts.last() != table.name || (parts.size() > 1 && parts.first() != table.owner))
            return {};
        query = m.captured(2).trimmed();
    }
    if (query.size() >= 2 && (query.startsWith(u'"') || query.startsWith(u'\'')) && query.endsWith(query[0]))
        query = query.mid(1, query.size() - 2);
    return query;
}

// The kinds of objects EXCLUDE= leaves out, in the names the export lists them by.
QSet<QString> excludedKinds(const ToolParameters& p)
{
    QSet<QString> kinds;
    for (const QString& item : p.list(QStringLiteral("EXCLUDE"))) {
        const QString kind = item.section(u':', 0, 0).trimmed().toUpper();
        kinds.insert(kind);
        if (kind == u"GRANT")
            kinds.insert(QStringLiteral("OBJECT_GRANT"));
        if (kind == u"PACKAGE" || kind == u"TYPE") {
            kinds.insert(kind + QStringLiteral("_SPEC"));
            kinds.insert(kind + QStringLiteral("_BODY"));
        }
    }
    return kinds;
}

QString rowsLine(const char* verb, const QString& table, qint64 rows)
{
    return QStringLiteral(". . %1 %2 %3 rows").arg(QString::fromLatin1(verb), table.leftJustified(40)).arg(rows, 7);
}

} // namespace

namespace {

int runExport(PumpJob& job, const QStringList& arguments)
{
    const ToolParameters& p = job.m_parameters;
    try {
        const QString dumpPath = job.filePath(p.value(QStringLiteral("DUMPFILE")), QStringLiteral("expdat.dmp"));
        const QString logPath = p.flag(QStringLiteral("NOLOGFILE"), false)
            ? QStringLiteral("-")
            : job.filePath(p.value(QStringLiteral("LOGFILE")), QStringLiteral("export.log"));
        if (dumpPath.isEmpty() || logPath.isEmpty())
            return kPumpFailure;
        if (logPath != u"-")
            job.m_log.open(logPath);
        if (QFileInfo::exists(dumpPath) && !p.flag(QStringLiteral("REUSE_DUMPFILES"), false)) {
            job.m_log.line(datapumpmsg::DumpExists.arg(dumpPath));
            return kPumpFailure;
        }
        QStringList schemas;
        QList<QPair<QString, QString>> tables;
        QString mode = QStringLiteral("SCHEMA");
        if (p.flag(QStringLiteral("FULL"), false)) {
            mode = QStringLiteral("FULL");
            for (const QStringList& row : DictionaryRows(*job.m_connection,
                     QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE ORACLE_MAINTAINED = 'N' ORDER BY USERNAME"),
                     {}))
                schemas.append(row[0]);
        } else if (p.contains(QStringLiteral("TABLES"))) {
            mode = QStringLiteral("TABLE");
            for (const QString& item : p.list(QStringLiteral("TABLES"))) {
                const qsizetype dot = item.indexOf(u'.');
                tables.append({ dot > 0 ? item.left(dot).toUpper() : job.m_logon.user,
                    (dot > 0 ? item.mid(dot + 1) : item).toUpper() });
            }
        } else if (p.contains(QStringLiteral("TABLESPACES"))) {
            mode = QStringLiteral("TABLESPACE");
            // A user who may not read the DBA views exports the own tables of the tablespaces.
            const QString inTablespace
                = QStringLiteral("SELECT OWNER, TABLE_NAME FROM %1 WHERE TABLESPACE_NAME = :NAME "
                                 "AND TABLE_NAME NOT LIKE 'BIN$%' %2 ORDER BY OWNER, TABLE_NAME");
            for (const QString& tablespace : p.list(QStringLiteral("TABLESPACES"))) {
                QList<QStringList> found;
                try {
                    found = DictionaryRows(*job.m_connection, inTablespace.arg(QStringLiteral("DBA_TABLES"), QString()),
                        { tablespace.toUpper() });
                } catch (const DatabaseError&) {
                    found = DictionaryRows(*job.m_connection,
                        inTablespace.arg(QStringLiteral("ALL_TABLES"), QStringLiteral("AND OWNER = USER")),
                        { tablespace.toUpper() });
                }
                for (const QStringList& row : found)
                    tables.append({ row[0], row[1] });
            }
        } else {
            schemas = p.list(QStringLiteral("SCHEMAS"));
            for (QString& schema : schemas)
                schema = schema.toUpper();
            if (schemas.isEmpty())
                schemas.append(job.m_logon.user);
        }
        const QString jobName = QStringLiteral("%1.SYS_EXPORT_%2_01")
                                    .arg(QuotedToolName(job.m_logon.user), QuotedToolName(mode))
                                    .remove(u'"');
        if (job.m_original)
            job.m_log.line(mode == u"FULL"  ? originalexportmsg::AboutFull
                    : mode == u"TABLE"      ? originalexportmsg::AboutTables
                    : mode == u"TABLESPACE" ? originalexportmsg::AboutTablespaces
                                            : originalexportmsg::AboutUsers);
        else
            job.m_log.line(QStringLiteral("Starting \"%1\".\"SYS_EXPORT_%2_01\":  %3@%4 %5")
                               .arg(job.m_logon.user, mode, job.m_logon.user.toLower(), job.m_logon.database,
                                   arguments.filter(QRegularExpression(QStringLiteral("="))).join(u' ')));
        QFile dump(dumpPath);
        if (!dump.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            job.m_log.line(datapumpmsg::DumpExists.arg(dumpPath));
            return kPumpFailure;
        }
        QTextStream out(&dump);
        out.setEncoding(QStringConverter::Utf8);
        out << dumpformat::Magic << (job.m_original ? " EXP" : " EXPDP") << "\nD" << job.m_logon.user << "\nR"
            << (mode == u"FULL"            ? "FULL"
                       : mode == u"SCHEMA" ? "USERS"
                                           : "TABLES")
            << '\n';
        const QString content = p.value(QStringLiteral("CONTENT"), QStringLiteral("ALL")).toUpper();
        const bool withRows = content != u"METADATA_ONLY";
        QString currentSchema;
        QString lastKind;
        const QSet<QString> excluded = excludedKinds(p);
        const ExcludedConstraints constraints = ExcludedConstraints::of(excluded);
        if (constraints.any())
            LeaveOutOfTableDdl(*job.m_connection, constraints);
        for (const ExportedObject& object : ExportedObjects(*job.m_connection, schemas, tables, excluded)) {
            if (object.owner != currentSchema) {
                out << "CONNECT " << object.owner << '\n';
                currentSchema = object.owner;
                if (job.m_original && mode == u"SCHEMA")
                    job.m_log.line(originalexportmsg::AboutSchema.arg(object.owner));
            }
            QStringList statements;
            try {
                statements = ExportedDdl(*job.m_connection, object);
            } catch (const DatabaseError& error) {
                job.m_log.line(error.message());
                ++job.m_errors;
                continue;
            }
            if (statements.isEmpty())
                continue;
            if (object.kind != lastKind && !job.m_original) {
                job.m_log.line(
                    QStringLiteral("Processing object type %1_EXPORT/%2").arg(mode, ObjectPath(object.kind)));
                lastKind = object.kind;
            }
            if (object.kind == u"TABLE")
                out << "TABLE " << QuotedToolName(object.name) << '\n';
            for (const QString& statement : statements) {
                const QStringList lines = statement.split(u'\n');
                out << "DDL " << object.kind << ' ' << QuotedToolName(object.name) << ' ' << lines.size() << '\n';
                for (const QString& line : lines)
                    out << line << '\n';
            }
            if (object.kind == u"TABLE" && withRows) {
                const qint64 rows = writeRows(*job.m_connection, object, rowCondition(p, object), out);
                job.m_log.line(job.m_original
                        ? originalexportmsg::Rows.arg(object.name.rightJustified(30)).arg(rows, 10)
                        : rowsLine("exported", qualifiedName(object.owner, object.name), rows));
            }
        }
        out << "EXIT\n";
        out.flush();
        dump.close();
        if (job.m_original) {
            job.m_log.line(job.m_errors == 0 ? originalexportmsg::ExportDone : originalexportmsg::ExportWarnings);
            return job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
        }
        job.m_log.line(QStringLiteral("Master table \"%1\" successfully loaded/unloaded").arg(jobName));
        job.m_log.line(QString(78, u'*'));
        job.m_log.line(QStringLiteral("Dump file set for %1 is:").arg(jobName));
        job.m_log.line(QStringLiteral("  ") + QFileInfo(dumpPath).absoluteFilePath());
        job.m_log.line(job.m_errors == 0
                ? QStringLiteral("Job \"%1\" successfully completed at %2").arg(jobName, nowText())
                : QStringLiteral("Job \"%1\" completed with %2 error(s) at %3")
                      .arg(jobName)
                      .arg(job.m_errors)
                      .arg(nowText()));
    } catch (const DatabaseError& error) {
        job.m_log.line(error.message());
        return kPumpFailure;
    }
    return job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
}

// Reads a dump file and imports it, or writes its DDL to the SQL file.
class PumpImport
{
public:
    PumpImport(PumpJob& job, QTextStream& dump, QTextStream* sqlFile)
        : m_job(job)
        , m_dump(dump)
        , m_sqlFile(sqlFile)
    {
        for (const QString& pair : job.m_parameters.list(QStringLiteral("REMAP_SCHEMA"))) {
            const qsizetype colon = pair.indexOf(u':');
            if (colon > 0)
                m_remap.insert(pair.left(colon).trimmed().toUpper(), pair.mid(colon + 1).trimmed().toUpper());
        }
        m_action = job.m_parameters.value(QStringLiteral("TABLE_EXISTS_ACTION"), QStringLiteral("SKIP")).toUpper();
        const QString content = job.m_parameters.value(QStringLiteral("CONTENT"), QStringLiteral("ALL")).toUpper();
        m_withRows = content != u"METADATA_ONLY";
        m_withDdl = content != u"DATA_ONLY";
        for (const QString& item : job.m_parameters.list(QStringLiteral("TABLES")))
            m_onlyTables.append(item.section(u'.', -1).toUpper());
        m_excluded = excludedKinds(job.m_parameters);
        m_constraints = ExcludedConstraints::of(m_excluded);
    }

    void run();

private:
    QString target(const QString& schema) const { return m_remap.value(schema, schema); }
    QString remapped(QString ddl) const;
    bool tableExists(const QString& owner, const QString& name);
    void createObject(const QString& kind, const QString& name, const QString& ddl);
    void loadRows(const QString& letters);
    void skipRows();
    // The schema's objects are created as its own: names their DDL leaves unqualified are read in it.
    void enterSchema();

    PumpJob& m_job;
    QTextStream& m_dump;
    QTextStream* m_sqlFile;
    QMap<QString, QString> m_remap;
    QString m_action;
    bool m_withRows = true;
    bool m_withDdl = true;
    QStringList m_onlyTables;
    QSet<QString> m_excluded;
    ExcludedConstraints m_constraints;
    QString m_schema;
    QString m_table;
    bool m_tableUsable = false;
};

QString PumpImport::remapped(QString ddl) const
{
    for (auto it = m_remap.constBegin(); it != m_remap.constEnd(); ++it)
        ddl.replace(QuotedToolName(it.key()) + u'.', QuotedToolName(it.value()) + u'.');
    return ddl;
}

bool PumpImport::tableExists(const QString& owner, const QString& name)
{
    return !DictionaryRows(*m_job.m_connection,
        QStringLiteral("SELECT 1 FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"), { owner, name })
                .isEmpty();
}

void PumpImport::createObject(const QString& kind, const QString& name, const QString& ddl)
{
    const QString owner = target(m_schema);
    const QString text = remapped(kind == u"TABLE" ? TableDdlWithout(ddl, m_constraints) : ddl);
    if (m_sqlFile) {
        *m_sqlFile << "-- new object type path: SCHEMA_EXPORT/" << ObjectPath(kind) << '\n'
                   << text << (IsCodeKind(kind) ? "\n/\n" : " ;\n");
        return;
    }
    const QString table = qualifiedName(owner, name);
    if (kind == u"TABLE" && tableExists(owner, name)) {
        if (m_action == u"SKIP") {
            m_job.m_log.line(m_job.m_original ? originalexportmsg::Exists.arg(text.section(u'\n', 0, 0))
                                              : datapumpmsg::TableExists.arg(table));
            ++m_job.m_errors;
            m_tableUsable = false;
            return;
        }
        if (m_action == u"APPEND" && !m_job.m_original)
            m_job.m_log.line(datapumpmsg::TableExistsAppend.arg(table));
        Query q(m_job.m_connection.get());
        if (m_action == u"TRUNCATE") {
            q.setSql(QStringLiteral("TRUNCATE TABLE %1").arg(table));
            q.execSql();
        } else if (m_action == u"REPLACE") {
            q.setSql(QStringLiteral("DROP TABLE %1 CASCADE CONSTRAINTS PURGE").arg(table));
            q.execSql();
            q.setSql(text);
            q.execSql();
        }
        m_tableUsable = true;
        return;
    }
    if (!m_withDdl) {
        m_tableUsable = kind == u"TABLE" && tableExists(owner, name);
        return;
    }
    try {
        Query q(m_job.m_connection.get());
        q.setSql(text);
        q.execSql();
        m_tableUsable = kind == u"TABLE";
    } catch (const DatabaseError& error) {
        m_job.m_log.line(m_job.m_original
                ? originalexportmsg::Failed.arg(error.code()).arg(text.section(u'\n', 0, 0), error.message())
                : datapumpmsg::ObjectFailed.arg(kind, qualifiedName(owner, name), error.message(), text));
        ++m_job.m_errors;
        m_tableUsable = false;
    }
}

void PumpImport::skipRows()
{
    QString line;
    while (m_dump.readLineInto(&line) && !line.startsWith(QStringLiteral("ENDROWS"))) { }
}

void PumpImport::loadRows(const QString& letters)
{
    const QString table = qualifiedName(target(m_schema), m_table);
    if (!m_tableUsable || !m_withRows || m_sqlFile) {
        skipRows();
        return;
    }
    const auto columns = DictionaryRows(*m_job.m_connection,
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                       "ORDER BY COLUMN_ID"),
        { target(m_schema), m_table });
    QStringList names;
    QStringList binds;
    for (int i = 0; i < columns.size() && i < letters.size(); ++i) {
        names.append(QuotedToolName(columns[i][0]));
        binds.append(QStringLiteral(":C%1").arg(i + 1));
    }
    platform::db::ArrayDml insert(*m_job.m_connection,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), binds.join(u',')));
    // A table's rows go in as one transaction, in bind arrays of this many rows; the first failed row undoes them.
    constexpr qsizetype kBindArrayRows = 2000;
    const auto insertBatch = [&insert] {
        const platform::db::ArrayResult result = insert.run();
        if (!result.errors.empty())
            throw DatabaseError(result.errors.front().code, result.errors.front().message);
    };
    qint64 count = 0;
    QString line;
    try {
        while (m_dump.readLineInto(&line) && line.startsWith(u'|')) {
            const QStringList fields = dumpformat::SplitRow(line.mid(1));
            std::vector<QVariant> values;
            values.reserve(size_t(binds.size()));
            for (int i = 0; i < binds.size(); ++i)
                values.push_back(dumpformat::DecodeField(letters[i].toLatin1(), fields.value(i)));
            insert.addRow(std::move(values));
            ++count;
            if (insert.pending() >= kBindArrayRows)
                insertBatch();
        }
        insertBatch();
        m_job.m_connection->commit();
        m_job.m_log.line(m_job.m_original
                ? originalexportmsg::ImportRows.arg(QuotedToolName(m_table).rightJustified(30)).arg(count, 10)
                : rowsLine("imported", table, count));
    } catch (const DatabaseError& error) {
        m_job.m_connection->rollback();
        m_job.m_log.line(datapumpmsg::RowsFailed.arg(table, error.message()));
        ++m_job.m_errors;
        if (!line.startsWith(QStringLiteral("ENDROWS")))
            skipRows();
    }
}

void PumpImport::enterSchema()
{
    try {
        Query q(m_job.m_connection.get());
        q.setSql(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = %1").arg(QuotedToolName(target(m_schema))));
        q.execSql();
    } catch (const DatabaseError&) {
        // A schema that does not exist: each of its objects reports the error when it is created.
    }
}

void PumpImport::run()
{
    static const QRegularExpression ddlHead(QStringLiteral("^DDL (\\w+) \"((?:[^\"]|\"\")*)\" (\\d+)$"));
    QString line;
    QString lastKind;
    while (m_dump.readLineInto(&line)) {
        if (line.startsWith(QStringLiteral("CONNECT "))) {
            m_schema = line.mid(8).trimmed();
            if (m_sqlFile) {
                *m_sqlFile << "-- CONNECT " << target(m_schema) << '\n';
                continue;
            }
            if (m_job.m_original)
                m_job.m_log.line(originalexportmsg::Importing.arg(m_schema, target(m_schema)));
            enterSchema();
        } else if (const QRegularExpressionMatch m = ddlHead.match(line); m.hasMatch()) {
            const QString kind = m.captured(1);
            const QString name = m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            QStringList ddl;
            for (int i = m.captured(3).toInt(); i > 0 && m_dump.readLineInto(&line); --i)
                ddl.append(line);
            if ((!m_onlyTables.isEmpty() && (kind != u"TABLE" || !m_onlyTables.contains(name)))
                || m_excluded.contains(kind)) {
                m_tableUsable = false;
                continue;
            }
            if (kind != lastKind && !m_sqlFile && !m_job.m_original) {
                m_job.m_log.line(QStringLiteral("Processing object type SCHEMA_EXPORT/%1").arg(ObjectPath(kind)));
                lastKind = kind;
            }
            m_table = name;
            createObject(kind, name, ddl.join(u'\n'));
        } else if (line.startsWith(QStringLiteral("ROWS "))) {
            loadRows(line.mid(5).trimmed());
        }
    }
}

int runImport(PumpJob& job, const QStringList& arguments)
{
    const ToolParameters& p = job.m_parameters;
    try {
        const QString dumpPath = job.filePath(p.value(QStringLiteral("DUMPFILE")), QStringLiteral("expdat.dmp"));
        const QString logPath = p.flag(QStringLiteral("NOLOGFILE"), false)
            ? QStringLiteral("-")
            : job.filePath(p.value(QStringLiteral("LOGFILE")), QStringLiteral("import.log"));
        const QString sqlPath = p.contains(QStringLiteral("SQLFILE"))
            ? job.filePath(p.value(QStringLiteral("SQLFILE")), {})
            : QStringLiteral("-");
        if (dumpPath.isEmpty() || logPath.isEmpty() || sqlPath.isEmpty())
            return kPumpFailure;
        if (logPath != u"-")
            job.m_log.open(logPath);
        QFile dump(dumpPath);
        if (!dump.open(QIODevice::ReadOnly)) {
            job.m_log.line(
                job.m_original ? originalexportmsg::CannotOpen.arg(dumpPath) : datapumpmsg::DumpMissing.arg(dumpPath));
            return kPumpFailure;
        }
        QTextStream in(&dump);
        in.setEncoding(QStringConverter::Utf8);
        if (!in.readLine().startsWith(dumpformat::Magic)) {
            job.m_log.line(job.m_original ? originalexportmsg::NotADump : datapumpmsg::NotADump.arg(dumpPath));
            return kPumpFailure;
        }
        const QString mode = sqlPath != u"-" ? QStringLiteral("SQL_FILE_FULL") : QStringLiteral("FULL");
        const QString jobName = QStringLiteral("%1.SYS_IMPORT_%2_01").arg(job.m_logon.user, mode);
        if (job.m_original)
            job.m_log.line(originalexportmsg::FileHead);
        else
            job.m_log.line(QStringLiteral("Master table \"%1\" successfully loaded/unloaded").arg(jobName));
        if (!job.m_original)
            job.m_log.line(QStringLiteral("Starting \"%1\".\"SYS_IMPORT_%2_01\":  %3@%4 %5")
                               .arg(job.m_logon.user, mode, job.m_logon.user.toLower(), job.m_logon.database,
                                   arguments.filter(QRegularExpression(QStringLiteral("="))).join(u' ')));
        std::unique_ptr<QFile> sqlFile;
        std::unique_ptr<QTextStream> sqlOut;
        if (sqlPath != u"-") {
            sqlFile = std::make_unique<QFile>(sqlPath);
            if (!sqlFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                job.m_log.line(datapumpmsg::DumpMissing.arg(sqlPath));
                return kPumpFailure;
            }
            sqlOut = std::make_unique<QTextStream>(sqlFile.get());
            sqlOut->setEncoding(QStringConverter::Utf8);
        }
        PumpImport import(job, in, sqlOut.get());
        import.run();
        if (sqlOut)
            sqlOut->flush();
        if (job.m_original) {
            job.m_log.line(job.m_errors == 0 ? originalexportmsg::ImportDone : originalexportmsg::ImportWarnings);
            return job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
        }
        job.m_log.line(job.m_errors == 0
                ? QStringLiteral("Job \"%1\" successfully completed at %2").arg(jobName, nowText())
                : QStringLiteral("Job \"%1\" completed with %2 error(s) at %3")
                      .arg(jobName)
                      .arg(job.m_errors)
                      .arg(nowText()));
    } catch (const DatabaseError& error) {
        job.m_log.line(error.message());
        return kPumpFailure;
    }
    return job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
}

// The original tools' parameters as the Data Pump job takes them: GRANTS, INDEXES, TRIGGERS and CONSTRAINTS set to N
// exclude those objects. BUFFER, RECORDLENGTH, COMPRESS, CONSISTENT, STATISTICS, INCTYPE and RECORD tune the original
// tools' own machinery: every export reads consistently.
void translateOriginalParameters(ToolParameters& p, bool import)
{
    auto move = [&p](const char* from, const char* to) {
        if (p.contains(QString::fromLatin1(from))) {
            p.setValue(QString::fromLatin1(to), p.value(QString::fromLatin1(from)));
            p.remove(QString::fromLatin1(from));
        }
    };
    move("FILE", "DUMPFILE");
    move("LOG", "LOGFILE");
    move("OWNER", "SCHEMAS");
    move("INDEXFILE", "SQLFILE");
    if (!p.flag(QStringLiteral("ROWS"), true))
        p.setValue(QStringLiteral("CONTENT"), QStringLiteral("METADATA_ONLY"));
    const std::pair<const char*, const char*> objectSwitches[]
        = { { "GRANTS", "GRANT" }, { "INDEXES", "INDEX" }, { "TRIGGERS", "TRIGGER" }, { "CONSTRAINTS", "CONSTRAINT" } };
    for (const auto& [parameter, kind] : objectSwitches) {
        if (!p.flag(QString::fromLatin1(parameter), true))
            p.setValue(QStringLiteral("EXCLUDE"), QString::fromLatin1(kind));
    }
    if (import) {
        p.setValue(QStringLiteral("TABLE_EXISTS_ACTION"),
            p.flag(QStringLiteral("IGNORE"), false) ? QStringLiteral("APPEND") : QStringLiteral("SKIP"));
        p.remove(QStringLiteral("FULL"));
        const QStringList from = p.list(QStringLiteral("FROMUSER"));
        const QStringList to = p.list(QStringLiteral("TOUSER"));
        QStringList pairs;
        for (int i = 0; i < from.size(); ++i)
            pairs.append(from[i].toUpper() + u':' + to.value(i, from[i]).toUpper());
        if (!pairs.isEmpty())
            p.setValue(QStringLiteral("REMAP_SCHEMA"), u'(' + pairs.join(u',') + u')');
    } else {
        p.setValue(QStringLiteral("REUSE_DUMPFILES"), QStringLiteral("Y"));
    }
    if (!p.contains(QStringLiteral("LOGFILE")))
        p.setValue(QStringLiteral("NOLOGFILE"), QStringLiteral("Y"));
}

} // namespace

int RunExpdp(const QStringList& arguments, ToolConsole& console)
{
    PumpJob job("Export", console);
    if (!job.start(arguments))
        return kPumpFailure;
    return runExport(job, arguments);
}

int RunImpdp(const QStringList& arguments, ToolConsole& console)
{
    PumpJob job("Import", console);
    if (!job.start(arguments))
        return kPumpFailure;
    return runImport(job, arguments);
}

int RunExp(const QStringList& arguments, ToolConsole& console)
{
    PumpJob job("Export", console);
    job.m_original = true;
    bool started = job.start(arguments);
    if (started)
        translateOriginalParameters(job.m_parameters, false);
    const int result = started ? runExport(job, arguments) : kPumpFailure;
    if (result == kPumpFailure)
        console.write(originalexportmsg::ExportFailed + u'\n');
    return result;
}

int RunImp(const QStringList& arguments, ToolConsole& console)
{
    PumpJob job("Import", console);
    job.m_original = true;
    bool started = job.start(arguments);
    if (started)
        translateOriginalParameters(job.m_parameters, true);
    const int result = started ? runImport(job, arguments) : kPumpFailure;
    if (result == kPumpFailure)
        console.write(originalexportmsg::ImportFailed + u'\n');
    return result;
}
