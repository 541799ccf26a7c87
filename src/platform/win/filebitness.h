#pragma once

#include <QString>

namespace platform::win {

// The word size an executable or shared library is built for, from the class byte of its ELF header: 32 or 64;
// 0 when the file cannot be read or is no ELF file.
int ExecutableBits(const QString& fileName);

} // namespace platform::win
