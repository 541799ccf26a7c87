#include "platform/db/embedded/plsql/packages/objectnames.h"

#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QStringList>

namespace platform::db::embedded::plsql {

namespace {

// The text split at each separator outside double quotes.
QStringList splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
    return parts;
}

// A part as the dictionary keeps it; empty when it is not a name.
QString namePart(const QString& part)
{
    const QString trimmed = part.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed.contains(u'"') ? QString() : trimmed.toUpper();
}

} // namespace

QualifiedName qualifiedName(const QString& text, const QString& schema)
{
    const QStringList parts = splitOutsideQuotes(text, u'.');
    QualifiedName result;
    if (parts.size() <= 2) {
        result.owner = parts.size() == 2 ? namePart(parts[0]) : schema;
        result.name = namePart(parts.back());
    }
    if (result.owner.isEmpty() || result.name.isEmpty())
        raiseError(ora::kObjectNameNotShaped,
            QStringLiteral("object name %1 must be shaped like \"schema\".\"object\" or \"object\"")
                .arg(text.trimmed()));
    return result;
}

std::vector<QualifiedName> qualifiedNames(const QString& list, const QString& schema)
{
    std::vector<QualifiedName> names;
    for (const QString& item : splitOutsideQuotes(list, u',')) {
        if (!item.trimmed().isEmpty())
            names.push_back(qualifiedName(item, schema));
    }
    return names;
}

} // namespace platform::db::embedded::plsql
