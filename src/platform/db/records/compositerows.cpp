#include "platform/db/records/compositerows.h"

#include "platform/db/records/compositevalue.h"

namespace platform::db {

bool CompositeRows::opensAsRows(const ColumnInfo& column)
{
    return isCompositeType(column.type) && !column.children.empty();
}

CompositeRows::CompositeRows(const ColumnInfo& column, const QVariant& value)
{
    const CompositeValue* composite = compositeOf(value);
    if (column.type == FieldType::Object) {
        m_columns = column.children;
        m_objectItems = true;
        if (composite)
            m_items.append(value);
        return;
    }
    if (column.children.empty())
        return;
    const ColumnInfo& element = column.children.front();
    m_objectItems = element.type == FieldType::Object;
    m_columns = m_objectItems ? element.children : std::vector<ColumnInfo> { element };
    if (composite)
        m_items = composite->items;
}

bool CompositeRows::fetch(std::vector<QVariant>& row)
{
    if (m_next >= m_items.size())
        return false;
    const QVariant& item = m_items[m_next++];
    row.assign(m_columns.size(), QVariant());
    if (!m_objectItems) {
        row[0] = item;
        return true;
    }
    if (const CompositeValue* object = compositeOf(item)) {
        for (size_t i = 0; i < row.size() && qsizetype(i) < object->items.size(); ++i)
            row[i] = object->items[qsizetype(i)];
    }
    return true;
}

} // namespace platform::db
