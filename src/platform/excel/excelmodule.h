#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace platform::excel {

// The parts of a zip package in their order: name and bytes.
using PackageParts = std::vector<std::pair<QString, QByteArray>>;

// One worksheet of a new xlsx file as the spreadsheet module writes it. Rows and columns count from 0; each call
// answers the library's error text, empty when it went well.
class XlsxBookWriter
{
public:
    enum class Format { None, Text, Date, DateTime };

    virtual ~XlsxBookWriter() = default;

    // Adds the one worksheet; false when the library refuses it.
    virtual bool addSheet(const QString& name) = 0;
    virtual QString writeNumber(int row, int column, double value, Format format) = 0;
    virtual QString writeBoolean(int row, int column, bool value, Format format) = 0;
    virtual QString writeString(int row, int column, const QByteArray& utf8, Format format) = 0;
    // The width in characters (none: the default width), the column's cells shown as texts or not.
    virtual void setColumn(int column, std::optional<double> width, bool text) = 0;
    virtual void setTextRow(int row) = 0;
    // Writes the file, once; a book never closed writes its file when destroyed.
    virtual QString close() = 0;
};

// The functions of the spreadsheet module, which the program loads at the first workbook file it reads or writes
// so that start-up does not load the xlsx and zip libraries.
struct ModuleFunctions
{
    // A new workbook written to fileName; in row order memory does not grow with the rows. Null when it cannot
    // be made.
    XlsxBookWriter* (*newBook)(const QString& fileName, bool rowOrder);
    QString (*readPackage)(const QString& fileName, PackageParts& parts);
    // False when the package was not written: why is the library's text, empty when the file could not be made.
    bool (*writePackage)(const QString& fileName, const PackageParts& parts, QString* why);
};

// The loaded module; throws WorkbookError saying why when it cannot be loaded.
const ModuleFunctions& ExcelModule();

} // namespace platform::excel

// The module's one entry point.
extern "C" const platform::excel::ModuleFunctions* klExcelModuleFunctions();
