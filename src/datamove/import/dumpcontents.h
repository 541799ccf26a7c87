#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// The users and tables a dump holds, as the import windows offer them in their pick lists.
struct TDumpContents
{
    QStringList Users; // in the order found, each once
    QStringList Tables; // user "." table, each once
    bool Complete = true; // false when the read was stopped

    void AddUser(const QString& user);
    void AddTable(const QString& entry);

private:
    QSet<QString> FKnown;
};

// Scans a dump of exp (the client's or the embedded database's own) for the lines that exp writes before the
// objects of a user ("CONNECT user") and before a table ("TABLE "name""); the user who exported stands in the
// header ("D" and the user on a line of its own), and tables before the first CONNECT line are that user's: that
// user is listed only with such tables.
// stop() is asked between blocks.
TDumpContents ScanExportDump(QIODevice& dump, const std::function<bool()>& stop = {});

// Reads the SQL file that impdp writes with SQLFILE= for the tables of its CREATE TABLE statements, each
// "CREATE TABLE "owner"."table" ..." giving the table owner "." table and the user owner; both lists sorted.
TDumpContents ScanSqlFile(QIODevice& sqlFile, const std::function<bool()>& stop = {});
