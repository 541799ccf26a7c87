#include "platform/db/embedded/json/jsonfunctions.h"
#include "platform/db/embedded/json/jsonvalue.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QStringList>

#include <cmath>

// The SQL/JSON functions: JSON_VALUE, JSON_QUERY, JSON_EXISTS and IS JSON read a document through a path;
// JSON_OBJECT, JSON_ARRAY and their aggregates write one. A document that is not JSON, or a path that selects what
// the function cannot give, is an error or NULL as the function's ON ERROR clause says.

namespace platform::db::embedded {

using namespace sqlfn;

QString jsonOf(sqlite3_value* v, bool isJson)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QStringLiteral("null");
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_value_double(v), 'g', 15);
    case SQLITE_BLOB:
        return jsonString(QString::fromLatin1(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper()));
    default:
        if (!isJson)
            return jsonString(text(v));
        if (!parseJson(text(v)))
            raise(ora::kJsonSyntaxError);
        return text(v);
    }
}

JsonScalar jsonScalar(const std::vector<const JsonValue*>& values, bool asNumber)
{
    if (values.size() > 1)
        return { ora::kJsonValueMultiple };
    const JsonValue& v = *values.front();
    if (v.isContainer())
        return { ora::kJsonValueNotScalar };
    if (v.kind == JsonValue::Kind::Null)
        return {};
    if (!asNumber)
        return { 0, false, v.scalar };
    if (v.kind == JsonValue::Kind::Number)
        return { 0, true, v.scalar };
    bool ok = false;
    const double d = v.scalar.trimmed().toDouble(&ok);
    if (!ok || v.kind == JsonValue::Kind::Boolean || !std::isfinite(d))
        return { ora::kInvalidNumber };
    return { 0, true, QString::number(d, 'g', 15) };
}

JsonQueryText jsonQueryText(const std::vector<const JsonValue*>& values, int wrapper)
{
    const bool single = values.size() == 1 && values.front()->isContainer();
    if (wrapper == 0 || (wrapper == 2 && single)) {
        if (!single)
            return { ora::kJsonQueryNeedsWrapper, {} };
        return { 0, values.front()->text() };
    }
    QStringList items;
    for (const JsonValue* v : values)
        items.append(v->text());
    return { 0, u'[' + items.join(u',') + u']' };
}

QString emptyJson(const QString& mode)
{
    return mode == u"EMPTY OBJECT"  ? QStringLiteral("{}")
        : mode.startsWith(u"EMPTY") ? QStringLiteral("[]")
                                    : QString();
}

namespace {

struct Selection
{
    std::optional<JsonValue> document;
    std::vector<const JsonValue*> values;
    int error = 0;
};

// The document's values the path selects; NULL for a NULL document.
std::optional<Selection> select(sqlite3_value* document, sqlite3_value* path)
{
    if (isNull(document))
        return std::nullopt;
    Selection s;
    s.document = parseJson(text(document));
    if (!s.document) {
        s.error = ora::kJsonSyntaxError;
        return s;
    }
    const auto values = selectJson(*s.document, text(path));
    if (!values)
        raise(ora::kJsonPathSyntaxError);
    s.values = *values;
    return s;
}

// KL_JSON_VALUE(document, path, returning, on error, default): the scalar the path selects, as text or (returning
// 'NUMBER') as a number; on error 'ERROR' raises, 'DEFAULT' gives the default, else NULL. A path that selects
// nothing counts as an error.
void jsonValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const std::optional<Selection> s = select(argv[0], argv[1]);
        const QString mode = text(argv[3]);
        const auto fail = [&](int code) {
            if (mode == u"ERROR")
                raise(code);
            if (mode == u"DEFAULT")
                sqlite3_result_value(ctx, argv[4]);
            else
                sqlite3_result_null(ctx);
        };
        if (!s) {
            sqlite3_result_null(ctx);
            return;
        }
        if (!s->error && s->values.empty())
            return fail(ora::kJsonValueEmpty);
        if (s->error)
            return fail(s->error);
        const JsonScalar v = jsonScalar(s->values, text(argv[2]) == u"NUMBER");
        if (v.error)
            return fail(v.error);
        if (!v.isNumber) {
            resultText(ctx, v.text);
            return;
        }
        const double d = v.text.toDouble();
        const qint64 whole = qint64(d);
        if (double(whole) == d && !v.text.contains(u'e', Qt::CaseInsensitive))
            sqlite3_result_int64(ctx, whole);
        else
            sqlite3_result_double(ctx, d);
    });
}

// KL_JSON_QUERY(document, path, wrapper, on error): the object or array the path selects as JSON text; wrapper as
// jsonQueryText takes it; on error 'ERROR' raises, 'EMPTY ARRAY' and 'EMPTY OBJECT' give those, else NULL.
void jsonQuery(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const std::optional<Selection> s = select(argv[0], argv[1]);
        const QString mode = text(argv[3]);
        const auto fail = [&](int code) {
            if (mode == u"ERROR")
                raise(code);
            resultText(ctx, emptyJson(mode));
        };
        if (!s || (!s->error && s->values.empty())) {
            sqlite3_result_null(ctx);
            return;
        }
        if (s->error)
            return fail(s->error);
        const JsonQueryText q = jsonQueryText(s->values, int(sqlite3_value_int64(argv[2])));
        if (q.error)
            return fail(q.error);
        resultText(ctx, q.text);
    });
}

// KL_JSON_EXISTS(document, path, on error): 1 when the path selects a value; a document that is not JSON gives 0,
// 1 for 'TRUE', or raises for 'ERROR'.
void jsonExists(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const std::optional<Selection> s = select(argv[0], argv[1]);
        if (!s) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        if (s->error) {
            if (text(argv[2]) == u"ERROR")
                raise(s->error);
            sqlite3_result_int(ctx, text(argv[2]) == u"TRUE" ? 1 : 0);
            return;
        }
        sqlite3_result_int(ctx, s->values.empty() ? 0 : 1);
    });
}

// KL_IS_JSON(value, unique keys): 1 when the value is a JSON object or array (whose objects name each member once
// when asked), 0 when not, NULL for NULL.
void isJson(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const std::optional<JsonValue> v = parseJson(text(argv[0]));
        sqlite3_result_int(
            ctx, v && v->isContainer() && !(sqlite3_value_int(argv[1]) != 0 && v->duplicateKeys) ? 1 : 0);
    });
}

// The flags of JSON_OBJECT and JSON_ARRAY: 'A' (ABSENT ON NULL) or 'N', then per value 'j' for JSON text or 'v'.
bool absentOnNull(const QString& flags)
{
    return flags.startsWith(u'A');
}

bool isJsonValue(const QString& flags, int value)
{
    return QStringView(flags).mid(value + 1, 1) == u"j";
}

// KL_JSON_OBJECT(flags, key, value, ...).
void jsonObject(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString flags = text(argv[0]);
        QStringList members;
        for (int i = 1; i + 1 < argc; i += 2) {
            if (isNull(argv[i + 1]) && absentOnNull(flags))
                continue;
            members.append(jsonString(text(argv[i])) + u':' + jsonOf(argv[i + 1], isJsonValue(flags, i / 2)));
        }
        resultText(ctx, u'{' + members.join(u',') + u'}');
    });
}

// KL_JSON_ARRAY(flags, value, ...).
void jsonArray(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString flags = text(argv[0]);
        QStringList items;
        for (int i = 1; i < argc; ++i) {
            if (isNull(argv[i]) && absentOnNull(flags))
                continue;
            items.append(jsonOf(argv[i], isJsonValue(flags, i - 1)));
        }
        resultText(ctx, u'[' + items.join(u',') + u']');
    });
}

} // namespace

void registerJsonFunctions(sqlite3* db)
{
    struct Entry
    {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    for (const Entry& e : { Entry { "KL_JSON_VALUE", 5, jsonValue }, Entry { "KL_JSON_QUERY", 4, jsonQuery },
             Entry { "KL_JSON_EXISTS", 3, jsonExists }, Entry { "KL_IS_JSON", 2, isJson },
             Entry { "KL_JSON_OBJECT", -1, jsonObject }, Entry { "KL_JSON_ARRAY", -1, jsonArray } })
        sqlite3_create_function_v2(
            db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, e.fn, nullptr, nullptr, nullptr);
    registerJsonTable(db);
}

} // namespace platform::db::embedded
