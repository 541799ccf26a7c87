#include "securityeditors/privileges/privilegeddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

#include <functional>

namespace {

using TNameForm = std::function<QString(const QString&)>;

QString grantStatement(const QString& name, const QString& grantee, bool admin)
{
    return QStringLiteral("GRANT ") + name + QStringLiteral(" TO ") + grantee
        + (admin ? QStringLiteral(" WITH ADMIN OPTION") : QString());
}

void appendNewGrants(QStringList& lines, const QList<TGrantLine>& list, const TNameForm& form, const QString& grantee)
{
    for (const TGrantLine& line : list) {
        if (line.Granted)
            lines << grantStatement(form(line.Name), grantee, line.Admin) << kSlash;
    }
}

void appendChangedGrants(
    QStringList& lines, const QList<TGrantLine>& list, const TNameForm& form, const QString& grantee)
{
    for (const TGrantLine& line : list) {
        if (line.Granted == line.SavedGranted && line.Admin == line.SavedAdmin)
            continue;
        const QString name = form(line.Name);
        const QString revoke = QStringLiteral("REVOKE ") + name + QStringLiteral(" FROM ") + grantee;
        if (!line.Granted) {
            if (line.SavedGranted)
                lines << revoke << kSlash;
            continue;
        }
        if (line.SavedGranted && line.SavedAdmin && !line.Admin)
            lines << revoke << kSlash;
        lines << grantStatement(name, grantee, line.Admin) << kSlash;
    }
}

QString asListed(const QString& name)
{
    return name;
}

QString quoted(const QString& name)
{
    return QuoteIdentifier(name);
}

} // namespace

QString ObjectPrivilegeText(const QString& privilege, const QString& owner, const QString& object, const QString& type)
{
    const QString trimmed = privilege.trimmed();
    if (type == QLatin1String("DIRECTORY"))
        return trimmed + QStringLiteral(" ON DIRECTORY ") + QuoteIdentifier(object);
    return trimmed + QStringLiteral(" ON ") + QuoteIdentifier(owner) + u'.' + QuoteIdentifier(object);
}

QStringList NewGranteeGrants(const QList<TGrantLine>& roles, const QList<TGrantLine>& privileges,
    const QList<TObjectGrantLine>& objects, const QString& grantee)
{
    const QString to = QuoteIdentifier(grantee);
    QStringList lines;
    appendNewGrants(lines, roles, quoted, to);
    appendNewGrants(lines, privileges, asListed, to);
    for (const TObjectGrantLine& object : objects) {
        lines << QStringLiteral("GRANT ") + object.Text + QStringLiteral(" TO ") + to
                + (object.GrantOption ? QStringLiteral(" WITH GRANT OPTION") : QString())
              << kSlash;
    }
    return lines;
}

QStringList ChangedGrants(const QList<TGrantLine>& roles, const QList<TGrantLine>& privileges, const QString& grantee)
{
    const QString to = QuoteIdentifier(grantee);
    QStringList lines;
    appendChangedGrants(lines, roles, quoted, to);
    appendChangedGrants(lines, privileges, asListed, to);
    return lines;
}

bool DropsAdminOption(const QList<TGrantLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(),
        [](const TGrantLine& line) { return line.Granted && line.SavedGranted && line.SavedAdmin && !line.Admin; });
}

QString RevokeObjectPrivilege(const QString& line, const QString& grantee, bool cascadeConstraints, bool force)
{
    return QStringLiteral("REVOKE ") + line + QStringLiteral(" FROM ") + QuoteIdentifier(grantee)
        + (cascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
        + (force ? QStringLiteral(" FORCE") : QString());
}
