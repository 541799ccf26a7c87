#pragma once

#include "loopbackhandles.h"

#include <optional>

namespace loopback {

// Oracle's character set number of a name (0 when the library does not convert it), and the set of a number.
ub2 charsetId(const QByteArray& name);
std::optional<Charset> charsetOf(ub2 id);

QByteArray encodeText(const Charset& charset, const QString& text);
QString decodeText(const Charset& charset, QByteArrayView bytes);

// A number in the server's internal form: a length byte, then the exponent byte and the base-100 digits.
QByteArray numberBytes(const QVariant& value);
// The seven bytes of a DATE and back.
QByteArray dateBytes(const QDateTime& value);
QDateTime dateOf(const unsigned char* bytes);

} // namespace loopback
