#include "shell/klobjtype.h"

#include <array>

namespace {

struct ObjectKind
{
    int code;
    const char* name;
};

// The user kinds come first so that "USER" finds the code of another user.
constexpr std::array objectKinds {
    ObjectKind { 2, "USER" },
    ObjectKind { 3, "USER" },
    ObjectKind { 45, "TABLE" },
    ObjectKind { 46, "INDEX" },
    ObjectKind { 47, "VIEW" },
    ObjectKind { 48, "JAVA SOURCE" },
    ObjectKind { 49, "JAVA CLASS" },
    ObjectKind { 50, "JAVA RESOURCE" },
    ObjectKind { 51, "PROCEDURE" },
    ObjectKind { 52, "FUNCTION" },
    ObjectKind { 53, "PACKAGE" },
    ObjectKind { 54, "PACKAGE BODY" },
    ObjectKind { 55, "TYPE" },
    ObjectKind { 56, "TYPE BODY" },
    ObjectKind { 57, "TRIGGER" },
    ObjectKind { 58, "SEQUENCE" },
    ObjectKind { 59, "CLUSTER" },
    ObjectKind { 60, "SYNONYM" },
    ObjectKind { 61, "MATERIALIZED VIEW" },
    ObjectKind { 62, "MATERIALIZED VIEW LOG" },
    ObjectKind { 63, "REFRESH GROUP" },
    ObjectKind { 64, "DATABASE LINK" },
    ObjectKind { 65, "LIBRARY" },
    ObjectKind { 66, "CONSTRAINT" },
    ObjectKind { 67, "PROFILE" },
    ObjectKind { 68, "ROLE" },
    ObjectKind { 69, "TABLESPACE" },
    ObjectKind { 70, "ROLLBACK SEGMENT" },
    ObjectKind { 72, "DIRECTORY" },
    ObjectKind { 73, "TABLE PARTITION" },
    ObjectKind { 74, "INDEX PARTITION" },
    ObjectKind { 129, "TABLE SUBPARTITION" },
    ObjectKind { 138, "COLUMN" },
};

} // namespace

int ObjectTypeCode(const QString& typeName)
{
    const QString name = typeName.toUpper();
    for (const ObjectKind& kind : objectKinds) {
        if (name == QLatin1String(kind.name))
            return kind.code;
    }
    return -1;
}

QString ObjectTypeName(int code)
{
    for (const ObjectKind& kind : objectKinds) {
        if (kind.code == code)
            return QString::fromLatin1(kind.name);
    }
    return {};
}
