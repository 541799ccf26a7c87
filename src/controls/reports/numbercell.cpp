/*
 * Chooses between a numeric and a text cell so that a number keeps its digits.
 */
#include "controls/reports/numbercell.h"

#include "platform/db/exactnumber.h"

namespace {

// The most significant digits a worksheet shows of a number.
constexpr qsizetype kCellDigits = 15;

} // namespace

platform::excel::CellValue NumberCell(const QVariant& number)
{
    using platform::excel::CellValue;
    if (number.typeId() == QMetaType::Double || number.typeId() == QMetaType::Float)
        return CellValue::ofNumber(number.toDouble());
    const QString text = platform::db::numberText(number);
    const std::optional<platform::db::DecimalDigits> digits = platform::db::decimalDigits(number);
    // The count of digits decides, not the magnitude: 15 become a number, 16 stay text, as does a
    // non-number.
    if (!digits || digits->digits.size() > kCellDigits)
        return CellValue::ofText(text);
    return CellValue::ofNumber(text.toDouble());
}
