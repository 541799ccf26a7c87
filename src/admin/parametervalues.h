#pragma once

#include <QString>

// The initialization parameters as the administration windows show and change them.
namespace parametervalues {

// The text of V$PARAMETER.ISSYS_MODIFIABLE: "IMMEDIATE" "可能", "DEFERRED" "遅延", "FALSE" "不可", others unchanged.
QString ModifiabilityText(const QString& value);
bool IsDeferred(const QString& modifiabilityText);
bool IsFixed(const QString& modifiabilityText);

// A value as it goes into ALTER SYSTEM SET: a text parameter (V$PARAMETER.TYPE 2) as a string literal; other
// values as typed when they are one plain word or number, else as a literal too, which the database then refuses
// rather than reading the rest as more of the statement.
QString SqlValue(const QString& type, const QString& value);

} // namespace parametervalues
