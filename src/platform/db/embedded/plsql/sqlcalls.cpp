#include "platform/db/embedded/plsql/sqlcalls.h"

#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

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
        Value b;
        b.type = Value::Type::Bytes;
        b.bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return b;
    }
    case SQLITE_TEXT:
        return Value::text(sqlfn::text(v));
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
        if (v.record && !v.record->objectType.isEmpty()) {
            sqlfn::resultText(ctx, v.toVariant().toString());
            return;
        }
        [[fallthrough]];
    default:
        // Records, collections and cursors have no SQL form here.
        raise(ora::kPlsqlErrorInSql, { QStringLiteral("PLS-382: expression is of wrong type") });
    }
}

void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* runtime = static_cast<Runtime*>(sqlite3_user_data(ctx));
    sqlfn::guarded(ctx, [&] {
        if (argc < 2)
            raise(ora::kInvalidNumberOfArguments);
        std::vector<Value> args;
        for (int i = 2; i < argc; ++i)
            args.push_back(argumentValue(argv[i]));
        const bool changesRows = sqlite3_value_int(argv[0]) != 0;
        setResult(ctx, runtime->callFromSql(sqlfn::text(argv[1]).split(u'.'), args, changesRows));
    });
}

} // namespace

void registerSqlCalls(sqlite3* db, Runtime& runtime)
{
    sqlite3_create_function_v2(db, "KL_PLSQL_FN", -1, SQLITE_UTF8, &runtime, callFunction, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded::plsql
