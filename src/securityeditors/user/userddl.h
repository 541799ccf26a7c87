#pragma once

#include "securityeditors/privileges/granteeddl.h"

#include <QList>

// One row of the quota grid: the tablespace, the quota cell and the cell as loaded.
struct TQuotaRow
{
    QString Tablespace;
    QString Quota;
    QString SavedQuota;
};

// What the user editor's definition page holds.
struct TUserDefinition
{
    TGranteeAuth Auth = TGranteeAuth::Password;
    QString Password;
    QString ExternalName;
    QString DefaultTablespace;
    QString TemporaryTablespace;
    QString Profile;
    bool Lock = false;
    bool Expire = false;
    // Whether the quota cells are written (false while the user holds UNLIMITED TABLESPACE).
    bool WriteQuotas = true;
    QList<TQuotaRow> Quotas;
};

// Which controls differ from the loaded user.
struct TUserChanges
{
    bool Auth = false;
    bool DefaultTablespace = false;
    bool TemporaryTablespace = false;
    bool Profile = false;
    bool Lock = false;
    bool Expire = false;
};

// The quota cell of a stored quota in KB: UNLIMITED for -1, empty for none, 0 or a text that is no number.
QString QuotaShown(const QString& kilobytes);
// "QUOTA nK ON tablespace" for a whole number of KB, else "QUOTA " + the cell + " ON tablespace".
QString QuotaClause(const QString& tablespace, const QString& quota);
// The authentication line of a user.
QString UserAuthLine(const TUserDefinition& user);
// The authentication of a user from the PASSWORD column of DBA_USERS.
TGranteeAuth UserAuthFromDictionary(const QString& password);

QStringList UserCreateScript(const QString& name, const TUserDefinition& user);
// ALTER USER with the changed clauses and "/"; nothing when none changed.
QStringList UserAlterScript(const QString& name, const TUserDefinition& user, const TUserChanges& changes);
QStringList UserDropScript(const QString& name, bool cascade);
