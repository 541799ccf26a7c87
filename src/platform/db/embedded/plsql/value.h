#pragma once

#include "platform/db/embedded/sql/number/shortnumber.h"
#include "platform/db/fieldtype.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace platform::db::embedded::plsql {

struct Record;
struct Collection;
struct OpenCursor;

// Where a LOB value read from a table row lives: the row, the column and whether the row was locked for the
// reading transaction (SELECT ... FOR UPDATE, or the DML whose RETURNING gave it), which writes through it need.
struct LobLocator
{
    QString rowid;
    QString column;
    bool binary = false;
    bool locked = false;
};

// One PL/SQL value. Numbers take SQL's stored forms (sql/number/decimal.h): whole numbers stay in 64 bits while
// they fit, which keeps counting loops fast; numbers of at most 15 digits are doubles; longer ones are exact, kept as
// their text. Dates are kept in the engine's stored text form so that they go into SQL unchanged.
struct Value
{
    enum class Type : unsigned char {
        Null,
        Integer,
        Real,
        Text,
        Boolean,
        Date,
        Bytes,
        Record,
        Collection,
        Cursor,
        Exact
    };

    Type type = Type::Null;
    union {
        qint64 i;
        double d;
        bool b;
    };
    // A Real's number as units of its places when it is known (places above zero), so that arithmetic on it need not
    // find them from the double again.
    ScaledNumber realUnits;
    QString s; // text, date
    QByteArray bytes;
    std::shared_ptr<Record> record;
    std::shared_ptr<Collection> collection;
    std::shared_ptr<OpenCursor> cursor;
    std::shared_ptr<const LobLocator> locator; // a CLOB or BLOB read from a row; none for a temporary LOB

    Value()
        : i(0)
    {
    }
    static Value integer(qint64 v)
    {
        Value r;
        r.type = Type::Integer;
        r.i = v;
        return r;
    }
    static Value real(double v);
    // Makes a number or NULL the number n, in place.
    void setShort(const ShortNumber& n);
    static Value number(double v) { return real(v); }
    // A number in the form that keeps it exact.
    static Value exact(const Decimal& v);
    static Value text(const QString& v); // the empty string is NULL
    static Value boolean(bool v)
    {
        Value r;
        r.type = Type::Boolean;
        r.b = v;
        return r;
    }
    static Value date(const QString& stored);
    // EMPTY_CLOB() or EMPTY_BLOB(): a LOB of length 0, which unlike the empty string is not NULL.
    static Value emptyLob(bool binary)
    {
        Value r;
        r.type = binary ? Type::Bytes : Type::Text;
        return r;
    }
    // A value read from SQL or a bind.
    static Value fromVariant(const QVariant& v);
    // A value of a column of the given type as a cursor of PL/SQL gives it: a timestamp comes as its stored text.
    static Value fromColumn(const QVariant& v, const ColumnInfo& column);

    bool isNull() const { return type == Type::Null; }
    bool isNumber() const { return type == Type::Integer || type == Type::Real || type == Type::Exact; }
    // Conversions as PL/SQL makes them implicitly; ORA-06502 when the text is no number.
    double toDouble() const;
    Decimal toDecimal() const;
    qint64 toInteger() const;
    QString toText() const;
    // TRUE, FALSE or NULL (as std::nullopt-like tristate: -1 null, 0 false, 1 true).
    int truth() const;
    QVariant toVariant() const;
    // A copy that shares nothing with this value (records and collections are values in PL/SQL).
    Value deepCopy() const;
};

// A record: its fields in declaration order, with names shared by every record of the same shape.
struct Record
{
    std::shared_ptr<const QStringList> names;
    std::vector<Value> fields;
    QString objectType; // OWNER.NAME of a schema object type, whose values SQL keeps in their stored form
    int indexOf(const QString& name) const { return names ? int(names->indexOf(name)) : -1; }
};

// Index key of a collection element: a whole number, or text for a table indexed by VARCHAR2.
using CollectionKey = std::variant<qint64, QString>;

// Associative arrays, nested tables and VARRAYs alike: elements by key in key order.
struct Collection
{
    enum class Kind { Associative, Nested, Varray };
    Kind kind = Kind::Nested;
    qint64 limit = 0; // VARRAY size limit
    bool textKeys = false;
    std::map<CollectionKey, Value> elements;
    qint64 extended = 0; // the last index a nested table or VARRAY has room for
    std::shared_ptr<const QStringList> elementFields; // element record shape, when elements are records
    QString schemaType; // OWNER.NAME of a collection type of the schema, whose values SQL keeps in their stored form
};

// Comparison as SQL does it: -1, 0, 1; NULL when either side is NULL (returned as 2). A date or timestamp without a
// zone met with one with a zone is read in `sessionZone` (empty for the computer's).
int compareValues(const Value& a, const Value& b, const QString& sessionZone = {});

// An INTEGER or REAL value as units of its places (sql/number/shortnumber.h); nullopt for any other value.
std::optional<ScaledNumber> scaledValue(const Value& v);
// An INTEGER or REAL value in the short form; false for any other value.
bool shortFormOf(const Value& v, ShortNumber& out);
// The value of a number in its short form.
Value shortValue(const ShortNumber& n);

// Arithmetic with Oracle's NULL rule, exact as SQL's; whole numbers of 64 bits add, subtract and multiply as they are.
Value add(const Value& a, const Value& b);
Value subtract(const Value& a, const Value& b);
Value multiply(const Value& a, const Value& b);
Value divide(const Value& a, const Value& b);
Value modulo(const Value& a, const Value& b);

} // namespace platform::db::embedded::plsql
