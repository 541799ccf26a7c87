#include "tuning/adviser/proposals.h"

#include "sqleditor/kltextutil.h"

namespace proposals {

QList<TConditionWord> ConditionWords(const QStringList& conditions)
{
    QList<TConditionWord> words;
    int group = 0;
    for (const QString& word : conditions) {
        if (word.compare(QStringLiteral("OR"), Qt::CaseInsensitive) == 0)
            ++group;
        const qsizetype dot = word.indexOf(u'.');
        TConditionWord entry;
        entry.IndexNo = group;
        if (dot < 0) {
            entry.Column = NormalizeErrorName(word);
        } else {
            entry.Table = NormalizeErrorName(word.left(dot));
            entry.Column = NormalizeErrorName(word.mid(dot + 1));
        }
        words.append(entry);
    }
    return words;
}

int GroupCount(const QList<TConditionWord>& words)
{
    return words.isEmpty() ? 1 : words.last().IndexNo + 1;
}

QStringList GroupColumns(QList<TConditionWord>& words, int group, const QString& table, const QString& alias,
    const std::function<bool(const QString& column)>& hasColumn)
{
    QStringList columns;
    for (TConditionWord& word : words) {
        if (word.IndexNo != group || word.Find)
            continue;
        if (!word.Table.isEmpty())
            word.Find = word.Table == (alias.isEmpty() ? table : alias);
        else
            word.Find = !word.Column.trimmed().isEmpty() && hasColumn(word.Column);
        if (word.Find && !word.Column.trimmed().isEmpty() && !columns.contains(word.Column, Qt::CaseInsensitive))
            columns.append(word.Column);
    }
    return columns;
}

QList<QStringList> ColumnLists(const QStringList& columns, int limit)
{
    QList<QStringList> lists;
    const qsizetype n = columns.size();
    const qsizetype size = std::min<qsizetype>(limit, n);
    for (qsizetype k = 0; k < n; ++k) {
        QStringList list;
        for (qsizetype j = 0; j < size; ++j)
            list.append(columns[(k + j) % n]);
        lists.append(list);
    }
    return lists;
}

} // namespace proposals
