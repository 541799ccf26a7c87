#include "securityeditors/privileges/granteeddl.h"

#include <algorithm>

namespace {
const QString kIdentifiedBy = QStringLiteral("IDENTIFIED BY");
} // namespace

QString PasswordClause(const QString& password)
{
    if (password.trimmed().isEmpty())
        return kIdentifiedBy + u' ' + password;
    return kIdentifiedBy + QStringLiteral(" \"") + password + u'"';
}

bool PasswordWritable(const QString& password)
{
    return !password.contains(u'"');
}

bool LacksPassword(const QString& line)
{
    if (!line.contains(kIdentifiedBy))
        return false;
    QString rest = line;
    rest.remove(kIdentifiedBy);
    return rest.trimmed().isEmpty();
}

bool ScriptLacksPassword(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), LacksPassword);
}
