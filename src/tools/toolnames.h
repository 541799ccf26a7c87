#pragma once

#include <QString>

// A name in double quotes, inner double quotes doubled, as the tools write names into SQL.
inline QString QuotedToolName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
