#pragma once

#include "workbench/sqlbuilddictionary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TfrmObject;

namespace platform::db {
class Query;
}

// What the tables-and-columns browser reads of a connection window's dictionary: the tables, views and
// synonyms of an owner with their comments, and the columns of one of them with type, key mark and comment.
class TFieldDictionary
{
public:
    using TObjectEntry = TSqlBuildDictionary::TObjectEntry;
    using TObjectKinds = TSqlBuildDictionary::TObjectKinds;
    struct TColumnEntry
    {
        QString Name;
        QString TypeText; // "VIRTUAL", or the type with its size as "NUMBER(7,2)"
        bool Key = false;
        QString Comment;
    };

    explicit TFieldDictionary(TfrmObject& owner);
    ~TFieldDictionary();

    // The objects of the kinds of one owner (at least one kind must be chosen), in the order the server
    // returns them.
    std::vector<TObjectEntry> ReadObjects(const QString& owner, const TObjectKinds& kinds);
    static QString ObjectListSQL(const TObjectKinds& kinds);
    // The columns of a table or view, or of the target of a synonym (synonym: true), in column order.
    QList<TColumnEntry> ReadColumns(const QString& owner, const QString& name, bool synonym);
    // The column query, by the database version.
    QString ColumnSQL() const;

private:
    platform::db::Query& OpenNamed(const QString& sql, const QString& owner, const QString& name, bool literalForm);

    TfrmObject& FOwner;
    std::unique_ptr<platform::db::Query> FQuery;
    QString FLengthSemantics;
    bool FLengthSemanticsRead = false;
};

// The SQL skeletons the browser puts on the clipboard, before formatting.
struct TFieldTable
{
    QString Name;
    QString Alias;
};
// Column entries for the copy command and SELECT: a caption "TABLE.COLUMN" whose table is one of tables
// becomes its alias, "." (nothing for an empty alias) and the quoted column; any other caption is quoted whole.
QStringList FieldColumnEntries(const QStringList& captions, const QList<TFieldTable>& tables);
// "SELECT " + entries (or "*") + " FROM " + the tables with the owner prefix; several tables carry their aliases.
QString SelectSkeleton(const QString& ownerPrefix, const QList<TFieldTable>& tables, const QStringList& columns);
QString InsertSkeleton(const QString& ownerPrefix, const QString& table, const QStringList& columns);
QString UpdateSkeleton(const QString& ownerPrefix, const QString& table, const QStringList& columns);
