#include "tools/datapump/pumpexport.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/records/compositevalue.h"
#include "tools/datapump/dumpconstructors.h"
#include "tools/datapump/dumpformat.h"
#include "tools/datapump/exportobjects.h"
#include "tools/datapump/pumpjob.h"
#include "tools/datapump/tableconstraints.h"
#include "tools/sqlplus/sqlpluswidth.h"
#include "tools/toolnames.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

using platform::db::DatabaseError;
using platform::db::Query;

namespace pumpexportmsg {
const QString DumpExists
    = QStringLiteral("ORA-31641: unable to create dump file \"%1\"\nORA-27038: created file already exists");
const QString DumpNotCreated = QStringLiteral("ORA-31641: unable to create dump file \"%1\"\n%2");
const QString OriginalNotCreated = QStringLiteral("EXP-00028: failed to open %1 for write\n%2");
const QString AboutUsers = QStringLiteral("About to export specified users ...");
const QString AboutTables = QStringLiteral("About to export specified tables via Conventional Path ...");
const QString AboutFull = QStringLiteral("About to export the entire database ...");
const QString AboutTablespaces = QStringLiteral("About to export selected tablespaces ...");
const QString AboutSchema = QStringLiteral(". about to export %1's tables via Conventional Path ...");
const QString Rows = QStringLiteral(". . exporting table %1 %2 rows exported");
const QString ExportDone = QStringLiteral("Export terminated successfully without warnings.");
const QString ExportWarnings = QStringLiteral("Export terminated successfully with warnings.");
const QString NotAUser = QStringLiteral("EXP-00010: %1 is not a valid username");
const QString SchemaNotFound = QStringLiteral("ORA-39165: Schema %1 was not found.");
const QString NothingSelected = QStringLiteral("ORA-31655: no data or metadata objects selected for job");
const QString OthersRefused = QStringLiteral("EXP-00032: Non-DBAs may not export other users");
const QString OthersRefusedPump = QStringLiteral(
    "ORA-31631: privileges are required\nORA-39109: Unprivileged users may not operate upon other users' schemas");
const QString FullRefused = QStringLiteral("EXP-00023: must be a DBA to do Full Database or Tablespace export");
const QString FullRefusedPump
    = QStringLiteral("ORA-31631: privileges are required\nORA-39161: Full database jobs require privileges");
const QString QueryUnused
    = QStringLiteral("QUERY names the table %1, which this job does not export: its condition was not applied");
} // namespace pumpexportmsg

namespace {

const QString kIsExporter = QStringLiteral(
    "SELECT COUNT(*) FROM SESSION_ROLES WHERE ROLE IN ('DBA', 'EXP_FULL_DATABASE', 'DATAPUMP_EXP_FULL_DATABASE')");

// QUERY= read: "[[schema.]table:]WHERE ...", the table named as TABLES names tables (quoted names keep their letters,
// names of any script), the condition the user's own SQL run with the user's own rights.
struct RowQuery
{
    std::optional<ToolObjectName> table;
    QString condition;
};

RowQuery rowQuery(const ToolParameters& p)
{
    RowQuery query;
    query.condition = p.value(QStringLiteral("QUERY")).trimmed();
    static const QString name = QStringLiteral(R"((?:"(?:[^"]|"")+"|[^\W\d_][\w$#]*))");
    static const QRegularExpression named(QStringLiteral(R"(^(%1(?:\s*\.\s*%1)?)\s*:\s*(.*)$)").arg(name),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DotMatchesEverythingOption);
    // A quoted table name may open the value ("Orders":"WHERE ..."): the value is read as written first.
    for (const QString& text : { p.written(QStringLiteral("QUERY")), query.condition }) {
        const QRegularExpressionMatch m = named.match(text);
        const QList<ToolObjectName> names = m.hasMatch() ? ToolObjectNames(m.captured(1)) : QList<ToolObjectName>();
        if (names.size() == 1) {
            query.table = names.front();
            query.condition = m.captured(2).trimmed();
            break;
        }
    }
    const QString& c = query.condition;
    if (c.size() >= 2 && (c.startsWith(u'"') || c.startsWith(u'\'')) && c.endsWith(c[0]))
        query.condition = c.mid(1, c.size() - 2);
    return query;
}

// The condition on the table's rows; empty for a table another table's QUERY names.
QString rowCondition(const RowQuery& query, const ExportedObject& table)
{
    if (query.table
        && (query.table->name != table.name || (!query.table->owner.isEmpty() && query.table->owner != table.owner)))
        return {};
    return query.condition;
}

QString rowsLine(const QString& table, qint64 rows)
{
    return QStringLiteral(". . exported %1 %2 rows").arg(padToWidth(table, 40)).arg(rows, 7);
}

// One export: what it chose, and the dump it writes.
class PumpExport
{
public:
    explicit PumpExport(PumpJob& job)
        : m_job(job)
        , m_p(job.m_parameters)
    {
    }

    int run(const QStringList& arguments);

private:
    // Chooses the schemas or tables; false after the messages when the job ends here.
    bool choose();
    bool chooseSchemas();
    bool mayExportOthers() const;
    void line(const QString& text)
    {
        m_dump.write((text + u'\n').toUtf8());
        checkDump();
    }
    void checkDump()
    {
        if (m_dump.failed())
            throw PumpWriteFailure { PumpWriteFailureText(m_job.m_tool, m_dump, PumpFile::Dump) };
    }
    void writeObject(const ExportedObject& object, const QString& mode, QString& lastKind);
    qint64 writeRows(const ExportedObject& table);
    bool isTemporary(const ExportedObject& table) const
    {
        return !DictionaryRows(*m_job.m_connection,
            QStringLiteral("SELECT 1 FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND TEMPORARY = 'Y'"),
            { table.owner, table.name })
                    .isEmpty();
    }

    PumpJob& m_job;
    const ToolParameters& m_p;
    ToolOutputFile m_dump;
    QString m_mode = QStringLiteral("SCHEMA");
    QStringList m_schemas;
    QList<QPair<QString, QString>> m_tables;
    QSet<QString> m_excluded;
    bool m_withRows = true;
    RowQuery m_query;
    // Whether a table QUERY names was exported, its condition used.
    bool m_queryUsed = false;
};

bool PumpExport::mayExportOthers() const
{
    return m_job.m_logon.user == u"SYS"
        || DictionaryRows(*m_job.m_connection, kIsExporter, {}).value(0).value(0) != u"0";
}

bool PumpExport::chooseSchemas()
{
    m_schemas = m_p.list(QStringLiteral("SCHEMAS"));
    for (QString& schema : m_schemas)
        schema = schema.toUpper();
    if (m_schemas.isEmpty()) {
        m_schemas.append(m_job.m_logon.user);
        return true;
    }
    const bool others
        = std::any_of(m_schemas.begin(), m_schemas.end(), [this](const QString& s) { return s != m_job.m_logon.user; });
    if (others && !mayExportOthers()) {
        m_job.m_log.failure(m_job.original() ? pumpexportmsg::OthersRefused : pumpexportmsg::OthersRefusedPump);
        return false;
    }
    QStringList found;
    for (const QString& schema : std::as_const(m_schemas)) {
        if (!DictionaryRows(
                *m_job.m_connection, QStringLiteral("SELECT 1 FROM ALL_USERS WHERE USERNAME = :NAME"), { schema })
                 .isEmpty()) {
            found.append(schema);
            continue;
        }
        m_job.m_log.line(
            m_job.original() ? pumpexportmsg::NotAUser.arg(schema) : pumpexportmsg::SchemaNotFound.arg(schema));
        ++m_job.m_errors;
    }
    m_schemas = found;
    if (!m_schemas.isEmpty())
        return true;
    if (!m_job.original()) {
        m_job.m_log.line(pumpexportmsg::NothingSelected);
        ++m_job.m_errors;
    }
    return false;
}

bool PumpExport::choose()
{
    if (m_p.flag(QStringLiteral("FULL"), false)) {
        m_mode = QStringLiteral("FULL");
        if (!mayExportOthers()) {
            m_job.m_log.failure(m_job.original() ? pumpexportmsg::FullRefused : pumpexportmsg::FullRefusedPump);
            return false;
        }
        for (const QStringList& row : DictionaryRows(*m_job.m_connection,
                 QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE ORACLE_MAINTAINED = 'N' ORDER BY USERNAME"), {}))
            m_schemas.append(row[0]);
        return true;
    }
    if (m_p.contains(QStringLiteral("TABLES"))) {
        m_mode = QStringLiteral("TABLE");
        for (const ToolObjectName& table : m_p.names(QStringLiteral("TABLES")))
            m_tables.append({ table.owner.isEmpty() ? m_job.m_logon.user : table.owner, table.name });
        return true;
    }
    if (m_p.contains(QStringLiteral("TABLESPACES"))) {
        m_mode = QStringLiteral("TABLESPACE");
        // A user who may not read the DBA views exports the own tables of the tablespaces.
        const QString inTablespace = QStringLiteral("SELECT OWNER, TABLE_NAME FROM %1 WHERE TABLESPACE_NAME = :NAME "
                                                    "AND TABLE_NAME NOT LIKE 'BIN$%' %2 ORDER BY OWNER, TABLE_NAME");
        for (const QString& tablespace : m_p.list(QStringLiteral("TABLESPACES"))) {
            QList<QStringList> found;
            try {
                found = DictionaryRows(*m_job.m_connection, inTablespace.arg(QStringLiteral("DBA_TABLES"), QString()),
                    { tablespace.toUpper() });
            } catch (const DatabaseError&) {
                found = DictionaryRows(*m_job.m_connection,
                    inTablespace.arg(QStringLiteral("ALL_TABLES"), QStringLiteral("AND OWNER = USER")),
                    { tablespace.toUpper() });
            }
            for (const QStringList& row : found)
                m_tables.append({ row[0], row[1] });
        }
        return true;
    }
    return chooseSchemas();
}

qint64 PumpExport::writeRows(const ExportedObject& table)
{
    // Timestamps are read as the database keeps them, or as its text of them: either holds every digit of the
    // fraction and the zone.
    const bool stored = m_job.embedded();
    QStringList selected;
    QByteArray textLetters;
    for (const QStringList& column : DictionaryRows(*m_job.m_connection,
             QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER "
                            "AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"),
             { table.owner, table.name })) {
        const char letter = dumpformat::TextColumnLetter(column[1]);
        selected.append(dumpformat::SelectedValue(letter, QuotedToolName(column[0]), stored));
        textLetters.append(letter);
    }
    Query q(m_job.m_connection.get());
    q.setUnidirectional(true);
    q.setStoredDates(stored);
    q.setSql(QStringLiteral("SELECT %1 FROM %2 %3")
                 .arg(selected.join(u','), PumpQualifiedName(table.owner, table.name), rowCondition(m_query, table)));
    m_queryUsed = m_queryUsed || (m_query.table && !rowCondition(m_query, table).isEmpty());
    q.open();
    QByteArray letters;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const char letter = i < textLetters.size() ? textLetters[i] : char(0);
        letters += letter != 0 ? letter : dumpformat::ColumnLetter(int(q.field(i).type()));
    }
    line(QStringLiteral("ROWS ") + QString::fromLatin1(letters));
    qint64 count = 0;
    QByteArray row;
    for (; !q.eof(); q.next()) {
        row.truncate(0);
        row.append('|');
        for (int i = 0; i < q.fieldCount(); ++i) {
            if (i > 0)
                row.append('\t');
            const QVariant value = q.field(i).value();
            if (letters[i] == 'O' && !value.isNull())
                dumpformat::AppendField(
                    row, 'S', platform::db::compositeConstructor(q.field(i).info(), value, table.owner));
            else
                dumpformat::AppendField(row, letters[i], value);
        }
        row.append('\n');
        m_dump.write(row);
        checkDump();
        ++count;
    }
    line(QStringLiteral("ENDROWS %1").arg(count));
    return count;
}

void PumpExport::writeObject(const ExportedObject& object, const QString& mode, QString& lastKind)
{
    QStringList statements;
    QStringList comments;
    try {
        statements = ExportedDdl(*m_job.m_connection, object);
        if ((object.kind == u"TABLE" || object.kind == u"VIEW") && !m_excluded.contains(QStringLiteral("COMMENT")))
            comments = CommentDdl(*m_job.m_connection, object);
    } catch (const DatabaseError& error) {
        m_job.m_log.line(error.message());
        ++m_job.m_errors;
        return;
    }
    if (statements.isEmpty())
        return;
    if (object.kind != lastKind && !m_job.original()) {
        m_job.m_log.line(QStringLiteral("Processing object type %1_EXPORT/%2").arg(mode, ObjectPath(object.kind)));
        lastKind = object.kind;
    }
    if (object.kind == u"TABLE")
        line(dumpformat::TableLine(object.name));
    const auto writeDdl = [this, &object](const QString& kind, const QStringList& texts) {
        for (const QString& statement : texts) {
            const QStringList lines = statement.split(u'\n');
            line(dumpformat::DdlLine(kind, object.name, lines.size()));
            for (const QString& text : lines)
                line(text);
        }
    };
    writeDdl(object.kind, statements);
    writeDdl(QStringLiteral("COMMENT"), comments);
    // A temporary table's rows are a session's own: its definition goes alone.
    if (object.kind == u"TABLE" && m_withRows && !isTemporary(object)) {
        const qint64 rows = writeRows(object);
        m_job.m_log.line(m_job.original() ? pumpexportmsg::Rows.arg(padLeftToWidth(object.name, 30)).arg(rows, 10)
                                          : rowsLine(PumpQualifiedName(object.owner, object.name), rows));
    }
}

int PumpExport::run(const QStringList& arguments)
{
    if (!m_job.openLog(QStringLiteral("export.log")))
        return kPumpFailure;
    const QString dumpPath
        = m_job.filePath(m_p.value(QStringLiteral("DUMPFILE")), QStringLiteral("expdat.dmp"), PumpFile::Dump);
    if (dumpPath.isEmpty())
        return kPumpFailure;
    if (QFileInfo::exists(dumpPath) && !m_p.flag(QStringLiteral("REUSE_DUMPFILES"), false)) {
        m_job.m_log.failure(PumpBadDumpFileLines() + pumpexportmsg::DumpExists.arg(dumpPath));
        return kPumpFailure;
    }
    if (!choose())
        return m_job.original() || m_job.m_errors == 0 ? kPumpFailure : kPumpWithErrors;
    const QString jobName = QStringLiteral("%1.SYS_EXPORT_%2_01").arg(m_job.m_logon.user, m_mode);
    m_job.m_jobName = jobName;
    if (m_job.original())
        m_job.m_log.line(m_mode == u"FULL" ? pumpexportmsg::AboutFull
                : m_mode == u"TABLE"       ? pumpexportmsg::AboutTables
                : m_mode == u"TABLESPACE"  ? pumpexportmsg::AboutTablespaces
                                           : pumpexportmsg::AboutUsers);
    else
        m_job.m_log.line(QStringLiteral("Starting \"%1\".\"SYS_EXPORT_%2_01\":  %3@%4 %5")
                             .arg(m_job.m_logon.user, m_mode, m_job.m_logon.user.toLower(), m_job.m_logon.database,
                                 arguments.filter(QRegularExpression(QStringLiteral("="))).join(u' ')));
    if (!m_dump.open(dumpPath, m_job.placeOf(dumpPath))) {
        m_job.m_log.failure(m_job.original()
                ? pumpexportmsg::OriginalNotCreated.arg(dumpPath, m_dump.errorText())
                : PumpBadDumpFileLines() + pumpexportmsg::DumpNotCreated.arg(dumpPath, m_dump.errorText()));
        return kPumpFailure;
    }
    const bool isRegularFile = QFileInfo(dumpPath).isFile();
    try {
        line(dumpformat::Magic + (m_job.original() ? QStringLiteral(" EXP") : QStringLiteral(" EXPDP")));
        line(dumpformat::UserLine(m_job.m_logon.user));
        line(QStringLiteral("R")
            + (m_mode == u"FULL"          ? QStringLiteral("FULL")
                    : m_mode == u"SCHEMA" ? QStringLiteral("USERS")
                                          : QStringLiteral("TABLES")));
        m_withRows = m_p.value(QStringLiteral("CONTENT"), QStringLiteral("ALL")).toUpper() != u"METADATA_ONLY";
        m_query = rowQuery(m_p);
        m_excluded = ExcludedKinds(m_p);
        const ExcludedConstraints constraints = ExcludedConstraints::of(m_excluded);
        if (constraints.any())
            LeaveOutOfTableDdl(*m_job.m_connection, constraints);
        QString currentSchema;
        QString lastKind;
        QList<ExportedObject> objects = ExportedObjects(*m_job.m_connection, m_schemas, m_tables, m_excluded);
        if (m_mode == u"FULL" && !m_excluded.contains(QStringLiteral("SYNONYM")))
            objects += PublicSynonyms(*m_job.m_connection);
        for (const ExportedObject& object : std::as_const(objects)) {
            if (object.owner != currentSchema) {
                line(dumpformat::ConnectLine(object.owner));
                currentSchema = object.owner;
                if (m_job.original() && (m_mode == u"SCHEMA" || m_mode == u"FULL"))
                    m_job.m_log.line(pumpexportmsg::AboutSchema.arg(object.owner));
            }
            writeObject(object, m_mode, lastKind);
        }
        line(QStringLiteral("EXIT"));
        if (m_withRows && m_query.table && !m_queryUsed) {
            const ToolObjectName& named = *m_query.table;
            m_job.m_log.line(pumpexportmsg::QueryUnused.arg(
                named.owner.isEmpty() ? QuotedToolName(named.name) : PumpQualifiedName(named.owner, named.name)));
            ++m_job.m_errors;
        }
        if (!m_dump.close())
            throw PumpWriteFailure { PumpWriteFailureText(m_job.m_tool, m_dump, PumpFile::Dump) };
    } catch (...) {
        // A dump the export could not finish is not left for an import to find.
        m_dump.close();
        if (isRegularFile)
            QFile::remove(dumpPath);
        throw;
    }
    if (m_job.original()) {
        m_job.m_log.line(m_job.m_errors == 0 ? pumpexportmsg::ExportDone : pumpexportmsg::ExportWarnings);
        m_job.m_log.close();
        return m_job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
    }
    m_job.m_log.line(QStringLiteral("Master table \"%1\" successfully loaded/unloaded").arg(jobName));
    m_job.m_log.line(QString(78, u'*'));
    m_job.m_log.line(QStringLiteral("Dump file set for %1 is:").arg(jobName));
    m_job.m_log.line(QStringLiteral("  ") + QFileInfo(dumpPath).absoluteFilePath());
    m_job.m_log.line(m_job.m_errors == 0
            ? QStringLiteral("Job \"%1\" successfully completed at %2").arg(jobName, PumpNowText())
            : QStringLiteral("Job \"%1\" completed with %2 error(s) at %3")
                  .arg(jobName)
                  .arg(m_job.m_errors)
                  .arg(PumpNowText()));
    m_job.m_log.close();
    return m_job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
}

} // namespace

int RunPumpExport(PumpJob& job, const QStringList& arguments)
{
    return PumpExport(job).run(arguments);
}
