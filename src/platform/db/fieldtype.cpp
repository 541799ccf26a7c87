#include "platform/db/fieldtype.h"

#include <atomic>

namespace platform::db {

namespace {
std::atomic_bool g_columnSizeInChars { false };
}

bool isCharacterType(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::FixedWideChar:
    case FieldType::LongString:
    case FieldType::WideLongString:
        return true;
    default:
        return false;
    }
}

bool isLobType(FieldType type)
{
    return type == FieldType::Clob || type == FieldType::NClob || type == FieldType::Blob || type == FieldType::BFile;
}

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Number
        || type == FieldType::Float;
}

int intervalTextWidth(const ColumnInfo& column)
{
    constexpr int kDefaultLeading = 2;
    constexpr int kDefaultFraction = 6;
    constexpr int kMonths = 3; // "-MM"
    constexpr int kTime = 9; // " HH:MI:SS"
    const int leading = column.precision > 0 ? column.precision : kDefaultLeading;
    if (column.typeName.contains(u"YEAR"))
        return 1 + leading + kMonths;
    const int fraction = column.precision > 0 ? column.scale : kDefaultFraction;
    return 1 + leading + kTime + (fraction > 0 ? 1 + fraction : 0);
}

bool isCompositeType(FieldType type)
{
    return type == FieldType::Object || type == FieldType::Array || type == FieldType::NestedTable;
}

bool keepsOwnZone(const ColumnInfo& column)
{
    return column.typeName.endsWith(u"WITH TIME ZONE") && !column.typeName.contains(u"LOCAL");
}

void setColumnSizeInChars(bool on)
{
    g_columnSizeInChars = on;
}

bool columnSizeInChars()
{
    return g_columnSizeInChars;
}

int reportedSize(const ColumnInfo& column)
{
    if (columnSizeInChars() && isCharacterType(column.type) && column.charLength > 0)
        return column.charLength;
    return column.dataSize;
}

} // namespace platform::db
