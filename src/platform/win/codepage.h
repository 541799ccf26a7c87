#pragma once

#include <QByteArray>

namespace platform::win {

// The name of the 8-bit code page the program writes "ANSI" text files in: the Japanese double-byte code
// page CP932.
QByteArray ansiCodePage();

} // namespace platform::win
