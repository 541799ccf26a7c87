#pragma once

#include <QUrl>

#include <functional>

namespace platform::win {

// Opens an address (a web page, a file) with the desktop's default program, as the shell's OPEN verb does;
// false when nothing could open it. Test runs never start another program: there it returns false unless a
// handler is set.
bool ShellOpen(const QUrl& address);

// Makes handler take every ShellOpen in place of the desktop (none: the desktop again); returns the one it
// replaces.
using TShellOpenHandler = std::function<bool(const QUrl&)>;
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler);

} // namespace platform::win
