#include "platform/db/records/compositevalue.h"

#include "platform/db/records/field.h"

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

} // namespace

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
