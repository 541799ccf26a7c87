#pragma once

#include <QString>
#include <QStringList>

// What the user editor knows of the server when it checks a source text: the names it may refer to. An empty
// list is unknown and not checked.
struct TUserSourceNames
{
    QStringList Tablespaces;
    QStringList Profiles;
    QStringList SystemPrivileges;
    QStringList Roles;
};

// Why a user's source text would fail to create the named user and give it back what it held, read before the user
// is dropped to run it: the first statement is no CREATE USER of that user, a clause is not one of CREATE USER, it
// names a tablespace or profile the server does not have; a later statement is no GRANT to the user or ALTER USER
// of the user, or grants a privilege or role the server does not have. Empty when nothing is found.
QString UserSourceFault(const QStringList& lines, const QString& name, const TUserSourceNames& known);
