#pragma once

#include "testdata/columnrule.h"

#include <QList>

namespace platform::db {
class Connection;
}

// A column of the generator's table as the dictionary describes it: its rule record without a rule, and the
// type text of the column list.
struct TColumnEntry
{
    TColParams Rule;
    QString TypeText;
};

// The keys of a table; the parent table is the one its first foreign key (in constraint-name order)
// references, when that key's columns pair with the referenced ones.
struct TTableKeys
{
    QStringList Primary;
    QStringList Unique;
    QStringList Foreign1;
    QStringList Foreign2;
    QString MasterOwner;
    QString MasterTable;
};

// The dictionary reads of the generator.
class TDataGenDictionary
{
public:
    explicit TDataGenDictionary(platform::db::Connection& connection);

    QList<TColumnEntry> Columns(const QString& schema, const QString& name);
    // With detectParent, the first foreign key decides the parent table.
    TTableKeys Keys(const QString& schema, const QString& name, bool detectParent);
    QStringList ColumnNames(const QString& schema, const QString& name);
    // The database character set is a Shift-JIS one; false when it cannot be read.
    bool IsSJIS();
    // Whether a fixed value is a valid expression, tried inside a savepoint that is rolled back to afterwards.
    bool FixedValueValid(const QString& fixedText);

private:
    QStringList ConstraintColumns(const QString& schema, const QString& name, const QString& constraint);

    platform::db::Connection& m_connection;
};
