#include "securityeditors/directory/directoryddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

QStringList DirectoryCreateScript(const QString& name, const QString& path, bool replace, TDirectoryRoute route)
{
    if (route == TDirectoryRoute::RdsPackage) {
        // the package takes the name as a value: a literal, whatever the name holds
        return { QStringLiteral("BEGIN"),
            QStringLiteral("  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY(") + QuoteLiteral(name) + QStringLiteral(");"),
            QStringLiteral("END;"), kSlash };
    }
    return { (replace ? QStringLiteral("CREATE OR REPLACE DIRECTORY ") : QStringLiteral("CREATE DIRECTORY "))
            + QuoteIdentifier(name),
        QStringLiteral("AS ") + QuoteLiteral(path), kSlash };
}

QStringList DirectoryDropScript(const QString& name)
{
    return { QStringLiteral("DROP DIRECTORY ") + QuoteIdentifier(name), kSlash };
}
