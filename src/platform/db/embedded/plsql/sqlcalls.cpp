#include "platform/db/embedded/plsql/sqlcalls.h"

#include "platform/db/embedded/plsql/objectvalues.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/number/numbervalue.h"
#include "platform/db/embedded/sql/sqlitefunction.h"
#include "platform/db/embedded/sql/usertypes.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace platform::db::embedded::plsql {

namespace {

Value argumentValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return Value::real(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        if (const std::optional<Decimal> number = sqlfn::wideNumber(v))
            return Value::exact(*number);
        Value b;
        b.type = Value::Type::Bytes;
        b.bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return b;
    }
    case SQLITE_TEXT:
        // SQL keeps no empty text but an empty CLOB, which is not NULL.
        return sqlite3_value_bytes(v) == 0 ? Value::emptyLob(false) : Value::text(sqlfn::text(v));
    default:
        return {};
    }
}

void setResult(sqlite3_context* ctx, const Value& v)
{
    switch (v.type) {
    case Value::Type::Integer:
        sqlite3_result_int64(ctx, v.i);
        return;
    case Value::Type::Real:
        sqlfn::resultNumber(ctx, v.d);
        return;
    case Value::Type::Exact:
        sqlfn::resultDecimal(ctx, v.toDecimal());
        return;
    case Value::Type::Text:
    case Value::Type::Date:
        sqlfn::resultText(ctx, v.s);
        return;
    case Value::Type::Bytes:
        sqlite3_result_blob(ctx, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        return;
    case Value::Type::Null:
        sqlite3_result_null(ctx);
        return;
    case Value::Type::Record:
    case Value::Type::Collection:
        if ((v.record && !v.record->objectType.isEmpty()) || (v.collection && !v.collection->schemaType.isEmpty())) {
            sqlfn::resultText(ctx, v.toVariant().toString());
            return;
        }
        if (v.collection) {
            sqlfn::resultText(ctx, storedCollection(*v.collection));
            return;
        }
        [[fallthrough]];
    default:
        // Records, collections and cursors have no SQL form here.
        raise(ora::kPlsqlErrorInSql, { QStringLiteral("PLS-382: expression is of wrong type") });
    }
}

// The arguments after the call's own (whether the statement changes rows, the function's name) from `first`.
std::vector<Value> callArguments(int first, int argc, sqlite3_value** argv)
{
    if (argc < first + 2)
        raise(ora::kInvalidNumberOfArguments);
    std::vector<Value> args;
    for (int i = first + 2; i < argc; ++i)
        args.push_back(argumentValue(argv[i]));
    return args;
}

void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* runtime = static_cast<Runtime*>(sqlite3_user_data(ctx));
    sqlfn::guarded(ctx, [&] {
        const std::vector<Value> args = callArguments(0, argc, argv);
        const bool changesRows = sqlite3_value_int(argv[0]) != 0;
        setResult(ctx, runtime->callFromSql(sqlfn::text(argv[1]).split(u'.'), args, changesRows));
    });
}

void callOwnedFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* runtime = static_cast<Runtime*>(sqlite3_user_data(ctx));
    sqlfn::guarded(ctx, [&] {
        const std::vector<Value> args = callArguments(1, argc, argv);
        const bool changesRows = sqlite3_value_int(argv[1]) != 0;
        setResult(
            ctx, runtime->callFromView(sqlfn::text(argv[0]), sqlfn::text(argv[2]).split(u'.'), args, changesRows));
    });
}

struct ObjectOrder
{
    sqlite3* db;
    Runtime* runtime;
};

// Two stored objects compared by their type's MAP or ORDER method. A method that fails leaves them equal: a
// collation has no way to report it.
int compareObjects(void* order, int leftLength, const void* left, int rightLength, const void* right)
{
    const auto* o = static_cast<const ObjectOrder*>(order);
    const QString a = QString::fromUtf8(static_cast<const char*>(left), leftLength);
    const QString b = QString::fromUtf8(static_cast<const char*>(right), rightLength);
    try {
        const QString type = QJsonDocument::fromJson(a.toUtf8()).object().value(QStringLiteral("t")).toString();
        const auto method = comparisonMethod(o->db, type);
        if (!method)
            return a.compare(b);
        const QStringList implementing = methodImplementations(o->db, type, method->second).front().second.split(u'.')
            + QStringList { method->second };
        const auto call
            = [&](const std::vector<Value>& args) { return o->runtime->callFromSql(implementing, args, false); };
        if (method->first == u"ORDER") {
            const Value result = call({ Value::text(a), Value::text(b) });
            const double sign = result.isNull() ? 0 : result.toDouble();
            return (sign > 0) - (sign < 0);
        }
        const Value x = call({ Value::text(a) });
        const Value y = call({ Value::text(b) });
        const int order = compareValues(x, y);
        return order == 2 ? (x.isNull() ? 1 : 0) - (y.isNull() ? 1 : 0) : order;
    } catch (...) {
        return 0;
    }
}

} // namespace

void registerSqlCalls(sqlite3* db, Runtime& runtime)
{
    sqlite3_create_function_v2(db, "KL_PLSQL_FN", -1, SQLITE_UTF8, &runtime, callFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "KL_PLSQL_OWNED_FN", -1, SQLITE_UTF8, &runtime, callOwnedFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, "KL_OBJECT_ORDER", SQLITE_UTF8, new ObjectOrder { db, &runtime }, compareObjects,
        [](void* order) { delete static_cast<ObjectOrder*>(order); });
}

} // namespace platform::db::embedded::plsql
