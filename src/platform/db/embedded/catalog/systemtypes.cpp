#include "platform/db/embedded/catalog/catalogschema.h"

namespace platform::db::embedded {

const QStringList& systemTypeStatements()
{
    // The spatial types as the plain object and VARRAY types they are, for columns and constructors; the
    // spatial operators and packages are not part of the engine.
    static const QStringList statements = {
        QStringLiteral("CREATE TYPE MDSYS.SDO_POINT_TYPE AS OBJECT (X NUMBER, Y NUMBER, Z NUMBER)"),
        QStringLiteral("CREATE TYPE MDSYS.SDO_ELEM_INFO_ARRAY AS VARRAY(1048576) OF NUMBER"),
        QStringLiteral("CREATE TYPE MDSYS.SDO_ORDINATE_ARRAY AS VARRAY(1048576) OF NUMBER"),
        QStringLiteral("CREATE TYPE MDSYS.SDO_GEOMETRY AS OBJECT (SDO_GTYPE NUMBER, SDO_SRID NUMBER, "
                       "SDO_POINT MDSYS.SDO_POINT_TYPE, SDO_ELEM_INFO MDSYS.SDO_ELEM_INFO_ARRAY, "
                       "SDO_ORDINATES MDSYS.SDO_ORDINATE_ARRAY)"),
    };
    return statements;
}

const QStringList& systemTypeNames()
{
    static const QStringList names = { QStringLiteral("SDO_POINT_TYPE"), QStringLiteral("SDO_ELEM_INFO_ARRAY"),
        QStringLiteral("SDO_ORDINATE_ARRAY"), QStringLiteral("SDO_GEOMETRY") };
    return names;
}

} // namespace platform::db::embedded
