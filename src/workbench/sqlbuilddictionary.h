#pragma once

#include "workbench/sqlbuilddesign.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::db {
class Connection;
}

// What the SQL builder reads of the dictionary of the SQL window's connection: the columns and key of a
// table box, and the tables, views and synonyms the table chooser lists.
class TSqlBuildDictionary : public TSqlBuildColumnSource
{
public:
    // An object the table chooser lists.
    struct TObjectEntry
    {
        QString Name;
        QString Type; // TABLE, VIEW or SYNONYM
    };
    // Which kinds of object the table chooser lists.
    struct TObjectKinds
    {
        bool Tables = true;
        bool Views = true;
        bool Synonyms = true;
    };

    explicit TSqlBuildDictionary(platform::db::Connection& connection);

    void ReadTable(const QString& owner, const QString& table, QStringList& columns, QStringList& keys) override;
    QStringList ReadQueryColumns(const QString& query) override;

    // The objects of the kinds of one owner, leaving out those in the recycle bin (from version 10 on: the
    // whole database's with DBA rights, else the user's). At least one kind must be chosen.
    std::vector<TObjectEntry> ReadObjects(const QString& owner, const TObjectKinds& kinds, int dbVer, bool dbaMode);
    // The text of that query.
    static QString ObjectListSQL(const TObjectKinds& kinds, int dbVer, bool dbaMode);

private:
    platform::db::Connection& m_connection;
};
