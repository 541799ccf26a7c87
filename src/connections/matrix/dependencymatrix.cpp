#include "connections/matrix/dependencymatrix.h"

QString TDependencyMatrix::KeyOf(const QString& first, const QString& second)
{
    return first + u'\t' + second;
}

TDependencyMatrix::TDependencyMatrix()
    : m_rows(Headers, std::vector<TMatrixCell>(Headers))
{
}

void TDependencyMatrix::InsertColumn(int col)
{
    for (std::vector<TMatrixCell>& line : m_rows)
        line.insert(line.begin() + col, TMatrixCell());
}

void TDependencyMatrix::InsertRow(int row)
{
    m_rows.insert(m_rows.begin() + row, std::vector<TMatrixCell>(size_t(ColCount())));
}

QString TDependencyMatrix::ColumnKey(int col) const
{
    return KeyOf(Cell(col, 0).Text, Cell(col, 1).Text);
}

QString TDependencyMatrix::RowKey(int row) const
{
    return KeyOf(Cell(0, row).Text, Cell(1, row).Text);
}

int TDependencyMatrix::AddObjectRow(const QString& owner, const QString& name, int kind)
{
    const int row = RowCount();
    InsertRow(row);
    m_rows[size_t(row)][0] = { name, kind };
    m_rows[size_t(row)][1] = { owner, -1 };
    return row;
}

void TDependencyMatrix::MarkRelated(int row, const QString& owner, const QString& name, int kind)
{
    const QString key = KeyOf(owner, name);
    // the columns of one owner and name stand side by side, one per kind
    int col = Headers;
    int order = 1;
    for (; col < ColCount(); ++col) {
        order = ColumnKey(col).compare(key);
        if ((order == 0 && Cell(col, 1).Picture == kind) || order > 0)
            break;
    }
    if (col == ColCount() || order != 0) {
        InsertColumn(col);
        m_rows[0][size_t(col)] = { owner, -1 };
        m_rows[1][size_t(col)] = { name, kind };
    }
    m_rows[size_t(row)][size_t(col)].Text = Related;
}

int TDependencyMatrix::AddObjectColumn(const QString& owner, const QString& name, int kind)
{
    const int col = ColCount();
    InsertColumn(col);
    m_rows[0][size_t(col)] = { owner, -1 };
    m_rows[1][size_t(col)] = { name, kind };
    return col;
}

void TDependencyMatrix::MarkField(int col, const QString& columnName, const QString& typeText, bool key)
{
    const QString rowKey = KeyOf(columnName, typeText);
    int row = Headers;
    int order = 1;
    for (; row < RowCount(); ++row) {
        order = RowKey(row).compare(rowKey);
        if (order >= 0)
            break;
    }
    if (row == RowCount() || order != 0) {
        InsertRow(row);
        m_rows[size_t(row)][0].Text = columnName;
        m_rows[size_t(row)][1].Text = typeText;
    }
    m_rows[size_t(row)][size_t(col)].Text = key ? KeyColumn : Related;
}

void TDependencyMatrix::Pad()
{
    while (ColCount() < 3)
        InsertColumn(ColCount());
    while (RowCount() < 3)
        InsertRow(RowCount());
}

QString TDependencyMatrix::RowText(int row, QChar separator) const
{
    QString text;
    for (const TMatrixCell& cell : m_rows[size_t(row)]) {
        if (&cell != &m_rows[size_t(row)].front())
            text += separator;
        text += cell.Text;
    }
    return text;
}
