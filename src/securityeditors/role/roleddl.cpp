/*
 * Builds the SQL text for roles without touching the database. The dictionary's word for the
 * authentication becomes a TGranteeAuth, and that in turn becomes the clause shared by CREATE and
 * ALTER. Scripts are lists of lines in which kSlash ends each statement, so callers can join them
 * with the grant statements.
 */
#include "securityeditors/role/roleddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

QString RoleAuthLine(TGranteeAuth auth, const QString& password)
{
    switch (auth) {
    case TGranteeAuth::Password:
        return PasswordClause(password);
    case TGranteeAuth::External:
        return QStringLiteral("IDENTIFIED EXTERNALLY");
    case TGranteeAuth::Global:
        return QStringLiteral("IDENTIFIED GLOBALLY");
    case TGranteeAuth::None:
        break;
    }
    return QStringLiteral("NOT IDENTIFIED");
}

// The comparison is exact and case-sensitive; any other text, NO included, means no
// authentication.
TGranteeAuth RoleAuthFromDictionary(const QString& passwordRequired)
{
    if (passwordRequired == QLatin1String("YES"))
        return TGranteeAuth::Password;
    if (passwordRequired == QLatin1String("EXTERNAL"))
        return TGranteeAuth::External;
    if (passwordRequired == QLatin1String("GLOBAL"))
        return TGranteeAuth::Global;
    return TGranteeAuth::None;
}

QStringList RoleCreateScript(const QString& name, TGranteeAuth auth, const QString& password)
{
    return { QStringLiteral("CREATE ROLE ") + QuoteIdentifier(name), RoleAuthLine(auth, password), kSlash };
}

QStringList RoleAlterScript(const QString& name, TGranteeAuth auth, const QString& password, bool authChanged)
{
    // Stopping here keeps a password the editor could not read, shown as a placeholder, from being
    // written over the real one when just the grants changed.
    if (!authChanged)
        return {};
    return { QStringLiteral("ALTER ROLE ") + QuoteIdentifier(name), RoleAuthLine(auth, password), kSlash };
}

QStringList RoleDropScript(const QString& name)
{
    return { QStringLiteral("DROP ROLE ") + QuoteIdentifier(name), kSlash };
}

// For the holders A with admin option and B without, and B as session user, the result is two
// lines: the GRANT to A ending in WITH ADMIN OPTION, and the slash.
QStringList RoleRegrants(
    const QString& role, const QList<std::pair<QString, bool>>& holders, const QString& sessionUser)
{
    QStringList lines;
    for (const auto& [holder, admin] : holders) {
        if (holder == sessionUser)
            continue;
        lines << QStringLiteral("GRANT ") + QuoteIdentifier(role) + QStringLiteral(" TO ") + QuoteIdentifier(holder)
                + (admin ? QStringLiteral(" WITH ADMIN OPTION") : QString())
              << kSlash;
    }
    return lines;
}
