// The dependency matrix: how related objects and fields find their places, and its workbook over a template.
#include "connections/matrix/dependencymatrix.h"
#include "connections/matrix/matrixworkbook.h"
#include "platform/excel/cellvalue.h"
#include "platform/excel/workbook.h"
#include "support/xlsxreader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Turns each row into one comma-separated text, so a whole matrix compares at once. The first two
// cells of a row are its headings, and the first two rows are the column headings.
QStringList Lines(const TDependencyMatrix& matrix)
{
    QStringList lines;
    for (int row = 0; row < matrix.RowCount(); ++row)
        lines.append(matrix.RowText(row, u','));
    return lines;
}

TEST(DependencyMatrix, RelatedObjectsKeepOneColumnEachSortedByOwnerAndName)
{
    TDependencyMatrix matrix;
    const int view = matrix.AddObjectRow("SCOTT", "V", 47);
    matrix.MarkRelated(view, "SALES", "ORDERS", 45);
    // Marked after ORDERS but placed before it, since columns sort by owner and then name. The row
    // number from AddObjectRow stays usable while columns are inserted.
    matrix.MarkRelated(view, "SALES", "CUSTOMERS", 45);
    const int proc = matrix.AddObjectRow("SCOTT", "P", 51);
    matrix.MarkRelated(proc, "SALES", "ORDERS", 45);
    matrix.MarkRelated(proc, "SCOTT", "PKG", 53);
    // The same owner and name with another type number gets its own column, so the package and its
    // body stand side by side.
    matrix.MarkRelated(proc, "SCOTT", "PKG", 54);
    // a later reference to the package finds its column beside the body's
    const int other = matrix.AddObjectRow("SCOTT", "Q", 51);
    matrix.MarkRelated(other, "SCOTT", "PKG", 53);
    EXPECT_EQ(Lines(matrix),
        QStringList({ ",,SALES,SALES,SCOTT,SCOTT", ",,CUSTOMERS,ORDERS,PKG,PKG", "V,SCOTT,○,○,,", "P,SCOTT,,○,○,○",
            "Q,SCOTT,,,○," }));
    // Cell takes the column first: column 0, row 2 is the heading of V. A Picture of -1 means that
    // the cell has none.
    EXPECT_EQ(matrix.Cell(0, 2).Picture, 47);
    EXPECT_EQ(matrix.Cell(1, 2).Picture, -1);
    EXPECT_EQ(matrix.Cell(4, 1).Picture, 53);
    EXPECT_EQ(matrix.Cell(5, 1).Picture, 54);
    EXPECT_EQ(matrix.Cell(4, 0).Picture, -1);
}

TEST(DependencyMatrix, FieldsShareRowsByNameAndTypeAndMarkKeyColumns)
{
    TDependencyMatrix matrix;
    const int table = matrix.AddObjectColumn("SCOTT", "EMP", 45);
    matrix.MarkField(table, "EMPNO", "NUMBER(4)", true);
    matrix.MarkField(table, "ENAME", "VARCHAR2(10)", false);
    const int index = matrix.AddObjectColumn("SCOTT", "EMP_IX", 46);
    matrix.MarkField(index, "DEPTNO", "NUMBER(2)", false);
    matrix.MarkField(index, "ENAME", "VARCHAR2(10)", false);
    // NUMBER and NUMBER(4) are different types, so EMPNO takes two rows. ENAME has the same type
    // in both columns and shares one row with two marks. The key column's mark is ◎, the others
    // are ○.
    matrix.MarkField(index, "EMPNO", "NUMBER", false);
    EXPECT_EQ(Lines(matrix),
        QStringList({ ",,SCOTT,SCOTT", ",,EMP,EMP_IX", "DEPTNO,NUMBER(2),,○", "EMPNO,NUMBER,,○", "EMPNO,NUMBER(4),◎,",
            "ENAME,VARCHAR2(10),○,○" }));
    EXPECT_EQ(matrix.Cell(3, 1).Picture, 46);
}

TEST(DependencyMatrix, AnEmptyMatrixShowsThreeRowsAndColumns)
{
    TDependencyMatrix matrix;
    // Without objects there is nothing to show, so Pad fills up to three rows of three empty
    // cells, written here as two commas each.
    matrix.Pad();
    EXPECT_EQ(Lines(matrix), QStringList({ ",,", ",,", ",," }));
}

class MatrixWorkbook : public ::testing::Test
{
protected:
    // A matrix of 2 + objects rows and 2 + related columns.
    static TDependencyMatrix Sized(int objects, int related)
    {
        TDependencyMatrix matrix;
        for (int i = 0; i < objects; ++i) {
            // Two digits keep the sorted order equal to the numeric one; without them O10 would
            // come before O2.
            const int row = matrix.AddObjectRow("S", QString::asprintf("O%02d", i), 45);
            // Only the first object is marked, which is enough to create the columns and leaves
            // the cells of the later rows empty.
            for (int j = 0; j < related && i == 0; ++j)
                matrix.MarkRelated(row, "S", QString::asprintf("R%02d", j), 47);
        }
        return matrix;
    }

    // A template whose 10 x 10 block (from C3) has a mark in its last row.
    QString Template()
    {
        auto book = platform::excel::Workbook::blank();
        // Indexes count from zero, so 11, 2 is cell C12, the last row of the block C3 to L12.
        book->sheet(0).write(11, 2, platform::excel::CellValue::ofText("T"));
        const QString file = dir.filePath("klmatrix.xlsx");
        book->save(file);
        return file;
    }

    // Writes the matrix to a new file and reads it back. With stopAt left at -1 the callback never
    // stops the writing; otherwise it returns false at that row, and the writer must report an
    // incomplete result.
    QJsonObject Written(const TDependencyMatrix& matrix, const TMatrixTemplate& form, int stopAt = -1)
    {
        const QString target = dir.filePath(QStringLiteral("out/m%1.xlsx").arg(++files));
        const bool complete = WriteMatrixWorkbook(
            matrix, "OBJECT＼参照", target, form, [stopAt](int row, int) { return row != stopAt; });
        EXPECT_EQ(complete, stopAt < 0);
        QString error;
        const QJsonObject book = testsupport::ReadWorkbook(target, &error);
        EXPECT_FALSE(book.isEmpty()) << error.toStdString();
        return book;
    }

    static QString Text(const QJsonObject& book, const char* cell)
    {
        // A cell without a value gives an empty text, so absent and emptied cells look alike to
        // the tests.
        return testsupport::SheetCell(book, "Sheet1", cell).value("value").toString();
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(MatrixWorkbook, TheTemplateBlockIsRepeatedUntilTheGridFits)
{
    const TMatrixTemplate form { Template(), 10, 10 };
    // 25 rows and 22 columns: the block twice downwards and once to the right
    const QJsonObject wide = Written(Sized(23, 20), form);
    // The rows below the headings end at row 25, so copies of the block fill rows 13 to 22 and 23
    // to 32. The mark therefore lands in rows 12, 22 and 32; only row 32 lies below the grid and
    // keeps it. M is the first column of the copy to the right.
    EXPECT_EQ(Text(wide, "A1"), "OBJECT＼参照");
    EXPECT_EQ(Text(wide, "A3"), "O00");
    EXPECT_EQ(Text(wide, "V2"), "R19");
    EXPECT_EQ(Text(wide, "V3"), "○");
    EXPECT_EQ(Text(wide, "C32"), "T");
    EXPECT_EQ(Text(wide, "M32"), "T");
    EXPECT_EQ(Text(wide, "C22"), "") << "the grid's empty cell empties the copy";
    // with 12 columns nothing is copied to the right
    const QJsonObject narrow = Written(Sized(23, 10), form);
    EXPECT_EQ(Text(narrow, "C32"), "T");
    EXPECT_EQ(Text(narrow, "M32"), "");
}

TEST_F(MatrixWorkbook, WithoutTemplateANewWorkbookGetsTheRowsWrittenBeforeEsc)
{
    const TMatrixTemplate form { dir.filePath("missing.xls"), 10, 10 };
    // Seven rows are due, but the callback refuses row 4 counted from zero. Sheet rows 1 to 4 are
    // written and A5 stays empty.
    const QJsonObject book = Written(Sized(5, 2), form, 4);
    EXPECT_EQ(Text(book, "A1"), "OBJECT＼参照");
    EXPECT_EQ(Text(book, "C2"), "R00");
    EXPECT_EQ(Text(book, "A4"), "O01");
    EXPECT_EQ(Text(book, "A5"), "");
}

} // namespace
