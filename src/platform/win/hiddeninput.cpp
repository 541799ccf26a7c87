#include "platform/win/hiddeninput.h"

#include <termios.h>
#include <unistd.h>

namespace platform::win {

HiddenInput::HiddenInput(int descriptor)
    : m_descriptor(descriptor)
{
    termios modes {};
    if (descriptor < 0 || !isatty(descriptor) || tcgetattr(descriptor, &modes) != 0)
        return;
    m_localModes = unsigned(modes.c_lflag);
    // the line break the user types is not shown either: the program writes its own
    modes.c_lflag &= ~tcflag_t(ECHO | ECHONL);
    m_hidden = tcsetattr(descriptor, TCSAFLUSH, &modes) == 0;
}

HiddenInput::~HiddenInput()
{
    termios modes {};
    if (!m_hidden || tcgetattr(m_descriptor, &modes) != 0)
        return;
    modes.c_lflag = tcflag_t(m_localModes);
    tcsetattr(m_descriptor, TCSAFLUSH, &modes);
}

} // namespace platform::win
