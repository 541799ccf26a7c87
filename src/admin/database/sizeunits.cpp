#include "admin/database/sizeunits.h"

namespace sizeunits {

QString Letter(const QString& unit)
{
    return unit.size() == 2 && unit.endsWith(u'B') ? unit.left(1) : QString();
}

qint64 Bytes(const QString& unit)
{
    const int power = QStringLiteral("KMGT").indexOf(Letter(unit)) + 1;
    return Letter(unit).isEmpty() ? 1 : qint64(1) << (10 * power);
}

} // namespace sizeunits
