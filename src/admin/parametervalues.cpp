#include "admin/parametervalues.h"

#include "shell/sqlquoting.h"

#include <QRegularExpression>

namespace parametervalues {

namespace {

const QString kModifiable = QStringLiteral("可能");
const QString kDeferred = QStringLiteral("遅延");
const QString kFixed = QStringLiteral("不可");
constexpr int kStringType = 2;

} // namespace

QString ModifiabilityText(const QString& value)
{
    if (value == u"IMMEDIATE")
        return kModifiable;
    if (value == u"DEFERRED")
        return kDeferred;
    if (value == u"FALSE")
        return kFixed;
    return value;
}

bool IsDeferred(const QString& modifiabilityText)
{
    return modifiabilityText == kDeferred;
}

bool IsFixed(const QString& modifiabilityText)
{
    return modifiabilityText == kFixed;
}

QString SqlValue(const QString& type, const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.$#]+$"));
    if (type.toInt() == kStringType || !plain.match(value).hasMatch())
        return QuoteLiteral(value);
    return value;
}

} // namespace parametervalues
