#pragma once

#include "platform/excel/cellvalue.h"

#include <QVariant>

// A number in a worksheet cell: a double as it is, and any other form as a number when the cell shows every digit
// of it (at most 15 significant digits), otherwise as its exact text, so that no digit is lost. A value that is no
// number goes as its text.
platform::excel::CellValue NumberCell(const QVariant& number);
