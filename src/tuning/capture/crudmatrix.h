#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the table access matrix: which tables a statement creates rows in (C), reads (R, "F" for a full
// scan), updates (U) or deletes from (D), from the rows of its execution plan.
namespace crudmatrix {

struct TPlanRow
{
    int Level = 0;
    QString Operation;
    QString Options;
    QString ObjectOwner;
    QString ObjectName;
};

struct TCrudRow
{
    QString Table;
    QString C;
    QString R;
    QString U;
    QString D;
    QString SQL;

    bool operator==(const TCrudRow&) const = default;
};

// The matrix rows of one statement's plan for the tables of an owner (letter case counts); a non-empty filter
// keeps only the tables it names (letter case ignored). The target of an INSERT or CREATE TABLE is taken from the
// statement text whatever its owner.
QList<TCrudRow> RowsOfPlan(
    const QList<TPlanRow>& plan, const QString& statement, const QString& owner, const QStringList& tableFilter);
// The table an INSERT (after "INTO") or a CREATE TABLE (after "TABLE") names, in upper case and without its schema.
QString TargetTable(const QString& statement, bool insert);
// The statement with every number as "0" and every string literal empty, so that statements differing only in
// their constants become equal; comments and quoted names pass unchanged.
QString MaskLiterals(const QString& sql);

} // namespace crudmatrix
