#include "platform/win/codepage.h"

namespace platform::win {

QByteArray ansiCodePage()
{
    return QByteArrayLiteral("CP932");
}

} // namespace platform::win
