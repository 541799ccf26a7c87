// A client library for tests: it exports the functions of Oracle's call interface that the program's client back
// end loads, written from the interface's documentation, and carries them out on the embedded database of the
// process that loads it (the embedded back end, reached through the loading program's own symbols). The client
// back end's tests run through it once more, so that binds, defines, describes, LOB reads, errors and character
// set conversion carry real statements.

#include "loopbackhandles.h"
#include "loopbackobjects.h"
#include "loopbackvalues.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/embeddedbackend.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/exactnumber.h"
#include "platform/db/timestampvalue.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

using namespace loopback;
namespace db = platform::db;

void Timestamp::take(const QVariant& stamp)
{
    const std::optional<db::TimestampValue> taken = db::timestampOf(stamp);
    value = taken ? taken->at : stamp.toDateTime();
    nanos = taken ? taken->nanos : 0;
}

namespace {

// Attributes, modes and data types of the interface used here.
constexpr ub4 kAttrDataSize = 1;
constexpr ub4 kAttrDataType = 2;
constexpr ub4 kAttrName = 4;
constexpr ub4 kAttrPrecision = 5;
constexpr ub4 kAttrScale = 6;
constexpr ub4 kAttrIsNull = 7;
constexpr ub4 kAttrTypeName = 8;
constexpr ub4 kAttrSchemaName = 9;
constexpr ub4 kAttrServer = 6;
constexpr ub4 kAttrSession = 7;
constexpr ub4 kAttrRowCount = 9;
constexpr ub4 kAttrPrefetchRows = 11;
constexpr ub4 kAttrParamCount = 18;
constexpr ub4 kAttrNumDmlErrors = 73;
constexpr ub4 kAttrDmlRowOffset = 74;
constexpr ub4 kAttrUserName = 22;
constexpr ub4 kAttrPassword = 23;
constexpr ub4 kAttrStmtType = 24;
constexpr ub4 kAttrCharsetId = 31;
constexpr ub4 kAttrCharsetForm = 32;
constexpr ub4 kAttrParseErrorOffset = 129;
constexpr ub4 kAttrTransactionInProgress = 484;
constexpr ub4 kAttrCharUsed = 285;
constexpr ub4 kAttrCharSize = 286;
constexpr ub4 kAttrParam = 124;
constexpr ub4 kAttrTypeCode = 216;
constexpr ub4 kAttrCollectionTypeCode = 217;
constexpr ub4 kAttrCollectionElement = 227;
constexpr ub4 kAttrNumTypeAttrs = 228;
constexpr ub4 kAttrListTypeAttrs = 229;

constexpr ub4 kModeObject = 0x2;
constexpr ub1 kDescribeByPointer = 3;
constexpr ub2 kTypeCodeObject = 108;
constexpr ub2 kTypeCodeNamedCollection = 122;
constexpr ub2 kTypeCodeVarray = 247;
constexpr ub2 kTypeCodeTable = 248;

constexpr ub4 kModeSysDba = 0x2;
constexpr ub4 kModeSysOper = 0x4;
constexpr ub4 kModeDescribeOnly = 0x10;
constexpr ub4 kModeCommitOnSuccess = 0x20;
constexpr ub4 kModeBatchErrors = 0x80;
constexpr ub4 kModeDynamicFetch = 0x2;
constexpr ub4 kCredentialsExternal = 2;
constexpr ub2 kUtf16Id = 1000;
constexpr ub1 kFormNational = 2;

constexpr ub1 kOnePiece = 0;
constexpr ub1 kFirstPiece = 1;
constexpr ub1 kTemporaryClob = 2;
constexpr ub1 kNextPiece = 2;
constexpr sb4 kContinue = -24200;

enum SqlType : ub2 {
    Chr = 1,
    Num = 2,
    Int = 3,
    Flt = 4,
    Str = 5,
    Vnu = 6,
    Lng = 8,
    Vcs = 9,
    Dat = 12,
    Bin = 23,
    Lbi = 24,
    Uin = 68,
    Afc = 96,
    Avc = 97,
    IbFloat = 100,
    IbDouble = 101,
    Rdd = 104,
    Nty = 108,
    Clob = 112,
    Blob = 113,
    BFile = 114,
    RSet = 116,
    TimestampType = 187,
    TimestampTz = 188,
    IntervalYm = 189,
    IntervalDs = 190,
    URowId = 208,
    TimestampLtz = 232,
};

// Statement types.
constexpr ub2 kStmtSelect = 1;
constexpr ub2 kStmtUpdate = 2;
constexpr ub2 kStmtDelete = 3;
constexpr ub2 kStmtInsert = 4;
constexpr ub2 kStmtCreate = 5;
constexpr ub2 kStmtDrop = 6;
constexpr ub2 kStmtAlter = 7;
constexpr ub2 kStmtBegin = 8;
constexpr ub2 kStmtDeclare = 9;
constexpr ub2 kStmtCall = 10;
constexpr ub2 kStmtMerge = 16;

// Errors the library itself gives, as the client gives them.
constexpr int kNotExecuted = 24338;
constexpr int kCannotResolve = 12154;
constexpr int kNotLoggedOn = 1012;
constexpr int kTruncated = 1406;
constexpr int kCompiledWithErrors = 24344;
constexpr int kArrayDmlErrors = 24381;
constexpr int kIllegalVariable = 1036;

template <typename T> T* as(const void* handle, ub4 type)
{
    auto* base = static_cast<Handle*>(const_cast<void*>(handle));
    if (!base || base->type != type)
        return nullptr;
    return static_cast<T*>(base);
}

// A timestamp descriptor, with or without its zone.
Timestamp* stampOf(const void* handle)
{
    Timestamp* stamp = as<Timestamp>(handle, TypeTimestamp);
    return stamp ? stamp : as<Timestamp>(handle, TypeTimestampTz);
}

// Every environment not yet freed, in which the handles still held are counted.
std::set<Env*>& liveEnvironments()
{
    static std::set<Env*> environments;
    return environments;
}

std::mutex& environmentsMutex()
{
    static std::mutex mutex;
    return mutex;
}

void rememberEnvironment(Env* env)
{
    const std::lock_guard lock(environmentsMutex());
    liveEnvironments().insert(env);
}

void forgetEnvironment(Env* env)
{
    const std::lock_guard lock(environmentsMutex());
    liveEnvironments().erase(env);
}

template <typename T> T* make(Env* env, ub4 type)
{
    T* handle = new T(type, env);
    env->owned.add(handle);
    return handle;
}

void release(Handle* handle)
{
    if (!handle || handle->env->closing)
        return;
    handle->env->owned.remove(handle);
    delete handle;
}

// Whether the statement has a placeholder of the name, quoted or not, in any case. Text in literals or comments
// counts too, which lets through only what the server would refuse when it runs the statement.
bool hasPlaceholder(const QString& statement, const QString& name)
{
    const QRegularExpression placeholder(
        QStringLiteral(R"(:\s*"?%1"?(?![\w$#]))").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    return placeholder.match(statement).hasMatch();
}

sword fail(Error* error, int code, const QString& text)
{
    if (error) {
        error->code = code;
        error->text = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
    }
    return kError;
}

sword fail(Error* error, const db::DatabaseError& e)
{
    if (e.code() == 0)
        return fail(error, 3001, QString::fromUtf8(e.what()));
    if (error) {
        error->code = e.code();
        error->text = e.message();
    }
    return kError;
}

void clear(Error* error)
{
    if (error) {
        error->code = 0;
        error->text.clear();
    }
}

QString textOf(const Env* env, const void* bytes, qsizetype size)
{
    return decodeText(env->charset, QByteArrayView(static_cast<const char*>(bytes), size));
}

// The first word of a statement, past comments, blanks and opening brackets.
ub2 statementTypeOf(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral(R"(^(?:\s+|--[^\n]*\n?|/\*.*?\*/|\()*([A-Za-z]+))"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString word = lead.match(text).captured(1).toUpper();
    static const QHash<QString, ub2> types
        = { { QStringLiteral("SELECT"), kStmtSelect }, { QStringLiteral("WITH"), kStmtSelect },
              { QStringLiteral("UPDATE"), kStmtUpdate }, { QStringLiteral("DELETE"), kStmtDelete },
              { QStringLiteral("INSERT"), kStmtInsert }, { QStringLiteral("CREATE"), kStmtCreate },
              { QStringLiteral("DROP"), kStmtDrop }, { QStringLiteral("ALTER"), kStmtAlter },
              { QStringLiteral("BEGIN"), kStmtBegin }, { QStringLiteral("DECLARE"), kStmtDeclare },
              { QStringLiteral("CALL"), kStmtCall }, { QStringLiteral("MERGE"), kStmtMerge } };
    return types.value(word, 0);
}

bool isBlock(const Stmt* stmt)
{
    return stmt->statementType == kStmtBegin || stmt->statementType == kStmtDeclare;
}

// ---- binds: from the caller's buffers to the engine's values and back

db::FieldType fieldTypeOfBind(const Bind* bind)
{
    switch (bind->dataType) {
    case Int:
    case Uin:
        return db::FieldType::LargeInt;
    case Flt:
    case IbFloat:
    case IbDouble:
        return db::FieldType::Float;
    case Num:
    case Vnu:
        return db::FieldType::Number;
    case Dat:
        return db::FieldType::DateTime;
    case TimestampTz:
        return db::FieldType::Timestamp;
    case Bin:
        return db::FieldType::Bytes;
    case Lbi:
        return db::FieldType::LongBytes;
    case Lng:
        return db::FieldType::LongString;
    case RSet:
        return db::FieldType::Cursor;
    case Clob:
        return db::FieldType::Clob;
    case Blob:
        return db::FieldType::Blob;
    default:
        return bind->utf16 ? db::FieldType::WideString : db::FieldType::String;
    }
}

QVariant numberOfBytes(const unsigned char* bytes, int length)
{
    // The server's internal form, back to a decimal text the engine converts.
    if (length <= 0)
        return {};
    if (length == 1 && bytes[0] == 0x80)
        return qint64(0);
    const bool negative = (bytes[0] & 0x80) == 0;
    const int exponent = (negative ? (~bytes[0] & 0x7F) : (bytes[0] & 0x7F)) - 65;
    QString digits;
    for (int i = 1; i < length; ++i) {
        if (negative && bytes[i] == 102)
            break;
        digits += QStringLiteral("%1").arg(negative ? 101 - bytes[i] : bytes[i] - 1, 2, 10, QLatin1Char('0'));
    }
    const QString text = (negative ? QStringLiteral("-0.") : QStringLiteral("0.")) + digits + u'e'
        + QString::number(2 * (exponent + 1));
    return db::numberVariant(text);
}

QVariant valueOfBuffer(const Bind* bind, const char* data, qsizetype length)
{
    switch (bind->dataType) {
    case Int:
        if (bind->size == 8) {
            qint64 v = 0;
            std::memcpy(&v, data, 8);
            return v;
        }
        if (bind->size == 4) {
            qint32 v = 0;
            std::memcpy(&v, data, 4);
            return qint64(v);
        }
        if (bind->size == 2) {
            qint16 v = 0;
            std::memcpy(&v, data, 2);
            return qint64(v);
        }
        return qint64(static_cast<signed char>(data[0]));
    case Uin: {
        quint64 v = 0;
        std::memcpy(&v, data, std::min<size_t>(sizeof v, size_t(bind->size)));
        return qint64(v);
    }
    case Flt:
    case IbFloat:
    case IbDouble:
        if (bind->size == 4) {
            float v = 0;
            std::memcpy(&v, data, 4);
            return double(v);
        }
        {
            double v = 0;
            std::memcpy(&v, data, 8);
            return v;
        }
    case Vnu:
        return numberOfBytes(reinterpret_cast<const unsigned char*>(data) + 1, static_cast<unsigned char>(data[0]));
    case Num:
        return numberOfBytes(reinterpret_cast<const unsigned char*>(data), int(length));
    case Dat:
        return dateOf(reinterpret_cast<const unsigned char*>(data));
    case Bin:
    case Lbi:
        return QByteArray(data, length);
    default: {
        if (bind->dataType == Str)
            length = qsizetype(strnlen(data, size_t(length)));
        if (bind->utf16)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(data), length / 2);
        return textOf(bind->env, data, length);
    }
    }
}

db::BindValue bindValueOf(const Stmt* stmt, const Bind* bind, ub4 iteration)
{
    db::BindValue value;
    value.name = bind->name;
    value.type = fieldTypeOfBind(bind);
    value.direction = isBlock(stmt) ? db::ParamDirection::InputOutput : db::ParamDirection::Input;
    if (bind->dataType == RSet) {
        value.direction = db::ParamDirection::Output;
        return value;
    }
    if (bind->dataType == Clob || bind->dataType == Blob) {
        // a locator handed in empty receives what the block puts there
        const Lob* lob = as<Lob>(*static_cast<void**>(bind->value), TypeLob);
        const bool empty = !lob || (lob->text.isEmpty() && lob->bytes.isEmpty());
        if (empty && isBlock(stmt)) {
            value.direction = db::ParamDirection::Output;
            return value;
        }
        value.value = lob && lob->characters ? QVariant(lob->text) : QVariant(lob ? lob->bytes : QByteArray());
        return value;
    }
    const sb2 indicator = bind->indicator ? bind->indicator[iteration] : 0;
    if (indicator == -1)
        return value;
    if (bind->dataType == TimestampTz) {
        const Timestamp* stamp = stampOf(*static_cast<void**>(bind->value));
        value.value = stamp ? db::timestampVariant(stamp->value, stamp->nanos) : QVariant();
        return value;
    }
    const char* data = static_cast<const char*>(bind->value) + qsizetype(iteration) * bind->size;
    const qsizetype length = bind->length ? bind->length[iteration] : bind->size;
    value.value = valueOfBuffer(bind, data, length);
    return value;
}

// A value as the server puts it into a character buffer: raw bytes in hexadecimal digits.
QString characterForm(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    return value.toString();
}

// Writes a value a block handed back into the caller's buffer of the bind.
void writeBack(Stmt* stmt, Bind* bind, const db::BindValue& output)
{
    if (bind->dataType == RSet) {
        Stmt* opened = as<Stmt>(*static_cast<void**>(bind->value), TypeStatement);
        if (opened) {
            opened->cursor = output.cursor;
            opened->statementType = kStmtSelect;
            opened->executed = bool(output.cursor);
            opened->service = stmt->service;
        }
        if (bind->indicator)
            *bind->indicator = output.cursor ? 0 : -1;
        return;
    }
    if (bind->dataType == Clob || bind->dataType == Blob) {
        Lob* lob = as<Lob>(*static_cast<void**>(bind->value), TypeLob);
        if (lob) {
            lob->characters = bind->dataType == Clob;
            lob->text = output.value.toString();
            lob->bytes = output.value.toByteArray();
        }
        if (bind->indicator)
            *bind->indicator = output.value.isNull() ? -1 : 0;
        return;
    }
    if (output.value.isNull()) {
        if (bind->indicator)
            *bind->indicator = -1;
        if (bind->length)
            *bind->length = 0;
        return;
    }
    if (bind->dataType == TimestampTz) {
        if (Timestamp* stamp = stampOf(*static_cast<void**>(bind->value)))
            stamp->take(output.value);
        if (bind->indicator)
            *bind->indicator = 0;
        return;
    }
    QByteArray bytes;
    switch (bind->dataType) {
    case Int: {
        const qint64 v = output.value.toLongLong();
        bytes = QByteArray(reinterpret_cast<const char*>(&v), 8).left(bind->size);
        break;
    }
    case Flt: {
        const double v = output.value.toDouble();
        bytes = QByteArray(reinterpret_cast<const char*>(&v), 8);
        break;
    }
    case Vnu:
        bytes = numberBytes(output.value);
        break;
    case Dat:
        bytes = dateBytes(output.value.toDateTime());
        break;
    case Bin:
    case Lbi:
        bytes = output.value.toByteArray();
        break;
    default: {
        const QString text = characterForm(output.value);
        bytes = bind->utf16 ? QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
                            : encodeText(bind->env->charset, text);
        break;
    }
    }
    const qsizetype copied = std::min<qsizetype>(bytes.size(), bind->size);
    std::memcpy(bind->value, bytes.constData(), size_t(copied));
    if (bind->indicator)
        *bind->indicator = 0;
    if (bind->length)
        *bind->length = ub2(copied);
}

// ---- describe

struct Described
{
    ub2 type = 0;
    ub1 form = 1;
    sb2 precision = 0;
    sb1 scale = 0;
    ub2 size = 0;
};

Described describe(const db::ColumnInfo& column)
{
    Described d;
    d.size = ub2(std::clamp(column.dataSize, 0, 0xFFFF));
    const QString typeName = column.typeName.toUpper();
    switch (column.type) {
    case db::FieldType::String:
        d.type = Chr;
        break;
    case db::FieldType::WideString:
        d.type = Chr;
        d.form = kFormNational;
        break;
    case db::FieldType::FixedChar:
        d.type = Afc;
        break;
    case db::FieldType::FixedWideChar:
        d.type = Afc;
        d.form = kFormNational;
        break;
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Number:
        d.type = Num;
        d.size = 22;
        d.precision = sb2(column.precision);
        // a NUMBER without precision is described with the scale -127
        d.scale = column.precision > 0 ? sb1(column.scale) : sb1(-127);
        break;
    case db::FieldType::Float:
        if (typeName == QLatin1String("BINARY_FLOAT")) {
            d.type = IbFloat;
            d.size = 4;
        } else if (typeName == QLatin1String("BINARY_DOUBLE")) {
            d.type = IbDouble;
            d.size = 8;
        } else {
            d.type = Num;
            d.size = 22;
            d.precision = sb2(column.precision > 0 ? column.precision : 126);
            d.scale = -127;
        }
        break;
    case db::FieldType::DateTime:
        d.type = Dat;
        d.size = 7;
        break;
    case db::FieldType::Timestamp:
        d.type = typeName.contains(QLatin1String("LOCAL")) ? TimestampLtz
            : typeName.contains(QLatin1String("ZONE"))     ? TimestampTz
                                                           : TimestampType;
        d.scale = sb1(column.scale);
        break;
    case db::FieldType::Interval:
        d.type = typeName.contains(QLatin1String("YEAR")) ? IntervalYm : IntervalDs;
        break;
    case db::FieldType::Bytes:
        d.type = Bin;
        break;
    case db::FieldType::LongString:
    case db::FieldType::WideLongString:
        d.type = Lng;
        break;
    case db::FieldType::LongBytes:
        d.type = Lbi;
        break;
    case db::FieldType::Clob:
        // XMLTYPE is an object type of SYS's to the client
        if (typeName == QLatin1String("XMLTYPE")) {
            d.type = Nty;
            break;
        }
        d.type = Clob;
        d.size = 4000;
        break;
    case db::FieldType::NClob:
        d.type = Clob;
        d.form = kFormNational;
        d.size = 4000;
        break;
    case db::FieldType::Blob:
        d.type = Blob;
        d.size = 4000;
        break;
    case db::FieldType::BFile:
        d.type = BFile;
        d.size = 530;
        break;
    case db::FieldType::RowId:
        d.type = typeName == QLatin1String("UROWID") ? URowId : Rdd;
        break;
    default:
        d.type = Nty;
        break;
    }
    return d;
}

// ---- defines: from the engine's values to the caller's buffers

QByteArray definedBytes(const Define* define, const QVariant& value)
{
    switch (define->dataType) {
    case Vnu:
        return numberBytes(value);
    case Int: {
        const qint64 v = value.toLongLong();
        return QByteArray(reinterpret_cast<const char*>(&v), 8).left(define->size);
    }
    case Flt:
    case IbDouble:
    case IbFloat: {
        if (define->size == 4) {
            const float v = value.toFloat();
            return QByteArray(reinterpret_cast<const char*>(&v), 4);
        }
        const double v = value.toDouble();
        return QByteArray(reinterpret_cast<const char*>(&v), 8);
    }
    case Dat:
        return dateBytes(value.toDateTime());
    case Bin:
    case Lbi:
        return value.toByteArray();
    default: {
        const QString text = characterForm(value);
        return define->national ? text.toUtf8() : encodeText(define->env->charset, text);
    }
    }
}

// Hands a LONG value to the define's callback piece by piece.
void fetchPieces(Define* define, ub4 iteration, const QByteArray& bytes)
{
    qsizetype offset = 0;
    ub1 piece = kFirstPiece;
    do {
        void* buffer = nullptr;
        ub4* length = nullptr;
        void* indicator = nullptr;
        ub2* returnCode = nullptr;
        if (define->callback(
                define->callbackContext, define, iteration, &buffer, &length, &piece, &indicator, &returnCode)
            != kContinue)
            return;
        const qsizetype room = length ? qsizetype(*length) : 0;
        const qsizetype copied = std::min(room, bytes.size() - offset);
        if (buffer && copied > 0)
            std::memcpy(buffer, bytes.constData() + offset, size_t(copied));
        if (length)
            *length = ub4(copied);
        if (indicator)
            *static_cast<sb2*>(indicator) = 0;
        if (returnCode)
            *returnCode = 0;
        offset += copied;
        piece = kNextPiece;
        if (copied == 0)
            break;
    } while (offset < bytes.size());
}

// An object or collection goes into a new instance of the object cache, a NULL one too (its null structure
// says so); an instance the caller left in the define's place is given up for it.
void fetchInstance(Define* define, ub4 iteration, const db::ColumnInfo& column, const QVariant& value)
{
    void*& slot = define->instanceSlot[iteration];
    release(as<Instance>(slot, TypeInstance));
    auto* instance = new Instance(define->env, column, value);
    define->env->owned.add(instance);
    slot = instance;
    if (define->nullStructSlot)
        define->nullStructSlot[iteration] = &instance->atomicNull;
}

// Puts one value of the current row into a define; false when it was cut to the buffer.
bool fetchInto(Define* define, ub4 iteration, const QVariant& value, const db::ColumnInfo& column)
{
    if (define->dataType == Nty && define->instanceSlot) {
        fetchInstance(define, iteration, column, value);
        return true;
    }
    sb2* indicator = define->indicator ? define->indicator + iteration : nullptr;
    ub2* length = define->length ? define->length + iteration : nullptr;
    ub2* returnCode = define->returnCode ? define->returnCode + iteration : nullptr;
    if (value.isNull()) {
        if (indicator)
            *indicator = -1;
        if (length)
            *length = 0;
        return true;
    }
    if (indicator)
        *indicator = 0;
    if (returnCode)
        *returnCode = 0;
    if (define->dynamic) {
        const QByteArray bytes = define->dataType == Bin || define->dataType == Lbi
            ? value.toByteArray()
            : encodeText(define->env->charset, value.toString());
        fetchPieces(define, iteration, bytes);
        return true;
    }
    switch (define->dataType) {
    case Clob:
    case Blob:
    case BFile: {
        Lob* lob = static_cast<Lob*>(static_cast<void**>(define->value)[iteration]);
        lob->characters = define->dataType == Clob;
        lob->text = lob->characters ? value.toString() : QString();
        lob->bytes = lob->characters ? QByteArray() : value.toByteArray();
        return true;
    }
    case TimestampType:
    case TimestampTz:
    case TimestampLtz: {
        auto* stamp = static_cast<Timestamp*>(static_cast<void**>(define->value)[iteration]);
        stamp->take(value);
        return true;
    }
    default:
        break;
    }
    QByteArray bytes = definedBytes(define, value);
    char* target = static_cast<char*>(define->value) + qsizetype(iteration) * define->size;
    const bool cut = bytes.size() > define->size;
    const qsizetype copied = std::min<qsizetype>(bytes.size(), define->size);
    std::memcpy(target, bytes.constData(), size_t(copied));
    if (define->dataType == Str && copied < define->size)
        target[copied] = '\0';
    if (length)
        *length = ub2(copied);
    if (cut) {
        if (indicator)
            *indicator = sb2(std::min<qsizetype>(bytes.size(), 0x7FFF));
        if (returnCode)
            *returnCode = kTruncated;
    }
    return !cut;
}

db::Session* engineOf(ServiceCtx* service)
{
    return service && service->session ? service->session->engine.get() : nullptr;
}

// The text stays with the descriptor it was read from, as the client keeps it.
sword putText(void* value, ub4* size, Param* param, const QString& text)
{
    param->text = encodeText(param->env->charset, text);
    *static_cast<const OraText**>(value) = reinterpret_cast<const OraText*>(param->text.constData());
    if (size)
        *size = ub4(param->text.size());
    return kSuccess;
}

template <typename T> sword put(void* value, ub4* size, T v)
{
    std::memcpy(value, &v, sizeof v);
    if (size)
        *size = sizeof v;
    return kSuccess;
}

// A parameter of the type's own, which lives as long as the type's parameter.
Param* partParam(Param* owner, Param::Kind kind, const db::ColumnInfo& column)
{
    auto part = std::make_unique<Param>(TypeParam, owner->env);
    part->kind = kind;
    part->column = column;
    owner->parts.push_back(std::move(part));
    return owner->parts.back().get();
}

// The attributes of a described object or collection type.
sword typeAttribute(Param* param, void* value, ub4* size, ub4 attribute, Error* err)
{
    const db::ColumnInfo& column = param->column;
    const bool collection = column.type == db::FieldType::Array || column.type == db::FieldType::NestedTable;
    if (param->kind != Param::Type)
        return fail(err, 24315, QStringLiteral("illegal attribute type"));
    switch (attribute) {
    case kAttrName:
        return putText(value, size, param, column.typeName);
    case kAttrSchemaName:
        return putText(value, size, param, column.typeOwner);
    case kAttrTypeCode:
        return put<ub2>(value, size, collection ? kTypeCodeNamedCollection : kTypeCodeObject);
    case kAttrCollectionTypeCode:
        if (!collection)
            break;
        return put<ub2>(value, size, column.type == db::FieldType::Array ? kTypeCodeVarray : kTypeCodeTable);
    case kAttrCollectionElement:
        if (!collection || column.children.empty())
            break;
        return put<void*>(value, size, partParam(param, Param::Element, column.children.front()));
    case kAttrNumTypeAttrs:
        return put<ub2>(value, size, collection ? 0 : ub2(column.children.size()));
    case kAttrListTypeAttrs:
        if (collection)
            break;
        return put<void*>(value, size, partParam(param, Param::AttributeList, column));
    default:
        break;
    }
    return fail(err, 24315, QStringLiteral("illegal attribute type"));
}

} // namespace

void HandleRegistry::add(Handle* handle)
{
    const std::lock_guard lock(m_mutex);
    m_handles.insert(handle);
}

void HandleRegistry::remove(Handle* handle)
{
    const std::lock_guard lock(m_mutex);
    m_handles.erase(handle);
}

std::vector<Handle*> HandleRegistry::ofType(ub4 type) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<Handle*> found;
    std::copy_if(m_handles.begin(), m_handles.end(), std::back_inserter(found),
        [type](const Handle* handle) { return handle->type == type; });
    return found;
}

std::vector<Handle*> HandleRegistry::takeAll()
{
    const std::lock_guard lock(m_mutex);
    std::vector<Handle*> all(m_handles.begin(), m_handles.end());
    m_handles.clear();
    return all;
}

Env::~Env()
{
    forgetEnvironment(this);
    closing = true;
    // statements first: their results belong to the sessions
    std::vector<Handle*> others;
    for (Handle* handle : owned.takeAll()) {
        if (handle->type == TypeStatement)
            delete handle;
        else
            others.push_back(handle);
    }
    for (Handle* handle : others)
        delete handle;
}

Stmt::~Stmt()
{
    for (Bind* bind : binds)
        release(bind);
    for (Define* define : defines)
        release(define);
}

#define LOOPBACK_EXPORT extern "C" __attribute__((visibility("default")))

LOOPBACK_EXPORT sword OCIEnvNlsCreate(
    void** env, ub4 mode, void*, void*, void*, void*, size_t, void**, ub2 charset, ub2)
{
    if (!env)
        return kInvalidHandle;
    auto* created = new Env;
    rememberEnvironment(created);
    created->objects = mode & kModeObject;
    if (charset != 0) {
        const std::optional<Charset> chosen = charsetOf(charset);
        if (!chosen) {
            delete created;
            *env = nullptr;
            return kError;
        }
        created->charset = *chosen;
    }
    *env = created;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**)
{
    auto* owner = static_cast<Handle*>(const_cast<void*>(parent));
    if (!owner || !handle)
        return kInvalidHandle;
    Env* env = owner->env;
    switch (type) {
    case TypeError:
        *handle = make<Error>(env, type);
        return kSuccess;
    case TypeService:
        *handle = make<ServiceCtx>(env, type);
        return kSuccess;
    case TypeStatement:
        *handle = make<Stmt>(env, type);
        return kSuccess;
    case TypeServer:
        *handle = make<loopback::Server>(env, type);
        return kSuccess;
    case TypeSession:
        *handle = make<Session>(env, type);
        return kSuccess;
    case TypeDescribe:
        *handle = make<Describe>(env, type);
        return kSuccess;
    default:
        return kInvalidHandle;
    }
}

LOOPBACK_EXPORT sword OCIHandleFree(void* handle, ub4 type)
{
    auto* base = static_cast<Handle*>(handle);
    if (!base || base->type != type)
        return kInvalidHandle;
    if (type == TypeEnv)
        delete static_cast<Env*>(base);
    else
        release(base);
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t, void**)
{
    auto* owner = static_cast<Handle*>(const_cast<void*>(parent));
    if (!owner || !descriptor)
        return kInvalidHandle;
    switch (type) {
    case TypeLob:
    case TypeFile:
        *descriptor = make<Lob>(owner->env, type);
        return kSuccess;
    case TypeParam:
        *descriptor = make<Param>(owner->env, type);
        return kSuccess;
    case TypeTimestamp:
    case TypeTimestampTz:
        *descriptor = make<Timestamp>(owner->env, type);
        return kSuccess;
    default:
        return kInvalidHandle;
    }
}

LOOPBACK_EXPORT sword OCIDescriptorFree(void* descriptor, ub4 type)
{
    return OCIHandleFree(descriptor, type);
}

LOOPBACK_EXPORT sword OCIAttrSet(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute, void* error)
{
    auto* base = static_cast<Handle*>(target);
    if (!base || base->type != targetType)
        return kInvalidHandle;
    Error* err = as<Error>(error, TypeError);
    clear(err);
    if (auto* service = as<ServiceCtx>(target, TypeService)) {
        if (attribute == kAttrServer)
            service->server = as<loopback::Server>(value, TypeServer);
        else if (attribute == kAttrSession)
            service->session = as<Session>(value, TypeSession);
        return kSuccess;
    }
    if (auto* session = as<Session>(target, TypeSession)) {
        if (attribute == kAttrUserName)
            session->user = textOf(session->env, value, size);
        else if (attribute == kAttrPassword)
            session->password = textOf(session->env, value, size);
        return kSuccess;
    }
    if (auto* bind = as<Bind>(target, TypeBind)) {
        if (attribute == kAttrCharsetId)
            bind->utf16 = *static_cast<ub2*>(value) == kUtf16Id;
        return kSuccess;
    }
    if (auto* define = as<Define>(target, TypeDefine)) {
        if (attribute == kAttrCharsetForm)
            define->national = *static_cast<ub1*>(value) == kFormNational;
        return kSuccess;
    }
    if (as<Stmt>(target, TypeStatement) && attribute == kAttrPrefetchRows)
        return kSuccess;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIAttrGet(const void* target, ub4 targetType, void* value, ub4* size, ub4 attribute, void* error)
{
    auto* base = static_cast<Handle*>(const_cast<void*>(target));
    if (!base || base->type != targetType || !value)
        return kInvalidHandle;
    Error* err = as<Error>(error, TypeError);
    clear(err);
    if (auto* stmt = as<Stmt>(target, TypeStatement)) {
        switch (attribute) {
        case kAttrStmtType:
            return put<ub2>(value, size, stmt->statementType);
        case kAttrRowCount:
            return put<ub4>(value, size, stmt->rowCount);
        case kAttrParseErrorOffset:
            return put<ub2>(value, size, stmt->parseErrorOffset);
        case kAttrNumDmlErrors:
            return put<ub4>(value, size, stmt->dmlErrors);
        case kAttrParamCount:
            if (!stmt->cursor)
                return fail(err, kNotExecuted, QStringLiteral("Statement handle not executed"));
            return put<ub4>(value, size, ub4(stmt->cursor->columns().size()));
        default:
            return fail(err, 24315, QStringLiteral("illegal attribute type"));
        }
    }
    if (auto* session = as<Session>(target, TypeSession); session && attribute == kAttrTransactionInProgress)
        return put<int>(value, size, session->engine && session->engine->inTransaction() ? 1 : 0);
    if (auto* rowError = as<Error>(target, TypeError); rowError && attribute == kAttrDmlRowOffset)
        return put<ub4>(value, size, rowError->rowOffset);
    if (auto* described = as<Describe>(target, TypeDescribe); described && attribute == kAttrParam) {
        if (!described->described)
            return fail(err, kNotExecuted, QStringLiteral("Statement handle not executed"));
        return put<void*>(value, size, described->described.get());
    }
    if (auto* param = as<Param>(target, TypeParam);
        param && param->kind != Param::Column && param->kind != Param::Element)
        return typeAttribute(param, value, size, attribute, err);
    if (auto* element = as<Param>(target, TypeParam);
        element && element->kind == Param::Element && attribute == kAttrName)
        return fail(err, 24315, QStringLiteral("illegal attribute type"));
    if (auto* param = as<Param>(target, TypeParam)) {
        const Described d = describe(param->column);
        switch (attribute) {
        case kAttrName:
            return putText(value, size, param, param->column.name);
        case kAttrDataType:
            return put<ub2>(value, size, d.type);
        case kAttrDataSize:
            return put<ub2>(value, size, d.size);
        case kAttrPrecision:
            return put<sb2>(value, size, d.precision);
        case kAttrScale:
            return put<sb1>(value, size, d.scale);
        case kAttrIsNull:
            return put<ub1>(value, size, param->column.nullable ? 1 : 0);
        case kAttrCharsetForm:
            return put<ub1>(value, size, d.form);
        case kAttrCharSize:
            return put<ub2>(value, size, ub2(std::clamp(param->column.charLength, 0, 0xFFFF)));
        case kAttrCharUsed:
            return put<ub1>(value, size, param->column.charLength > 0 ? 1 : 0);
        case kAttrTypeName:
            return putText(value, size, param, param->column.typeName);
        case kAttrSchemaName:
            return putText(value, size, param,
                d.type == Nty && param->column.type == db::FieldType::Clob ? QStringLiteral("SYS")
                                                                           : param->column.typeOwner);
        default:
            return fail(err, 24315, QStringLiteral("illegal attribute type"));
        }
    }
    return fail(err, 24315, QStringLiteral("illegal attribute type"));
}

LOOPBACK_EXPORT sword OCIServerAttach(void* server, void* error, const OraText* link, sb4 linkLength, ub4)
{
    auto* attached = as<loopback::Server>(server, TypeServer);
    Error* err = as<Error>(error, TypeError);
    if (!attached)
        return kInvalidHandle;
    clear(err);
    attached->link = textOf(attached->env, link, linkLength).trimmed();
    if (!db::embedded::ServiceDirectory::isEmbedded(attached->link))
        return fail(err, kCannotResolve, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIServerDetach(void* server, void*, ub4)
{
    return as<loopback::Server>(server, TypeServer) ? kSuccess : kInvalidHandle;
}

namespace {

sword beginSession(
    ServiceCtx* service, Error* err, Session* session, bool external, ub4 mode, const QString& newPassword)
{
    if (!service || !session || !service->server)
        return kInvalidHandle;
    QStringList lines { QStringLiteral("Database=") + service->server->link };
    if (external)
        lines << QStringLiteral("OSAuthent=Yes");
    else
        lines << QStringLiteral("User_Name=") + session->user << QStringLiteral("Password=") + session->password
              << QStringLiteral("OSAuthent=No");
    if (mode & kModeSysDba)
        lines << QStringLiteral("AuthMode=SysDBA");
    else if (mode & kModeSysOper)
        lines << QStringLiteral("AuthMode=SysOper");
    if (!newPassword.isEmpty())
        lines << QStringLiteral("NewPassword=") + newPassword;
    try {
        db::embedded::EmbeddedBackend backend;
        session->engine = backend.openSession(db::ConnectionParams(lines));
        // the client commits only when told to
        session->engine->setAutoCommit(false);
    } catch (const db::DatabaseError& e) {
        return fail(err, e);
    }
    service->session = session;
    return kSuccess;
}

} // namespace

LOOPBACK_EXPORT sword OCISessionBegin(void* service, void* error, void* session, ub4 credentials, ub4 mode)
{
    Error* err = as<Error>(error, TypeError);
    clear(err);
    return beginSession(as<ServiceCtx>(service, TypeService), err, as<Session>(session, TypeSession),
        credentials == kCredentialsExternal, mode, QString());
}

LOOPBACK_EXPORT sword OCISessionEnd(void* service, void*, void* session, ub4)
{
    auto* ended = as<Session>(session, TypeSession);
    if (!ended)
        return kInvalidHandle;
    // the results of its statements go before the session
    for (Handle* handle : ended->env->owned.ofType(TypeStatement))
        static_cast<Stmt*>(handle)->cursor.reset();
    if (ended->engine) {
        try {
            ended->engine->rollback();
        } catch (const db::DatabaseError&) {
        }
    }
    ended->engine.reset();
    if (auto* ctx = as<ServiceCtx>(service, TypeService); ctx && ctx->session == ended)
        ctx->session = nullptr;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIPasswordChange(void* service, void* error, const OraText* user, ub4 userLength,
    const OraText* oldPassword, ub4 oldLength, const OraText* newPassword, ub4 newLength, ub4 mode)
{
    auto* ctx = as<ServiceCtx>(service, TypeService);
    Error* err = as<Error>(error, TypeError);
    if (!ctx || !ctx->session)
        return kInvalidHandle;
    clear(err);
    Session* session = ctx->session;
    session->user = textOf(session->env, user, userLength);
    session->password = textOf(session->env, oldPassword, oldLength);
    return beginSession(ctx, err, session, false, mode, textOf(session->env, newPassword, newLength));
}

LOOPBACK_EXPORT sword OCIStmtPrepare2(
    void* service, void** statement, void* error, const OraText* text, ub4 textLength, const OraText*, ub4, ub4, ub4)
{
    auto* ctx = as<ServiceCtx>(service, TypeService);
    Error* err = as<Error>(error, TypeError);
    if (!ctx || !statement)
        return kInvalidHandle;
    clear(err);
    auto* stmt = make<Stmt>(ctx->env, TypeStatement);
    stmt->service = ctx;
    stmt->text = textOf(ctx->env, text, textLength);
    stmt->statementType = statementTypeOf(stmt->text);
    *statement = stmt;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIStmtRelease(void* statement, void*, const OraText*, ub4, ub4)
{
    auto* stmt = as<Stmt>(statement, TypeStatement);
    if (!stmt)
        return kInvalidHandle;
    release(stmt);
    return kSuccess;
}

// A test's view of what the client holds: the handles or descriptors of one type not freed yet, in every
// environment, so that one the client never frees shows.
LOOPBACK_EXPORT size_t LoopbackHeldHandles(ub4 type)
{
    const std::lock_guard lock(environmentsMutex());
    size_t held = 0;
    for (const Env* env : liveEnvironments())
        held += env->owned.ofType(type).size();
    return held;
}

LOOPBACK_EXPORT sword OCIBindByName(void* statement, void** bindHandle, void* error, const OraText* name,
    sb4 nameLength, void* value, sb4 valueSize, ub2 type, void* indicator, ub2* length, ub2*, ub4, ub4*, ub4)
{
    auto* stmt = as<Stmt>(statement, TypeStatement);
    Error* err = as<Error>(error, TypeError);
    if (!stmt || !bindHandle)
        return kInvalidHandle;
    clear(err);
    QString bindName = textOf(stmt->env, name, nameLength).trimmed();
    if (bindName.startsWith(u':'))
        bindName.remove(0, 1);
    if (bindName.startsWith(u'"') && bindName.endsWith(u'"') && bindName.size() > 1)
        bindName = bindName.mid(1, bindName.size() - 2);
    else
        bindName = bindName.toUpper();
    if (!hasPlaceholder(stmt->text, bindName))
        return fail(err, kIllegalVariable, QStringLiteral("illegal variable name/number"));
    auto* bind = make<Bind>(stmt->env, TypeBind);
    bind->name = bindName;
    bind->value = value;
    bind->size = valueSize;
    bind->dataType = type;
    bind->indicator = static_cast<sb2*>(indicator);
    bind->length = length;
    auto same
        = std::find_if(stmt->binds.begin(), stmt->binds.end(), [&](const Bind* b) { return b->name == bind->name; });
    if (same != stmt->binds.end()) {
        release(*same);
        *same = bind;
    } else
        stmt->binds.push_back(bind);
    *bindHandle = bind;
    return kSuccess;
}

namespace {

// The place of an error in the statement, in bytes of the statement as the client sent it.
void notePlace(Stmt* stmt, const db::DatabaseError& e)
{
    if (e.offset() > 0)
        stmt->parseErrorOffset
            = ub2(std::min<qsizetype>(encodeText(stmt->env->charset, stmt->text.left(e.offset())).size(), 0xFFFF));
}

// An array execution that goes on past the rows that fail: the engine runs the rows as one array, and each row it
// refuses is kept on the error handle, the call ending in success with information (ORA-24381).
sword executeBatch(db::Session& engine, Stmt* stmt, Error* err, ub4 iterations, ub4 rowOffset, ub4 mode)
{
    db::ArrayBinds rows;
    for (const Bind* bind : stmt->binds)
        rows.names << bind->name;
    for (ub4 run = 0; run < iterations; ++run) {
        for (const Bind* bind : stmt->binds)
            rows.addValue(bindValueOf(stmt, bind, rowOffset + run).value);
        rows.endRow();
    }
    try {
        const db::ArrayResult result = engine.executeArray(stmt->text, rows);
        stmt->rowCount = ub4(result.rowsAffected);
        stmt->dmlErrors = ub4(result.errors.size());
        if (mode & kModeCommitOnSuccess)
            engine.commit();
        stmt->executed = true;
        if (result.errors.empty())
            return kSuccess;
        for (const db::ArrayRowError& refused : result.errors) {
            Error row(TypeError, stmt->env);
            fail(&row, refused.code, refused.message);
            row.rowOffset = ub4(refused.row);
            if (err)
                err->rowErrors.push_back(row);
        }
    } catch (const db::DatabaseError& e) {
        notePlace(stmt, e);
        return fail(err, e);
    }
    fail(err, kArrayDmlErrors, QStringLiteral("error(s) in array DML"));
    return kSuccessWithInfo;
}

} // namespace

LOOPBACK_EXPORT sword OCIStmtExecute(
    void* service, void* statement, void* error, ub4 iterations, ub4 rowOffset, const void*, void*, ub4 mode)
{
    auto* ctx = as<ServiceCtx>(service, TypeService);
    auto* stmt = as<Stmt>(statement, TypeStatement);
    Error* err = as<Error>(error, TypeError);
    if (!ctx || !stmt)
        return kInvalidHandle;
    clear(err);
    db::Session* engine = engineOf(ctx);
    if (!engine)
        return fail(err, kNotLoggedOn, QStringLiteral("not logged on"));
    const bool query = stmt->statementType == kStmtSelect;
    if (!query && iterations == 0)
        return fail(err, 24333, QStringLiteral("zero iteration count"));
    stmt->rowCount = 0;
    stmt->parseErrorOffset = 0;
    stmt->dmlErrors = 0;
    stmt->cursor.reset();
    stmt->executed = false;
    if (err)
        err->rowErrors.clear();
    if (!query && (mode & kModeBatchErrors))
        return executeBatch(*engine, stmt, err, iterations, rowOffset, mode);
    sword status = kSuccess;
    try {
        const ub4 runs = query ? 1 : iterations;
        for (ub4 run = 0; run < runs; ++run) {
            std::vector<db::BindValue> binds;
            for (const Bind* bind : stmt->binds)
                binds.push_back(bindValueOf(stmt, bind, rowOffset + run));
            std::shared_ptr<db::Cursor> cursor;
            try {
                cursor = engine->execute(stmt->text, binds, db::StatementOptions { true });
            } catch (const db::DatabaseError& e) {
                // a unit kept with compilation errors is a success with information, as the server says it
                if (e.code() != kCompiledWithErrors)
                    throw;
                fail(err, e);
                status = kSuccessWithInfo;
                continue;
            }
            if (query) {
                stmt->cursor = cursor;
                break;
            }
            stmt->rowCount += ub4(std::max<qint64>(cursor->rowsAffected(), 0));
            for (const db::BindValue& output : cursor->outputBinds()) {
                for (Bind* bind : stmt->binds) {
                    if (bind->name == output.name)
                        writeBack(stmt, bind, output);
                }
            }
        }
        if ((mode & kModeCommitOnSuccess) && !(mode & kModeDescribeOnly))
            engine->commit();
    } catch (const db::DatabaseError& e) {
        notePlace(stmt, e);
        return fail(err, e);
    }
    stmt->executed = true;
    return status;
}

LOOPBACK_EXPORT sword OCIDefineByPos(void* statement, void** defineHandle, void* error, ub4 position, void* value,
    sb4 valueSize, ub2 type, void* indicator, ub2* length, ub2* returnCode, ub4 mode)
{
    auto* stmt = as<Stmt>(statement, TypeStatement);
    Error* err = as<Error>(error, TypeError);
    if (!stmt || !defineHandle)
        return kInvalidHandle;
    clear(err);
    if (position == 0 || (stmt->cursor && position > stmt->cursor->columns().size()))
        return fail(err, 1007, QStringLiteral("variable not in select list"));
    auto* define = make<Define>(stmt->env, TypeDefine);
    define->position = position;
    define->value = value;
    define->size = valueSize;
    define->dataType = type;
    define->indicator = static_cast<sb2*>(indicator);
    define->length = length;
    define->returnCode = returnCode;
    define->dynamic = mode & kModeDynamicFetch;
    auto same = std::find_if(
        stmt->defines.begin(), stmt->defines.end(), [&](const Define* d) { return d->position == position; });
    if (same != stmt->defines.end()) {
        release(*same);
        *same = define;
    } else
        stmt->defines.push_back(define);
    *defineHandle = define;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDefineDynamic(void* defineHandle, void* error, void* context, DefineCallback callback)
{
    auto* define = as<Define>(defineHandle, TypeDefine);
    if (!define)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    define->callbackContext = context;
    define->callback = callback;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIStmtFetch2(void* statement, void* error, ub4 rows, ub2, sb4, ub4)
{
    auto* stmt = as<Stmt>(statement, TypeStatement);
    Error* err = as<Error>(error, TypeError);
    if (!stmt)
        return kInvalidHandle;
    clear(err);
    if (!stmt->cursor)
        return fail(err, 1002, QStringLiteral("fetch out of sequence"));
    bool cut = false;
    ub4 fetched = 0;
    try {
        std::vector<QVariant> row;
        for (; fetched < std::max<ub4>(rows, 1); ++fetched) {
            if (!stmt->cursor->fetch(row))
                break;
            for (Define* define : stmt->defines) {
                if (define->position <= row.size()
                    && !fetchInto(
                        define, fetched, row[define->position - 1], stmt->cursor->columns()[define->position - 1]))
                    cut = true;
            }
        }
    } catch (const db::DatabaseError& e) {
        return fail(err, e);
    }
    stmt->rowCount += fetched;
    if (fetched < std::max<ub4>(rows, 1))
        return kNoData;
    if (cut) {
        fail(err, kTruncated, QStringLiteral("fetched column value was truncated"));
        return kSuccessWithInfo;
    }
    return kSuccess;
}

namespace {

// The error of one row an array execution refused (from 0), copied into an error handle the caller allocated.
sword rowErrorOf(Error* source, Error* err, void** parameter, ub4 position)
{
    Error* target = parameter ? as<Error>(*parameter, TypeError) : nullptr;
    if (!target)
        return kInvalidHandle;
    if (position >= source->rowErrors.size())
        return fail(err, 24334, QStringLiteral("no descriptor for this position"));
    const Error& row = source->rowErrors[position];
    target->code = row.code;
    target->text = row.text;
    target->rowOffset = row.rowOffset;
    return kSuccess;
}

} // namespace

LOOPBACK_EXPORT sword OCIParamGet(const void* handle, ub4 handleType, void* error, void** parameter, ub4 position)
{
    Error* err = as<Error>(error, TypeError);
    if (auto* source = as<Error>(handle, TypeError); source && handleType == TypeError)
        return rowErrorOf(source, err, parameter, position);
    if (auto* list = as<Param>(handle, TypeParam); list && handleType == TypeParam && parameter) {
        clear(err);
        if (list->kind != Param::AttributeList || position == 0 || position > list->column.children.size())
            return kNoData;
        auto* param = make<Param>(list->env, TypeParam);
        param->column = list->column.children[position - 1];
        *parameter = param;
        return kSuccess;
    }
    auto* stmt = as<Stmt>(handle, TypeStatement);
    if (!stmt || handleType != TypeStatement || !parameter)
        return kInvalidHandle;
    clear(err);
    if (!stmt->cursor)
        return fail(err, kNotExecuted, QStringLiteral("Statement handle not executed"));
    const auto& columns = stmt->cursor->columns();
    if (position == 0 || position > columns.size())
        return kNoData;
    auto* param = make<Param>(stmt->env, TypeParam);
    param->column = columns[position - 1];
    *parameter = param;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCITransCommit(void* service, void* error, ub4)
{
    Error* err = as<Error>(error, TypeError);
    clear(err);
    db::Session* engine = engineOf(as<ServiceCtx>(service, TypeService));
    if (!engine)
        return fail(err, kNotLoggedOn, QStringLiteral("not logged on"));
    try {
        engine->commit();
    } catch (const db::DatabaseError& e) {
        return fail(err, e);
    }
    return kSuccess;
}

LOOPBACK_EXPORT sword OCITransRollback(void* service, void* error, ub4)
{
    Error* err = as<Error>(error, TypeError);
    clear(err);
    db::Session* engine = engineOf(as<ServiceCtx>(service, TypeService));
    if (!engine)
        return fail(err, kNotLoggedOn, QStringLiteral("not logged on"));
    try {
        engine->rollback();
    } catch (const db::DatabaseError& e) {
        return fail(err, e);
    }
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIErrorGet(
    void* handle, ub4 record, OraText* sqlState, sb4* code, OraText* buffer, ub4 bufferSize, ub4 type)
{
    Error* err = as<Error>(handle, type);
    if (!err || type != TypeError)
        return kInvalidHandle;
    if (record != 1 || err->code == 0)
        return kNoData;
    if (code)
        *code = err->code;
    if (sqlState)
        std::memcpy(sqlState, "HY000", 6);
    if (buffer && bufferSize > 0) {
        QByteArray text = encodeText(err->env->charset, err->text);
        text.truncate(qsizetype(bufferSize) - 1);
        std::memcpy(buffer, text.constData(), size_t(text.size()));
        buffer[text.size()] = '\0';
    }
    return kSuccess;
}

LOOPBACK_EXPORT sword OCILobGetLength2(void*, void* error, void* lob, oraub8* length)
{
    auto* locator = static_cast<Lob*>(lob);
    if (!locator || (locator->type != TypeLob && locator->type != TypeFile) || !length)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    *length = locator->characters ? oraub8(locator->text.size()) : oraub8(locator->bytes.size());
    return kSuccess;
}

LOOPBACK_EXPORT sword OCILobRead2(void*, void* error, void* lob, oraub8* byteAmount, oraub8* charAmount, oraub8 offset,
    void* buffer, oraub8 bufferLength, ub1, void*, void*, ub2 charsetId, ub1 charsetForm)
{
    auto* locator = static_cast<Lob*>(lob);
    Error* err = as<Error>(error, TypeError);
    if (!locator || (locator->type != TypeLob && locator->type != TypeFile) || !buffer)
        return kInvalidHandle;
    clear(err);
    if (offset == 0)
        return fail(err, 21560, QStringLiteral("argument 3 is null, invalid, or out of range"));
    if (!locator->characters) {
        const oraub8 wanted = byteAmount && *byteAmount ? *byteAmount : bufferLength;
        const QByteArray piece = locator->bytes.mid(qsizetype(offset - 1), qsizetype(std::min(wanted, bufferLength)));
        std::memcpy(buffer, piece.constData(), size_t(piece.size()));
        if (byteAmount)
            *byteAmount = oraub8(piece.size());
        return piece.isEmpty() ? kNoData : kSuccess;
    }
    Charset charset = locator->env->charset;
    if (charsetForm == kFormNational)
        charset = *charsetOf(873);
    else if (charsetId != 0) {
        if (const auto chosen = charsetOf(charsetId))
            charset = *chosen;
    }
    qsizetype characters = qsizetype(charAmount && *charAmount ? *charAmount : oraub8(locator->text.size()));
    QByteArray bytes;
    // as many whole characters as the buffer takes
    for (;;) {
        bytes = encodeText(charset, locator->text.mid(qsizetype(offset - 1), characters));
        if (oraub8(bytes.size()) <= bufferLength || characters <= 1)
            break;
        characters = std::max<qsizetype>(1, characters * qsizetype(bufferLength) / bytes.size());
    }
    const qsizetype read = std::min(characters, locator->text.size() - qsizetype(offset - 1));
    const qsizetype copied = std::min<qsizetype>(bytes.size(), qsizetype(bufferLength));
    std::memcpy(buffer, bytes.constData(), size_t(copied));
    if (byteAmount)
        *byteAmount = oraub8(copied);
    if (charAmount)
        *charAmount = oraub8(std::max<qsizetype>(read, 0));
    return copied == 0 ? kNoData : kSuccess;
}

LOOPBACK_EXPORT sword OCILobFileOpen(void*, void* error, void* file, ub1)
{
    clear(as<Error>(error, TypeError));
    return as<Lob>(file, TypeFile) ? kSuccess : kInvalidHandle;
}

LOOPBACK_EXPORT sword OCILobFileClose(void*, void* error, void* file)
{
    clear(as<Error>(error, TypeError));
    return as<Lob>(file, TypeFile) ? kSuccess : kInvalidHandle;
}

LOOPBACK_EXPORT sword OCIDateTimeGetDate(void*, void* error, const void* value, sb2* year, ub1* month, ub1* day)
{
    auto* stamp = stampOf(value);
    if (!stamp)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    const QDate date = stamp->value.date();
    *year = sb2(date.year());
    *month = ub1(date.month());
    *day = ub1(date.day());
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDateTimeGetTime(
    void*, void* error, void* value, ub1* hour, ub1* minute, ub1* second, ub4* fraction)
{
    auto* stamp = stampOf(value);
    if (!stamp)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    const QTime time = stamp->value.time();
    *hour = ub1(time.hour());
    *minute = ub1(time.minute());
    *second = ub1(time.second());
    *fraction = ub4(stamp->nanos);
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDateTimeConstruct(void*, void* error, void* value, sb2 year, ub1 month, ub1 day, ub1 hour,
    ub1 minute, ub1 second, ub4 fraction, const OraText* zone, size_t zoneLength)
{
    auto* stamp = stampOf(value);
    Error* err = as<Error>(error, TypeError);
    if (!stamp)
        return kInvalidHandle;
    clear(err);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    constexpr ub4 kNanosPerSecond = 1'000'000'000;
    if (!date.isValid() || !time.isValid() || fraction >= kNanosPerSecond)
        return fail(err, 1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
    // without a zone, the session's: the computer's clock here
    const QString name
        = zoneLength > 0 ? QString::fromLatin1(reinterpret_cast<const char*>(zone), qsizetype(zoneLength)) : QString();
    const std::optional<QDateTime> zoned
        = name.isEmpty() ? QDateTime(date, time) : db::inNamedZone(QDateTime(date, time), name);
    if (!zoned)
        return fail(err, 1882, QStringLiteral("timezone region not found"));
    stamp->value = *zoned;
    stamp->nanos = int(fraction);
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDateTimeGetTimeZoneName(void*, void* error, const void* value, ub1* buffer, ub4* length)
{
    auto* stamp = stampOf(value);
    if (!stamp || !buffer || !length)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    // a region's name or an offset; the computer's offset for a value on its clock
    const QDateTime& at = stamp->value;
    const QString zone = db::timestampZoneText(at);
    const QByteArray name
        = (zone.isEmpty() ? db::timestampZoneText(at.toOffsetFromUtc(at.offsetFromUtc())) : zone).toLatin1();
    const ub4 copied = std::min<ub4>(*length, ub4(name.size()));
    std::memcpy(buffer, name.constData(), copied);
    *length = copied;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCILobLocatorAssign(void*, void* error, const void* source, void** destination)
{
    auto* from = static_cast<const Lob*>(source);
    if (!from || !destination || !*destination)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    auto* to = static_cast<Lob*>(*destination);
    to->characters = from->characters;
    to->text = from->text;
    to->bytes = from->bytes;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCILobCreateTemporary(void*, void* error, void* lob, ub2, ub1, ub1 lobType, int, ub2)
{
    auto* locator = as<Lob>(lob, TypeLob);
    if (!locator)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    locator->characters = lobType == kTemporaryClob;
    locator->text.clear();
    locator->bytes.clear();
    return kSuccess;
}

LOOPBACK_EXPORT sword OCILobFreeTemporary(void*, void* error, void* lob)
{
    auto* locator = as<Lob>(lob, TypeLob);
    if (!locator)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    locator->text.clear();
    locator->bytes.clear();
    return kSuccess;
}

LOOPBACK_EXPORT sword OCILobWrite2(void*, void* error, void* lob, oraub8* byteAmount, oraub8* charAmount, oraub8 offset,
    void* buffer, oraub8 bufferLength, ub1 piece, void*, void*, ub2 charsetId, ub1 charsetForm)
{
    auto* locator = as<Lob>(lob, TypeLob);
    Error* err = as<Error>(error, TypeError);
    if (!locator || !buffer)
        return kInvalidHandle;
    clear(err);
    if (offset == 0 || piece != kOnePiece)
        return fail(err, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
    const qsizetype length = qsizetype(byteAmount && *byteAmount ? std::min(*byteAmount, bufferLength) : bufferLength);
    const QByteArrayView bytes(static_cast<const char*>(buffer), length);
    const qsizetype at = qsizetype(offset - 1);
    if (!locator->characters) {
        if (locator->bytes.size() < at)
            locator->bytes.resize(at, '\0');
        locator->bytes.replace(at, bytes.size(), bytes.toByteArray());
        if (byteAmount)
            *byteAmount = oraub8(bytes.size());
        return kSuccess;
    }
    Charset charset = locator->env->charset;
    if (charsetForm == kFormNational)
        charset = *charsetOf(873);
    else if (charsetId != 0) {
        if (const auto chosen = charsetOf(charsetId))
            charset = *chosen;
    }
    const QString text = decodeText(charset, bytes);
    if (locator->text.size() < at)
        locator->text.resize(at, u' ');
    locator->text.replace(at, text.size(), text);
    if (byteAmount)
        *byteAmount = oraub8(bytes.size());
    if (charAmount)
        *charAmount = oraub8(text.size());
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIBreak(void* handle, void* error)
{
    auto* service = as<ServiceCtx>(handle, TypeService);
    if (!service)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    if (db::Session* engine = engineOf(service))
        engine->cancel();
    return kSuccess;
}

LOOPBACK_EXPORT ub2 OCINlsCharSetNameToId(void*, const OraText* name)
{
    return name ? charsetId(QByteArray(reinterpret_cast<const char*>(name))) : 0;
}

LOOPBACK_EXPORT sword OCICharSetToUnicode(
    void* env, ub2* target, size_t targetUnits, const OraText* source, size_t sourceBytes, size_t* units)
{
    auto* environment = as<Env>(env, TypeEnv);
    if (!environment || !target)
        return kInvalidHandle;
    const QString text = textOf(environment, source, qsizetype(sourceBytes));
    const size_t written = std::min(size_t(text.size()), targetUnits);
    std::memcpy(target, text.utf16(), written * 2);
    if (units)
        *units = written;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIUnicodeToCharSet(
    void* env, OraText* target, size_t targetBytes, const ub2* source, size_t sourceUnits, size_t* bytes)
{
    auto* environment = as<Env>(env, TypeEnv);
    if (!environment || !target)
        return kInvalidHandle;
    const QByteArray encoded = encodeText(
        environment->charset, QString::fromUtf16(reinterpret_cast<const char16_t*>(source), qsizetype(sourceUnits)));
    const size_t written = std::min(size_t(encoded.size()), targetBytes);
    std::memcpy(target, encoded.constData(), written);
    if (bytes)
        *bytes = written;
    return kSuccess;
}

LOOPBACK_EXPORT void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* portUpdate)
{
    *major = 19;
    *minor = 3;
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}

// ---- objects and collections

namespace {

// The column a value of the type owner.name gives, as the embedded database describes it: its attributes or its
// element as children.
std::optional<db::ColumnInfo> describeType(db::Session& engine, const QString& owner, const QString& name)
{
    if (owner.contains(u'"') || name.contains(u'"') || name.isEmpty())
        return std::nullopt;
    const QString sql = QStringLiteral("SELECT CAST(NULL AS \"%1\".\"%2\") FROM DUAL").arg(owner, name);
    try {
        const auto cursor = engine.execute(sql, {}, db::StatementOptions { true });
        const auto& columns = cursor->columns();
        if (columns.size() == 1 && db::isCompositeType(columns.front().type))
            return columns.front();
    } catch (const db::DatabaseError&) {
    }
    return std::nullopt;
}

} // namespace

LOOPBACK_EXPORT sword OCITypeByName(void* env, void* error, const void* service, const OraText* schema,
    ub4 schemaLength, const OraText* name, ub4 nameLength, const OraText*, ub4, ub2, int, void** type)
{
    auto* environment = as<Env>(env, TypeEnv);
    Error* err = as<Error>(error, TypeError);
    // the object functions work only in an environment made in object mode
    if (!environment || !environment->objects || !type)
        return kInvalidHandle;
    clear(err);
    db::Session* engine = engineOf(as<ServiceCtx>(service, TypeService));
    if (!engine)
        return fail(err, kNotLoggedOn, QStringLiteral("not logged on"));
    const QString owner = textOf(environment, schema, schemaLength);
    const QString typeName = textOf(environment, name, nameLength);
    const std::optional<db::ColumnInfo> column = describeType(*engine, owner, typeName);
    if (!column)
        return fail(err, 4043, QStringLiteral("object %1.%2 does not exist").arg(owner, typeName));
    auto* descriptor = new TypeDescriptor(environment, *column);
    environment->owned.add(descriptor);
    *type = descriptor;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDescribeAny(
    void*, void* error, void* object, ub4, ub1 objectForm, ub1, ub1, void* describeHandle)
{
    auto* describe = as<Describe>(describeHandle, TypeDescribe);
    Error* err = as<Error>(error, TypeError);
    if (!describe)
        return kInvalidHandle;
    clear(err);
    const auto* type = as<TypeDescriptor>(object, TypeTypeDescriptor);
    if (objectForm != kDescribeByPointer || !type)
        return fail(err, 4043, QStringLiteral("object to be described does not exist"));
    describe->described = std::make_unique<Param>(TypeParam, describe->env);
    describe->described->kind = Param::Type;
    describe->described->column = type->column;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIDefineObject(
    void* defineHandle, void* error, const void*, void** instance, ub4*, void** nullStruct, ub4*)
{
    auto* define = as<Define>(defineHandle, TypeDefine);
    if (!define || !instance || !define->env->objects)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    define->instanceSlot = instance;
    define->nullStructSlot = nullStruct;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIObjectGetAttr(void*, void* error, void* instance, void*, void*, const OraText** names,
    const ub4* lengths, ub4 nameCount, const ub4*, ub4, sb2* attributeNull, void** attributeNullStruct,
    void** attributeValue, void** attributeType)
{
    auto* object = as<Instance>(instance, TypeInstance);
    Error* err = as<Error>(error, TypeError);
    if (!object || !names || !lengths || nameCount == 0)
        return kInvalidHandle;
    clear(err);
    Part* part = nullptr;
    // a path of names reaches into embedded objects
    for (ub4 i = 0; i < nameCount; ++i) {
        const QString name = textOf(object->env, names[i], lengths[i]);
        part = object && object->isObject() ? object->attribute(name) : nullptr;
        if (!part)
            return fail(err, 22305, QStringLiteral("attribute/element (%1) not found").arg(name));
        object = part->embedded ? static_cast<Instance*>(part->held.get()) : nullptr;
    }
    const auto* nested = as<Instance>(part->held.get(), TypeInstance);
    if (attributeNull)
        *attributeNull = part->embedded ? nested->atomicNull : part->indicator;
    if (attributeNullStruct)
        *attributeNullStruct = part->nullStruct();
    if (attributeValue)
        *attributeValue = part->storage;
    if (attributeType)
        *attributeType = nested ? const_cast<TypeDescriptor*>(&nested->type) : nullptr;
    return kSuccess;
}

LOOPBACK_EXPORT sword OCIObjectFree(void*, void* error, void* instance, ub2)
{
    auto* object = as<Instance>(instance, TypeInstance);
    if (!object)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    release(object);
    return kSuccess;
}

namespace {

Instance* collectionOf(const void* collection)
{
    auto* instance = as<Instance>(collection, TypeInstance);
    return instance && !instance->isObject() ? instance : nullptr;
}

} // namespace

LOOPBACK_EXPORT sword OCICollSize(void*, void* error, const void* collection, sb4* size)
{
    Instance* instance = collectionOf(collection);
    if (!instance || !size)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    *size = sb4(instance->parts.size());
    return kSuccess;
}

LOOPBACK_EXPORT sword OCICollGetElem(
    void*, void* error, const void* collection, sb4 index, int* exists, void** element, void** elementNull)
{
    Instance* instance = collectionOf(collection);
    if (!instance || !exists || !element)
        return kInvalidHandle;
    clear(as<Error>(error, TypeError));
    *exists = index >= 0 && size_t(index) < instance->parts.size();
    if (!*exists)
        return kSuccess;
    Part& part = *instance->parts[size_t(index)];
    *element = part.storage;
    if (elementNull)
        *elementNull = part.nullStruct();
    return kSuccess;
}

LOOPBACK_EXPORT OraText* OCIStringPtr(void*, const void* text)
{
    auto* string = as<Text>(text, TypeText);
    return string ? reinterpret_cast<OraText*>(string->bytes.data()) : nullptr;
}

LOOPBACK_EXPORT ub4 OCIStringSize(void*, const void* text)
{
    auto* string = as<Text>(text, TypeText);
    return string ? ub4(string->bytes.size()) : 0;
}

LOOPBACK_EXPORT ub1* OCIRawPtr(void* env, const void* bytes)
{
    return OCIStringPtr(env, bytes);
}

LOOPBACK_EXPORT ub4 OCIRawSize(void* env, const void* bytes)
{
    return OCIStringSize(env, bytes);
}

// An interval inside an object or collection holds the text the embedded database gives it, in the client's
// character set.
LOOPBACK_EXPORT sword OCIIntervalToText(
    void*, void* error, const void* interval, ub1, ub1, OraText* buffer, size_t bufferLength, size_t* length)
{
    auto* text = as<Text>(interval, TypeText);
    Error* err = as<Error>(error, TypeError);
    if (!text || !buffer || !length)
        return kInvalidHandle;
    clear(err);
    if (size_t(text->bytes.size()) > bufferLength)
        return fail(err, kTruncated, QStringLiteral("fetched column value was truncated"));
    std::memcpy(buffer, text->bytes.constData(), size_t(text->bytes.size()));
    *length = size_t(text->bytes.size());
    return kSuccess;
}
