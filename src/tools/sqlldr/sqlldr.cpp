#include "tools/sqlldr/sqlldr.h"

#include "platform/db/arraydml.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/query.h"
#include "platform/db/timestampvalue.h"
#include "tools/sqlldr/controlfile.h"
#include "tools/sqlldr/datafields.h"
#include "tools/sqlldr/datarecords.h"
#include "tools/sqlldr/recordfields.h"
#include "tools/sqlplus/sqlpluswidth.h"
#include "tools/toolcharset.h"
#include "tools/toolconsole.h"
#include "tools/toollogon.h"
#include "tools/toolnames.h"
#include "tools/toolparameters.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <map>
#include <optional>

using platform::db::DatabaseError;

namespace sqlldrmsg {
const QString Usage
    = QStringLiteral("Usage: SQLLDR keyword=value [,keyword=value,...]\n\n"
                     "Valid Keywords:\n\n"
                     "    userid -- ORACLE username (the password is asked for on standard input)\n"
                     "   control -- control file name\n"
                     "       log -- log file name\n"
                     "       bad -- bad file name\n"
                     "      data -- data file name\n"
                     "   discard -- discard file name\n"
                     "discardmax -- number of discards to allow\n"
                     "      skip -- number of logical records to skip\n"
                     "      load -- number of logical records to load\n"
                     "    errors -- number of errors to allow\n"
                     "      rows -- number of rows in conventional path bind array or between direct path data saves\n"
                     "  bindsize -- size of conventional path bind array in bytes\n"
                     "    direct -- use direct path\n"
                     "   parfile -- parameter file: name of file that contains parameter specifications\n");
const QString CannotOpen = QStringLiteral("SQL*Loader-500: Unable to open file (%1)\n"
                                          "SQL*Loader-553: file not found\n"
                                          "SQL*Loader-509: System error: No such file or directory");
const QString NoSession = QStringLiteral("SQL*Loader-128: unable to begin a session");
const QString OutputIsInput
    = QStringLiteral("SQL*Loader-500: Unable to open file (%1)\n"
                     "SQL*Loader-509: System error: the log, bad or discard file names a file the load reads");
const QString TableNotEmpty
    = QStringLiteral("SQL*Loader-601: For INSERT option, table must be empty.  Error on table %1");
const QString Rejected = QStringLiteral("Record %1: Rejected - Error on table %2.");
const QString RejectedColumn = QStringLiteral("Record %1: Rejected - Error on table %2, column %3.");
const QString NoClosingEnclosure = QStringLiteral("no terminator found after TERMINATED and ENCLOSED field");
const QString MissingColumn = QStringLiteral("Column not found before end of logical record (use TRAILING NULLCOLS)");
const QString Discarded = QStringLiteral("Record %1: Discarded - all columns null.");
const QString FailedWhen = QStringLiteral("Record %1: Discarded - failed all WHEN clauses.");
const QString BadDatatype = QStringLiteral("SQL*Loader-418: Bad datafile datatype for column %1");
const QString CommitPoint = QStringLiteral("Commit point reached - logical record count %1");
const QString MaxErrors = QStringLiteral("MAXIMUM ERROR COUNT EXCEEDED - Above statistics reflect partial run.");
const QString MaxDiscards = QStringLiteral("MAXIMUM DISCARD COUNT REACHED - Above statistics reflect partial run.");
const QString Banner = QStringLiteral("SQL*Loader: Release 19.0.0.0.0 - Production on %1");
const QString CannotCreate = QStringLiteral("SQL*Loader-522: lfiopn failed for file (%1)");
const QString CannotWrite = QStringLiteral("SQL*Loader-509: System error: cannot write file (%1): %2");
} // namespace sqlldrmsg

namespace {

// A control file's text: by its byte-order mark; else in the character set its CHARACTERSET line declares, in which
// the writer of its data file wrote it too; else in the one of NLS_LANG.
QString decodedControl(const QByteArray& bytes)
{
    if (const std::optional<QStringConverter::Encoding> mark = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*mark);
        return decode(bytes);
    }
    static const QRegularExpression declared(
        QStringLiteral(R"(\bCHARACTERSET\s+(\w+))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes));
    if (!m.hasMatch())
        return DecodeToolText(bytes);
    QStringDecoder decode(ToolCharacterSetEncoding(u'.' + m.captured(1).toUpper()).constData());
    return decode.isValid() ? QString(decode(bytes)) : QString::fromUtf8(bytes);
}

// A control file's bytes before its line BEGINDATA, and the records that follow that line (INFILE *). A line holding
// anything more than the word is a record.
struct ControlFileParts
{
    QByteArray control;
    QByteArray data;
};

ControlFileParts splitAtBeginData(const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        QByteArrayView line = QByteArrayView(bytes).sliced(at, (end < 0 ? bytes.size() : end) - at);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.compare("BEGINDATA", Qt::CaseInsensitive) == 0)
            return { bytes.left(at), bytes.mid(next) };
        at = next;
    }
    return { bytes, {} };
}

constexpr int kLoaderSuccess = 0;
constexpr int kLoaderFail = 1;
constexpr int kLoaderWarning = 2;
// an operating system error, such as a file that cannot be written
constexpr int kLoaderFatal = 3;
// ORA-01722: invalid number
constexpr int kInvalidNumber = 1722;

QString withExtension(const QString& name, const char* extension)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QString::fromLatin1(extension) : name;
}

QString replacedExtension(const QString& name, const char* extension)
{
    const QFileInfo info(name);
    return info.path() == u"." && !name.startsWith(QStringLiteral("./"))
        ? info.completeBaseName() + QString::fromLatin1(extension)
        : info.path() + u'/' + info.completeBaseName() + QString::fromLatin1(extension);
}

// The first of the inputs that one of the outputs names: writing it would cut short what the load reads.
QString overwrittenInput(const QStringList& outputs, const QStringList& inputs)
{
    for (const QString& input : inputs) {
        if (input.isEmpty())
            continue;
        const QFileInfo read(input);
        for (const QString& output : outputs) {
            if (output.isEmpty())
                continue;
            const QFileInfo written(output);
            if (written.absoluteFilePath() == read.absoluteFilePath()
                || (read.exists() && written.canonicalFilePath() == read.canonicalFilePath()))
                return input;
        }
    }
    return {};
}

// Closes a file the load wrote; false when a write or the close lost some of it (a full disk).
bool closeWritten(QFile& file)
{
    const bool flushed = file.flush();
    file.close();
    return flushed && file.error() == QFileDevice::NoError;
}

class LoaderLog
{
public:
    LoaderLog(ToolConsole& console, QFile* file)
        : m_console(console)
        , m_file(file)
    {
    }
    void both(const QString& line)
    {
        m_console.write(line + u'\n');
        logOnly(line);
    }
    void logOnly(const QString& line)
    {
        if (m_file)
            m_file->write((line + u'\n').toUtf8());
    }

private:
    ToolConsole& m_console;
    QFile* m_file;
};

struct LoadCounts
{
    qint64 read = 0;
    qint64 skipped = 0;
    qint64 loaded = 0;
    qint64 rejected = 0;
    qint64 discarded = 0;
    qint64 allNull = 0;
    qint64 failedWhen = 0;
};

class LoaderRun
{
public:
    LoaderRun(const LoaderControl& control, const ToolParameters& parameters, platform::db::Connection& connection,
        LoaderLog& log)
        : m_control(control)
        , m_parameters(parameters)
        , m_connection(connection)
        , m_log(log)
    {
    }

    // Loads the records; the result is the exit code.
    int load(LoaderDataRecords& records, QFile& bad, QFile* discard);

    const LoadCounts& counts() const { return m_counts; }
    QString tableName() const
    {
        return (m_control.owner.isEmpty() ? QString() : QuotedToolName(m_control.owner) + u'.')
            + QuotedToolName(m_control.table);
    }

private:
    QString insertText() const;
    // Refuses, with the loader's message, a field that would store its text into an object or collection column;
    // notes the LOB columns.
    bool checkColumnTypes();
    bool prepareTable();
    // The first number of each SEQUENCE field, read once the table is prepared.
    void startSequences();
    // Binds the fields of a record as a row of the insert; false, with the rejection's log lines, when a field
    // cannot be read.
    bool bindRecord(platform::db::ArrayDml& insert, const std::vector<LoaderFieldText>& fields, qint64 number,
        QStringList& rejection);
    // Counts a rejected record and writes its bytes to the bad file; false when that is more than the errors
    // allowed.
    bool reject(QByteArrayView bytes, const QStringList& logLines, QFile& bad);
    // Inserts the bind array and commits, then logs the records of the batch that were rejected or discarded, in
    // the order they were read; false when the rejected are more than the errors allowed.
    bool insertBatch(platform::db::ArrayDml& insert, QFile& bad, QFile* discard);
    // The column of a record that ORA-01722 refused: the first field bound as it is into a number column that
    // does not read as a number; empty when none does.
    QString invalidNumberColumn(QByteArrayView record, QByteArrayView content);

    const LoaderControl& m_control;
    const ToolParameters& m_parameters;
    platform::db::Connection& m_connection;
    LoaderLog& m_log;
    LoadCounts m_counts;
    qint64 m_errorsAllowed = 50;
    // The records read since the last commit, their text one after another in m_batchText: those bound into the
    // bind array, and those whose fields could not be read with the lines that say why.
    struct PendingRecord
    {
        qint64 number = 0;
        qsizetype textOffset = 0;
        qsizetype textSize = 0;
        qsizetype bytesOffset = 0;
        qsizetype bytesSize = 0;
        // The record's bytes without its end, the first of its bytes.
        qsizetype contentSize = 0;
        QStringList rejection;
        // The log line of a discarded record.
        QString discarded;
    };
    std::vector<PendingRecord> m_batch;
    QByteArray m_batchText;
    QByteArray m_batchBytes;
    // The field each bind of the insert takes its value from, in the order of the binds, and the binds that say
    // whether it is empty and enclosed rather than null.
    std::vector<size_t> m_bindFields;
    std::vector<bool> m_emptyFlags;
    // The empty value of each LOB column.
    QHash<QString, QString> m_emptyLobs;
    // The binds whose fields are read as dates with a mask, and the values of a record's date fields, read before
    // any field of it is bound.
    std::vector<size_t> m_dateBinds;
    std::vector<QVariant> m_dates;
    // The table's number columns, read at the first ORA-01722.
    std::optional<QSet<QString>> m_numberColumns;
    // The next number of each SEQUENCE field, by the field's index.
    std::map<size_t, qint64> m_sequences;
    LoaderDataRecords* m_records = nullptr;
};

QString LoaderRun::insertText() const
{
    QStringList columns;
    QStringList values;
    int index = 0;
    for (const LoaderField& field : m_control.fields) {
        ++index;
        if (field.filler)
            continue;
        columns.append(QuotedToolName(field.column));
        const QString bind = QStringLiteral(":F%1").arg(index);
        // A LOB column takes an empty LOB from an empty field in enclosures (:E is 1 then), NULL from a null one.
        if (const auto lob = m_emptyLobs.constFind(field.column);
            field.expression.isEmpty() && !field.sequence && lob != m_emptyLobs.cend()) {
            values.append(QStringLiteral("NVL(%1, DECODE(:E%2, 1, %3))").arg(bind).arg(index).arg(*lob));
            continue;
        }
        if (field.expression.isEmpty()) {
            values.append(bind);
            continue;
        }
        QString expression = field.expression;
        int other = 0;
        for (const LoaderField& source : m_control.fields) {
            ++other;
            const QRegularExpression reference(
                QStringLiteral(":\"?%1\"?(?![\\w$#])").arg(QRegularExpression::escape(source.column)),
                QRegularExpression::CaseInsensitiveOption);
            expression.replace(reference, QStringLiteral(":F%1").arg(other));
        }
        values.append(expression);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableName(), columns.join(u','), values.join(u','));
}

bool LoaderRun::checkColumnTypes()
{
    platform::db::Query q(&m_connection);
    q.setSql(QStringLiteral("SELECT C.COLUMN_NAME, C.DATA_TYPE, T.TYPECODE FROM ALL_TAB_COLUMNS C LEFT JOIN "
                            "ALL_TYPES T ON T.OWNER = C.DATA_TYPE_OWNER AND T.TYPE_NAME = C.DATA_TYPE WHERE C.OWNER = "
                            ":OWNER AND C.TABLE_NAME = :NAME"));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(m_control.owner);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(m_control.table);
    QSet<QString> objects;
    for (q.open(); !q.eof(); q.next()) {
        const QString type = q.field(1).asString();
        const QString code = q.field(2).asString();
        if (code == u"OBJECT" || code == u"COLLECTION")
            objects.insert(q.field(0).asString());
        else if (type == u"CLOB" || type == u"NCLOB")
            m_emptyLobs.insert(q.field(0).asString(), QStringLiteral("EMPTY_CLOB()"));
        else if (type == u"BLOB")
            m_emptyLobs.insert(q.field(0).asString(), QStringLiteral("EMPTY_BLOB()"));
    }
    for (const LoaderField& field : m_control.fields) {
        if (!field.filler && field.expression.isEmpty() && !field.sequence && objects.contains(field.column)) {
            m_log.both(sqlldrmsg::BadDatatype.arg(field.column));
            return false;
        }
    }
    return true;
}

void LoaderRun::startSequences()
{
    for (size_t index = 0; index < m_control.fields.size(); ++index) {
        const LoaderField& field = m_control.fields[index];
        if (!field.sequence)
            continue;
        qint64 next = field.sequence->number;
        if (field.sequence->start != LoaderSequence::Start::Number) {
            platform::db::Query q(&m_connection);
            q.setSql(field.sequence->start == LoaderSequence::Start::Count
                    ? QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName())
                    : QStringLiteral("SELECT NVL(MAX(%1), 0) FROM %2").arg(QuotedToolName(field.column), tableName()));
            q.open();
            next = q.field(0).asInteger() + field.sequence->increment;
        }
        m_sequences[index] = next;
    }
}

bool LoaderRun::prepareTable()
{
    platform::db::Query q(&m_connection);
    if (m_control.loadMethod == u"INSERT") {
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ROWNUM = 1").arg(tableName()));
        q.open();
        if (q.field(0).asInteger() > 0) {
            m_log.both(sqlldrmsg::TableNotEmpty.arg(tableName()));
            return false;
        }
    } else if (m_control.loadMethod == u"REPLACE") {
        q.setSql(QStringLiteral("DELETE FROM %1").arg(tableName()));
        q.execSql();
    } else if (m_control.loadMethod == u"TRUNCATE") {
        q.setSql(QStringLiteral("TRUNCATE TABLE %1").arg(tableName()));
        q.execSql();
    }
    return true;
}

bool LoaderRun::bindRecord(
    platform::db::ArrayDml& insert, const std::vector<LoaderFieldText>& fields, qint64 number, QStringList& rejection)
{
    const auto rejected = [&](const LoaderField& field, const QString& message) {
        rejection = QStringList { sqlldrmsg::RejectedColumn.arg(number).arg(tableName(), field.column), message };
        return false;
    };
    // A record loaded or rejected takes the next number of each sequence.
    std::map<size_t, qint64> numbers = m_sequences;
    for (auto& [index, next] : m_sequences)
        next += m_control.fields[index].sequence->increment;
    for (size_t index = 0; index < fields.size(); ++index) {
        if (fields[index].missing && !m_control.trailingNullCols)
            return rejected(m_control.fields[index], sqlldrmsg::MissingColumn);
        // A record cut inside an enclosed field is never loaded in part.
        if (fields[index].unclosed)
            return rejected(m_control.fields[index], sqlldrmsg::NoClosingEnclosure);
    }
    for (const size_t bind : m_dateBinds) {
        const size_t index = m_bindFields[bind];
        const LoaderField& field = m_control.fields[index];
        m_dates[bind].clear();
        if (fields[index].null)
            continue;
        try {
            const platform::db::embedded::Moment read
                = platform::db::embedded::parseMoment(QString::fromUtf8(fields[index].text), field.mask);
            m_dates[bind] = platform::db::timestampVariant(read.value, read.nanos);
        } catch (const DatabaseError& error) {
            return rejected(field, error.message());
        }
    }
    for (size_t bind = 0; bind < m_bindFields.size(); ++bind) {
        const size_t index = m_bindFields[bind];
        if (m_emptyFlags[bind])
            insert.addValue(int(!fields[index].null && fields[index].text.isEmpty()));
        else if (!m_dates.empty() && m_dates[bind].isValid())
            insert.addValue(m_dates[bind]);
        else if (const auto number = numbers.find(index); number != numbers.end())
            insert.addValue(number->second);
        else if (fields[index].null)
            insert.addValue(QVariant());
        else
            insert.addText(fields[index].text);
    }
    insert.endRow();
    return true;
}

bool LoaderRun::reject(QByteArrayView bytes, const QStringList& logLines, QFile& bad)
{
    for (const QString& line : logLines)
        m_log.logOnly(line);
    m_log.logOnly(QString());
    ++m_counts.rejected;
    bad.write(bytes.data(), bytes.size());
    return m_counts.rejected <= m_errorsAllowed;
}

QString LoaderRun::invalidNumberColumn(QByteArrayView record, QByteArrayView content)
{
    if (!m_numberColumns) {
        m_numberColumns.emplace();
        platform::db::Query q(&m_connection);
        q.setSql(QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                                "AND DATA_TYPE IN ('NUMBER', 'FLOAT', 'BINARY_FLOAT', 'BINARY_DOUBLE')"));
        q.paramByName(QStringLiteral("OWNER")).setAsWideString(m_control.owner);
        q.paramByName(QStringLiteral("NAME")).setAsWideString(m_control.table);
        for (q.open(); !q.eof(); q.next())
            m_numberColumns->insert(q.field(0).asString());
    }
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\s*$)"));
    LoaderRecordFields reader(m_control, *m_records);
    const std::vector<LoaderFieldText>& fields = reader.read(record, content);
    reader.applyNullIf();
    for (const size_t index : m_bindFields) {
        const LoaderField& field = m_control.fields[index];
        if (fields[index].null || !field.expression.isEmpty() || !m_numberColumns->contains(field.column))
            continue;
        if (!number.match(QString::fromUtf8(fields[index].text)).hasMatch())
            return field.column;
    }
    return {};
}

bool LoaderRun::insertBatch(platform::db::ArrayDml& insert, QFile& bad, QFile* discard)
{
    if (m_batch.empty())
        return true;
    const platform::db::ArrayResult result = insert.pending() > 0 ? insert.run() : platform::db::ArrayResult {};
    std::map<qsizetype, const platform::db::ArrayRowError*> failed;
    for (const platform::db::ArrayRowError& error : result.errors)
        failed.emplace(error.row, &error);
    bool withinLimit = true;
    qsizetype row = 0;
    for (const PendingRecord& record : m_batch) {
        const QByteArrayView text = QByteArrayView(m_batchText).sliced(record.textOffset, record.textSize);
        const QByteArrayView bytes = QByteArrayView(m_batchBytes).sliced(record.bytesOffset, record.bytesSize);
        if (!record.discarded.isEmpty()) {
            m_log.logOnly(record.discarded);
            if (discard)
                discard->write(bytes.data(), bytes.size());
            continue;
        }
        if (!record.rejection.isEmpty()) {
            withinLimit = reject(bytes, record.rejection, bad) && withinLimit;
            continue;
        }
        const auto error = failed.find(row++);
        if (error == failed.end()) {
            ++m_counts.loaded;
            continue;
        }
        const QString column = error->second->code == kInvalidNumber
            ? invalidNumberColumn(text, bytes.first(record.contentSize))
            : QString();
        withinLimit = reject(bytes,
                          { column.isEmpty() ? sqlldrmsg::Rejected.arg(record.number).arg(tableName())
                                             : sqlldrmsg::RejectedColumn.arg(record.number).arg(tableName(), column),
                              DatabaseError(error->second->code, error->second->message).message() },
                          bad)
            && withinLimit;
    }
    m_batch.clear();
    m_batchText.truncate(0);
    m_batchBytes.truncate(0);
    m_connection.commit();
    m_log.both(sqlldrmsg::CommitPoint.arg(m_counts.read));
    return withinLimit;
}

int LoaderRun::load(LoaderDataRecords& records, QFile& bad, QFile* discard)
{
    m_records = &records;
    try {
        if (!checkColumnTypes() || !prepareTable())
            return kLoaderFail;
        startSequences();
    } catch (const DatabaseError& error) {
        m_log.both(error.message());
        return kLoaderFail;
    }
    platform::db::ArrayDml insert(m_connection, insertText());
    // The binds are named :F1, :F2, ... (and :E1, :E2, ...) after the fields they take.
    for (const QString& name : insert.names()) {
        const size_t index = size_t(QStringView(name).sliced(1).toInt() - 1);
        const LoaderField& field = m_control.fields[index];
        const bool emptyFlag = name.startsWith(u'E');
        if (!emptyFlag && (field.type == u"DATE" || field.type == u"TIMESTAMP") && !field.mask.isEmpty())
            m_dateBinds.push_back(m_bindFields.size());
        m_bindFields.push_back(index);
        m_emptyFlags.push_back(emptyFlag);
    }
    if (!m_dateBinds.empty())
        m_dates.resize(m_bindFields.size());
    const qint64 skip = m_parameters.number(QStringLiteral("SKIP"), 0);
    const qint64 limit = m_parameters.number(QStringLiteral("LOAD"), 0);
    m_errorsAllowed = m_parameters.number(QStringLiteral("ERRORS"), 50);
    const qint64 discardMax = m_parameters.number(QStringLiteral("DISCARDMAX"), m_control.discardMax);
    const qint64 bindArrayRows = std::max(1, m_parameters.number(QStringLiteral("ROWS"), 64));
    int result = kLoaderSuccess;
    bool stopped = false;
    bool discardLimitReached = false;
    try {
        LoaderRecordFields reader(m_control, records);
        while (const std::optional<LoaderRecord> next = records.next()) {
            const QByteArrayView record = next->text;
            ++m_counts.read;
            if (m_counts.read <= skip) {
                ++m_counts.skipped;
                continue;
            }
            if (limit > 0 && m_counts.read - m_counts.skipped > limit) {
                --m_counts.read;
                break;
            }
            const std::vector<LoaderFieldText>& fields = reader.read(record, next->content);
            PendingRecord pending { m_counts.read, m_batchText.size(), record.size(), m_batchBytes.size(),
                next->bytes.size(), next->content.size(), {}, {} };
            m_batchText.append(record);
            m_batchBytes.append(next->bytes);
            const bool failedWhen = !m_control.when.empty() && !reader.meets(m_control.when);
            if (!failedWhen)
                reader.applyNullIf();
            if (failedWhen
                || std::all_of(fields.begin(), fields.end(), [](const LoaderFieldText& f) { return f.null; })) {
                ++m_counts.discarded;
                ++(failedWhen ? m_counts.failedWhen : m_counts.allNull);
                pending.discarded = (failedWhen ? sqlldrmsg::FailedWhen : sqlldrmsg::Discarded).arg(m_counts.read);
                m_batch.push_back(std::move(pending));
                if (discardMax > 0 && m_counts.discarded >= discardMax) {
                    discardLimitReached = stopped = true;
                    break;
                }
                continue;
            }
            bindRecord(insert, fields, m_counts.read, pending.rejection);
            m_batch.push_back(std::move(pending));
            if (insert.pending() >= bindArrayRows && !insertBatch(insert, bad, discard)) {
                m_log.both(sqlldrmsg::MaxErrors);
                stopped = true;
                break;
            }
        }
        // The rows bound before a stop are still loaded.
        if (!insertBatch(insert, bad, discard) && !stopped) {
            m_log.both(sqlldrmsg::MaxErrors);
            stopped = true;
        }
        if (discardLimitReached)
            m_log.both(sqlldrmsg::MaxDiscards);
    } catch (const DatabaseError& error) {
        m_log.both(error.message());
        return kLoaderFail;
    }
    m_connection.commit();
    if (stopped || m_counts.rejected > 0 || m_counts.discarded > 0)
        result = kLoaderWarning;
    return result;
}

// Comparisons as the log shows them.
QString conditionText(const std::vector<LoaderCondition>& conditions)
{
    QStringList parts;
    for (const LoaderCondition& c : conditions) {
        const QString left = c.field.isEmpty()
            ? (c.end > 0 ? QStringLiteral("(%1:%2)").arg(c.start).arg(c.end) : QStringLiteral("(%1)").arg(c.start))
            : QuotedToolName(c.field);
        const QString right = c.blanks ? QStringLiteral("BLANKS")
            : c.hex                    ? QStringLiteral("X'%1'").arg(QString::fromLatin1(c.value.toHex()))
                                       : QStringLiteral("'%1'").arg(QString::fromUtf8(c.value));
        parts.append(left + (c.equal ? QStringLiteral(" = ") : QStringLiteral(" != ")) + right);
    }
    return parts.join(QStringLiteral(" AND "));
}

void writeLogHead(LoaderLog& log, const LoaderControl& control, const QString& controlFile, const QString& dataFile,
    const QString& badFile, const QString& discardFile, const ToolParameters& parameters, const QString& table)
{
    log.logOnly(QString());
    log.logOnly(QStringLiteral("Control File:   %1").arg(controlFile));
    if (!control.characterSet.isEmpty())
        log.logOnly(QStringLiteral("Character Set %1 specified for all input.").arg(control.characterSet));
    log.logOnly(QStringLiteral("Data File:      %1").arg(dataFile));
    log.logOnly(QStringLiteral("  Bad File:     %1").arg(badFile));
    log.logOnly(discardFile.isEmpty() ? QStringLiteral("  Discard File:  none specified")
                                      : QStringLiteral("  Discard File: %1").arg(discardFile));
    log.logOnly(QString());
    const int skip = parameters.number(QStringLiteral("SKIP"), 0);
    const int load = parameters.number(QStringLiteral("LOAD"), 0);
    log.logOnly(QStringLiteral("Number to load: %1").arg(load > 0 ? QString::number(load) : QStringLiteral("ALL")));
    log.logOnly(QStringLiteral("Number to skip: %1").arg(skip));
    log.logOnly(QStringLiteral("Errors allowed: %1").arg(parameters.number(QStringLiteral("ERRORS"), 50)));
    log.logOnly(QStringLiteral("Bind array:     %1 rows, maximum of %2 bytes")
                    .arg(parameters.number(QStringLiteral("ROWS"), 64))
                    .arg(parameters.number(QStringLiteral("BINDSIZE"), 256000)));
    log.logOnly(QStringLiteral("Path used:      %1")
                    .arg(parameters.flag(QStringLiteral("DIRECT"), false) ? QStringLiteral("Direct")
                                                                          : QStringLiteral("Conventional")));
    log.logOnly(QString());
    log.logOnly(control.when.empty()
            ? QStringLiteral("Table %1, loaded from every logical record.").arg(table)
            : QStringLiteral("Table %1, loaded when %2").arg(table, conditionText(control.when)));
    log.logOnly(QStringLiteral("Insert option in effect for this table: %1").arg(control.loadMethod));
    if (control.trailingNullCols)
        log.logOnly(QStringLiteral("TRAILING NULLCOLS option in effect"));
    log.logOnly(QString());
    log.logOnly(QStringLiteral("   Column Name                  Position   Len  Term Encl Datatype"));
    log.logOnly(QStringLiteral("------------------------------ ---------- ----- ---- ---- ---------------------"));
    bool first = true;
    // Fields read by positions alone have no terminator.
    const bool positioned
        = std::any_of(control.fields.begin(), control.fields.end(), [](const LoaderField& f) { return f.positioned; });
    const QString term = positioned && !control.delimited ? QString()
        : control.whitespaceTerminated                    ? QStringLiteral("WHT")
                                                          : control.terminator;
    const QString encl = control.enclosure.isEmpty()
        ? QString()
        : (control.optionalEnclosure ? QStringLiteral("O(%1)") : QStringLiteral("%1")).arg(control.enclosure);
    for (const LoaderField& field : control.fields) {
        QString type = field.sequence ? QStringLiteral("SEQUENCE")
            : field.type == u"CHAR"   ? QStringLiteral("CHARACTER")
                                      : field.type;
        if (!field.mask.isEmpty())
            type += u' ' + field.mask;
        QString position = first ? QStringLiteral("FIRST") : QStringLiteral("NEXT");
        if (field.start > 0)
            position = field.end > 0 ? QStringLiteral("%1:%2").arg(field.start).arg(field.end)
                                     : QString::number(field.start);
        log.logOnly(QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(padToWidth(QuotedToolName(field.column), 30), position.rightJustified(10),
                            (field.length > 0 ? QString::number(field.length) : QStringLiteral("*")).rightJustified(5),
                            term.rightJustified(4), encl.leftJustified(4), type));
        if (field.filler)
            log.logOnly(QStringLiteral("  (FILLER FIELD)"));
        if (!field.nullIf.empty())
            log.logOnly(QStringLiteral("    NULL if %1").arg(conditionText(field.nullIf)));
        if (!field.expression.isEmpty())
            log.logOnly(QStringLiteral("    SQL string for column : \"%1\"").arg(field.expression));
        first = false;
    }
    log.logOnly(QString());
}

} // namespace

int RunSqlLoader(const QStringList& arguments, ToolConsole& console)
{
    const QString started = QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM dd HH:mm:ss yyyy"));
    console.write(QStringLiteral("\n") + sqlldrmsg::Banner.arg(started) + QStringLiteral("\n\n"));
    if (arguments.isEmpty()) {
        console.write(sqlldrmsg::Usage);
        return kLoaderFail;
    }
    ToolParameters parameters(SqlLoaderKeywords());
    QString error;
    if (!parameters.read(arguments, error)) {
        console.write(error + u'\n');
        return kLoaderFail;
    }
    if (!parameters.contains(QStringLiteral("CONTROL"))) {
        console.write(sqlldrmsg::Usage);
        return kLoaderFail;
    }
    const QString controlFile = withExtension(parameters.value(QStringLiteral("CONTROL")), ".ctl");
    QFile controlText(controlFile);
    if (!controlText.open(QIODevice::ReadOnly)) {
        console.write(sqlldrmsg::CannotOpen.arg(controlFile) + u'\n');
        return kLoaderFail;
    }
    const ControlFileParts parts = splitAtBeginData(controlText.readAll());
    const std::optional<LoaderControl> control = ParseLoaderControl(decodedControl(parts.control), error);
    const QString logFile = parameters.value(QStringLiteral("LOG"), replacedExtension(controlFile, ".log"));
    const bool inlineData = control && control->inlineData && !parameters.contains(QStringLiteral("DATA"));
    const QString dataFile = !control ? QString()
        : inlineData                  ? controlFile
                                      : parameters.value(QStringLiteral("DATA"), control->dataFile);
    const QString badFile = control ? parameters.value(QStringLiteral("BAD"),
                                control->badFile.isEmpty() ? replacedExtension(dataFile, ".bad") : control->badFile)
                                    : QString();
    const QString discardFile = control ? parameters.value(QStringLiteral("DISCARD"), control->discardFile) : QString();
    if (const QString input = overwrittenInput({ logFile, badFile, discardFile }, { controlFile, dataFile });
        !input.isEmpty()) {
        console.write(sqlldrmsg::OutputIsInput.arg(input) + u'\n');
        return kLoaderFail;
    }
    QFile logOutput(logFile);
    if (!logOutput.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        console.write(sqlldrmsg::CannotCreate.arg(logFile) + u'\n');
        return kLoaderFail;
    }
    LoaderLog log(console, &logOutput);
    log.logOnly(QString());
    log.logOnly(sqlldrmsg::Banner.arg(started));
    if (!control) {
        log.both(error);
        return kLoaderFail;
    }

    std::optional<ToolLogon> logon = ParseToolLogon(parameters.logon());
    if (!logon) {
        console.write(QStringLiteral("Username:"));
        QString user;
        console.readLine(user);
        logon = ParseToolLogon(user);
    }
    std::unique_ptr<platform::db::Connection> connection;
    try {
        if (!logon)
            throw DatabaseError(1017, QStringLiteral("invalid username/password; logon denied"));
        CompleteToolLogon(*logon, console, QStringLiteral("Password: "));
        connection = OpenToolConnection(*logon);
    } catch (const DatabaseError& refused) {
        log.both(sqlldrmsg::NoSession);
        log.both(refused.message());
        return kLoaderFail;
    }
    LoaderControl target = *control;
    if (target.owner.isEmpty())
        target.owner = logon->user;
    LoaderRun run(target, parameters, *connection, log);
    writeLogHead(log, target, controlFile, dataFile, badFile, discardFile, parameters, run.tableName());

    QFile dataInFile(dataFile);
    QBuffer dataInControl;
    dataInControl.setData(parts.data);
    QIODevice& data = inlineData ? static_cast<QIODevice&>(dataInControl) : dataInFile;
    if (!data.open(QIODevice::ReadOnly)) {
        log.both(sqlldrmsg::CannotOpen.arg(dataFile));
        return kLoaderFail;
    }
    LoaderDataRecords records(data, target.characterSet);
    records.setRecordTerminator(target.recordTerminatorBytes, target.recordTerminatorText);
    records.setFixedLength(target.fixedLength);

    QFile bad(badFile);
    std::unique_ptr<QFile> discard;
    if (!discardFile.isEmpty())
        discard = std::make_unique<QFile>(discardFile);
    // The bad and discard files are kept only when a record went there.
    for (QFile* output : { &bad, discard.get() }) {
        if (output && !output->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log.both(sqlldrmsg::CannotCreate.arg(output->fileName()));
            return kLoaderFail;
        }
    }
    const int result = run.load(records, bad, discard.get());
    QStringList unwritten;
    for (QFile* output : { &bad, discard.get() }) {
        if (!output)
            continue;
        const bool empty = output->size() == 0;
        if (!closeWritten(*output))
            unwritten.append(sqlldrmsg::CannotWrite.arg(output->fileName(), output->errorString()));
        else if (empty && QFileInfo(output->fileName()).isFile())
            QFile::remove(output->fileName());
    }

    const LoadCounts& counts = run.counts();
    log.both(QString());
    log.both(QStringLiteral("Table %1:").arg(run.tableName()));
    log.both(QStringLiteral("  %1 Rows successfully loaded.").arg(counts.loaded));
    log.both(QStringLiteral("  %1 Rows not loaded due to data errors.").arg(counts.rejected));
    log.logOnly(QStringLiteral("  %1 Rows not loaded because all WHEN clauses were failed.").arg(counts.failedWhen));
    log.logOnly(QStringLiteral("  %1 Rows not loaded because all fields were null.").arg(counts.allNull));
    log.logOnly(QString());
    log.logOnly(QStringLiteral("Total logical records skipped:   %1").arg(counts.skipped, 10));
    log.logOnly(QStringLiteral("Total logical records read:      %1").arg(counts.read - counts.skipped, 10));
    log.logOnly(QStringLiteral("Total logical records rejected:  %1").arg(counts.rejected, 10));
    log.logOnly(QStringLiteral("Total logical records discarded: %1").arg(counts.discarded, 10));
    log.logOnly(QString());
    log.logOnly(QStringLiteral("Run began on %1").arg(started));
    log.logOnly(QStringLiteral("Run ended on %1")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM dd HH:mm:ss yyyy"))));
    if (!closeWritten(logOutput))
        unwritten.append(sqlldrmsg::CannotWrite.arg(logFile, logOutput.errorString()));
    for (const QString& failure : std::as_const(unwritten))
        console.write(u'\n' + failure + u'\n');
    if (!unwritten.isEmpty())
        return kLoaderFatal;
    console.write(QStringLiteral("\nCheck the log file:\n  %1\nfor more information about the load.\n").arg(logFile));
    return result;
}
