#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

// The constraints EXCLUDE= leaves out of tables: CONSTRAINT (keys and checks, and with them the foreign keys that
// need them) or REF_CONSTRAINT (foreign keys only). NOT NULL constraints always stay with their columns.
struct ExcludedConstraints
{
    bool keysAndChecks = false;
    bool foreignKeys = false;

    static ExcludedConstraints of(const QSet<QString>& excludedKinds);
    bool any() const { return keysAndChecks || foreignKeys; }
};

// Has the session's DBMS_METADATA leave the excluded constraints out of the tables' DDL it writes.
void LeaveOutOfTableDdl(platform::db::Connection& connection, const ExcludedConstraints& excluded);

// A CREATE TABLE of a dump without the excluded constraints: the items of its list of columns and constraints
// that are keys and checks (PRIMARY KEY, UNIQUE, CHECK) or foreign keys, each with its CONSTRAINT name.
QString TableDdlWithout(const QString& ddl, const ExcludedConstraints& excluded);

// The foreign keys of a CREATE TABLE of a dump, each as the item of its list ("CONSTRAINT "FK" FOREIGN KEY ...").
QStringList TableForeignKeys(const QString& ddl);
