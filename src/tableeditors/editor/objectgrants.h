#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TfrmObject;

// One object privilege granted on a table, view, sequence or materialized view.
struct TObjectGrant
{
    QString Grantee;
    // As the dictionary gives it; GrantStatements writes the names the query cut to ten characters whole.
    QString Privilege;
    bool Grantable = false;

    bool operator==(const TObjectGrant&) const = default;
};

// The privileges granted on an object, read by its exact owner and name (DBA_TAB_PRIVS with the DBA role, else
// ALL_TAB_PRIVS), so that a name holding "_" never takes another object's grants.
QList<TObjectGrant> ReadObjectGrants(TfrmObject& connection, const QString& schema, const QString& name);

// The GRANT statements, each followed by "/", that give an object's privileges back after a re-creation.
QStringList GrantStatements(const QString& schema, const QString& name, const QList<TObjectGrant>& grants);
// The same on an object as the GRANT names it ("DIRECTORY NAME", or the quoted schema and name).
QStringList GrantStatementsOn(const QString& object, const QList<TObjectGrant>& grants);
