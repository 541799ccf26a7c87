#include "tableeditors/table/tabledefinition.h"

const TTableColumn* TTableDefinition::Column(const QString& name) const
{
    for (const TTableColumn& column : Columns) {
        if (column.Name == name)
            return &column;
    }
    return nullptr;
}
