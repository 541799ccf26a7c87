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
    // The bytes between escaped ones go in as one piece.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* escape = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (!escape)
            continue;
        line.append(text.data() + from, i - from);
        line.append(escape, 2);
        from = i + 1;
    }
    line.append(text.data() + from, text.size() - from);
}

// Timestamps as the database writes and reads them in text, every digit of the fraction and the zone kept.
const QString kTimestampMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF9");
const QString kZonedMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF9 TZR");
const QString kReadTimestampMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF");
const QString kReadZonedMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF TZR");

// An offset "+hh:mm" or "-hh:mm", or a region's name ("Asia/Tokyo", "Etc/GMT+9").
bool isZoneName(QByteArrayView zone)
{
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-'))
        return std::isdigit(uchar(zone[1])) && std::isdigit(uchar(zone[2])) && zone[3] == ':'
            && std::isdigit(uchar(zone[4])) && std::isdigit(uchar(zone[5]));
    if (zone.isEmpty() || !std::isalpha(uchar(zone[0])))
        return false;
    return std::all_of(zone.begin(), zone.end(),
        [](char c) { return std::isalnum(uchar(c)) || c == '_' || c == '/' || c == '+' || c == '-'; });
}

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
    case FieldType::Object:
    case FieldType::Array:
    case FieldType::NestedTable:
        return 'O';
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
    case 'T':
    case 'Z': {
        // A timestamp stored without a fraction gets one, so that every field has the form the dump promises.
        constexpr qsizetype kDateAndTime = 19;
        const QByteArray text = value.toString().toLatin1();
        if (text.size() < kDateAndTime || (text.size() > kDateAndTime && text[kDateAndTime] == '.')) {
            line.append(text);
        } else {
            line.append(text.constData(), kDateAndTime);
            line.append(".000000", 7);
            line.append(text.constData() + kDateAndTime, text.size() - kDateAndTime);
        }
        return;
    }
    case 'N':
        line.append(platform::db::numberText(value).toLatin1());
        return;
    case 'D': {
        // Dates go to and from the dump in the database's stored form, which keeps the local zone out of them.
        constexpr qsizetype kStoredDate = 19;
        if (value.typeId() == QMetaType::QString && value.toString().size() == kStoredDate)
            line.append(value.toString().toLatin1());
        else
            line.append(platform::db::embedded::storeDate(value.toDateTime()).toLatin1());
        return;
    }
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

QString SelectedValue(char letter, const QString& column, bool stored)
{
    if ((letter == 'T' || letter == 'Z') && !stored)
        return QStringLiteral("TO_CHAR(%1, '%2')").arg(column, letter == 'T' ? kTimestampMask : kZonedMask);
    return column;
}

QString InsertedValue(char letter, int n, bool stored)
{
    if (stored && (letter == 'D' || letter == 'T' || letter == 'Z'))
        return QStringLiteral(":C%1").arg(n);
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

TimestampText ReadTimestampText(char letter, QByteArrayView text)
{
    // [-]yyyy-MM-dd HH:mm:ss.f (one to nine digits), then for a zoned column a blank and the zone, if any.
    const bool signedYear = text.startsWith('-');
    if (signedYear)
        text = text.sliced(1);
    static constexpr char kShape[] = "0000-00-00 00:00:00.";
    constexpr qsizetype kShapeLength = sizeof(kShape) - 1;
    if (text.size() < kShapeLength + 1)
        return TimestampText::Malformed;
    for (qsizetype i = 0; i < kShapeLength; ++i) {
        if (kShape[i] == '0' ? !std::isdigit(uchar(text[i])) : text[i] != kShape[i])
            return TimestampText::Malformed;
    }
    qsizetype at = kShapeLength;
    while (at < text.size() && std::isdigit(uchar(text[at])))
        ++at;
    const qsizetype digits = at - kShapeLength;
    if (digits < 1 || digits > 9)
        return TimestampText::Malformed;
    if (at < text.size()) {
        if (letter != 'Z' || text[at] != ' ' || !isZoneName(text.sliced(at + 1)))
            return TimestampText::Malformed;
    }
    return signedYear ? TimestampText::BeforeCommonEra : TimestampText::Stored;
}

std::optional<qint64> WholeNumber(QByteArrayView text)
{
    constexpr qsizetype kMostDigits = 18;
    const QByteArrayView digits = text.startsWith('-') ? text.sliced(1) : text;
    // no leading zero, no "-0"
    if (digits.isEmpty() || digits.size() > kMostDigits || (digits[0] == '0' && text.size() > 1))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return text.startsWith('-') ? -value : value;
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
    static const QRegularExpression rows(QStringLiteral(R"(^ROWS ([NSDTZBCLO]*)$)"));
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
