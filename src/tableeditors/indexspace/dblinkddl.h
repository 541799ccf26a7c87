#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The owner of public links, and the user a link connects as when it names none of its own.
inline const QString kPublic = QStringLiteral("PUBLIC");
inline const QString kCurrentUser = QStringLiteral("CURRENT_USER");

// What a database link editor holds: the link and the values of its controls.
struct TDBLinkDefinition
{
    bool Public = false;
    QString Name;
    QString User;
    // As typed; a loaded link shows blanks, the stored password is never read.
    QString Password;
    QString Using;
};

// The password shown for a loaded link.
inline const QString DBLinkPasswordPlaceholder = QString(10, u' ');

// The statements of a link, each followed by "/". The CREATE names the user (unless CURRENT_USER) with its
// password in double quotes, as typed; a password of blanks stands as it is, since the real one is unknown.
QStringList DBLinkCreateScript(const TDBLinkDefinition& link);
QStringList DBLinkDropScript(bool isPublic, const QString& name);

// A link name as it goes into SQL: each part between "." and "@" quoted as it needs.
QString QuoteLinkName(const QString& name);

// Which check of the link editor fails, in the order they are made.
enum class TDBLinkFault {
    OtherUsersLink,
    NameMissing,
    PasswordMissing,
    PasswordWithQuote,
};
// The first failing check of a compile. schema is the schema box's text; onSourcePage: the source page is active,
// whose text carries its own password.
std::optional<TDBLinkFault> CheckDBLink(
    const TDBLinkDefinition& link, const QString& schema, const QString& loginUser, bool onSourcePage);

// Whether the schema box names a link that the login user may change, test or drop: its own or a public one.
bool DBLinkOfLoginUser(const QString& schema, const QString& loginUser);

// The source page's text leaves a password out: a line holding "IDENTIFIED BY" is blank without it.
bool DBLinkSourceLacksPassword(const QStringList& lines);

// The name a new link is stored under: without a "." the name is upper-cased and the database's domain, when
// there is one, is appended.
QString DBLinkStoredName(const QString& name, const QString& domain);
