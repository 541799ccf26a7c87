#include "tools/datapump/pumpimport.h"

#include "platform/db/arraydml.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/oracodes.h"
#include "platform/db/query.h"
#include "tools/datapump/dumpconstructors.h"
#include "tools/datapump/dumpformat.h"
#include "tools/datapump/dumpreader.h"
#include "tools/datapump/dumpstatements.h"
#include "tools/datapump/exportobjects.h"
#include "tools/datapump/importtargets.h"
#include "tools/datapump/pumpjob.h"
#include "tools/datapump/tableconstraints.h"
#include "tools/sqlplus/sqlpluswidth.h"
#include "tools/toolfileopen.h"
#include "tools/toolnames.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <fcntl.h>

using platform::db::DatabaseError;
using platform::db::Query;

namespace pumpimportmsg {
const QString DumpMissing
    = QStringLiteral("ORA-31640: unable to open dump file \"%1\" for read\nORA-27041: unable to open file\n%2");
const QString NotADump = QStringLiteral("ORA-39143: dump file \"%1\" may be an original export dump file");
const QString SqlFileNotCreated = QStringLiteral("ORA-39001: invalid argument value\nORA-31641: unable to create "
                                                 "dump file \"%1\"\n%2");
const QString TableExists = QStringLiteral(
    "ORA-39151: Table %1 exists. All dependent metadata and data will be skipped due to table_exists_action of skip");
const QString TableExistsAppend = QStringLiteral("ORA-39152: Table %1 exists. Data will be appended to existing table "
                                                 "but all dependent metadata will be skipped due to "
                                                 "table_exists_action of append");
const QString ObjectFailed = QStringLiteral("ORA-39083: Object type %1:%2 failed to create with error:\n%3\n\n"
                                            "Failing sql is:\n%4");
const QString RowsFailed = QStringLiteral("ORA-31693: Table data object %1 failed to load/unload and is being skipped "
                                          "due to error:\nORA-02354: error in exporting/importing data\n"
                                          "line %2 of the dump file: %3");
const QString Damaged = QStringLiteral("ORA-39059: dump file set is incomplete\n"
                                       "ORA-31619: invalid dump file \"%1\": line %2: %3");
const QString NotEmptied
    = QStringLiteral("ORA-39120: Table %1 can't be truncated, data will be skipped. Failing error is:\n%2");
const QString TableStays = QStringLiteral(". . table %1 was created by this import and stays, without the dump's rows");
const QString TableDropped
    = QStringLiteral(". . table %1 was created by this import and is dropped again: its rows could not be read");
const QString TableNotInDump = QStringLiteral("IMP-00033: Warning: Table %1 not found in export file");
const QString ObjectNotInDump
    = QStringLiteral("ORA-39166: Object %1 was not found or could not be exported or imported.");
const QString FileHead = QStringLiteral("Export file created by EXPORT:V19.00.00 via conventional path");
const QString Importing = QStringLiteral(". importing %1's objects into %2");
const QString ImportRows = QStringLiteral(". . importing table %1 %2 rows imported");
const QString Exists
    = QStringLiteral("IMP-00015: following statement failed because the object already exists:\n \"%1\"");
const QString Failed = QStringLiteral("IMP-00017: following statement failed with ORACLE error %1:\n \"%2\"\n%3");
const QString RowRejected = QStringLiteral("IMP-00019: row rejected due to ORACLE error %1\n"
                                           "IMP-00003: ORACLE error %1 encountered\n%2\nline %3 of the dump file");
const QString CannotOpen = QStringLiteral("IMP-00002: failed to open %1 for read\n%2");
const QString OriginalNotADump = QStringLiteral("IMP-00010: not a valid export file, header failed verification");
const QString OriginalDamaged = QStringLiteral("IMP-00009: abnormal end of export file\n"
                                               "line %2 of %1: %3");
const QString ImportDone = QStringLiteral("Import terminated successfully without warnings.");
const QString ImportWarnings = QStringLiteral("Import terminated successfully with warnings.");
const QString NotALine = QStringLiteral("not a line of a dump file");
const QString NotARow = QStringLiteral("a row line was awaited");
const QString FieldCount = QStringLiteral("the row has %1 fields where its table has %2 columns");
const QString BadEscape = QStringLiteral("the row holds a malformed escape");
const QString BadField = QStringLiteral("field %1 is not a value of its column's type");
const QString RowCount = QStringLiteral("ENDROWS counts %1 rows where %2 came");
const QString LinesAfterExit = QStringLiteral("lines follow the EXIT line");
const QString NotAUser = QStringLiteral("the second line does not name the exporting user");
const QString NotAMode = QStringLiteral("the third line does not name the export mode");
const QString TheEndRows = QStringLiteral("the ENDROWS line of the rows");
const QString TheDdl = QStringLiteral("the end of the DDL");
const QString TheExit = QStringLiteral("its EXIT line");
const QString MaintainedTarget = QStringLiteral("%1 names a schema the database maintains: no import writes there");
const QString MaintainedTargetPump = QStringLiteral("ORA-39001: invalid argument value\nORA-39013: %1");
const QString MaintainedTargetOriginal = QStringLiteral("IMP-00013: %1");
const QString MaintainedSkipped
    = QStringLiteral("%1: the objects of %2, a schema the database maintains, are skipped (line %3 of the dump file)");
const QString TriggerSkipped = QStringLiteral("%1: trigger %2 fires on %3, outside its schema: only a full import "
                                              "creates it; skipped (line %4 of the dump file)");
} // namespace pumpimportmsg

QString RemappedTriggerTable(const QString& ddl, const QString& source, const QString& target)
{
    // Names unquoted are letters of any script, then letters, digits, "_", "$" and "#".
    static const QString name = QStringLiteral(R"((?:"(?:[^"]|"")+"|[^\W\d_][\w$#]*))");
    constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*CREATE\s+(?:OR\s+REPLACE\s+)?(?:EDITIONABLE\s+)?TRIGGER\s+%1(?:\s*\.\s*%1)?)").arg(name),
        options);
    static const QRegularExpression on(QStringLiteral(R"((?<![\w$#])ON\s+(?:(%1)\s*\.\s*)?(%1))").arg(name), options);
    const QRegularExpressionMatch h = head.match(ddl);
    const QRegularExpressionMatch m = on.match(ddl, h.hasMatch() ? h.capturedEnd() : 0);
    if (!m.hasMatch())
        return ddl;
    const auto plain = [](const QString& part) {
        return part.startsWith(u'"')
            ? part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
            : part.toUpper();
    };
    const QString schema = m.captured(1);
    const QString table = plain(m.captured(2));
    if (schema.isEmpty() && (table == u"DATABASE" || table == u"SCHEMA"))
        return ddl;
    if (!schema.isEmpty() && plain(schema) != source)
        return ddl;
    const qsizetype from = schema.isEmpty() ? m.capturedStart(2) : m.capturedStart(1);
    return ddl.left(from) + QuotedToolName(target) + u'.' + QuotedToolName(table) + ddl.mid(m.capturedEnd(2));
}

namespace {

const QString kAlwaysIdentity = QStringLiteral(" GENERATED ALWAYS AS IDENTITY");

// The columns a table's DDL makes GENERATED ALWAYS identities, with the DDL that makes them BY DEFAULT: the rows go
// in with the values they had, and the columns become ALWAYS again after them.
QStringList alwaysIdentityColumns(QString& ddl)
{
    static const QRegularExpression column(QStringLiteral(R"x(("(?:[^"\n]|"")+")[^"\n]*$)x"));
    QStringList columns;
    for (qsizetype at = ddl.indexOf(kAlwaysIdentity); at >= 0; at = ddl.indexOf(kAlwaysIdentity, at)) {
        const qsizetype lineStart = ddl.lastIndexOf(u'\n', at) + 1;
        const QRegularExpressionMatch m = column.match(ddl.mid(lineStart, at - lineStart));
        if (m.hasMatch())
            columns.append(m.captured(1));
        ddl.replace(at, kAlwaysIdentity.size(), QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY"));
        ++at;
    }
    return columns;
}

// A row the database refused: its line in the dump and the error.
struct RowFailure
{
    qint64 line;
    DatabaseError error;
};

// Reads a dump file and imports it, writes its DDL to the SQL file or lists it.
class PumpImport
{
public:
    PumpImport(PumpJob& job, DumpReader& dump, ToolOutputFile* sqlFile, bool show, bool fullExport);

    void run();
    // The tables TABLES names that the dump does not hold, each with its warning.
    void reportTablesNotFound();

private:
    QString target(const QString& schema) const { return m_remap.value(schema, schema); }
    QString remapped(const QString& kind, QString ddl) const;
    bool tableExists(const QString& owner, const QString& name);
    // Whether TABLES lists the table of the current schema (noting it as found); true when there is no list.
    bool isListed(const QString& table);
    // The table a block goes with: a table's own, its comments' and grants', an index's or trigger's table; empty for
    // other objects.
    static QString tableOf(const DumpBlock& block, const QString& statement);
    void createObject(const QString& kind, const QString& name, const QString& ddl);
    void writeSql(const QString& text);
    void loadRows(const QString& letters);
    // The constructor of an object or collection field, its names checked to be types; none for another text.
    std::optional<ConstructorCall> readConstructor(QByteArrayView field, qsizetype column);
    QHash<QString, bool> m_knownTypes;
    // Reads the rows up to their ENDROWS line, checking their form; returns their number.
    qint64 skipRows(qint64 counted);
    void endRows(qint64 counted);
    // The schema's objects are created as its own: names their DDL leaves unqualified are read in it.
    void enterSchema();
    void log(const QString& text) { m_job.m_log.line(text); }
    // A warning of the import: the run ends "with warnings".
    void warn(const QString& text);
    // Whether the block is left out with a warning: a trigger reaching outside its schema in any but a full import.
    bool skipsTrigger(const DumpBlock& block, const QString& ddl, qint64 line);

    PumpJob& m_job;
    DumpReader& m_dump;
    ToolOutputFile* m_sqlFile;
    bool m_show;
    bool m_fullExport;
    // An import of the whole dump: no schemas, tables or remapping chosen.
    bool m_fullImport = true;
    MaintainedSchemas m_maintained;
    // The current schema is one the database maintains: its blocks are checked, never run.
    bool m_schemaSkipped = false;
    QMap<QString, QString> m_remap;
    QString m_action;
    bool m_withRows = true;
    bool m_withDdl = true;
    QList<ToolObjectName> m_onlyTables;
    QList<ToolObjectName> m_tablesFound;
    // The schemas of the dump SCHEMAS (FROMUSER) chooses; every schema when empty.
    QStringList m_onlySchemas;
    bool m_schemaChosen = true;
    QSet<QString> m_kindsShown; // the object kinds whose "Processing object type" line is out
    QSet<QString> m_excluded;
    ExcludedConstraints m_constraints;
    QString m_schema;
    QString m_table;
    bool m_tableUsable = false;
    // Whether this import created the table, so that its comments are its own to set.
    bool m_tableCreated = false;
    // The foreign keys of the tables created, added once every table of the import exists.
    struct ForeignKey
    {
        QString owner;
        QString table;
        QString item;
    };
    QList<ForeignKey> m_foreignKeys;
    void addForeignKeys();
    // The identity columns of the tables created that are GENERATED ALWAYS once their rows are in.
    struct AlwaysIdentities
    {
        QString owner;
        QString table;
        QStringList columns;
    };
    QList<AlwaysIdentities> m_alwaysIdentities;
    void restoreIdentities();
    void dropCreatedTable();
};

PumpImport::PumpImport(PumpJob& job, DumpReader& dump, ToolOutputFile* sqlFile, bool show, bool fullExport)
    : m_job(job)
    , m_dump(dump)
    , m_sqlFile(sqlFile)
    , m_show(show)
    , m_fullExport(fullExport)
    , m_maintained(*job.m_connection)
{
    const ToolParameters& p = job.m_parameters;
    for (const char* choice : { "SCHEMAS", "TABLES", "FROMUSER", "TOUSER", "REMAP_SCHEMA" })
        m_fullImport = m_fullImport && !p.contains(QString::fromLatin1(choice));
    for (const QString& pair : p.list(QStringLiteral("REMAP_SCHEMA"))) {
        const qsizetype colon = pair.indexOf(u':');
        if (colon > 0)
            m_remap.insert(pair.left(colon).trimmed().toUpper(), pair.mid(colon + 1).trimmed().toUpper());
    }
    const QString content = p.value(QStringLiteral("CONTENT"), QStringLiteral("ALL")).toUpper();
    // Rows alone go into the tables there are.
    m_action = p.value(QStringLiteral("TABLE_EXISTS_ACTION"),
                    content == u"DATA_ONLY" ? QStringLiteral("APPEND") : QStringLiteral("SKIP"))
                   .toUpper();
    m_withRows = content != u"METADATA_ONLY";
    m_withDdl = content != u"DATA_ONLY";
    m_onlyTables = p.names(QStringLiteral("TABLES"));
    for (const QString& schema : p.list(QStringLiteral("SCHEMAS")))
        m_onlySchemas.append(schema.trimmed().toUpper());
    m_excluded = ExcludedKinds(p);
    m_constraints = ExcludedConstraints::of(m_excluded);
}

QString PumpImport::remapped(const QString& kind, QString ddl) const
{
    if (kind == u"TABLE")
        ddl = TableDdlWithout(ddl, m_constraints);
    if (kind == u"TRIGGER" && target(m_schema) != m_schema)
        ddl = RemappedTriggerTable(ddl, m_schema, target(m_schema));
    for (auto it = m_remap.constBegin(); it != m_remap.constEnd(); ++it)
        ddl.replace(QuotedToolName(it.key()) + u'.', QuotedToolName(it.value()) + u'.');
    return ddl;
}

void PumpImport::warn(const QString& text)
{
    log(text);
    ++m_job.m_errors;
}

bool PumpImport::skipsTrigger(const DumpBlock& block, const QString& ddl, qint64 line)
{
    if (block.kind != u"TRIGGER" || m_fullImport)
        return false;
    const std::optional<QString> beyond = TriggerReachBeyondSchema(block, ddl);
    if (beyond)
        warn(
            pumpimportmsg::TriggerSkipped
                .arg(m_job.original() ? "IMP-00041" : "ORA-39327", PumpQualifiedName(block.schema, block.name), *beyond)
                .arg(line));
    return beyond.has_value();
}

bool PumpImport::tableExists(const QString& owner, const QString& name)
{
    return !DictionaryRows(*m_job.m_connection,
        QStringLiteral("SELECT 1 FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"), { owner, name })
                .isEmpty();
}

void PumpImport::writeSql(const QString& text)
{
    if (!m_sqlFile->write(text.toUtf8()))
        throw PumpWriteFailure { PumpWriteFailureText(m_job.m_tool, *m_sqlFile, PumpFile::Sql) };
}

void PumpImport::createObject(const QString& kind, const QString& name, const QString& ddl)
{
    const QString owner = target(m_schema);
    const QString text = remapped(kind, ddl);
    if (m_sqlFile) {
        writeSql(QStringLiteral("-- new object type path: SCHEMA_EXPORT/") + ObjectPath(kind) + u'\n' + text
            + (IsCodeKind(kind) ? QStringLiteral("\n/\n") : QStringLiteral(" ;\n")));
        return;
    }
    if (m_show) {
        log(QStringLiteral(" \"") + text + u'"');
        return;
    }
    if (kind == u"COMMENT") {
        if (!m_tableCreated)
            return;
    } else {
        m_tableCreated = false;
    }
    // A table's foreign keys wait for the tables they refer to, whatever their order in the dump.
    const QStringList foreignKeys = kind == u"TABLE" ? TableForeignKeys(text) : QStringList();
    QString created = foreignKeys.isEmpty() ? text : TableDdlWithout(text, ExcludedConstraints { false, true });
    const QStringList alwaysIdentities = kind == u"TABLE" ? alwaysIdentityColumns(created) : QStringList();
    const auto keepForeignKeys = [&] {
        for (const QString& item : foreignKeys)
            m_foreignKeys.append({ owner, name, item });
    };
    const QString table = PumpQualifiedName(owner, name);
    if (kind == u"TABLE" && tableExists(owner, name)) {
        if (m_action == u"SKIP") {
            log(m_job.original() ? pumpimportmsg::Exists.arg(text.section(u'\n', 0, 0))
                                 : pumpimportmsg::TableExists.arg(table));
            ++m_job.m_errors;
            m_tableUsable = false;
            return;
        }
        if (m_action == u"APPEND" && !m_job.original())
            log(pumpimportmsg::TableExistsAppend.arg(table));
        // A table that cannot be emptied or replaced keeps its rows and gets none: the job goes on.
        try {
            Query q(m_job.m_connection.get());
            if (m_action == u"TRUNCATE") {
                q.setSql(QStringLiteral("TRUNCATE TABLE %1").arg(table));
                q.execSql();
            } else if (m_action == u"REPLACE") {
                q.setSql(QStringLiteral("DROP TABLE %1 CASCADE CONSTRAINTS PURGE").arg(table));
                q.execSql();
                q.setSql(created);
                q.execSql();
                m_tableCreated = true;
                keepForeignKeys();
                m_alwaysIdentities.append({ owner, name, alwaysIdentities });
            }
        } catch (const DatabaseError& error) {
            warn(m_job.original()
                    ? pumpimportmsg::Failed.arg(error.code()).arg(text.section(u'\n', 0, 0), error.message())
                    : pumpimportmsg::NotEmptied.arg(table, error.message()));
            m_tableUsable = false;
            return;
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
        q.setSql(created);
        q.execSql();
        if (kind == u"TABLE") {
            m_tableUsable = m_tableCreated = true;
            keepForeignKeys();
            m_alwaysIdentities.append({ owner, name, alwaysIdentities });
        } else if (kind == u"VIEW")
            m_tableCreated = true;
    } catch (const DatabaseError& error) {
        // A view or code unit with compilation errors exists all the same: its comments are still its own.
        if (error.code() == platform::db::embedded::ora::kSuccessWithCompilationError && kind == u"VIEW")
            m_tableCreated = true;
        log(m_job.original()
                ? pumpimportmsg::Failed.arg(error.code()).arg(text.section(u'\n', 0, 0), error.message())
                : pumpimportmsg::ObjectFailed.arg(kind, PumpQualifiedName(owner, name), error.message(), text));
        ++m_job.m_errors;
        if (kind == u"TABLE")
            m_tableUsable = false;
    }
}

qint64 PumpImport::skipRows(qint64 counted)
{
    while (m_dump.next()) {
        const QByteArrayView line = m_dump.line();
        if (line.startsWith('|')) {
            ++counted;
            continue;
        }
        endRows(counted);
        return counted;
    }
    m_dump.endedEarly(pumpimportmsg::TheEndRows);
}

void PumpImport::endRows(qint64 counted)
{
    const std::optional<dumpformat::Header> end = dumpformat::ParseHeader(m_dump.text());
    if (!end || end->kind != dumpformat::Header::EndRows)
        m_dump.damaged(pumpimportmsg::NotARow);
    if (end->count != counted)
        m_dump.damaged(pumpimportmsg::RowCount.arg(end->count).arg(counted));
}

void PumpImport::loadRows(const QString& letters)
{
    const QString table = PumpQualifiedName(target(m_schema), m_table);
    if (!m_tableUsable || !m_withRows || m_sqlFile || m_show) {
        skipRows(0);
        return;
    }
    const auto columns = DictionaryRows(*m_job.m_connection,
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                       "ORDER BY COLUMN_ID"),
        { target(m_schema), m_table });
    const QByteArray types = letters.toLatin1();
    // Dates and timestamps go into an embedded database as the stored form the dump holds; a row with a year before
    // the common era, and every row of another database, has its timestamps read by their format.
    const bool embedded = m_job.embedded();
    QStringList names;
    QStringList asStored;
    QStringList byFormat;
    for (int i = 0; i < columns.size() && i < letters.size(); ++i) {
        names.append(QuotedToolName(columns[i][0]));
        asStored.append(dumpformat::InsertedValue(types[i], i + 1, embedded));
        byFormat.append(dumpformat::InsertedValue(types[i], i + 1, false));
    }
    const auto insertOf = [&](const QStringList& values) {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), values.join(u','));
    };
    platform::db::ArrayDml storedInsert(*m_job.m_connection, insertOf(asStored));
    platform::db::ArrayDml formatInsert(*m_job.m_connection, insertOf(byFormat));
    // A row with objects or collections goes in alone: its constructors are part of its statement.
    const bool withConstructors = types.contains('O');
    std::optional<platform::db::ArrayDml> rowInsert;
    std::vector<std::optional<ConstructorCall>> constructors(size_t(names.size()));
    // A table's rows go in as one transaction, in bind arrays of this many rows; the first failed row, or a break
    // in the dump, undoes them.
    constexpr qsizetype kBindArrayRows = 2000;
    qint64 count = 0;
    qint64 batchLine = 0;
    // imp rejects a failed row and goes on with the others; impdp leaves the table's rows out.
    qint64 rejected = 0;
    const auto insertBatch = [&](platform::db::ArrayDml& insert) {
        if (insert.pending() == 0)
            return;
        const platform::db::ArrayResult result = insert.run();
        if (result.errors.empty())
            return;
        if (!m_job.original()) {
            const platform::db::ArrayRowError& failed = result.errors.front();
            throw RowFailure { batchLine + failed.row, DatabaseError(failed.code, failed.message) };
        }
        for (const platform::db::ArrayRowError& failed : result.errors)
            warn(pumpimportmsg::RowRejected.arg(failed.code)
                     .arg(DatabaseError(failed.code, failed.message).message())
                     .arg(batchLine + failed.row));
        rejected += qint64(result.errors.size());
    };
    std::vector<dumpformat::Field> fields;
    QByteArray storage;
    bool ended = false;
    try {
        while (m_dump.next()) {
            const QByteArrayView line = m_dump.line();
            if (!line.startsWith('|')) {
                endRows(count);
                ended = true;
                break;
            }
            if (!dumpformat::SplitRow(line.sliced(1), fields, storage))
                m_dump.damaged(pumpimportmsg::BadEscape);
            if (qsizetype(fields.size()) != types.size())
                m_dump.damaged(pumpimportmsg::FieldCount.arg(fields.size()).arg(types.size()));
            bool readByFormat = !embedded;
            for (qsizetype i = 0; i < names.size(); ++i) {
                const dumpformat::Field& field = fields[size_t(i)];
                if ((types[i] != 'T' && types[i] != 'Z') || field.isNull)
                    continue;
                const dumpformat::TimestampText form = dumpformat::ReadTimestampText(types[i], field.text);
                if (form == dumpformat::TimestampText::Malformed)
                    m_dump.damaged(pumpimportmsg::BadField.arg(i + 1));
                readByFormat = readByFormat || form == dumpformat::TimestampText::BeforeCommonEra;
            }
            if (withConstructors) {
                QStringList values = readByFormat ? byFormat : asStored;
                for (qsizetype i = 0; i < names.size(); ++i) {
                    const dumpformat::Field& field = fields[size_t(i)];
                    auto& constructor = constructors[size_t(i)];
                    constructor.reset();
                    if (types[i] != 'O')
                        continue;
                    if (field.isNull) {
                        values[i] = QStringLiteral("NULL");
                        continue;
                    }
                    constructor = readConstructor(field.text, i + 1);
                    if (!constructor)
                        m_dump.damaged(pumpimportmsg::BadField.arg(i + 1));
                    values[i] = constructor->sql;
                }
                rowInsert.emplace(*m_job.m_connection, insertOf(values));
            }
            // The rows of the two statements go in in the order of the dump.
            platform::db::ArrayDml& insert = withConstructors ? *rowInsert : readByFormat ? formatInsert : storedInsert;
            platform::db::ArrayDml& other = readByFormat ? storedInsert : formatInsert;
            if (other.pending() > 0)
                insertBatch(other);
            if (insert.pending() == 0)
                batchLine = m_dump.number();
            for (qsizetype i = 0; i < names.size(); ++i) {
                const dumpformat::Field& field = fields[size_t(i)];
                const char letter = types[i];
                if (dumpformat::IsLobLetter(letter))
                    insert.addText(!field.isNull && field.text.isEmpty() ? "1" : QByteArrayView());
                if (letter == 'O') {
                    if (const auto& constructor = constructors[size_t(i)]) {
                        for (qsizetype b = 0; b < constructor->binds.size(); ++b)
                            insert.addText(constructor->nulls[b] ? QByteArrayView() : constructor->binds[b]);
                    }
                } else if (field.isNull) {
                    insert.addText({});
                } else if (const std::optional<qint64> whole
                    = letter == 'N' ? dumpformat::WholeNumber(field.text) : std::nullopt) {
                    insert.addValue(*whole);
                } else if (dumpformat::IsTextLetter(letter)) {
                    insert.addText(field.text);
                } else {
                    QVariant value = dumpformat::DecodeField(letter, field.text);
                    if (!value.isValid())
                        m_dump.damaged(pumpimportmsg::BadField.arg(i + 1));
                    if (letter == 'D' && &insert == &storedInsert)
                        insert.addText(field.text);
                    else
                        insert.addValue(std::move(value));
                }
            }
            insert.endRow();
            ++count;
            if (withConstructors || insert.pending() >= kBindArrayRows)
                insertBatch(insert);
        }
        if (!ended)
            m_dump.endedEarly(pumpimportmsg::TheEndRows);
        insertBatch(storedInsert);
        insertBatch(formatInsert);
        m_job.m_connection->commit();
        log(m_job.original()
                ? pumpimportmsg::ImportRows.arg(padLeftToWidth(QuotedToolName(m_table), 30)).arg(count - rejected, 10)
                : QStringLiteral(". . imported %1 %2 rows").arg(padToWidth(table, 40)).arg(count, 7));
    } catch (const DumpDamage&) {
        m_job.m_connection->rollback();
        dropCreatedTable();
        throw;
    } catch (const RowFailure& failed) {
        m_job.m_connection->rollback();
        log(pumpimportmsg::RowsFailed.arg(table).arg(failed.line).arg(failed.error.message()));
        if (m_tableCreated)
            log(pumpimportmsg::TableStays.arg(table));
        ++m_job.m_errors;
        if (!ended)
            skipRows(count);
    }
}

std::optional<ConstructorCall> PumpImport::readConstructor(QByteArrayView field, qsizetype column)
{
    const auto isType = [this](const ConstructorName& name) {
        const QString owner = target(name.owner.isEmpty() ? m_schema : name.owner);
        const QString key = owner + u'.' + name.name;
        auto known = m_knownTypes.constFind(key);
        if (known == m_knownTypes.constEnd())
            known = m_knownTypes.insert(key,
                !DictionaryRows(*m_job.m_connection,
                    QStringLiteral("SELECT 1 FROM ALL_TYPES WHERE OWNER = :OWNER AND TYPE_NAME = :NAME"),
                    { owner, name.name })
                     .isEmpty());
        return *known;
    };
    const auto ownerOf = [this](const QString& owner) { return target(owner); };
    return ReadConstructor(QString::fromUtf8(field), QStringLiteral("O%1_").arg(column), isType, ownerOf);
}

void PumpImport::dropCreatedTable()
{
    if (!m_tableCreated)
        return;
    const QString owner = target(m_schema);
    const QString table = PumpQualifiedName(owner, m_table);
    try {
        Query q(m_job.m_connection.get());
        q.setSql(QStringLiteral("DROP TABLE %1 CASCADE CONSTRAINTS PURGE").arg(table));
        q.execSql();
        m_foreignKeys.removeIf([&](const ForeignKey& key) { return key.owner == owner && key.table == m_table; });
        log(pumpimportmsg::TableDropped.arg(table));
    } catch (const DatabaseError& error) {
        log(error.message());
    }
    m_tableCreated = m_tableUsable = false;
}

void PumpImport::restoreIdentities()
{
    for (const AlwaysIdentities& identities : std::as_const(m_alwaysIdentities)) {
        for (const QString& column : identities.columns) {
            const QString statement = QStringLiteral("ALTER TABLE %1 MODIFY (%2 GENERATED ALWAYS AS IDENTITY)")
                                          .arg(PumpQualifiedName(identities.owner, identities.table), column);
            try {
                Query q(m_job.m_connection.get());
                q.setSql(statement);
                q.execSql();
            } catch (const DatabaseError& error) {
                warn(m_job.original()
                        ? pumpimportmsg::Failed.arg(error.code()).arg(statement, error.message())
                        : pumpimportmsg::ObjectFailed.arg(QStringLiteral("TABLE"),
                            PumpQualifiedName(identities.owner, identities.table), error.message(), statement));
            }
        }
    }
    m_alwaysIdentities.clear();
}

void PumpImport::addForeignKeys()
{
    QSet<QString> owners;
    for (const ForeignKey& key : std::as_const(m_foreignKeys)) {
        owners.insert(key.owner);
        const QString table = PumpQualifiedName(key.owner, key.table);
        const QString statement = QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, key.item);
        try {
            Query q(m_job.m_connection.get());
            q.setSql(statement);
            q.execSql();
        } catch (const DatabaseError& error) {
            log(m_job.original()
                    ? pumpimportmsg::Failed.arg(error.code()).arg(statement.section(u'\n', 0, 0), error.message())
                    : pumpimportmsg::ObjectFailed.arg(
                        QStringLiteral("REF_CONSTRAINT"), table, error.message(), statement));
            ++m_job.m_errors;
        }
    }
    m_foreignKeys.clear();
    // A new constraint leaves the code on its table to be compiled again.
    for (const QString& owner : std::as_const(owners)) {
        try {
            Query q(m_job.m_connection.get());
            q.setSql(QStringLiteral("BEGIN DBMS_UTILITY.COMPILE_SCHEMA(:OWNER, FALSE); END;"));
            q.paramByName(QStringLiteral("OWNER")).setValue(owner);
            q.execSql();
        } catch (const DatabaseError&) {
            // Units that do not compile keep their status, as after any import.
        }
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
    bool exited = false;
    while (m_dump.next()) {
        if (exited)
            m_dump.damaged(pumpimportmsg::LinesAfterExit);
        const std::optional<dumpformat::Header> header = dumpformat::ParseHeader(m_dump.text());
        if (!header)
            m_dump.damaged(pumpimportmsg::NotALine);
        switch (header->kind) {
        case dumpformat::Header::Exit:
            exited = true;
            break;
        case dumpformat::Header::Connect:
            m_schema = header->name;
            m_schemaChosen = m_onlySchemas.isEmpty() || m_onlySchemas.contains(m_schema);
            m_tableUsable = false;
            m_schemaSkipped = false;
            if (!m_schemaChosen)
                break;
            // PUBLIC's synonyms belong to the whole database: only a full import makes them.
            if (m_schema == u"PUBLIC") {
                m_schemaSkipped = !m_fullImport;
                break;
            }
            m_schemaSkipped = m_maintained.contains(m_schema) || m_maintained.contains(target(m_schema));
            if (m_schemaSkipped) {
                warn(pumpimportmsg::MaintainedSkipped
                         .arg(m_job.original() ? "IMP-00041" : "ORA-39327", QuotedToolName(m_schema))
                         .arg(m_dump.number()));
                break;
            }
            if (m_sqlFile) {
                writeSql(QStringLiteral("-- CONNECT ") + target(m_schema) + u'\n');
                break;
            }
            if (m_job.original())
                log(pumpimportmsg::Importing.arg(m_schema, target(m_schema)));
            if (!m_show)
                enterSchema();
            break;
        case dumpformat::Header::Table:
            m_table = header->name;
            m_tableUsable = false;
            break;
        case dumpformat::Header::Ddl: {
            const qint64 blockLine = m_dump.number();
            QStringList ddl;
            for (qint64 i = 0; i < header->count; ++i) {
                if (!m_dump.next())
                    m_dump.endedEarly(pumpimportmsg::TheDdl);
                ddl.append(m_dump.text());
            }
            const QString& kind = header->word;
            const QString& name = header->name;
            const DumpBlock block { kind, m_schema, name, m_fullExport };
            const QString statement = ddl.join(u'\n');
            if (const auto fault = DumpStatementFault(block, statement))
                throw DumpDamage { blockLine, *fault };
            if (!m_schemaChosen || m_schemaSkipped || skipsTrigger(block, statement, blockLine))
                break;
            if (!m_schemaChosen || (!m_onlyTables.isEmpty() && !isListed(tableOf(block, statement)))
                || m_excluded.contains(kind)) {
                if (kind == u"TABLE")
                    m_tableUsable = false;
                break;
            }
            if (!m_sqlFile && !m_job.original() && !m_kindsShown.contains(kind)) {
                log(QStringLiteral("Processing object type SCHEMA_EXPORT/%1").arg(ObjectPath(kind)));
                m_kindsShown.insert(kind);
            }
            if (kind == u"TABLE")
                m_table = name;
            createObject(kind, name, statement);
            break;
        }
        case dumpformat::Header::Rows:
            loadRows(header->word);
            break;
        case dumpformat::Header::Mode:
        case dumpformat::Header::EndRows:
            m_dump.damaged(pumpimportmsg::NotALine);
        }
    }
    if (!exited)
        m_dump.endedEarly(pumpimportmsg::TheExit);
    if (!m_foreignKeys.isEmpty() && !m_job.original())
        log(QStringLiteral("Processing object type SCHEMA_EXPORT/TABLE/CONSTRAINT/REF_CONSTRAINT"));
    restoreIdentities();
    addForeignKeys();
    reportTablesNotFound();
}

QString PumpImport::tableOf(const DumpBlock& block, const QString& statement)
{
    if (block.kind == u"TABLE" || block.kind == u"COMMENT" || block.kind == u"OBJECT_GRANT")
        return block.name;
    return BlockTable(block, statement).value_or(QString());
}

bool PumpImport::isListed(const QString& table)
{
    for (const ToolObjectName& listed : m_onlyTables) {
        if (listed.name == table && (listed.owner.isEmpty() || listed.owner == m_schema)) {
            m_tablesFound.append(listed);
            return true;
        }
    }
    return false;
}

void PumpImport::reportTablesNotFound()
{
    for (const ToolObjectName& listed : m_onlyTables) {
        const bool found = std::any_of(m_tablesFound.cbegin(), m_tablesFound.cend(),
            [&](const ToolObjectName& t) { return t.owner == listed.owner && t.name == listed.name; });
        if (found)
            continue;
        const QString owner = listed.owner.isEmpty() ? m_job.m_logon.user : listed.owner;
        log(m_job.original() ? pumpimportmsg::TableNotInDump.arg(QuotedToolName(listed.name))
                             : pumpimportmsg::ObjectNotInDump.arg(owner + u'.' + listed.name));
        ++m_job.m_errors;
    }
}

} // namespace

int RunPumpImport(PumpJob& job, const QStringList& arguments)
{
    const ToolParameters& p = job.m_parameters;
    if (!job.openLog(QStringLiteral("import.log")))
        return kPumpFailure;
    if (const std::optional<QString> named = MaintainedSchemas(*job.m_connection).namedBy(p)) {
        const QString reason = pumpimportmsg::MaintainedTarget.arg(*named);
        job.m_log.failure(job.original() ? pumpimportmsg::MaintainedTargetOriginal.arg(reason)
                                         : pumpimportmsg::MaintainedTargetPump.arg(reason));
        job.m_log.close();
        return kPumpFailure;
    }
    const QString dumpPath
        = job.filePath(p.value(QStringLiteral("DUMPFILE")), QStringLiteral("expdat.dmp"), PumpFile::Dump);
    if (dumpPath.isEmpty())
        return kPumpFailure;
    const bool withSqlFile = p.contains(QStringLiteral("SQLFILE"));
    const QString sqlPath
        = withSqlFile ? job.filePath(p.value(QStringLiteral("SQLFILE")), {}, PumpFile::Sql) : QString();
    if (withSqlFile && sqlPath.isEmpty())
        return kPumpFailure;
    const ToolFileOpening opened = OpenToolFile(dumpPath, O_RDONLY, job.placeOf(dumpPath));
    if (opened.descriptor < 0) {
        job.m_log.failure(job.original()
                ? pumpimportmsg::CannotOpen.arg(dumpPath, opened.errorText)
                : PumpBadDumpFileLines() + pumpimportmsg::DumpMissing.arg(dumpPath, opened.errorText));
        return kPumpFailure;
    }
    QFile file;
    file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const bool isDump = file.read(dumpformat::Magic.size()) == dumpformat::Magic.toLatin1();
    file.seek(0);
    DumpReader dump(file);
    const bool show = job.original() && p.flag(QStringLiteral("SHOW"), false);
    const QString mode = withSqlFile ? QStringLiteral("SQL_FILE_FULL") : QStringLiteral("FULL");
    const QString jobName = QStringLiteral("%1.SYS_IMPORT_%2_01").arg(job.m_logon.user, mode);
    job.m_jobName = jobName;
    try {
        if (!isDump) {
            job.m_log.failure(job.original() ? pumpimportmsg::OriginalNotADump
                                             : PumpBadDumpFileLines() + pumpimportmsg::NotADump.arg(dumpPath));
            return kPumpFailure;
        }
        dump.checkWhole();
        dump.next();
        if (!dump.next() || !dumpformat::ParseUserLine(dump.text()))
            dump.damaged(pumpimportmsg::NotAUser);
        const std::optional<dumpformat::Header> exportMode
            = dump.next() ? dumpformat::ParseHeader(dump.text()) : std::nullopt;
        if (!exportMode || exportMode->kind != dumpformat::Header::Mode)
            dump.damaged(pumpimportmsg::NotAMode);
        if (job.original()) {
            job.m_log.line(pumpimportmsg::FileHead);
        } else {
            job.m_log.line(QStringLiteral("Master table \"%1\" successfully loaded/unloaded").arg(jobName));
            job.m_log.line(QStringLiteral("Starting \"%1\".\"SYS_IMPORT_%2_01\":  %3@%4 %5")
                               .arg(job.m_logon.user, mode, job.m_logon.user.toLower(), job.m_logon.database,
                                   arguments.filter(QRegularExpression(QStringLiteral("="))).join(u' ')));
        }
        ToolOutputFile sqlFile;
        if (withSqlFile && !sqlFile.open(sqlPath, job.placeOf(sqlPath))) {
            job.m_log.failure(pumpimportmsg::SqlFileNotCreated.arg(sqlPath, sqlFile.errorText()));
            return kPumpFailure;
        }
        PumpImport(job, dump, withSqlFile ? &sqlFile : nullptr, show, exportMode->word == u"FULL").run();
        if (withSqlFile && !sqlFile.close())
            throw PumpWriteFailure { PumpWriteFailureText(job.m_tool, sqlFile, PumpFile::Sql) };
    } catch (const DumpDamage& damage) {
        job.m_log.failure(job.original()
                ? pumpimportmsg::OriginalDamaged.arg(dumpPath).arg(damage.line).arg(damage.reason)
                : pumpimportmsg::Damaged.arg(dumpPath).arg(damage.line).arg(damage.reason));
        if (!job.original())
            job.m_log.failure(PumpStoppedLine(jobName));
        job.m_log.close();
        return kPumpFailure;
    }
    if (job.original()) {
        job.m_log.line(job.m_errors == 0 ? pumpimportmsg::ImportDone : pumpimportmsg::ImportWarnings);
    } else {
        job.m_log.line(job.m_errors == 0
                ? QStringLiteral("Job \"%1\" successfully completed at %2").arg(jobName, PumpNowText())
                : QStringLiteral("Job \"%1\" completed with %2 error(s) at %3")
                      .arg(jobName)
                      .arg(job.m_errors)
                      .arg(PumpNowText()));
    }
    job.m_log.close();
    return job.m_errors == 0 ? kPumpSuccess : kPumpWithErrors;
}
