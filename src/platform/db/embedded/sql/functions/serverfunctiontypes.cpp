#include "platform/db/embedded/sql/functions/functionlibrary.h"

#include <QHash>
#include <QStringList>

namespace platform::db::embedded {

QString serverFunctionType(QStringList name)
{
    // The declared returns of the server packages' functions SQL may call.
    static const QHash<QString, QString> types = {
        { "DBMS_LOB.GETLENGTH", "NUMBER" },
        { "DBMS_LOB.INSTR", "NUMBER" },
        { "DBMS_LOB.LOB_READONLY", "NUMBER" },
        { "DBMS_LOB.LOB_READWRITE", "NUMBER" },
        { "DBMS_LOB.SESSION", "NUMBER" },
        { "DBMS_LOB.CALL", "NUMBER" },
        { "DBMS_LOB.LOBMAXSIZE", "NUMBER" },
        { "DBMS_RANDOM.VALUE", "NUMBER" },
        { "DBMS_RANDOM.NORMAL", "NUMBER" },
        { "DBMS_RANDOM.RANDOM", "NUMBER" },
        { "DBMS_RANDOM.STRING", "VARCHAR2(4000)" },
        { "DBMS_UTILITY.GET_TIME", "NUMBER" },
        { "UTL_RAW.LENGTH", "NUMBER" },
        { "UTL_RAW.CAST_TO_RAW", "RAW(2000)" },
        { "UTL_RAW.SUBSTR", "RAW(2000)" },
        { "UTL_RAW.BIT_AND", "RAW(2000)" },
        { "UTL_RAW.BIT_OR", "RAW(2000)" },
        { "UTL_RAW.BIT_XOR", "RAW(2000)" },
        { "UTL_RAW.REVERSE", "RAW(2000)" },
        { "UTL_RAW.COMPARE", "NUMBER" },
        { "UTL_RAW.CAST_FROM_NUMBER", "RAW(2000)" },
        { "UTL_RAW.CAST_TO_NUMBER", "NUMBER" },
        { "UTL_RAW.CAST_FROM_BINARY_INTEGER", "RAW(2000)" },
        { "UTL_RAW.CAST_TO_BINARY_INTEGER", "NUMBER" },
        { "DBMS_LOB.COMPARE", "NUMBER" },
    };
    if (name.size() == 3 && name.front() == u"SYS")
        name.removeFirst();
    return name.size() == 2 ? types.value(name.join(u'.')) : QString();
}

} // namespace platform::db::embedded
