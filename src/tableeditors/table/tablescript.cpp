#include "tableeditors/table/tablescript.h"

#include "connections/script/scriptpaths.h"
#include "platform/db/exactnumber.h"
#include "shell/sqlquoting.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cmath>

#include <stdexcept>

namespace {

namespace tablescriptmsg {
const QString NotANumber = QStringLiteral("数値として出力できない値です: %1");
}

using platform::db::FieldType;

constexpr int kLineWidth = 70;
// The longest piece of a character LOB written as one literal.
constexpr int kLobPiece = 1000;
// The most bytes one HEXTORAW literal holds.
constexpr int kRawPiece = 2000;

// A quoted literal in which carriage returns and line feeds are CHR calls.
QString textLiteral(const QString& text)
{
    QStringList parts;
    QString run;
    for (const QChar c : text) {
        if (c != u'\r' && c != u'\n') {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            parts.append(QuoteLiteral(run));
        run.clear();
        parts.append(c == u'\r' ? QStringLiteral("CHR(13)") : QStringLiteral("CHR(10)"));
    }
    if (!run.isEmpty() || parts.isEmpty())
        parts.append(QuoteLiteral(run));
    return parts.join(QStringLiteral(" || "));
}

QString lobLiteral(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("EMPTY_CLOB()");
    if (text.size() <= kLobPiece)
        return textLiteral(text);
    QStringList pieces;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min<qsizetype>(kLobPiece, text.size() - at);
        // A character outside the BMP stays whole in one piece.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        pieces.append(textLiteral(text.mid(at, length)));
        at += length;
    }
    return QStringLiteral("TO_CLOB(") + pieces.join(QStringLiteral(") || TO_CLOB(")) + u')';
}

bool isZonedType(const QString& dataType)
{
    return dataType.endsWith(QLatin1String("TIME ZONE"));
}

QString timestampMask(const QString& dataType)
{
    return isZonedType(dataType) ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF9 TZR")
                                 : QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF9");
}

QString numberLiteral(const QVariant& value)
{
    // NaN and the infinities of BINARY_DOUBLE and BINARY_FLOAT columns are the SQL constants of them.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QStringLiteral("BINARY_DOUBLE_NAN");
        if (std::isinf(number))
            return number > 0 ? QStringLiteral("BINARY_DOUBLE_INFINITY") : QStringLiteral("-BINARY_DOUBLE_INFINITY");
    }
    // Only a number's own digits, sign, point and exponent go into the statement, every one of them.
    if (!platform::db::decimalDigits(value))
        throw std::invalid_argument(tablescriptmsg::NotANumber.arg(value.toString()).toStdString());
    return platform::db::numberText(value);
}

QString bytesLiteral(const QByteArray& bytes)
{
    return QStringLiteral("HEXTORAW('") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("')");
}

} // namespace

QString InsertValueLiteral(FieldType type, const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Number:
    case FieldType::Float:
        return numberLiteral(value);
    case FieldType::DateTime: {
        const QDateTime time = value.toDateTime();
        if (time.time() == QTime(0, 0))
            return QStringLiteral("to_date('") + time.toString(QStringLiteral("yyyy-MM-dd"))
                + QStringLiteral("', 'YYYY-MM-DD')");
        return QStringLiteral("to_date('") + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral("', 'YYYY-MM-DD HH24:MI:SS')");
    }
    case FieldType::Timestamp:
        return QStringLiteral("to_timestamp('") + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + QStringLiteral("', 'YYYY-MM-DD HH24:MI:SS.FF')");
    case FieldType::Bytes:
    case FieldType::LongBytes:
        return bytesLiteral(value.toByteArray());
    case FieldType::Blob:
        return value.toByteArray().isEmpty() || IsLongBlob(type, value) ? QStringLiteral("EMPTY_BLOB()")
                                                                        : bytesLiteral(value.toByteArray());
    case FieldType::BFile:
        return QStringLiteral("null");
    case FieldType::Clob:
    case FieldType::NClob:
    case FieldType::LongString:
    case FieldType::WideLongString:
        return lobLiteral(value.toString());
    default: {
        const QString text = value.toString();
        return text.isEmpty() ? QStringLiteral("' '") : textLiteral(text);
    }
    }
}

bool IsTimestampColumnType(const QString& dataType)
{
    return dataType.startsWith(QLatin1String("TIMESTAMP"));
}

QString InsertSelectItem(const QString& quotedColumn, const QString& dataType)
{
    if (!IsTimestampColumnType(dataType))
        return quotedColumn;
    return QStringLiteral("TO_CHAR(%1, '%2')").arg(quotedColumn, timestampMask(dataType));
}

QString TimestampTextLiteral(const QString& dataType, const QVariant& text)
{
    if (text.isNull())
        return QStringLiteral("null");
    return QStringLiteral("%1(%2, '%3')")
        .arg(isZonedType(dataType) ? QStringLiteral("to_timestamp_tz") : QStringLiteral("to_timestamp"),
            QuoteLiteral(text.toString()), timestampMask(dataType));
}

bool IsLongBlob(FieldType type, const QVariant& value)
{
    return type == FieldType::Blob && value.toByteArray().size() > kRawPiece;
}

QStringList InsertStatementLines(const QString& head, const QStringList& values, const QList<TLongBlob>& blobs)
{
    QStringList lines = InsertStatementLines(head, values);
    if (blobs.isEmpty())
        return lines;
    lines.removeLast();
    QStringList columns;
    QStringList locators;
    for (qsizetype i = 0; i < blobs.size(); ++i) {
        columns.append(blobs[i].Column);
        locators.append(QStringLiteral("L%1").arg(i + 1));
    }
    lines.last()
        += QStringLiteral(" RETURNING ") + columns.join(u',') + QStringLiteral(" INTO ") + locators.join(u',') + u';';
    QStringList block { QStringLiteral("DECLARE") };
    for (const QString& locator : locators)
        block.append(QStringLiteral("  ") + locator + QStringLiteral(" BLOB;"));
    block.append(QStringLiteral("BEGIN"));
    for (const QString& line : lines)
        block.append(QStringLiteral("  ") + line);
    for (qsizetype i = 0; i < blobs.size(); ++i) {
        const QByteArray& bytes = blobs[i].Bytes;
        for (qsizetype at = 0; at < bytes.size(); at += kRawPiece) {
            const QByteArray piece = bytes.mid(at, kRawPiece);
            block.append(QStringLiteral("  DBMS_LOB.WRITEAPPEND(%1, %2, %3);")
                             .arg(locators[i])
                             .arg(piece.size())
                             .arg(bytesLiteral(piece)));
        }
    }
    block.append(QStringLiteral("END;"));
    block.append(QStringLiteral("/"));
    return block;
}

QStringList InsertStatementLines(const QString& head, const QStringList& values)
{
    QStringList lines { head };
    for (int i = 0; i < values.size(); ++i) {
        lines.last() += values[i];
        if (i + 1 < values.size())
            lines.last() += u',';
        if (lines.last().size() > kLineWidth && i + 1 < values.size())
            lines.append(QString());
    }
    lines.last() += u')';
    lines.append(QStringLiteral("/"));
    return lines;
}

QString TableDataFilePath(
    const QString& folder, int insertMode, bool dir, bool usersFirst, const QString& schema, const QString& table)
{
    const QString root = QDir::cleanPath(folder);
    const QString owner = SafePathPart(schema);
    QString path;
    if (insertMode == 1) {
        path = usersFirst
            ? root + u'/' + owner + QStringLiteral("/DATA/") + SafePathPart(table) + QStringLiteral(".SQL")
            : root + QStringLiteral("/DATA/") + owner + u'/' + SafePathPart(table) + QStringLiteral(".SQL");
    } else if (dir) {
        path = root + u'/' + (usersFirst ? owner : QStringLiteral("TABLE")) + QStringLiteral("/_DATA.SQL");
    } else {
        path = root + QStringLiteral("/_DATA.SQL");
    }
    if (!PathIsUnder(path, root))
        throw std::runtime_error(QStringLiteral("保存先がフォルダの外になります: %1").arg(path).toStdString());
    return path;
}
