#include "platform/db/embedded/sql/objectreference.h"

#include <QRegularExpression>

namespace platform::db::embedded {

namespace {

constexpr int kHeadDigits = 10;
constexpr int kTableDigits = 32;

} // namespace

QString tableIdentifier(qint64 objectId)
{
    return QStringLiteral("%1").arg(objectId, kTableDigits, 16, QChar(u'0')).toUpper();
}

QString systemReferenceSql(qint64 objectId, const QString& identifier)
{
    return QStringLiteral("('0000220208%1' || hex(%2))").arg(tableIdentifier(objectId), identifier);
}

QString keyReferenceSql(qint64 objectId, const QString& keyArray)
{
    return QStringLiteral("(printf('00%04X0308', 18 + length(CAST(%1 AS BLOB))) || '%2' || hex(%1))")
        .arg(keyArray, tableIdentifier(objectId));
}

QString referencedTableSql(const QString& reference)
{
    return QStringLiteral("substr(%1, %2, %3)").arg(reference).arg(kHeadDigits + 1).arg(kTableDigits);
}

QString rowIdentifierSql(const QString& reference)
{
    return QStringLiteral("substr(%1, %2)").arg(reference).arg(kHeadDigits + kTableDigits + 1);
}

bool isReference(const QString& value)
{
    static const QRegularExpression form(QStringLiteral("^00[0-9A-F]{4}0[23]08[0-9A-F]{34,}$"));
    return form.match(value).hasMatch();
}

QString referencedTable(const QString& reference)
{
    return reference.mid(kHeadDigits, kTableDigits);
}

} // namespace platform::db::embedded
