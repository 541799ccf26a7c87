#include "platform/db/embedded/json/jsonfunctions.h"
#include "platform/db/embedded/json/jsonvalue.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QStringList>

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
// 'NUMBER') as a number; on error 'ERROR' raises, 'DEFAULT' gives the default, else NULL.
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
        if (!s || (!s->error && s->values.empty())) {
            sqlite3_result_null(ctx);
            return;
        }
        if (s->error)
            return fail(s->error);
        if (s->values.size() > 1)
            return fail(ora::kJsonValueMultiple);
        const JsonValue& v = *s->values.front();
        if (v.isContainer())
            return fail(ora::kJsonValueNotScalar);
        if (v.kind == JsonValue::Kind::Null) {
            sqlite3_result_null(ctx);
            return;
        }
        if (text(argv[2]) != u"NUMBER") {
            resultText(ctx, v.scalar);
            return;
        }
        bool ok = false;
        const double d = v.scalar.toDouble(&ok);
        if (!ok || v.kind == JsonValue::Kind::Boolean)
            return fail(ora::kInvalidNumber);
        const qint64 whole = qint64(d);
        if (double(whole) == d && v.kind == JsonValue::Kind::Number && !v.scalar.contains(u'e', Qt::CaseInsensitive))
            sqlite3_result_int64(ctx, whole);
        else
            sqlite3_result_double(ctx, d);
    });
}

// KL_JSON_QUERY(document, path, wrapper, on error): the object or array the path selects as JSON text; wrapper 1
// puts whatever it selects in an array, 2 only what is not one object or array; on error 'ERROR' raises, 'EMPTY
// ARRAY' and 'EMPTY OBJECT' give those, else NULL.
void jsonQuery(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const std::optional<Selection> s = select(argv[0], argv[1]);
        const qint64 wrapper = sqlite3_value_int64(argv[2]);
        const QString mode = text(argv[3]);
        const auto fail = [&](int code) {
            if (mode == u"ERROR")
                raise(code);
            resultText(ctx,
                mode == u"EMPTY OBJECT"         ? QStringLiteral("{}")
                    : mode.startsWith(u"EMPTY") ? QStringLiteral("[]")
                                                : QString());
        };
        if (!s || (!s->error && s->values.empty())) {
            sqlite3_result_null(ctx);
            return;
        }
        if (s->error)
            return fail(s->error);
        const bool single = s->values.size() == 1 && s->values.front()->isContainer();
        if (wrapper == 0 || (wrapper == 2 && single)) {
            if (!single)
                return fail(ora::kJsonQueryNeedsWrapper);
            resultText(ctx, s->values.front()->text());
            return;
        }
        QStringList items;
        for (const JsonValue* v : s->values)
            items.append(v->text());
        resultText(ctx, u'[' + items.join(u',') + u']');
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

// A column of a JSON_TABLE row: kind 'V' the scalar the path selects as text, 'N' as a number, 'J' the object or
// array as JSON text, 'E' whether it selects anything; NULL where the path selects nothing fitting.
QString tableCell(const JsonValue& row, QChar kind, const QString& path)
{
    const auto values = selectJson(row, path);
    if (!values)
        raise(ora::kJsonPathSyntaxError);
    if (kind == u'E')
        return jsonString(values->empty() ? QStringLiteral("false") : QStringLiteral("true"));
    if (values->size() != 1)
        return QStringLiteral("null");
    const JsonValue& v = *values->front();
    if (kind == u'J')
        return v.isContainer() ? jsonString(v.text()) : QStringLiteral("null");
    if (v.isContainer() || v.kind == JsonValue::Kind::Null)
        return QStringLiteral("null");
    if (kind == u'N') {
        bool ok = false;
        v.scalar.toDouble(&ok);
        return ok && v.kind == JsonValue::Kind::Number ? v.scalar : QStringLiteral("null");
    }
    return jsonString(v.scalar);
}

// KL_JSON_TABLE(document, row path, kind, path, ...): the rows of JSON_TABLE as a JSON array of arrays, a row per
// value the row path selects; kind 'O' numbers the rows, the others as tableCell reads them. A document that is
// not JSON gives no rows.
void jsonTable(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const std::optional<JsonValue> document = isNull(argv[0]) ? std::nullopt : parseJson(text(argv[0]));
        QStringList rows;
        if (document) {
            const auto selected = selectJson(*document, text(argv[1]));
            if (!selected)
                raise(ora::kJsonPathSyntaxError);
            for (size_t r = 0; r < selected->size(); ++r) {
                QStringList cells;
                for (int i = 2; i + 1 < argc; i += 2) {
                    const QString kind = text(argv[i]);
                    cells.append(kind == u"O" ? QString::number(r + 1)
                                              : tableCell(*(*selected)[r], kind.at(0), text(argv[i + 1])));
                }
                rows.append(u'[' + cells.join(u',') + u']');
            }
        }
        const QByteArray utf8 = (u'[' + rows.join(u',') + u']').toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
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
             Entry { "KL_JSON_OBJECT", -1, jsonObject }, Entry { "KL_JSON_ARRAY", -1, jsonArray },
             Entry { "KL_JSON_TABLE", -1, jsonTable } })
        sqlite3_create_function_v2(
            db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, e.fn, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
