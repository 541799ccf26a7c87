#pragma once

#include <QString>
#include <QStringList>

// The index adviser's statements. The plan table is a checked and quoted name.
namespace advisersql {

QString UsedIndexes(const QString& planTable, const QString& statementId);
QString PlanCost(const QString& planTable, const QString& statementId);
QString IsTable();
QString TableIndexes(int dbVer);
QString IndexColumns();
QString IndexExpression();
QString HasColumn();
// CREATE INDEX of a proposal in the login user's schema: each name quoted once; the table with its owner (none for
// the login user's own).
QString CreateIndex(const QString& name, const QString& tableOwner, const QString& table, const QStringList& columns);
QString DropIndex(const QString& owner, const QString& name);
QString IndexVisibility(const QString& owner, const QString& name, bool visible);

} // namespace advisersql
