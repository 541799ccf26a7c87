#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// How the index adviser turns the words of a statement's conditions into proposed indexes.
namespace proposals {

// One word of the conditions: its qualifier (empty when unqualified) and column, both in dictionary form, the
// condition group (the number of "OR" words up to it) and whether a table of the statement claimed it.
struct TConditionWord
{
    QString Table;
    int IndexNo = 0;
    QString Column;
    bool Find = false;
};

QList<TConditionWord> ConditionWords(const QStringList& conditions);
// The number of condition groups.
int GroupCount(const QList<TConditionWord>& words);
// The columns of a group that belong to a table: a qualified word whose qualifier is the alias (or, without one,
// the table name), an unqualified one the table has (hasColumn); a word claimed once stays with its table. In word
// order, each column once.
QStringList GroupColumns(QList<TConditionWord>& words, int group, const QString& table, const QString& alias,
    const std::function<bool(const QString& column)>& hasColumn);
// One column list per start position, taken cyclically, each of `limit` columns at most.
QList<QStringList> ColumnLists(const QStringList& columns, int limit);

} // namespace proposals
