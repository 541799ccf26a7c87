#include "tableeditors/indexspace/dblinkddl.h"

#include "shell/sqlquoting.h"

#include <QRegularExpression>

namespace {
const QString kIdentifiedBy = QStringLiteral("IDENTIFIED BY");

QString passwordText(const QString& password)
{
    return password.trimmed().isEmpty() ? password : QuoteText(password, u'"');
}
} // namespace

QString QuoteLinkName(const QString& name)
{
    const QStringList atParts = name.split(u'@');
    QStringList quoted;
    for (const QString& atPart : atParts) {
        QStringList parts;
        for (const QString& part : atPart.split(u'.'))
            parts.append(QuoteIdentifier(part));
        quoted.append(parts.join(u'.'));
    }
    return quoted.join(u'@');
}

QStringList DBLinkCreateScript(const TDBLinkDefinition& link)
{
    QStringList lines;
    lines.append(
        (link.Public ? QStringLiteral("CREATE PUBLIC DATABASE LINK ") : QStringLiteral("CREATE DATABASE LINK "))
        + QuoteLinkName(link.Name));
    if (!link.User.isEmpty()) {
        lines.append(QStringLiteral("CONNECT TO ") + QuoteIdentifier(link.User));
        if (link.User.trimmed() != kCurrentUser)
            lines.append(kIdentifiedBy + u' ' + passwordText(link.Password));
    }
    if (!link.Using.isEmpty())
        lines.append(QStringLiteral("USING ") + QuoteLiteral(link.Using));
    lines.append(QStringLiteral("/"));
    return lines;
}

QStringList DBLinkDropScript(bool isPublic, const QString& name)
{
    return { (isPublic ? QStringLiteral("DROP PUBLIC DATABASE LINK ") : QStringLiteral("DROP DATABASE LINK "))
            + QuoteLinkName(name),
        QStringLiteral("/") };
}

bool DBLinkOfLoginUser(const QString& schema, const QString& loginUser)
{
    const QString trimmed = schema.trimmed();
    return trimmed == loginUser || trimmed == kPublic;
}

std::optional<TDBLinkFault> CheckDBLink(
    const TDBLinkDefinition& link, const QString& schema, const QString& loginUser, bool onSourcePage)
{
    if (!DBLinkOfLoginUser(schema, loginUser))
        return TDBLinkFault::OtherUsersLink;
    if (link.Name.trimmed().isEmpty())
        return TDBLinkFault::NameMissing;
    const bool needsPassword = !link.User.isEmpty() && link.User.trimmed() != kCurrentUser;
    if (needsPassword && !onSourcePage && link.Password.trimmed().isEmpty())
        return TDBLinkFault::PasswordMissing;
    if (needsPassword && !onSourcePage && link.Password.contains(u'"'))
        return TDBLinkFault::PasswordWithQuote;
    return std::nullopt;
}

bool DBLinkSourceLacksPassword(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.contains(kIdentifiedBy) && QString(line).remove(kIdentifiedBy).trimmed().isEmpty())
            return true;
    }
    return false;
}

QString DBLinkStoredName(const QString& name, const QString& domain)
{
    if (name.contains(u'.'))
        return name;
    const QString upper = name.trimmed().toUpper();
    return domain.isEmpty() ? upper : upper + u'.' + domain.toUpper();
}
