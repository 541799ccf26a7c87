#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <algorithm>
#include <limits>

// DBMS_LOB on the values of CLOB and BLOB variables: character data counted in characters, binary data in bytes,
// offsets from 1. A temporary LOB is an ordinary value here, so CREATETEMPORARY gives an empty one and OPEN,
// CLOSE and FREETEMPORARY only check their arguments. A LOB read from a table row keeps the row's locator: what
// is written through it is stored in the row too, which the reading transaction must have locked.

namespace platform::db::embedded::plsql {

namespace {

constexpr qint64 kLobMaxSize = std::numeric_limits<qint64>::max();
constexpr qint64 kLargestBuffer = 32767;
constexpr int kInvalidArgument = 21560;
constexpr int kTrimTooLong = 22926;
constexpr int kRowNotLocked = 22920;
constexpr int kLobReadOnly = 0;
constexpr int kLobReadWrite = 1;

[[noreturn]] void invalidArgument(int position)
{
    raiseError(kInvalidArgument, QStringLiteral("argument %1 is null, invalid, or out of range").arg(position));
}

// The contents of a CLOB (as UTF-16 code units) or BLOB, with the kind kept for writing back.
struct Lob
{
    bool binary = false;
    QString text;
    QByteArray bytes;

    // A NULL value takes the kind of the data written into it.
    static Lob of(const Value& v, const Value& kindOfNull = {})
    {
        Lob lob;
        lob.binary = isBinary(v, kindOfNull);
        if (lob.binary)
            lob.bytes = v.bytes;
        else if (!v.isNull())
            lob.text = v.toText();
        return lob;
    }
    // The contents taken out of the value, which is left empty: a LOB changed where it is, without a copy.
    static Lob takenFrom(Value& v, const Value& kindOfNull = {})
    {
        Lob lob;
        lob.binary = isBinary(v, kindOfNull);
        if (lob.binary)
            lob.bytes = std::move(v.bytes);
        else if (v.type == Value::Type::Text)
            lob.text = std::move(v.s);
        else if (!v.isNull())
            lob.text = v.toText();
        return lob;
    }
    static bool isBinary(const Value& v, const Value& kindOfNull)
    {
        return v.type == Value::Type::Bytes || (v.locator && v.locator->binary)
            || (v.isNull() && kindOfNull.type == Value::Type::Bytes);
    }
    qint64 length() const { return binary ? bytes.size() : text.size(); }
    Value value() const
    {
        if (!binary)
            return Value::text(text);
        Value v;
        v.type = bytes.isEmpty() ? Value::Type::Null : Value::Type::Bytes;
        v.bytes = bytes;
        return v;
    }
    Value part(qint64 offset, qint64 amount) const
    {
        Lob piece;
        piece.binary = binary;
        if (binary)
            piece.bytes = bytes.mid(offset - 1, amount);
        else
            piece.text = text.mid(offset - 1, amount);
        return piece.value();
    }
    // Writes data at offset (from 1), filling a gap after the end with blanks or zero bytes.
    void write(qint64 offset, const Lob& data, qint64 amount)
    {
        // Data at the end is appended, in time proportional to it.
        if (binary) {
            const QByteArrayView piece = QByteArrayView(data.bytes).first(std::min<qint64>(amount, data.bytes.size()));
            if (bytes.size() < offset - 1)
                bytes.append(QByteArray(offset - 1 - bytes.size(), '\0'));
            const qint64 overwritten = std::min<qint64>(piece.size(), bytes.size() - (offset - 1));
            bytes.replace(offset - 1, overwritten, piece.first(overwritten));
            bytes.append(piece.sliced(overwritten));
        } else {
            const QStringView piece = QStringView(data.text).first(std::min<qint64>(amount, data.text.size()));
            if (text.size() < offset - 1)
                text.append(QString(offset - 1 - text.size(), u' '));
            const qint64 overwritten = std::min<qint64>(piece.size(), text.size() - (offset - 1));
            text.replace(offset - 1, overwritten, piece.data(), overwritten);
            text.append(piece.sliced(overwritten));
        }
    }
    // The length of this data written into a LOB of that kind.
    qint64 lengthAs(bool binaryTarget) const { return binaryTarget ? bytes.size() : text.size(); }
};

// ORA-22925 for a write of `amount` at `offset` (from 1) that would make the LOB longer than the storage keeps, refused
// before any of it is made.
void checkRoom(qint64 offset, qint64 amount)
{
    if (amount > kLobStorageLimit - (offset - 1))
        raiseLobTooLarge();
}

// ORA-22920 when the LOB is a row's whose row the transaction has not locked.
void checkChangeable(const Value& v)
{
    if (v.locator && !v.locator->locked)
        raiseError(kRowNotLocked, QStringLiteral("row containing the LOB value is not locked"));
}

// The LOB a routine changes, taken out of its variable once its arguments are checked. A row's LOB is let go of by
// the session keeping it for the row, so that it is changed without a copy.
Lob changing(Context& ctx, Value& v, const Value& kindOfNull = {})
{
    checkChangeable(v);
    if (v.locator)
        ctx.runtime.host().lobChanging(*v.locator);
    return Lob::takenFrom(v, kindOfNull);
}

// Puts the changed LOB back into the variable and, for a row's LOB, into the row.
void store(Context& ctx, Value& target, Lob&& lob)
{
    const bool binary = lob.binary;
    const std::shared_ptr<const LobLocator> locator = std::move(target.locator);
    target = lob.value();
    target.locator = locator;
    lob = Lob();
    if (locator)
        ctx.runtime.host().writeLob(*locator, binary ? QVariant(target.bytes) : QVariant(target.s));
}

// A whole-number argument that must lie in [low, high]; ORA-21560 naming its position otherwise.
qint64 argument(const Value& v, int position, qint64 low, qint64 high)
{
    if (v.isNull())
        invalidArgument(position);
    const qint64 n = v.toInteger();
    if (n < low || n > high)
        invalidArgument(position);
    return n;
}

Value getLength(Context&, std::vector<Value>& a)
{
    if (a[0].isNull() && !a[0].locator)
        return {};
    return Value::integer(Lob::of(a[0]).length());
}

// READ(lob, amount IN OUT, offset, buffer OUT): NO_DATA_FOUND at or past the end.
Value read(Context&, std::vector<Value>& a)
{
    const qint64 amount = argument(a[1], 2, 1, kLargestBuffer);
    const qint64 offset = argument(a[2], 3, 1, kLobMaxSize);
    const Lob lob = Lob::of(a[0]);
    if (a[0].isNull() || offset > lob.length())
        raiseError(ora::kNoDataFound, QStringLiteral("no data found"));
    const qint64 taken = std::min(amount, lob.length() - offset + 1);
    a[1] = Value::integer(taken);
    a[3] = lob.part(offset, taken);
    return {};
}

// SUBSTR(lob, amount => 32767, offset => 1): NULL for an amount or offset out of range.
Value substr(Context&, std::vector<Value>& a)
{
    if (a[0].isNull() || a[1].isNull() || a[2].isNull())
        return {};
    const qint64 amount = a[1].toInteger();
    const qint64 offset = a[2].toInteger();
    const Lob lob = Lob::of(a[0]);
    if (amount < 1 || amount > kLargestBuffer || offset < 1 || offset > lob.length())
        return {};
    return lob.part(offset, amount);
}

// COMPARE(lob_1, lob_2, amount, offset_1 => 1, offset_2 => 1): 0 when the parts from the offsets are alike, -1 when
// the first is smaller, 1 when it is larger; NULL for an amount or offset out of range.
Value compare(Context&, std::vector<Value>& a)
{
    if (std::any_of(a.begin(), a.end(), [](const Value& v) { return v.isNull(); }))
        return {};
    const qint64 amount = a[2].toInteger();
    const qint64 first = a[3].toInteger();
    const qint64 second = a[4].toInteger();
    if (amount < 1 || first < 1 || second < 1)
        return {};
    const Lob x = Lob::of(a[0]);
    const Lob y = Lob::of(a[1]);
    const int c = x.binary ? x.bytes.mid(first - 1, amount).compare(y.bytes.mid(second - 1, amount))
                           : x.text.mid(first - 1, amount).compare(y.text.mid(second - 1, amount));
    return Value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// INSTR(lob, pattern, offset => 1, nth => 1): the place of the nth match from offset, 0 when there is none.
Value instr(Context&, std::vector<Value>& a)
{
    if (a[0].isNull() || a[1].isNull() || a[2].isNull() || a[3].isNull())
        return {};
    const qint64 offset = a[2].toInteger();
    const qint64 nth = a[3].toInteger();
    if (offset < 1 || nth < 1)
        return {};
    const Lob lob = Lob::of(a[0]);
    const Lob pattern = Lob::of(a[1]);
    qint64 from = offset - 1;
    for (qint64 found = 0;;) {
        const qint64 at = lob.binary ? lob.bytes.indexOf(pattern.bytes, from) : lob.text.indexOf(pattern.text, from);
        if (at < 0)
            return Value::integer(0);
        if (++found == nth)
            return Value::integer(at + 1);
        from = at + 1;
    }
}

// WRITE(lob IN OUT, amount, offset, buffer).
Value write(Context& ctx, std::vector<Value>& a)
{
    checkChangeable(a[0]);
    const Lob data = Lob::of(a[3]);
    const qint64 amount = argument(a[1], 2, 1, kLargestBuffer);
    const qint64 offset = argument(a[2], 3, 1, kLobMaxSize);
    if (amount > data.lengthAs(Lob::isBinary(a[0], a[3])))
        invalidArgument(2);
    checkRoom(offset, amount);
    Lob lob = changing(ctx, a[0], a[3]);
    lob.write(offset, data, amount);
    store(ctx, a[0], std::move(lob));
    return {};
}

// WRITEAPPEND(lob IN OUT, amount, buffer).
Value writeAppend(Context& ctx, std::vector<Value>& a)
{
    checkChangeable(a[0]);
    const Lob data = Lob::of(a[2]);
    const qint64 amount = argument(a[1], 2, 1, kLargestBuffer);
    if (amount > data.lengthAs(Lob::isBinary(a[0], a[2])))
        invalidArgument(2);
    checkRoom(Lob::of(a[0]).length() + 1, amount);
    Lob lob = changing(ctx, a[0], a[2]);
    lob.write(lob.length() + 1, data, amount);
    store(ctx, a[0], std::move(lob));
    return {};
}

// APPEND(dest_lob IN OUT, src_lob).
Value append(Context& ctx, std::vector<Value>& a)
{
    if (a[1].isNull())
        invalidArgument(2);
    checkChangeable(a[0]);
    const Lob source = Lob::of(a[1]);
    checkRoom(Lob::of(a[0]).length() + 1, source.length());
    Lob lob = changing(ctx, a[0], a[1]);
    lob.write(lob.length() + 1, source, source.length());
    store(ctx, a[0], std::move(lob));
    return {};
}

// COPY(dest_lob IN OUT, src_lob, amount, dest_offset => 1, src_offset => 1): a part of the source written over
// the destination; a source that ends early gives what it has.
Value copy(Context& ctx, std::vector<Value>& a)
{
    checkChangeable(a[0]);
    const qint64 amount = argument(a[2], 3, 1, kLobMaxSize);
    const qint64 destinationOffset = argument(a[3], 4, 1, kLobMaxSize);
    const qint64 sourceOffset = argument(a[4], 5, 1, kLobMaxSize);
    const Lob piece = Lob::of(Lob::of(a[1], a[0]).part(sourceOffset, amount), a[1]);
    checkRoom(destinationOffset, piece.length());
    Lob lob = changing(ctx, a[0], a[1]);
    lob.write(destinationOffset, piece, piece.length());
    store(ctx, a[0], std::move(lob));
    return {};
}

// ERASE(lob IN OUT, amount IN OUT, offset => 1): blanks or zero bytes in place; amount comes back as erased.
Value erase(Context& ctx, std::vector<Value>& a)
{
    checkChangeable(a[0]);
    const qint64 amount = argument(a[1], 2, 0, kLobMaxSize);
    const qint64 offset = argument(a[2], 3, 1, kLobMaxSize);
    Lob lob = changing(ctx, a[0]);
    const qint64 erased = std::max<qint64>(0, std::min(amount, lob.length() - offset + 1));
    Lob blank;
    blank.binary = lob.binary;
    blank.bytes = QByteArray(erased, '\0');
    blank.text = QString(erased, u' ');
    // An offset past the end erases nothing and leaves the length as it is.
    if (erased > 0)
        lob.write(offset, blank, erased);
    store(ctx, a[0], std::move(lob));
    a[1] = Value::integer(erased);
    return {};
}

// TRIM(lob IN OUT, newlen).
Value trim(Context& ctx, std::vector<Value>& a)
{
    checkChangeable(a[0]);
    const qint64 length = argument(a[1], 2, 0, kLobMaxSize);
    if (length > Lob::of(a[0]).length())
        raiseError(kTrimTooLong, QStringLiteral("invalid LOB trim length"));
    Lob lob = changing(ctx, a[0]);
    lob.bytes.truncate(length);
    lob.text.truncate(length);
    store(ctx, a[0], std::move(lob));
    return {};
}

// CREATETEMPORARY(lob IN OUT, cache, dur => SESSION): an empty LOB of the variable's kind.
Value createTemporary(Context&, std::vector<Value>& a)
{
    if (a[1].isNull())
        invalidArgument(2);
    const bool binary = a[0].type == Value::Type::Bytes;
    a[0] = binary ? Lob { true, {}, {} }.value() : Value();
    return {};
}

Value freeTemporary(Context&, std::vector<Value>& a)
{
    a[0] = Value();
    return {};
}

// OPEN(lob IN OUT, open_mode) and CLOSE(lob IN OUT).
Value open(Context&, std::vector<Value>& a)
{
    const qint64 mode = argument(a[1], 2, kLobReadOnly, kLobReadWrite);
    Q_UNUSED(mode);
    return {};
}

Value close(Context&, std::vector<Value>&)
{
    return {};
}

Value constant(qint64 value)
{
    return Value::integer(value);
}

template <qint64 N> Value constantOf(Context&, std::vector<Value>&)
{
    return Value::integer(N);
}

} // namespace

void registerDbmsLob()
{
    const auto procedure = [](const char* name, QStringList parameters, std::vector<bool> out, int required,
                               Value (*run)(Context&, std::vector<Value>&), std::vector<Value> defaults = {}) {
        registerBuiltin(QStringLiteral("DBMS_LOB.") + QLatin1String(name),
            { std::move(parameters), std::move(out), required, false, run, std::move(defaults) });
    };
    const auto function = [](const char* name, QStringList parameters, int required,
                              Value (*run)(Context&, std::vector<Value>&), std::vector<Value> defaults = {}) {
        registerBuiltin(QStringLiteral("DBMS_LOB.") + QLatin1String(name),
            { std::move(parameters), {}, required, true, run, std::move(defaults) });
    };
    function("GETLENGTH", { "LOB_LOC" }, 1, getLength);
    function("SUBSTR", { "LOB_LOC", "AMOUNT", "OFFSET" }, 1, substr, { {}, constant(kLargestBuffer), constant(1) });
    function("INSTR", { "LOB_LOC", "PATTERN", "OFFSET", "NTH" }, 2, instr, { {}, {}, constant(1), constant(1) });
    function("COMPARE", { "LOB_1", "LOB_2", "AMOUNT", "OFFSET_1", "OFFSET_2" }, 2, compare,
        { {}, {}, constant(kLobMaxSize), constant(1), constant(1) });
    procedure("READ", { "LOB_LOC", "AMOUNT", "OFFSET", "BUFFER" }, { false, true, false, true }, 4, read);
    procedure("WRITE", { "LOB_LOC", "AMOUNT", "OFFSET", "BUFFER" }, { true, false, false, false }, 4, write);
    procedure("WRITEAPPEND", { "LOB_LOC", "AMOUNT", "BUFFER" }, { true, false, false }, 3, writeAppend);
    procedure("APPEND", { "DEST_LOB", "SRC_LOB" }, { true, false }, 2, append);
    procedure("COPY", { "DEST_LOB", "SRC_LOB", "AMOUNT", "DEST_OFFSET", "SRC_OFFSET" },
        { true, false, false, false, false }, 3, copy, { {}, {}, {}, constant(1), constant(1) });
    procedure("ERASE", { "LOB_LOC", "AMOUNT", "OFFSET" }, { true, true, false }, 2, erase, { {}, {}, constant(1) });
    procedure("TRIM", { "LOB_LOC", "NEWLEN" }, { true, false }, 2, trim);
    procedure("CREATETEMPORARY", { "LOB_LOC", "CACHE", "DUR" }, { true, false, false }, 2, createTemporary,
        { {}, {}, constant(10) });
    procedure("FREETEMPORARY", { "LOB_LOC" }, { true }, 1, freeTemporary);
    procedure("OPEN", { "LOB_LOC", "OPEN_MODE" }, { true, false }, 2, open);
    procedure("CLOSE", { "LOB_LOC" }, { true }, 1, close);
    function("LOB_READONLY", {}, 0, constantOf<kLobReadOnly>);
    function("LOB_READWRITE", {}, 0, constantOf<kLobReadWrite>);
    function("SESSION", {}, 0, constantOf<10>);
    function("CALL", {}, 0, constantOf<12>);
    function("LOBMAXSIZE", {}, 0, constantOf<kLobMaxSize>);
}

} // namespace platform::db::embedded::plsql
