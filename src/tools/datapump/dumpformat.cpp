#include "tools/datapump/dumpformat.h"

#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/exactnumber.h"
#include "platform/db/fieldtype.h"
#include "tools/toolnames.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

namespace dumpformat {

using platform::db::FieldType;

namespace {

QString escapedName(const QString& name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\r')
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text;
}

// The name with its escapes undone; empty for a malformed escape or a raw line break.
std::optional<QString> unescapedName(QStringView text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r')
            return std::nullopt;
        if (c != u'\\') {
            name += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        const QChar next = text[i];
        if (next == u'\\')
            name += u'\\';
        else if (next == u'n')
            name += u'\n';
        else if (next == u'r')
            name += u'\r';
        else
            return std::nullopt;
    }
    return name;
}

std::optional<QString> quotedName(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return std::nullopt;
    const QStringView inner = QStringView(text).sliced(1, text.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'"' && (++i >= inner.size() || inner[i] != u'"'))
            return std::nullopt;
    }
    return unescapedName(inner.toString().replace(QStringLiteral("\"\""), QStringLiteral("\"")));
}

void appendEscaped(QByteArray& line, QByteArrayView text)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            line.append("\\\\", 2);
            break;
        case '\t':
            line.append("\\t", 2);
            break;
        case '\n':
            line.append("\\n", 2);
            break;
        case '\r':
            line.append("\\r", 2);
            break;
        default:
            line.append(c);
        }
    }
}

// Timestamps as the database writes and reads them in text, every digit of the fraction and the zone kept.
const QString kTimestampMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF9");
const QString kZonedMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF9 TZR");
const QString kReadTimestampMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF");
const QString kReadZonedMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF TZR");

} // namespace

char ColumnLetter(int fieldType)
{
    switch (FieldType(fieldType)) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Number:
    case FieldType::Float:
        return 'N';
    case FieldType::DateTime:
        return 'D';
    case FieldType::Timestamp:
        return 'T';
    case FieldType::Bytes:
    case FieldType::LongBytes:
        return 'B';
    case FieldType::Clob:
    case FieldType::NClob:
        return 'C';
    case FieldType::Blob:
        return 'L';
    default:
        return 'S';
    }
}

void AppendField(QByteArray& line, char letter, const QVariant& value)
{
    if (value.isNull()) {
        line.append("\\N", 2);
        return;
    }
    switch (letter) {
    case 'N':
        line.append(platform::db::numberText(value).toLatin1());
        return;
    case 'D':
        // Dates go to and from the dump in the database's stored form, which keeps the local zone out of them.
        line.append(platform::db::embedded::storeDate(value.toDateTime()).toLatin1());
        return;
    case 'B':
    case 'L':
        line.append(value.toByteArray().toHex());
        return;
    default:
        appendEscaped(line, value.toString().toUtf8());
    }
}

char TextColumnLetter(const QString& dataType)
{
    if (!dataType.startsWith(QStringLiteral("TIMESTAMP")))
        return 0;
    return dataType.endsWith(QStringLiteral("TIME ZONE")) ? 'Z' : 'T';
}

QString SelectedValue(char letter, const QString& column)
{
    if (letter == 'T' || letter == 'Z')
        return QStringLiteral("TO_CHAR(%1, '%2')").arg(column, letter == 'T' ? kTimestampMask : kZonedMask);
    return column;
}

QString InsertedValue(char letter, int n)
{
    switch (letter) {
    case 'T':
        return QStringLiteral("TO_TIMESTAMP(:C%1, '%2')").arg(n).arg(kReadTimestampMask);
    case 'Z':
        return QStringLiteral("TO_TIMESTAMP_TZ(:C%1, '%2')").arg(n).arg(kReadZonedMask);
    case 'C':
        return QStringLiteral("NVL2(:E%1, EMPTY_CLOB(), :C%1)").arg(n);
    case 'L':
        return QStringLiteral("NVL2(:E%1, EMPTY_BLOB(), :C%1)").arg(n);
    default:
        return QStringLiteral(":C%1").arg(n);
    }
}

bool IsTimestampText(char letter, QByteArrayView text)
{
    static const QRegularExpression timestamp(QStringLiteral(R"(^-?\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{1,9}$)"));
    static const QRegularExpression zoned(
        QStringLiteral(R"(^-?\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{1,9} (?:[+-]\d\d:\d\d|[A-Za-z][\w/+-]*)$)"));
    return (letter == 'Z' ? zoned : timestamp).match(QString::fromLatin1(text)).hasMatch();
}

QString UserLine(const QString& user)
{
    return u'D' + escapedName(user);
}

QString ConnectLine(const QString& schema)
{
    return QStringLiteral("CONNECT ") + escapedName(schema);
}

QString TableLine(const QString& name)
{
    return QStringLiteral("TABLE ") + escapedName(QuotedToolName(name));
}

QString DdlLine(const QString& kind, const QString& name, qsizetype lines)
{
    return QStringLiteral("DDL %1 %2 %3").arg(kind, escapedName(QuotedToolName(name))).arg(lines);
}

std::optional<QString> ParseUserLine(const QString& line)
{
    return line.startsWith(u'D') ? unescapedName(QStringView(line).sliced(1)) : std::nullopt;
}

std::optional<Header> ParseHeader(const QString& line)
{
    static const QRegularExpression ddl(QStringLiteral(R"(^DDL ([A-Z_]+) (".*") (\d+)$)"));
    static const QRegularExpression rows(QStringLiteral(R"(^ROWS ([NSDTZBCL]*)$)"));
    static const QRegularExpression endRows(QStringLiteral(R"(^ENDROWS (\d+)$)"));
    static const QRegularExpression mode(QStringLiteral(R"(^R(USERS|TABLES|FULL)$)"));
    Header header;
    if (line == u"EXIT")
        return header;
    if (line.startsWith(QStringLiteral("CONNECT "))) {
        std::optional<QString> schema = unescapedName(QStringView(line).sliced(8));
        if (!schema || schema->isEmpty())
            return std::nullopt;
        return Header { Header::Connect, *schema, {}, 0 };
    }
    if (line.startsWith(QStringLiteral("TABLE "))) {
        std::optional<QString> name = quotedName(line.mid(6));
        if (!name)
            return std::nullopt;
        return Header { Header::Table, *name, {}, 0 };
    }
    if (const QRegularExpressionMatch m = ddl.match(line); m.hasMatch()) {
        std::optional<QString> name = quotedName(m.captured(2));
        bool ok = false;
        const qint64 lines = m.captured(3).toLongLong(&ok);
        if (!name || !ok)
            return std::nullopt;
        return Header { Header::Ddl, *name, m.captured(1), lines };
    }
    if (const QRegularExpressionMatch m = rows.match(line); m.hasMatch())
        return Header { Header::Rows, {}, m.captured(1), 0 };
    if (const QRegularExpressionMatch m = endRows.match(line); m.hasMatch()) {
        bool ok = false;
        const qint64 count = m.captured(1).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return Header { Header::EndRows, {}, {}, count };
    }
    if (const QRegularExpressionMatch m = mode.match(line); m.hasMatch())
        return Header { Header::Mode, {}, m.captured(1), 0 };
    return std::nullopt;
}

bool SplitRow(QByteArrayView row, std::vector<Field>& fields, QByteArray& storage)
{
    fields.clear();
    storage.truncate(0);
    storage.reserve(row.size());
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        bool escaped = false;
        while (end < row.size() && row[end] != '\t') {
            if (row[end] == '\\') {
                escaped = true;
                ++end;
            }
            ++end;
        }
        if (end > row.size())
            return false;
        const QByteArrayView raw = row.sliced(start, end - start);
        if (raw == "\\N") {
            fields.push_back({ {}, true });
        } else if (!escaped) {
            fields.push_back({ raw, false });
        } else {
            const qsizetype from = storage.size();
            for (qsizetype i = 0; i < raw.size(); ++i) {
                char c = raw[i];
                if (c == '\\') {
                    const char next = raw[++i];
                    c = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == '\\' ? '\\' : '\0';
                    if (c == '\0')
                        return false;
                }
                storage.append(c);
            }
            fields.push_back({ QByteArrayView(storage).sliced(from), false });
        }
        if (end >= row.size())
            return true;
        start = end + 1;
    }
}

QVariant DecodeField(char letter, QByteArrayView text)
{
    switch (letter) {
    case 'D': {
        const std::optional<QDateTime> value
            = text.size() == 19 ? platform::db::embedded::readStoredDate(text.data(), text.size()) : std::nullopt;
        return value ? QVariant(*value) : QVariant();
    }
    case 'B':
    case 'L': {
        const bool hex = text.size() % 2 == 0
            && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uchar(c)) != 0; });
        return hex ? QVariant(QByteArray::fromHex(text.toByteArray())) : QVariant();
    }
    default:
        return QString::fromUtf8(text);
    }
}

} // namespace dumpformat
