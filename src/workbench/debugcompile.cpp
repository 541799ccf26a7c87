#include "workbench/debugcompile.h"

#include "shell/sqlquoting.h"

#include <QHash>

#include <algorithm>

const QString DependencySQL = QStringLiteral(
    "SELECT REFERENCED_OWNER , REFERENCED_NAME , REFERENCED_TYPE FROM ALL_DEPENDENCIES WHERE 0 = 0 AND OWNER = "
    ":P_OWNER AND NAME = :P_NAME AND TYPE = :P_TYPE AND REFERENCED_OWNER NOT IN('SYS', 'SYSTEM', 'SYSMAN', "
    "'PUBLIC')");

namespace {

bool Listed(const TAryCompileObj& List, const TCompileObject& Entry)
{
    return std::any_of(List.begin(), List.end(), [&](const TCompileObject& o) {
        return o.sOwner == Entry.sOwner && o.sName == Entry.sName && o.sTypeName == Entry.sTypeName;
    });
}

int HighestLevel(const TAryCompileObj& List)
{
    int level = 0;
    for (const TCompileObject& o : List)
        level = std::max(level, o.nRefLevel);
    return level;
}

QString PlainCompile(const QString& type, const QString& object, int DBVer)
{
    static const QHash<QString, QString> statements = {
        { "VIEW", "ALTER VIEW %1 COMPILE" },
        { "JAVA SOURCE", "ALTER JAVA SOURCE %1 COMPILE" },
        { "JAVA CLASS", "ALTER JAVA CLASS  %1 COMPILE" },
        { "PROCEDURE", "ALTER PROCEDURE %1 COMPILE" },
        { "FUNCTION", "ALTER FUNCTION %1 COMPILE" },
        { "PACKAGE", "ALTER PACKAGE %1 COMPILE PACKAGE" },
        { "PACKAGE BODY", "ALTER PACKAGE %1 COMPILE BODY" },
        { "TYPE", "ALTER TYPE %1 COMPILE SPECIFICATION" },
        { "TYPE BODY", "ALTER TYPE %1 COMPILE BODY" },
        { "TRIGGER", "ALTER TRIGGER %1 COMPILE" },
        { "SYNONYM", "ALTER SYNONYM %1 COMPILE" },
        { "MATERIALIZED VIEW", "ALTER MATERIALIZED VIEW %1 COMPILE" },
    };
    if (type == u"TRIGGER" && DBVer < 70300)
        return {};
    const auto it = statements.constFind(type);
    return it == statements.cend() ? QString() : it->arg(object);
}

QString DebugCompile(const QString& type, const QString& object)
{
    static const QHash<QString, QString> statements = {
        { "PROCEDURE", "ALTER PROCEDURE %1 COMPILE DEBUG" },
        { "FUNCTION", "ALTER FUNCTION %1 COMPILE DEBUG" },
        { "PACKAGE", "ALTER PACKAGE %1 COMPILE DEBUG" },
        { "PACKAGE BODY", "ALTER PACKAGE %1 COMPILE DEBUG BODY" },
        { "TYPE", "ALTER TYPE %1 COMPILE DEBUG" },
        { "TYPE BODY", "ALTER TYPE %1 COMPILE DEBUG BODY" },
        { "TRIGGER", "ALTER TRIGGER %1 COMPILE DEBUG" },
    };
    const auto it = statements.constFind(type);
    return it == statements.cend() ? QString() : it->arg(object);
}

} // namespace

void CollectDependencies(const TDependencyReader& Query, const TCompileObject& Entry, TAryCompileObj& List)
{
    TAryCompileObj found;
    for (const auto& [owner, name, type] : Query(Entry)) {
        TCompileObject o;
        o.nRefLevel = Entry.nRefLevel + 1;
        o.sOwner = owner;
        o.sName = name;
        const bool ownSpecification
            = owner == Entry.sOwner && name == Entry.sName && Entry.sTypeName == u"PACKAGE BODY";
        o.sTypeName = type == u"PACKAGE" && !ownSpecification ? QStringLiteral("PACKAGE BODY") : type;
        found.push_back(o);
    }
    for (const TCompileObject& o : found) {
        if (Listed(List, o))
            continue;
        List.push_back(o);
        CollectDependencies(Query, o, List);
    }
}

TAryCompileObj CompileList(const TCompileObject& Program, bool Recompile, bool Batch, const TDependencyReader& Query)
{
    TAryCompileObj list { Program };
    list[0].nRefLevel = 0;
    if (!Recompile && !Batch)
        return {};
    const bool package = list[0].sTypeName == u"PACKAGE";
    if (package)
        list[0].sTypeName = QStringLiteral("PACKAGE BODY");
    if (Batch) {
        CollectDependencies(Query, list[0], list);
    } else if (package) {
        TCompileObject head = list[0];
        head.nRefLevel = 1;
        head.sTypeName = QStringLiteral("PACKAGE");
        list.push_back(head);
    }
    return list;
}

QStringList CompileStatements(const TAryCompileObj& List, int DBVer)
{
    QStringList statements;
    for (int level = HighestLevel(List); level >= 0; --level) {
        for (const TCompileObject& o : List) {
            if (o.nRefLevel != level)
                continue;
            const QString object = QuoteIdentifier(o.sOwner) + u'.' + QuoteIdentifier(o.sName);
            for (const QString& statement :
                { PlainCompile(o.sTypeName, object, DBVer), DebugCompile(o.sTypeName, object) })
                if (!statement.isEmpty())
                    statements.append(statement);
        }
    }
    return statements;
}
