#pragma once

#include <QString>

#include <functional>

class TDependencyMatrix;

// The template of a matrix workbook: a file whose block of rows from the third row and of columns from the
// third column (the headers before them) is repeated down and to the right until the matrix fits.
struct TMatrixTemplate
{
    QString FileName;
    int BlockRows = 1;
    int BlockCols = 1;
};

// Writes the matrix into the workbook file target: into the file itself when it exists, else over the
// template (the template's name with the target's extension first, then the template as named), else into a
// new workbook. Grid row i goes to sheet row i + 1, its cells from column A on; cell A1 gets the title. The
// progress call is made before each grid row with its index and the row count and returns false to stop:
// the rows written so far are saved. Returns false when stopped. Throws platform::excel::WorkbookError.
bool WriteMatrixWorkbook(const TDependencyMatrix& matrix, const QString& title, const QString& target,
    const TMatrixTemplate& form, const std::function<bool(int row, int rows)>& progress);
