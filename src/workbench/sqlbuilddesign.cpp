#include "workbench/sqlbuilddesign.h"

#include "shell/sqlquoting.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/sqlformatter.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace sqlbuild {

const QString Ascending = QStringLiteral("昇順");
const QString Descending = QStringLiteral("降順");
const QString GroupBy = QStringLiteral("GROUP BY");
const QString Having = QStringLiteral("HAVING");

const QStringList& GroupingChoices()
{
    static const QStringList choices { QString(), GroupBy, Having, QStringLiteral("AVG"), QStringLiteral("COUNT"),
        QStringLiteral("MAX"), QStringLiteral("MEDIAN"), QStringLiteral("MIN"), QStringLiteral("STDDEV"),
        QStringLiteral("STDDEV_POP"), QStringLiteral("STDDEV_SAMP"), QStringLiteral("SUM"), QStringLiteral("VAR_POP"),
        QStringLiteral("VAR_SAMP"), QStringLiteral("VARIANCE") };
    return choices;
}

const QStringList& SortChoices()
{
    static const QStringList choices { QString(), Ascending, Descending };
    return choices;
}

bool CellInUse(TklSQLType kind, int cell)
{
    switch (kind) {
    case sqltSelect:
    case sqltCreateView:
        return true;
    case sqltInsert:
        return cell == bcItem || cell == bcAlias;
    case sqltUpdate:
        return cell == bcItem || cell == bcAlias || cell == bcCondition;
    case sqltDelete:
        return cell == bcItem || cell == bcCondition;
    case sqltNone:
        break;
    }
    return cell == bcItem;
}

QString NextAliasCandidate(const QString& alias)
{
    QString next = alias;
    if (next.isEmpty())
        return QStringLiteral("a");
    if (next.back() == u'z') {
        next.back() = u'a';
        next += u'a';
    } else {
        next.back() = QChar(next.back().unicode() + 1);
    }
    return next;
}

} // namespace sqlbuild

namespace {

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Blank, tab, CR and LF off both ends.
QString TrimName(const QString& name)
{
    static const QRegularExpression ends(QStringLiteral("^[ \\t\\r\\n]+|[ \\t\\r\\n]+$"));
    return QString(name).remove(ends);
}

QString OneLine(const QString& text)
{
    return QString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\n', u' ')
        .replace(u'\r', u' ')
        .trimmed();
}

QString OperatorText(TklSQLBuildConnectType type)
{
    static const char* const texts[] = { " = ", " > ", " >= ", " < ", " <= ", " != " };
    return QString::fromLatin1(texts[type]);
}

bool ConnectTypeOf(const QString& op, TklSQLBuildConnectType& type)
{
    static const std::map<QString, TklSQLBuildConnectType> types { { QStringLiteral("="), ctEQ },
        { QStringLiteral(">"), ctGT }, { QStringLiteral(">="), ctGE }, { QStringLiteral("<"), ctLT },
        { QStringLiteral("<="), ctLE }, { QStringLiteral("!="), ctNE }, { QStringLiteral("<>"), ctNE } };
    const auto found = types.find(op);
    if (found == types.end())
        return false;
    type = found->second;
    return true;
}

bool IsConditionOperator(const QString& op)
{
    static const QStringList operators { QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="),
        QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("!="), QStringLiteral("<>"), QStringLiteral("IS"),
        QStringLiteral("IN"), QStringLiteral("LIKE"), QStringLiteral("BETWEEN") };
    return operators.contains(op.toUpper());
}

void DropLastChars(QStringList& lines, int count)
{
    if (!lines.isEmpty())
        lines.last().chop(count);
}

bool IsGroupRow(const TSqlBuildRow& row)
{
    return row.Grouping == sqlbuild::GroupBy || row.Grouping == sqlbuild::Having;
}

bool HasItemOrAlias(const TSqlBuildRow& row)
{
    return !IsBlank(row.Item) || !IsBlank(row.Alias);
}

void WriteSelectList(TSqlBuildDesign& design, QStringList& lines)
{
    const bool hasTables = !design.Tables.empty();
    if (hasTables)
        lines.append(QStringLiteral("SELECT"));
    bool written = false;
    for (const TSqlBuildRow& row : design.Rows) {
        if (!HasItemOrAlias(row) || !row.Display)
            continue;
        if (lines.isEmpty())
            lines.append(QStringLiteral("SELECT"));
        QString expression
            = IsBlank(row.Grouping) || IsGroupRow(row) ? row.Item : row.Grouping + u'(' + row.Item + u')';
        if (!IsBlank(row.Alias))
            expression += u' ' + row.Alias;
        lines.append(QStringLiteral("  ") + expression + u',');
        written = true;
    }
    if (written)
        DropLastChars(lines, 1);
    if (!hasTables)
        return;
    lines.append(QStringLiteral("FROM"));
    for (const TSqlBuildTable& table : design.Tables)
        lines.append(QStringLiteral("  ") + design.TableReference(table) + u',');
    DropLastChars(lines, 1);
}

void WriteInsert(const TSqlBuildDesign& design, QStringList& lines)
{
    if (design.Tables.empty())
        return;
    lines.append(QStringLiteral("INSERT INTO ") + design.TableReference(design.Tables.front()));
    // Values read back from an INSERT without a column list have no column names: they are written without
    // one as long as no row names its column.
    const bool named = std::any_of(design.Rows.begin(), design.Rows.end(),
        [](const TSqlBuildRow& row) { return !IsBlank(row.Alias) && !IsBlank(row.Item); });
    QStringList columns, values;
    for (const TSqlBuildRow& row : design.Rows) {
        if (IsBlank(row.Alias) || (named && IsBlank(row.Item)))
            continue;
        if (named)
            columns.append(row.Item);
        values.append(row.Alias);
    }
    if (!columns.isEmpty())
        lines.append(QStringLiteral("  (") + columns.join(QStringLiteral(", ")) + u')');
    if (!values.isEmpty())
        lines.append(QStringLiteral("  VALUES(") + values.join(QStringLiteral(", ")) + u')');
}

void WriteUpdate(const TSqlBuildDesign& design, QStringList& lines)
{
    if (design.Tables.empty())
        return;
    lines.append(QStringLiteral("UPDATE ") + design.TableReference(design.Tables.front()) + QStringLiteral(" SET"));
    bool written = false;
    for (const TSqlBuildRow& row : design.Rows) {
        if (IsBlank(row.Alias) || IsBlank(row.Item))
            continue;
        lines.append(QStringLiteral("  ") + row.Item + QStringLiteral(" = ") + row.Alias + u',');
        written = true;
    }
    if (written)
        DropLastChars(lines, 1);
}

void WriteWhere(const TSqlBuildDesign& design, QStringList& lines)
{
    const QString andText = QStringLiteral(" AND ");
    bool written = false;
    const auto start = [&] {
        if (!written)
            lines.append(QStringLiteral("WHERE"));
        written = true;
    };
    for (const TSqlBuildJoin& join : design.Joins) {
        const TSqlBuildTable* from = design.Table(join.FromTable);
        const TSqlBuildTable* to = design.Table(join.ToTable);
        if (!from || !to)
            continue;
        start();
        lines.append(QStringLiteral("  ") + design.GetRefName(*from) + QuoteIdentifier(join.FromColumn)
            + (join.JoinType == jtRightOuter ? QStringLiteral("(+)") : QString()) + OperatorText(join.ConnectType)
            + design.GetRefName(*to) + QuoteIdentifier(join.ToColumn)
            + (join.JoinType == jtLeftOuter ? QStringLiteral("(+)") : QString()) + andText);
    }
    for (const TSqlBuildRow& row : design.Rows) {
        if (IsBlank(row.Condition) || IsGroupRow(row))
            continue;
        start();
        lines.append(QStringLiteral("  ") + row.Item + u' ' + row.Condition + andText);
    }
    if (written)
        DropLastChars(lines, andText.size());
}

void WriteGroupBy(const TSqlBuildDesign& design, QStringList& lines)
{
    QStringList items;
    for (const TSqlBuildRow& row : design.Rows) {
        if (!IsBlank(row.Item) && row.Grouping == sqlbuild::GroupBy)
            items.append(row.Item);
    }
    if (!items.isEmpty())
        lines.append(QStringLiteral("GROUP BY ") + items.join(u','));
}

void WriteHaving(const TSqlBuildDesign& design, QStringList& lines)
{
    const QString andText = QStringLiteral(" AND ");
    bool written = false;
    for (const TSqlBuildRow& row : design.Rows) {
        if (IsBlank(row.Condition) || !IsGroupRow(row))
            continue;
        if (!written)
            lines.append(QStringLiteral("HAVING"));
        written = true;
        lines.append(QStringLiteral("  ") + row.Item + u' ' + row.Condition + andText);
    }
    if (written)
        DropLastChars(lines, andText.size());
}

// Writes ORDER BY and numbers the sorting rows 1, 2, ... in its order.
void WriteOrderBy(TSqlBuildDesign& design, QStringList& lines)
{
    std::vector<std::pair<QString, size_t>> keys;
    for (size_t i = 0; i < design.Rows.size(); ++i) {
        TSqlBuildRow& row = design.Rows[i];
        if (!HasItemOrAlias(row) || (IsBlank(row.SortOrder) && IsBlank(row.Sort)))
            continue;
        QString digits;
        for (const QChar c : row.SortOrder.trimmed()) {
            if (c >= u'0' && c <= u'9')
                digits += c;
        }
        if (!digits.isEmpty() || !IsBlank(row.Sort)) {
            bool ok = false;
            const qlonglong number = digits.toLongLong(&ok);
            keys.emplace_back(QString::asprintf("%.5lld", ok ? number : 99999LL), i);
        }
        row.SortOrder.clear();
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList entries;
    for (size_t n = 0; n < keys.size(); ++n) {
        TSqlBuildRow& row = design.Rows[keys[n].second];
        QString entry = IsBlank(row.Alias) ? row.Item : row.Alias;
        if (row.Sort == sqlbuild::Descending)
            entry += QStringLiteral(" DESC");
        if (IsBlank(row.Sort))
            row.Sort = sqlbuild::Ascending;
        row.SortOrder = QString::number(n + 1);
        entries.append(entry);
    }
    if (!entries.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + entries.join(u','));
}

// A name as written in SQL without its enclosing double quotes (doubled quotes inside undoubled).
QString UnquoteOperand(const QString& text)
{
    return UnquoteIdentifier(text.trimmed());
}

QString UnquoteTableName(const QString& name)
{
    if (!name.startsWith(u'"'))
        return name;
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return UnquoteOperand(name);
    return UnquoteOperand(name.left(dot)) + u'.' + UnquoteOperand(name.mid(dot + 1));
}

// The owner and the table of an operand split at its first ".".
void SplitOperand(const QString& operand, QString& qualifier, QString& column)
{
    const qsizetype dot = operand.indexOf(u'.');
    qualifier = dot < 0 ? QString() : UnquoteOperand(operand.left(dot));
    column = UnquoteOperand(dot < 0 ? operand : operand.mid(dot + 1));
}

// Reads the conditions of WHERE (joins and row conditions) and HAVING back into the design.
class ConditionReader
{
public:
    explicit ConditionReader(TSqlBuildDesign& design)
        : m_design(design)
    {
    }

    void ReadWhere(QStringList tokens) { Read(std::move(tokens), false); }
    void ReadHaving(QStringList tokens) { Read(std::move(tokens), true); }

private:
    struct Condition
    {
        QString left, op, right;
        bool leftOuter = false, rightOuter = false;
        bool between = false;

        bool IsEmpty() const { return left.isEmpty() && op.isEmpty() && right.isEmpty(); }
    };

    void Read(QStringList tokens, bool having)
    {
        tokens.append(QStringLiteral("AND"));
        Condition c;
        for (const QString& token : std::as_const(tokens)) {
            if (token.compare(QStringLiteral("BETWEEN"), Qt::CaseInsensitive) == 0)
                c.between = true;
            if (token.compare(QStringLiteral("AND"), Qt::CaseInsensitive) == 0) {
                if (!c.between) {
                    if (!c.IsEmpty())
                        having ? CompleteHaving(c) : CompleteWhere(c);
                    c = Condition();
                    continue;
                }
                c.between = false;
            }
            having ? AddHavingToken(c, token) : AddWhereToken(c, token);
        }
    }

    static void AddWhereToken(Condition& c, const QString& token)
    {
        const bool outer = token == QStringLiteral("(+)");
        if (c.left.isEmpty() || c.left.endsWith(u'.'))
            c.left += token;
        else if (c.op.isEmpty() && outer)
            c.leftOuter = true;
        else if (c.op.isEmpty())
            c.op = token;
        else if (c.right.isEmpty())
            c.right = token;
        else if (outer)
            c.rightOuter = true;
        else
            c.right += u' ' + token;
    }

    static void AddHavingToken(Condition& c, const QString& token)
    {
        if (c.left.isEmpty())
            c.left = token;
        else if (c.op.isEmpty())
            c.op = token;
        else if (c.right.isEmpty())
            c.right = token;
        else
            c.right += u' ' + token;
    }

    void CompleteWhere(Condition& c)
    {
        QString leftQualifier, leftColumn, rightQualifier, rightColumn;
        SplitOperand(c.left, leftQualifier, leftColumn);
        SplitOperand(c.right, rightQualifier, rightColumn);
        const int from = m_design.FindColumnTable(leftQualifier, leftColumn);
        const int to = m_design.FindColumnTable(rightQualifier, rightColumn);
        TklSQLBuildConnectType type = ctEQ;
        if (from && to && ConnectTypeOf(c.op, type)) {
            TSqlBuildJoin join;
            join.FromTable = from;
            join.ToTable = to;
            join.FromColumn = leftColumn;
            join.ToColumn = rightColumn;
            join.ConnectType = type;
            join.JoinType = c.leftOuter ? jtRightOuter : c.rightOuter ? jtLeftOuter : jtInner;
            m_design.Joins.push_back(join);
            return;
        }
        AddCondition(
            c, [](const TSqlBuildRow& row) { return IsBlank(row.Condition); }, QString());
    }

    void CompleteHaving(Condition& c)
    {
        AddCondition(
            c,
            [](const TSqlBuildRow& row) {
                return IsBlank(row.Condition) && (IsBlank(row.Grouping) || row.Grouping == sqlbuild::GroupBy);
            },
            sqlbuild::Having);
    }

    template <typename Reusable> void AddCondition(Condition& c, Reusable reusable, const QString& newGrouping)
    {
        if (!IsConditionOperator(c.op)) {
            c.left = QStringList { c.left, c.op, c.right }.join(u' ');
            c.op.clear();
            c.right.clear();
        }
        if (TSqlBuildRow* row = FindRow(m_design, c.left); row && reusable(*row)) {
            row->Condition = OneLine(c.op + u' ' + c.right);
            if (!newGrouping.isEmpty() && IsBlank(row->Grouping))
                row->Grouping = newGrouping;
            return;
        }
        TSqlBuildRow& row = m_design.Rows.back();
        row = TSqlBuildRow();
        if (!c.left.isEmpty() && !c.op.isEmpty() && !c.right.isEmpty()) {
            row.Item = OneLine(c.left);
            row.Condition = OneLine(c.op + u' ' + c.right);
        } else {
            row.Condition = OneLine(c.left + u' ' + c.op + u' ' + c.right);
        }
        row.Grouping = newGrouping;
        m_design.AppendEmptyRow();
    }

public:
    // The first data row whose alias, else whose item, is the text (any case); none for the empty last row.
    static TSqlBuildRow* FindRow(TSqlBuildDesign& design, const QString& text)
    {
        const auto end = design.Rows.end() - 1;
        for (const auto cell : { &TSqlBuildRow::Alias, &TSqlBuildRow::Item }) {
            const auto found = std::find_if(design.Rows.begin(), end,
                [&](const TSqlBuildRow& row) { return (row.*cell).compare(text, Qt::CaseInsensitive) == 0; });
            if (found != end)
                return &*found;
        }
        return nullptr;
    }

private:
    TSqlBuildDesign& m_design;
};

} // namespace

QString TSqlBuildRow::Cell(int cell) const
{
    switch (cell) {
    case bcItem:
        return Item;
    case bcAlias:
        return Alias;
    case bcDisplay:
        return Display ? QStringLiteral("1") : QString();
    case bcSort:
        return Sort;
    case bcSortOrder:
        return SortOrder;
    case bcGrouping:
        return Grouping;
    case bcCondition:
        return Condition;
    }
    return {};
}

void TSqlBuildRow::SetCell(int cell, const QString& text)
{
    switch (cell) {
    case bcItem:
        Item = text;
        break;
    case bcAlias:
        Alias = text;
        break;
    case bcDisplay:
        Display = text == QStringLiteral("1");
        break;
    case bcSort:
        Sort = text;
        break;
    case bcSortOrder:
        SortOrder = text;
        break;
    case bcGrouping:
        Grouping = text;
        break;
    case bcCondition:
        Condition = text;
        break;
    }
}

bool TSqlBuildRow::IsEmpty() const
{
    for (int cell = 0; cell < bcCellCount; ++cell) {
        if (!Cell(cell).isEmpty())
            return false;
    }
    return true;
}

TSqlBuildDesign::TSqlBuildDesign()
{
    AppendEmptyRow();
}

TSqlBuildTable* TSqlBuildDesign::Table(int id)
{
    const auto found = std::find_if(Tables.begin(), Tables.end(), [id](const auto& t) { return t.Id == id; });
    return found == Tables.end() ? nullptr : &*found;
}

const TSqlBuildTable* TSqlBuildDesign::Table(int id) const
{
    return const_cast<TSqlBuildDesign*>(this)->Table(id);
}

QString TSqlBuildDesign::NextTableAlias() const
{
    QString candidate = QStringLiteral("a");
    while (std::any_of(Tables.begin(), Tables.end(), [&](const auto& t) { return t.AliasName() == candidate; }))
        candidate = sqlbuild::NextAliasCandidate(candidate);
    return candidate;
}

int TSqlBuildDesign::FindColumnTable(const QString& qualifier, const QString& column) const
{
    int found = 0;
    for (const TSqlBuildTable& table : Tables) {
        if ((qualifier.isEmpty() || qualifier.compare(table.AliasName(), Qt::CaseInsensitive) == 0)
            && table.HasItem(column))
            found = table.Id;
    }
    return found;
}

QString TSqlBuildDesign::GetSchema(const TSqlBuildTable& table) const
{
    const QString schema = table.TableSchema.trimmed();
    if (schema.isEmpty() || schema.compare(UserName, Qt::CaseInsensitive) == 0)
        return {};
    return QuoteIdentifier(table.TableSchema) + u'.';
}

QString TSqlBuildDesign::GetRefName(const TSqlBuildTable& table) const
{
    if (IsSelectKind() || !table.Alias.isEmpty())
        return table.AliasName() + u'.';
    return {};
}

QString TSqlBuildDesign::ColumnReference(const TSqlBuildTable& table, const QString& item) const
{
    return GetRefName(table) + (item == QStringLiteral("*") ? item : QuoteIdentifier(item));
}

QString TSqlBuildDesign::TableReference(const TSqlBuildTable& table) const
{
    QString reference = table.IsInlineView() ? table.TableName : GetSchema(table) + QuoteIdentifier(table.TableName);
    if (!table.AliasName().isEmpty() && table.AliasName() != table.TableName)
        reference += u' ' + table.AliasName();
    return reference;
}

int TSqlBuildDesign::AddTable(const QString& name, TSqlBuildColumnSource* source)
{
    return AddTable(name, IsSelectKind() ? NextTableAlias() : QString(), source);
}

int TSqlBuildDesign::AddTable(const QString& name, const QString& alias, TSqlBuildColumnSource* source)
{
    TSqlBuildTable added;
    added.Id = m_nextId++;
    added.Alias = alias;
    Tables.push_back(added);
    if (!source)
        return added.Id;
    const QString trimmed = TrimName(name);
    TSqlBuildTable& table = Tables.back();
    const bool inlineView = trimmed.startsWith(u'(') && trimmed.endsWith(u')');
    if (inlineView) {
        table.TableName = trimmed;
    } else {
        const qsizetype dot = trimmed.indexOf(u'.');
        table.TableSchema = dot < 0 ? UserName : trimmed.left(dot);
        table.TableName = dot < 0 ? trimmed : trimmed.mid(dot + 1);
    }
    if (IsSelectKind())
        table.Items.append(QStringLiteral("*"));
    if (inlineView) {
        table.Items += source->ReadQueryColumns(trimmed.mid(1, trimmed.size() - 2));
        return added.Id;
    }
    QStringList columns;
    source->ReadTable(table.TableSchema, table.TableName, columns, table.KeyColumns);
    table.Items += columns;
    return added.Id;
}

void TSqlBuildDesign::RemoveTable(int id)
{
    const TSqlBuildTable* table = Table(id);
    if (!table)
        return;
    std::erase_if(Joins, [id](const TSqlBuildJoin& j) { return j.FromTable == id || j.ToTable == id; });
    const QString prefix = table->AliasName() + u'.';
    for (size_t i = Rows.size() - 1; i-- > 0;) {
        if (Rows[i].Item.trimmed().startsWith(prefix))
            Rows.erase(Rows.begin() + qsizetype(i));
    }
    std::erase_if(Tables, [id](const TSqlBuildTable& t) { return t.Id == id; });
}

void TSqlBuildDesign::RenameAlias(const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty())
        return;
    for (TSqlBuildRow& row : Rows) {
        row.Item.replace(oldName + u'.', newName + u'.', Qt::CaseInsensitive);
        row.Condition.replace(oldName + u'.', newName + u'.', Qt::CaseInsensitive);
    }
}

void TSqlBuildDesign::AddColumnRows(const TSqlBuildTable& table, const QStringList& items)
{
    for (const QString& item : items) {
        TSqlBuildRow& row = Rows.back();
        row = TSqlBuildRow();
        row.Item = ColumnReference(table, item);
        row.Display = IsSelectKind();
        AppendEmptyRow();
    }
}

void TSqlBuildDesign::AppendEmptyRow()
{
    Rows.emplace_back();
}

void TSqlBuildDesign::Clear()
{
    Joins.clear();
    Tables.clear();
}

void TSqlBuildDesign::SetSQLType(TklSQLType kind, bool keepDesign)
{
    if (kind == SQLType)
        return;
    SQLType = kind;
    if (keepDesign)
        return;
    Clear();
    Rows.clear();
    AppendEmptyRow();
}

QStringList DesignToSQLLines(TSqlBuildDesign& design)
{
    QStringList lines;
    const TklSQLType kind = design.SQLType;
    if (kind == sqltCreateView)
        lines.append(QStringLiteral("CREATE VIEW ") + design.ViewName + QStringLiteral(" AS "));
    if (design.IsSelectKind())
        WriteSelectList(design, lines);
    else if (kind == sqltInsert)
        WriteInsert(design, lines);
    else if (kind == sqltUpdate)
        WriteUpdate(design, lines);
    else if (kind == sqltDelete && !design.Tables.empty())
        lines.append(QStringLiteral("DELETE FROM ") + design.TableReference(design.Tables.front()));
    if (kind != sqltInsert && kind != sqltNone)
        WriteWhere(design, lines);
    if (design.IsSelectKind())
        WriteGroupBy(design, lines);
    if (kind != sqltInsert && kind != sqltNone)
        WriteHaving(design, lines);
    if (design.IsSelectKind())
        WriteOrderBy(design, lines);
    return lines;
}

QString DesignToSQL(TSqlBuildDesign& design)
{
    const QStringList lines = DesignToSQLLines(design);
    return lines.isEmpty() ? QString() : FormatSQL(lines.join(QStringLiteral("\r\n")));
}

QString SQLBuilderRefusal()
{
    return QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。");
}

void SQLToDesign(const QString& text, TSqlBuildDesign& design, TSqlBuildColumnSource* source)
{
    design.Clear();
    design.Rows.clear();
    design.AppendEmptyRow();

    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    StripScriptComments(lines, true);
    if (lines.isEmpty())
        return;
    design.ViewName.clear();
    TklParseList columns, tables, orders;
    QStringList conditions, groups, havings;
    const TklSQLType kind = ParseStatement(lines.join(u'\n').replace(QStringLiteral("　"), QStringLiteral(" ")),
        columns, tables, orders, conditions, groups, havings, SQLBuilderRefusal(), design.ViewName);
    design.SQLType = kind;

    for (int i = 0; i < tables.Count(); ++i)
        design.AddTable(UnquoteTableName(tables.ObjectName(i)), tables.Alias(i), source);

    design.Rows.assign(size_t(columns.Count()) + 1, TSqlBuildRow());
    for (int i = 0; i < columns.Count(); ++i) {
        TSqlBuildRow& row = design.Rows[size_t(i)];
        row.Item = columns.ObjectName(i);
        row.Alias = columns.Alias(i);
        row.Display = design.IsSelectKind();
        const QString upper = row.Item.toUpper();
        for (const QString& grouping : sqlbuild::GroupingChoices()) {
            if (!grouping.isEmpty() && upper.startsWith(grouping + u'(') && row.Item.endsWith(u')')) {
                row.Item = row.Item.mid(grouping.size() + 1, row.Item.size() - grouping.size() - 2).trimmed();
                row.Grouping = grouping;
                break;
            }
        }
    }

    for (const QString& group : std::as_const(groups)) {
        const auto end = design.Rows.end() - 1;
        const auto found = std::find_if(design.Rows.begin(), end,
            [&](const TSqlBuildRow& row) { return row.Item.compare(group, Qt::CaseInsensitive) == 0; });
        if (found != end) {
            found->Grouping = sqlbuild::GroupBy;
            continue;
        }
        design.Rows.back().Item = group;
        design.Rows.back().Grouping = sqlbuild::GroupBy;
        design.AppendEmptyRow();
    }

    ConditionReader reader(design);
    reader.ReadWhere(conditions);
    reader.ReadHaving(havings);

    for (int n = 0; n < orders.Count(); ++n) {
        const QString expression = orders.ObjectName(n);
        TSqlBuildRow* row = ConditionReader::FindRow(design, expression);
        if (!row) {
            design.Rows.back().Item = expression;
            design.AppendEmptyRow();
            row = &design.Rows[design.Rows.size() - 2];
        }
        row->Sort = orders.Alias(n).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0 ? sqlbuild::Descending
                                                                                              : sqlbuild::Ascending;
        row->SortOrder = QString::number(n + 1);
    }
    design.Rows.back() = TSqlBuildRow();
}
