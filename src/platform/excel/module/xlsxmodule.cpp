// The spreadsheet module: new xlsx files on libxlsxwriter and the zip packages of templates on libzip, loaded at
// the first workbook file the program reads or writes.

#include "platform/excel/excelmodule.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

namespace {

using platform::excel::PackageParts;
using platform::excel::XlsxBookWriter;

// The largest part read: a worksheet of a template is far smaller.
constexpr zip_uint64_t kMaxPartSize = 512u * 1024u * 1024u;

// An empty text means success, which is how callers of XlsxBookWriter tell the outcomes apart.
QString lxwText(lxw_error error)
{
    return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
}

// The text belongs to the archive, so it must be copied here before the archive is closed or
// discarded.
QString zipText(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Owns one libxlsxwriter workbook from construction until close() or destruction. The three
// formats are made once and shared by all cells, and they belong to the workbook, which frees them
// when it closes. addSheet must succeed before any cell, column or row call, since those use
// m_sheet.
class LxwBookWriter final : public XlsxBookWriter
{
public:
    explicit LxwBookWriter(lxw_workbook* book)
        : m_book(book)
    {
        m_text = workbook_add_format(m_book);
        format_set_num_format(m_text, "@");
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy/mm/dd");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy/mm/dd hh:mm:ss");
    }

    ~LxwBookWriter() override
    {
        // After close() the pointer is null and nothing is left to do; otherwise closing is the
        // only way to free the book, and it writes the file too.
        if (m_book)
            workbook_close(m_book);
    }

    bool addSheet(const QString& name) override
    {
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        return m_sheet != nullptr;
    }

    QString writeNumber(int row, int column, double value, Format format) override
    {
        return lxwText(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, formatOf(format)));
    }

    QString writeBoolean(int row, int column, bool value, Format format) override
    {
        return lxwText(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value, formatOf(format)));
    }

    QString writeString(int row, int column, const QByteArray& utf8, Format format) override
    {
        return lxwText(
            worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), formatOf(format)));
    }

    // The format given here applies to cells that have none of their own; a column without the
    // text flag gets no format.
    void setColumn(int column, std::optional<double> width, bool text) override
    {
        worksheet_set_column(
            m_sheet, lxw_col_t(column), lxw_col_t(column), width.value_or(LXW_DEF_COL_WIDTH), text ? m_text : nullptr);
    }

    void setTextRow(int row) override { worksheet_set_row(m_sheet, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, m_text); }

    // The pointer is cleared as the book closes, because workbook_close frees it even on failure
    // and the destructor must not close it again.
    QString close() override { return lxwText(workbook_close(std::exchange(m_book, nullptr))); }

private:
    // A null result makes the library write the cell without a format of its own.
    lxw_format* formatOf(Format format) const
    {
        switch (format) {
        case Format::Text:
            return m_text;
        case Format::Date:
            return m_date;
        case Format::DateTime:
            return m_dateTime;
        case Format::None:
            break;
        }
        return nullptr;
    }

    lxw_workbook* m_book;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
};

XlsxBookWriter* newBook(const QString& fileName, bool rowOrder)
{
    lxw_workbook_options options {};
    // In constant memory mode the library flushes each row once a later one begins, so cells of
    // earlier rows can no longer be written.
    options.constant_memory = rowOrder ? LXW_TRUE : LXW_FALSE;
    // A named variable keeps the bytes alive during the call that receives their pointer.
    const QByteArray tempDir = QDir::tempPath().toUtf8();
    options.tmpdir = const_cast<char*>(tempDir.constData());
    lxw_workbook* book = workbook_new_opt(fileName.toUtf8().constData(), &options);
    return book ? new LxwBookWriter(book) : nullptr;
}

// Appends every file entry to parts in archive order and answers an empty text on success. On an
// error, parts may already hold the entries read before it.
QString readPackage(const QString& fileName, PackageParts& parts)
{
    const QString notAWorkbook = QStringLiteral("%1 is not a workbook file").arg(fileName);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return notAWorkbook;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The size is checked before it is used to allocate the buffer; an entry without a known
        // name or size fails the whole file.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxPartSize) {
            zip_close(archive);
            return notAWorkbook;
        }
        // Names ending in a slash are folder entries, which hold no bytes.
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(u'/'))
            continue;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, bytes.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        // A failed open counts as -1 and so ends here as well, as does a short read.
        if (read != zip_int64_t(stat.size)) {
            const QString why = zipText(archive);
            zip_close(archive);
            return QStringLiteral("%1: %2").arg(fileName, why);
        }
        parts.emplace_back(name, bytes);
    }
    // Nothing was changed, so the archive is let go without any writing.
    zip_discard(archive);
    return {};
}

// Builds the archive from the parts in their order; an existing file of that name is replaced.
bool writePackage(const QString& fileName, const PackageParts& parts, QString* why)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : parts) {
        // The 0 leaves the bytes with the caller: libzip reads them only in zip_close, so parts
        // must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over a source only when the add succeeds, so a refused one must be
            // freed here.
            if (source)
                zip_source_free(source);
            *why = zipText(archive);
            zip_discard(archive);
            return false;
        }
    }
    // The file is written here, and a failed close leaves the archive open, so it still has to be
    // discarded.
    if (zip_close(archive) != 0) {
        *why = zipText(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace

extern "C" Q_DECL_EXPORT const platform::excel::ModuleFunctions* klExcelModuleFunctions()
{
    // Static, so the pointer handed out stays valid while the module is loaded.
    static const platform::excel::ModuleFunctions functions { newBook, readPackage, writePackage };
    return &functions;
}
