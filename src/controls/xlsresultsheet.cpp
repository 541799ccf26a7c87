#include "controls/xlsresultsheet.h"

#include "platform/db/exactnumber.h"
#include "platform/db/timestampvalue.h"

#include "platform/excel/newworkbook.h"
#include "platform/excel/sheetgrid.h"
#include "platform/excel/workbook.h"

#include <algorithm>
#include <optional>

using platform::db::FieldType;
using platform::excel::CellValue;

namespace xlsresultsheetmsg {
const QString TooManyColumns = QStringLiteral("Excelの最大列数を超えているため、出力できません。");
const QString TooManyRows = QStringLiteral("Excelの最大行数を超えているため、出力できません。");
} // namespace xlsresultsheetmsg

namespace {

bool isEmptiedKind(FieldType type)
{
    return type == FieldType::LongString || type == FieldType::WideLongString || type == FieldType::Clob
        || type == FieldType::NClob || type == FieldType::Blob || type == FieldType::LongBytes
        || type == FieldType::BFile;
}

} // namespace

TResultSheet::TResultSheet(const platform::db::DataSet& data, const TResultSheetLayout& layout,
    std::function<QString(const QString&)> comments)
    : m_data(data)
    , m_layout(layout)
    , m_comments(std::move(comments))
{
}

bool TResultSheet::IsTextColumn(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString
        || type == FieldType::FixedWideChar || type == FieldType::Bytes;
}

namespace {

// The most significant digits a worksheet's number keeps.
constexpr int kCellDigits = 15;

// The significant digits of a number's text ("-0.00120E+5": 2); none for a text that is no number.
int significantDigits(const QString& text)
{
    const std::optional<platform::db::DecimalDigits> number = platform::db::parseDecimalDigits(text);
    return number ? int(number->digits.size()) : -1;
}

// A timestamp a worksheet's date holds as it is: no zone of its own, no fraction finer than a millisecond.
bool fitsDateCell(const platform::db::ColumnInfo& column, const QVariant& value)
{
    if (platform::db::keepsOwnZone(column))
        return false;
    const std::optional<platform::db::TimestampValue> stamp = platform::db::timestampOf(value);
    return stamp && stamp->nanos % 1'000'000 == 0;
}

} // namespace

TResultSheet::TCellKind TResultSheet::ColumnKind(int field) const
{
    const platform::db::ColumnInfo& column = m_data.field(field).column;
    const FieldType type = column.type;
    if (isEmptiedKind(type))
        return ckEmpty;
    const bool dates = type == FieldType::DateTime || type == FieldType::Timestamp;
    const bool numbers = platform::db::isNumericType(type);
    if (!dates && !numbers)
        return ckText;
    // a column whose values a sheet cannot all hold goes wholly as their exact texts, one kind of cell a column
    for (int record = 0; record < m_data.recordCount(); ++record) {
        const QVariant value = m_data.value(record, field);
        if (value.isNull())
            continue;
        if (dates && !(type == FieldType::DateTime || fitsDateCell(column, value)))
            return ckText;
        if (const int digits = numbers ? significantDigits(m_data.displayText(value, field)) : 0;
            digits < 0 || digits > kCellDigits)
            return ckText;
    }
    return dates ? ckDate : ckNumber;
}

CellValue TResultSheet::CellOf(TCellKind kind, int record, int field) const
{
    const QVariant value = m_data.value(record, field);
    if (value.isNull() || kind == ckEmpty)
        return CellValue::empty();
    switch (kind) {
    case ckDate:
        return CellValue::ofDateTime(platform::db::timestampOf(value)->at);
    case ckNumber:
        return CellValue::ofNumber(m_data.displayText(value, field).toDouble());
    default:
        return CellValue::ofText(m_data.displayText(value, field));
    }
}

QString TResultSheet::title(int field) const
{
    const platform::db::DataField& f = m_data.field(field);
    const QString name = f.displayLabel.isEmpty() ? f.column.name : f.displayLabel;
    if (m_layout.Titles == tmComment && m_comments) {
        const QString comment = m_comments(name);
        if (!comment.isEmpty())
            return comment;
    }
    return name;
}

QString TResultSheet::CheckLimits(int records) const
{
    const int fields = m_data.fieldCount();
    const int across = m_layout.Across ? firstRecordOffset() + records : fields;
    const int down = m_layout.Across ? fields : firstRecordOffset() + records;
    if (m_layout.StartColumn + across > platform::excel::MaxColumns)
        return xlsresultsheetmsg::TooManyColumns;
    if (m_layout.StartRow + down > platform::excel::MaxRows)
        return xlsresultsheetmsg::TooManyRows;
    return {};
}

void TResultSheet::WriteTitles(platform::excel::SheetWriter& sheet) const
{
    const std::vector<int>& order = m_data.fieldOrder();
    if (m_layout.Across)
        sheet.setColumnWidth(0, 20);
    for (size_t i = 0; i < order.size(); ++i) {
        const platform::db::DataField& f = m_data.field(order[i]);
        if (!f.visible)
            continue;
        const int at = int(i);
        const bool text = IsTextColumn(f.column.type);
        if (m_layout.Across) {
            if (text)
                sheet.setRowTextFormat(m_layout.StartRow + at);
            if (m_layout.Titles != tmNone)
                sheet.write(m_layout.StartRow + at, m_layout.StartColumn, CellValue::ofText(title(order[i])));
        } else {
            const int column = m_layout.StartColumn + at;
            sheet.setColumnWidth(column, std::clamp(f.displayWidth, 1, 255));
            if (text)
                sheet.setColumnTextFormat(column);
            if (m_layout.Titles != tmNone)
                sheet.write(m_layout.StartRow, column, CellValue::ofText(title(order[i])));
        }
    }
}

int TResultSheet::WriteRecords(
    platform::excel::SheetWriter& sheet, const std::function<bool(int written)>& keepGoing) const
{
    const std::vector<int>& order = m_data.fieldOrder();
    const int count = m_data.recordCount();
    std::vector<TCellKind> kinds;
    kinds.reserve(order.size());
    for (const int field : order)
        kinds.push_back(ColumnKind(field));
    for (int record = 0; record < count; ++record) {
        if (keepGoing && !keepGoing(record))
            return record;
        const int line = firstRecordOffset() + record;
        for (size_t i = 0; i < order.size(); ++i) {
            const platform::db::DataField& f = m_data.field(order[i]);
            if (!f.visible)
                continue;
            const CellValue cell = CellOf(kinds[i], record, order[i]);
            if (m_layout.Across)
                sheet.write(m_layout.StartRow + int(i), m_layout.StartColumn + line, cell);
            else
                sheet.write(m_layout.StartRow + line, m_layout.StartColumn + int(i), cell);
        }
    }
    return count;
}

TResultWorkbook::TResultWorkbook(
    const QString& fileName, const QString& sheetName, const QString& templateFile, bool rowOrder)
    : m_fileName(fileName)
{
    if (templateFile.isEmpty()) {
        m_new = std::make_unique<platform::excel::NewWorkbook>(fileName, sheetName, rowOrder);
        m_sheet = m_new.get();
        return;
    }
    m_template = platform::excel::Workbook::open(templateFile);
    int index = m_template->activeSheet();
    if (!sheetName.isEmpty()) {
        index = m_template->sheetIndex(sheetName);
        if (index < 0)
            index = m_template->addSheet(sheetName, m_template->activeSheet());
    }
    m_template->setActiveSheet(index);
    m_sheet = &m_template->sheet(index);
}

TResultWorkbook::~TResultWorkbook() = default;

void TResultWorkbook::save()
{
    if (m_new)
        m_new->save();
    else
        m_template->save(m_fileName);
}

QString WriteResultWorkbook(const platform::db::DataSet& data, const TResultExport& settings,
    const std::function<bool(int written)>& keepGoing, int& records, bool& stopped)
{
    records = 0;
    stopped = false;
    const TResultSheet writer(data, settings.Layout, settings.Comments);
    const QString refusal = writer.CheckLimits(data.recordCount());
    if (!refusal.isEmpty())
        return refusal;
    TResultWorkbook book(settings.FileName, settings.SheetName, settings.TemplateFile, !settings.Layout.Across);
    writer.WriteTitles(book.sheet());
    records = writer.WriteRecords(book.sheet(), keepGoing);
    stopped = records < data.recordCount();
    book.save();
    return {};
}
