#pragma once

#include "testdata/columnrule.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QVariant>

#include <vector>

class TRandomSource;

// A generated INSERT or UPDATE: its text and the columns whose values are bound, in the order of their bind
// variables (":COL" and the column's position).
struct TGenStatement
{
    QString Text;
    QList<int> BoundColumns;
};

// A name in double quotes, inner double quotes doubled.
QString DoubleQuoted(const QString& name);
// Schema and object, each in double quotes, joined by ".".
QString QuotedTarget(const QString& schema, const QString& name);

// The INSERT into target of every column with a rule. A fixed expression is written into the text; a fixed
// literal and every generated value are bound.
TGenStatement BuildInsertText(const QList<TColParams>& rules, const QString& target);
// The UPDATE of target without its WHERE line: every column with a rule except the primary-key columns.
TGenStatement BuildUpdateText(const QList<TColParams>& rules, const QStringList& primary, const QString& target);
// Loads the template lines of the template rules from folder + name + ".txt" (UTF-8, one entry a line); an
// empty name loads nothing and a file that cannot be read is skipped.
void LoadTemplates(QList<TColParams>& rules, const QString& folder);

// The link tables of the link rules: sets each rule's query and field position and gives the SELECT of each
// distinct table, in the order the tables first appear.
QStringList AssignLinkQueries(QList<TColParams>& rules);

// The values that come from other rows: link tables and the current parent row.
class TRowValueReader
{
public:
    virtual ~TRowValueReader() = default;
    // Moves the link tables on for the next row.
    virtual void AdvanceLinks() = 0;
    // A field of a link table's current row; null when the table has no rows.
    virtual QVariant LinkValue(int table, int field) = 0;
    // A field of the current parent row.
    virtual QVariant MasterValue(int field) = 0;
};

struct TRowSettings
{
    // The database character set is a Shift-JIS one.
    bool IsSJIS = false;
    // The size in bytes of the prefix of each column that has one, by column position.
    QMap<int, int> PrefixBytes;
    // The parent table's column names, in the order of its query's fields.
    QStringList MasterColumns;
    // The sequence columns that number the rows of the whole run rather than those of one parent row: a sequence
    // that is by itself the primary key would repeat its values at the next parent.
    QSet<int> RunSequences;
};

// Fills the bound values of one row after another.
class TRowGenerator
{
public:
    TRowGenerator(const QList<TColParams>& rules, const TGenStatement& statement, TRowSettings settings,
        TRandomSource& random, TRowValueReader* reader);

    // The values of the statement's binds for a row; rowIndex drives the sequences, runRow (the row's number in
    // the whole run) those of RunSequences.
    std::vector<QVariant> Row(int rowIndex, qint64 runRow);
    std::vector<QVariant> Row(int rowIndex) { return Row(rowIndex, rowIndex); }
    // The value of one column's rule (NULL percentage aside).
    QVariant Value(int column, int rowIndex);

private:
    QVariant Sequence(int column, int rowIndex) const;
    QVariant RandomNumber(const TColParams& rule);
    QString RandomText(const TColParams& rule);
    QString Digits(int count);
    QVariant RandomDate(int column);
    QString TemplateText(const TColParams& rule);

    const QList<TColParams>& m_rules;
    const TGenStatement& m_statement;
    TRowSettings m_settings;
    TRandomSource& m_random;
    TRowValueReader* m_reader;
    // The first and last day of each rule, read once: a local date-time asks the time zone for every read.
    std::vector<std::pair<QDate, QDate>> m_days;
    // The value of each fixed literal, read once.
    std::vector<QVariant> m_fixed;
};

// A date-time of a rule, the day 0 of the date-time scale (30 December 1899) when it has none.
QDateTime RuleDate(const QDateTime& value);
