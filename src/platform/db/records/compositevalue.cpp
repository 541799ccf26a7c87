#include "platform/db/records/compositevalue.h"

#include "platform/db/exactnumber.h"
#include "platform/db/records/field.h"

#include <QDateTime>

namespace platform::db {

const CompositeValue* compositeOf(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<CompositeValue>()
        ? static_cast<const CompositeValue*>(value.constData())
        : nullptr;
}

namespace {

// One attribute or element inside the constructor form: numbers and composites as they are, other values quoted.
QString itemText(const ColumnInfo& column, const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    const QString text = fieldText(column, value);
    if (isNumericType(column.type) || isCompositeType(column.type))
        return text;
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString quotedText(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString quotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// One attribute or element inside a constructor that makes the value again.
QString constructorItem(const ColumnInfo& column, const QVariant& value, const QString& tableOwner)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("NULL");
    if (isCompositeType(column.type))
        return compositeConstructor(column, value, tableOwner);
    if (isNumericType(column.type))
        return numberText(value);
    switch (column.type) {
    case FieldType::DateTime:
        return QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD HH24:MI:SS')")
            .arg(quotedText(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob:
        return QStringLiteral("HEXTORAW('%1')").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        return quotedText(fieldText(column, value));
    }
}

} // namespace

QString compositeConstructor(const ColumnInfo& column, const QVariant& value, const QString& tableOwner)
{
    const CompositeValue* composite = compositeOf(value);
    if (!composite)
        return QStringLiteral("NULL");
    QStringList items;
    for (qsizetype i = 0; i < composite->items.size(); ++i) {
        const size_t child = column.type == FieldType::Object ? size_t(i) : 0;
        items.append(child < column.children.size()
                ? constructorItem(column.children[child], composite->items[i], tableOwner)
                : quotedText(composite->items[i].toString()));
    }
    const QString type = column.typeOwner.isEmpty() || column.typeOwner == tableOwner
        ? quotedName(column.typeName)
        : quotedName(column.typeOwner) + u'.' + quotedName(column.typeName);
    return type + u'(' + items.join(QStringLiteral(", ")) + u')';
}

QString compositeText(const ColumnInfo& column, const QVariant& value)
{
    const CompositeValue* composite = compositeOf(value);
    if (!composite)
        return value.isNull() ? QStringLiteral("NULL") : value.toString();
    QStringList items;
    for (qsizetype i = 0; i < composite->items.size(); ++i) {
        const size_t child = column.type == FieldType::Object ? size_t(i) : 0;
        items.append(child < column.children.size() ? itemText(column.children[child], composite->items[i])
                                                    : composite->items[i].toString());
    }
    return column.typeName + u'(' + items.join(QStringLiteral(", ")) + u')';
}

} // namespace platform::db
