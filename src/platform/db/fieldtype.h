#pragma once

#include <QString>

#include <vector>

namespace platform::db {

// The kinds of column and variable data the layer hands to the program.
enum class FieldType {
    Unknown, // a type the layer cannot handle
    String, // VARCHAR2
    FixedChar, // CHAR
    WideString, // NVARCHAR2
    FixedWideChar, // NCHAR
    LongString, // LONG
    WideLongString, // national LONG (character data handed over as wide text)
    Clob,
    NClob,
    Blob,
    BFile,
    Bytes, // RAW
    LongBytes, // LONG RAW
    Integer, // NUMBER(p,0) with p <= 9
    LargeInt, // NUMBER(p,0) with p <= 18
    Number, // other NUMBER
    Float, // FLOAT, BINARY_FLOAT, BINARY_DOUBLE
    DateTime, // DATE
    Timestamp, // TIMESTAMP [WITH [LOCAL] TIME ZONE]
    Interval, // INTERVAL ... (as text)
    RowId,
    Cursor, // a ref cursor (SYS_REFCURSOR) a PL/SQL block hands back: its rows are read as a result
    Object, // a value of an object type: the column's children are its attributes (CompositeValue)
    Array, // a VARRAY: the column's one child describes its elements (CompositeValue)
    NestedTable, // a nested table, a dataset of its elements: the column's one child describes them (CompositeValue)
};

// Character data whose size may be reported in characters.
bool isCharacterType(FieldType type);
bool isLobType(FieldType type);
// Integer, NUMBER and FLOAT columns, whose values are the number forms of exactnumber.h.
bool isNumericType(FieldType type);
// Objects and collections, whose values are CompositeValues (compositevalue.h).
bool isCompositeType(FieldType type);

// Describes one result column as the server reports it.
struct ColumnInfo;

// TIMESTAMP WITH TIME ZONE columns, whose values keep a zone of their own (unlike those WITH LOCAL TIME ZONE).
bool keepsOwnZone(const ColumnInfo& column);

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    QString typeName; // Oracle's name of the data type, such as "VARCHAR2", "NUMBER" or an object type's "ADDR_T"
    int dataSize = 0; // in bytes for character data (DATA_LENGTH)
    int charLength = 0; // in characters for character data (CHAR_LENGTH)
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    QString typeOwner; // the schema of an object or collection type
    // An object's attributes in order, or a collection's element (one column named COLUMN_VALUE).
    std::vector<ColumnInfo> children;
};

// The characters an interval's text takes at its column's precisions, "+YY-MM" or "+DD HH:MI:SS.FFFFFF", with
// Oracle's defaults (two leading digits, six of a second) where the column gives none.
int intervalTextWidth(const ColumnInfo& column);

// While on, character columns report their size in characters rather than in bytes. The program switches it
// on around single opens of result grids.
void setColumnSizeInChars(bool on);
bool columnSizeInChars();

// The size a field reports under the current setting of the switch above.
int reportedSize(const ColumnInfo& column);

} // namespace platform::db
