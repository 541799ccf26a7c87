#pragma once

#include <QString>

// The size units of the unit selectors ("TB", "GB", "MB", "KB", "B") as generated SQL writes them and as bytes.
namespace sizeunits {

// "T", "G", "M" or "K"; nothing for "B" or no unit.
QString Letter(const QString& unit);
// The bytes of one unit: 1024 to the power of the unit, 1 for "B" or no unit.
qint64 Bytes(const QString& unit);

} // namespace sizeunits
