#pragma once

#include <QString>

namespace platform::excel {

// Opens a written workbook with the desktop's default program for it; false when there is none (and always
// in test runs, which never start other programs).
bool ShowWorkbook(const QString& fileName);

} // namespace platform::excel
