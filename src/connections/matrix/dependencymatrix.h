#pragma once

#include <QString>

#include <vector>

// One cell of the dependency matrix: its text and, for a header cell, the kind code of its picture (-1 none).
struct TMatrixCell
{
    QString Text;
    int Picture = -1;
};

// The cross table of the dependency matrix window, cells addressed column, row. The first two rows and columns
// are headers: on the object pages a row per selected object (name and owner) against a column per related
// object (owner and name), on the field page a row per distinct column (name and type text) against a column
// per selected object. The related objects and the fields stay sorted by their key texts as they come in.
class TDependencyMatrix
{
public:
    static inline const QString Related = QStringLiteral("○");
    static inline const QString KeyColumn = QStringLiteral("◎");
    // The header rows and columns.
    static constexpr int Headers = 2;

    TDependencyMatrix();

    int RowCount() const { return int(m_rows.size()); }
    int ColCount() const { return int(m_rows.front().size()); }
    const TMatrixCell& Cell(int col, int row) const { return m_rows[size_t(row)][size_t(col)]; }

    // Object pages: the next row for a selected object; returns it.
    int AddObjectRow(const QString& owner, const QString& name, int kind);
    // Object pages: the column of a related object (one per owner, name and kind), made where its owner and
    // name sort, gets the mark in the row.
    void MarkRelated(int row, const QString& owner, const QString& name, int kind);

    // Field page: the next column for a selected table or index; returns it.
    int AddObjectColumn(const QString& owner, const QString& name, int kind);
    // Field page: the row of a column name and type text, made where they sort, gets the mark in the column,
    // the key mark for a primary-key column.
    void MarkField(int col, const QString& columnName, const QString& typeText, bool key);

    // Raises the row and column counts to at least 3, as the grid shows an empty matrix.
    void Pad();

    // The cells of a row joined by a separator, without quoting.
    QString RowText(int row, QChar separator) const;

private:
    static QString KeyOf(const QString& first, const QString& second);
    void InsertColumn(int col);
    void InsertRow(int row);
    QString ColumnKey(int col) const;
    QString RowKey(int row) const;

    std::vector<std::vector<TMatrixCell>> m_rows;
};
