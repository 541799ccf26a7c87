#include "tools/datapump/dumpformat.h"

#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/fieldtype.h"

#include <QDateTime>

namespace dumpformat {

using platform::db::FieldType;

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

QString EncodeField(char letter, const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("\\N");
    QString text;
    switch (letter) {
    case 'N':
        text = platform::db::embedded::numberText(value);
        break;
    case 'D':
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case 'T':
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    case 'B':
    case 'L':
        text = QString::fromLatin1(value.toByteArray().toHex());
        break;
    default:
        text = value.toString();
    }
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QStringList SplitRow(const QString& line)
{
    QStringList fields;
    QString current;
    bool isNull = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\t') {
            fields.append(isNull ? QString() : current.isNull() ? QStringLiteral("") : current);
            current = QString();
            isNull = false;
        } else if (c == u'\\' && i + 1 < line.size()) {
            const QChar next = line[++i];
            if (next == u'N')
                isNull = true;
            else
                current += next == u't' ? u'\t' : next == u'n' ? u'\n' : next == u'r' ? u'\r' : next;
        } else {
            current += c;
        }
    }
    fields.append(isNull ? QString() : current.isNull() ? QStringLiteral("") : current);
    return fields;
}

QVariant DecodeField(char letter, const QString& field)
{
    if (field.isNull())
        return {};
    switch (letter) {
    case 'D':
        return QDateTime::fromString(field, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 'T':
        return QDateTime::fromString(field, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case 'B':
    case 'L':
        return QByteArray::fromHex(field.toLatin1());
    default:
        return field;
    }
}

} // namespace dumpformat
