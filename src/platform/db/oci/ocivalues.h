#pragma once

#include "platform/db/backend.h"
#include "platform/db/exactnumber.h"
#include "platform/db/fieldtype.h"
#include "platform/db/oci/clienttext.h"
#include "platform/db/oci/ocidefs.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

// Conversions between the client's wire forms and the values the layer hands to the program.
namespace platform::db::oci {

// One select-list column as the client describes it.
struct DescribedColumn
{
    QString name;
    ub2 dataType = 0; // the client's type code
    ub2 dataSize = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    ub1 charsetForm = SQLCS_IMPLICIT;
    ub2 charSize = 0;
    bool nullable = true;
    QString typeName; // of object types
    QString typeSchema; // the owner of an object type
};

// Whether a column is a BINARY_DOUBLE or BINARY_FLOAT, whose values are IEEE doubles rather than decimals.
bool isBinaryFloating(const ColumnInfo& column);
// Whether a column is an XMLTYPE, which the client hands over as text.
bool isXmlColumn(const ColumnInfo& column);

ColumnInfo columnInfo(const DescribedColumn& column);

// Oracle's NUMBER in its internal form (exponent byte and base-100 digits) as decimal text, such as "-123.45".
QString numberText(const unsigned char* bytes, int length);
// The number text as the program gets it: a whole number in 64 bits, a double when that holds it exactly, else the
// exact text; the server's infinities as the double's.
QVariant numberValue(const QString& text);
// A number in its variable form (SQLT_VNU): a length byte, then the exponent byte and the base-100 digits, rounded
// to the 40 digits the form holds.
QByteArray numberBytes(const DecimalDigits& number);

// DATE in its 7-byte form (century and year offset by 100, time parts by 1).
QDateTime dateFromBytes(const unsigned char* bytes);
QByteArray dateBytes(const QDateTime& value);

// A parameter value in the form it is bound in: text in the client character set (8-bit strings) or UTF-16
// (wide strings), integers as 8-byte integers, other numbers in the server's decimal form (the infinities and NaN as
// doubles), date-times as DATE, bytes as RAW;
// texts and bytes too long for their short forms go as LONG and LONG RAW.
struct WireValue
{
    ub2 type = SQLT_CHR;
    QByteArray data;
    bool isNull = false;
    bool utf16 = false;
    int inputLength = 0; // of an output buffer: the bytes of it the input value takes
};

WireValue wireValue(FieldType type, const QVariant& value, const ClientText& text = {});

// An OUT or IN OUT bind of a scalar: the input value (NULL for OUT) in a buffer as big as the largest value
// PL/SQL can hand back, in the same forms as above but never as LONG; LOBs go as text or bytes.
WireValue outputWireValue(FieldType type, const QVariant& value, const ClientText& text = {});
// The value the server left in such a buffer, length bytes long.
QVariant outputValue(const WireValue& wire, ub2 length, const ClientText& text = {});

} // namespace platform::db::oci
