#include "datamove/loader/unloadfiles.h"

#include "platform/db/query.h"
#include "shell/sqlquoting.h"

#include <QIODevice>
#include <QStringEncoder>

#include <stdexcept>

namespace {

namespace unloadfilestext {
const QString DateMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS");
const QString TimestampMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS.FF9");
const QString ZonedMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS.FF9 TZR");
const QString RecordEnd = QStringLiteral("\x1E\r\n");
const QString ValueHoldsRecordEnd = QStringLiteral(
    "row %1, column %2: the value holds the record end (0x1E, CR, LF) the loader files put between rows, which the "
    "control file could not read back; no data file was written");
} // namespace unloadfilestext

// The record end in the data file's encoding, without a byte order mark.
QByteArray UnloadRecordEnd(const QByteArray& encoding)
{
    QStringEncoder encode(encoding.constData());
    return encode(unloadfilestext::RecordEnd);
}

constexpr qsizetype kUnloadFlushSize = 65536;

QString UnloadQuoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

bool UnloadIsDate(const TUnloadColumn& column)
{
    return column.DataType == u"DATE";
}

bool UnloadIsTimestamp(const TUnloadColumn& column)
{
    return column.DataType.contains(QLatin1String("TIMESTAMP"));
}

bool UnloadIsZoned(const TUnloadColumn& column)
{
    return UnloadIsTimestamp(column) && column.DataType.endsWith(QLatin1String("TIME ZONE"));
}

// Columns whose values go into the data file as hexadecimal text.
bool UnloadIsBinary(const TUnloadColumn& column)
{
    return column.DataType == u"RAW" || column.DataType == u"LONG RAW" || column.DataType == u"BLOB";
}

QString UnloadTimestampMask(const TUnloadColumn& column)
{
    return UnloadIsZoned(column) ? unloadfilestext::ZonedMask : unloadfilestext::TimestampMask;
}

// Columns whose values go into the data file as texts in double quotes.
bool UnloadIsCharacterData(const TUnloadColumn& column)
{
    static const QStringList types
        = { QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"), QStringLiteral("NCHAR"),
              QStringLiteral("NVARCHAR2"), QStringLiteral("LONG"), QStringLiteral("CLOB"), QStringLiteral("NCLOB") };
    return types.contains(column.DataType);
}

} // namespace

QString LoaderCharacterSet(int encoding)
{
    switch (encoding) {
    case 2:
        return QStringLiteral("UTF8");
    case 3:
        return QStringLiteral("UTF16");
    case 4:
        return QStringLiteral("AL16UTF16");
    default:
        // every other value writes the data file in the ANSI code page
        return QStringLiteral("JA16SJISTILDE");
    }
}

QStringList UnloadControlLines(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns,
    const QString& characterSet, const QString& dataFile, const QByteArray& encoding)
{
    const QString recordEnd
        = QStringLiteral(" \"STR X'%1'\"").arg(QString::fromLatin1(UnloadRecordEnd(encoding).toHex().toUpper()));
    QStringList lines { QStringLiteral("LOAD DATA"), QStringLiteral("CHARACTERSET ") + characterSet,
        QStringLiteral("INFILE ") + QuoteLiteral(dataFile) + recordEnd, QStringLiteral("APPEND"),
        QStringLiteral("INTO TABLE ") + UnloadQuoted(owner) + u'.' + UnloadQuoted(table),
        QStringLiteral("FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'"), QStringLiteral("TRAILING NULLCOLS"),
        QStringLiteral("(") };
    for (const TUnloadColumn& column : columns) {
        QString line = QStringLiteral("  ") + UnloadQuoted(column.Name);
        if (UnloadIsDate(column))
            line += QStringLiteral(" DATE ") + UnloadQuoted(unloadfilestext::DateMask);
        else if (UnloadIsTimestamp(column))
            line += QStringLiteral(" \"%1(:%2, '%3')\"")
                        .arg(UnloadIsZoned(column) ? QStringLiteral("TO_TIMESTAMP_TZ") : QStringLiteral("TO_TIMESTAMP"),
                            column.Name, UnloadTimestampMask(column));
        else if (UnloadIsBinary(column))
            line += QStringLiteral(" \"HEXTORAW(:%1)\"").arg(column.Name);
        line += column.Virtual ? QStringLiteral(" filler ,") : QStringLiteral(",");
        lines.append(line);
    }
    if (!columns.isEmpty())
        lines.last().chop(1);
    lines.append(QStringLiteral(")"));
    return lines;
}

QString UnloadSelect(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns)
{
    QStringList list;
    for (const TUnloadColumn& column : columns) {
        const QString name = UnloadQuoted(column.Name);
        if (UnloadIsDate(column))
            list.append(QStringLiteral("TO_CHAR(%1, '%2') AS %1").arg(name, unloadfilestext::DateMask));
        else if (UnloadIsTimestamp(column))
            list.append(QStringLiteral("TO_CHAR(%1, '%2') AS %1").arg(name, UnloadTimestampMask(column)));
        else if (column.DataType == u"RAW")
            list.append(QStringLiteral("RAWTOHEX(%1)").arg(name));
        else
            list.append(name);
    }
    return QStringLiteral(" SELECT  ") + list.join(u',') + QStringLiteral(" FROM   ") + UnloadQuoted(owner) + u'.'
        + UnloadQuoted(table);
}

qint64 WriteUnloadData(
    platform::db::Query& rows, const QList<TUnloadColumn>& columns, QIODevice& out, const QByteArray& encoding)
{
    QStringEncoder encode(encoding.constData(), QStringConverter::Flag::WriteBom);
    QList<bool> quoted;
    for (const TUnloadColumn& column : columns)
        quoted.append(UnloadIsCharacterData(column));
    // The line and the bytes waiting for the file keep their buffers from row to row.
    QByteArray pending;
    pending.reserve(2 * kUnloadFlushSize);
    QString line;
    const auto append = [&encode, &pending](QStringView text) {
        const qsizetype used = pending.size();
        pending.resize(used + encode.requiredSpace(text.size()));
        char* end = encode.appendToBuffer(pending.data() + used, text);
        pending.resize(end - pending.constData());
    };
    const auto flush = [&out, &pending] {
        if (out.write(pending) != pending.size())
            throw std::runtime_error(out.errorString().toStdString());
        pending.resize(0);
    };
    qint64 count = 0;
    const int fields = std::min(rows.fieldCount(), int(quoted.size()));
    for (; !rows.eof(); rows.next()) {
        line.resize(0);
        for (int i = 0; i < fields; ++i) {
            platform::db::Field& field = rows.field(i);
            if (!field.isNull()) {
                const QString text = field.asString();
                if (text.contains(unloadfilestext::RecordEnd))
                    throw std::runtime_error(
                        unloadfilestext::ValueHoldsRecordEnd.arg(count + 1).arg(columns[i].Name).toStdString());
                if (!quoted[i]) {
                    line += text;
                } else {
                    line += u'"';
                    if (text.contains(u'"'))
                        line += QString(text).replace(u'"', QLatin1String("\"\""));
                    else
                        line += text;
                    line += u'"';
                }
            }
            line += u',';
        }
        line += unloadfilestext::RecordEnd;
        append(line);
        ++count;
        if (pending.size() >= kUnloadFlushSize)
            flush();
    }
    if (count == 0)
        append(QStringView());
    flush();
    return count;
}
