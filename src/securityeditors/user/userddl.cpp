/*
 * Builds the CREATE, ALTER and DROP USER scripts as lists of lines, one clause to a line and "/"
 * at the end, from plain data without any control or connection. CREATE writes whatever is filled
 * in, while ALTER also needs the change flags and the saved quota cells. Both share the
 * authentication and quota clauses, so a clause reads the same in either.
 */
#include "securityeditors/user/userddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

// An empty result matters to the scripts, which write no clause for an empty cell: "0" gives no
// QUOTA line, "-1" gives QUOTA UNLIMITED.
QString QuotaShown(const QString& kilobytes)
{
    const QString text = kilobytes.trimmed();
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number || value == 0)
        return {};
    if (value == -1)
        return QStringLiteral("UNLIMITED");
    return text;
}

QString QuotaClause(const QString& tablespace, const QString& quota)
{
    const QString text = quota.trimmed();
    bool whole = false;
    const qlonglong kilobytes = text.toLongLong(&whole);
    // A bare number in the grid means KB, so 500 becomes QUOTA 500K. Texts such as 10M or
    // UNLIMITED are no whole number and go out as typed, and 0 goes out without a unit.
    if (whole && kilobytes > 0)
        return QStringLiteral("QUOTA ") + QString::number(kilobytes) + QStringLiteral("K ON ")
            + QuoteIdentifier(tablespace);
    return QStringLiteral("QUOTA ") + text + QStringLiteral(" ON ") + QuoteIdentifier(tablespace);
}

QString UserAuthLine(const TUserDefinition& user)
{
    switch (user.Auth) {
    case TGranteeAuth::External:
        return QStringLiteral("IDENTIFIED EXTERNALLY");
    case TGranteeAuth::Global:
        return QStringLiteral("IDENTIFIED GLOBALLY AS ") + QuoteLiteral(user.ExternalName);
    case TGranteeAuth::Password:
    // None has no clause of its own and is written like a password.
    case TGranteeAuth::None:
        break;
    }
    return PasswordClause(user.Password);
}

TGranteeAuth UserAuthFromDictionary(const QString& password)
{
    if (password == QLatin1String("EXTERNAL"))
        return TGranteeAuth::External;
    if (password == QLatin1String("GLOBAL"))
        return TGranteeAuth::Global;
    // Any other content, an empty column included, counts as password authentication.
    return TGranteeAuth::Password;
}

QStringList UserCreateScript(const QString& name, const TUserDefinition& user)
{
    QStringList lines { QStringLiteral("CREATE USER ") + QuoteIdentifier(name), UserAuthLine(user) };
    if (!user.DefaultTablespace.isEmpty())
        lines << QStringLiteral("DEFAULT TABLESPACE ") + QuoteIdentifier(user.DefaultTablespace);
    if (!user.TemporaryTablespace.isEmpty())
        lines << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteIdentifier(user.TemporaryTablespace);
    if (!user.Profile.isEmpty())
        lines << QStringLiteral("PROFILE ") + QuoteIdentifier(user.Profile);
    // Nothing is written for an unlocked account, because a new one starts unlocked.
    if (user.Lock)
        lines << QStringLiteral("ACCOUNT LOCK");
    if (user.Expire)
        lines << QStringLiteral("PASSWORD EXPIRE");
    if (user.WriteQuotas) {
        for (const TQuotaRow& row : user.Quotas) {
            if (!row.Quota.trimmed().isEmpty())
                lines << QuotaClause(row.Tablespace, row.Quota);
        }
    }
    return lines << kSlash;
}

QStringList UserAlterScript(const QString& name, const TUserDefinition& user, const TUserChanges& changes)
{
    QStringList clauses;
    if (changes.Auth)
        clauses << UserAuthLine(user);
    // The clause needs a name, so an emptied field is left out.
    if (changes.DefaultTablespace && !user.DefaultTablespace.isEmpty())
        clauses << QStringLiteral("DEFAULT TABLESPACE ") + QuoteIdentifier(user.DefaultTablespace);
    if (changes.TemporaryTablespace && !user.TemporaryTablespace.isEmpty())
        clauses << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteIdentifier(user.TemporaryTablespace);
    if (changes.Profile && !user.Profile.isEmpty())
        clauses << QStringLiteral("PROFILE ") + QuoteIdentifier(user.Profile);
    if (changes.Lock)
        clauses << (user.Lock ? QStringLiteral("ACCOUNT LOCK") : QStringLiteral("ACCOUNT UNLOCK"));
    if (changes.Expire && user.Expire)
        clauses << QStringLiteral("PASSWORD EXPIRE");
    if (user.WriteQuotas) {
        for (const TQuotaRow& row : user.Quotas) {
            // With 10240 saved, a cell of 20480 gives QUOTA 20480K and an untouched cell gives
            // nothing.
            if (!row.Quota.trimmed().isEmpty() && row.Quota != row.SavedQuota)
                clauses << QuotaClause(row.Tablespace, row.Quota);
        }
    }
    // ALTER USER with a name alone is no valid statement.
    if (clauses.isEmpty())
        return {};
    return QStringList { QStringLiteral("ALTER USER ") + QuoteIdentifier(name) } + clauses + QStringList { kSlash };
}

QStringList UserDropScript(const QString& name, bool cascade)
{
    return { QStringLiteral("DROP USER ") + QuoteIdentifier(name) + (cascade ? QStringLiteral(" CASCADE") : QString()),
        kSlash };
}
