#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/multisetops.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The multiset conditions and operators of nested tables over their stored form: a JSON object with the type's
// name ("t") and the elements ("v").

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

QJsonObject storedMultiset(sqlite3_value* v)
{
    return QJsonDocument::fromJson(text(v).toUtf8()).object();
}

std::vector<QJsonValue> storedElements(const QJsonObject& collection)
{
    const QJsonArray array = collection.value(QStringLiteral("v")).toArray();
    return { array.begin(), array.end() };
}

// Elements are equal as SQL compares them: a number equals a text of the same number.
bool sameStoredElement(const QJsonValue& a, const QJsonValue& b)
{
    if (a.isDouble() != b.isDouble() && (a.isString() || b.isString())) {
        bool ok = false;
        const double n = (a.isString() ? a : b).toString().toDouble(&ok);
        return ok && n == (a.isDouble() ? a : b).toDouble();
    }
    return a == b;
}

// A value handed to a condition as the element it stands for: a stored object is JSON.
QJsonValue storedElementOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        break;
    }
    const QString value = text(v);
    if (value.startsWith(u'{')) {
        const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8());
        if (document.isObject())
            return document.object();
    }
    return value;
}

void resultCollection(sqlite3_context* ctx, const QJsonObject& like, const std::vector<QJsonValue>& elements)
{
    QJsonObject out;
    out.insert(QStringLiteral("t"), like.value(QStringLiteral("t")));
    QJsonArray array;
    for (const QJsonValue& v : elements)
        array.append(v);
    out.insert(QStringLiteral("v"), array);
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    sqlite3_result_text(ctx, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

// KL_MULTISET(op, distinct, a, b): a MULTISET UNION, INTERSECT or EXCEPT b, of a's type.
void multisetOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[2]) || isNull(argv[3])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString op = text(argv[0]);
    const multiset::Op kind = op == u"UNION" ? multiset::Op::Union
        : op == u"INTERSECT"                 ? multiset::Op::Intersect
                                             : multiset::Op::Except;
    const QJsonObject a = storedMultiset(argv[2]);
    resultCollection(ctx, a,
        multiset::combine(kind, sqlite3_value_int(argv[1]) != 0, storedElements(a),
            storedElements(storedMultiset(argv[3])), sameStoredElement));
}

// KL_SET(a): a without its duplicates.
void setOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QJsonObject a = storedMultiset(argv[0]);
    resultCollection(ctx, a, multiset::distinct(storedElements(a), sameStoredElement));
}

// KL_MEMBER_OF(x, a): 1 when a holds x, else 0; NULL for a NULL of either.
void memberOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(
        ctx, multiset::contains(storedElements(storedMultiset(argv[1])), storedElementOf(argv[0]), sameStoredElement));
}

// KL_SUBMULTISET(a, b): whether b holds every element of a.
void submultisetOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx,
        multiset::isSubmultiset(
            storedElements(storedMultiset(argv[0])), storedElements(storedMultiset(argv[1])), sameStoredElement));
}

// KL_IS_A_SET(a): whether no element of a comes twice.
void isASet(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, multiset::isSet(storedElements(storedMultiset(argv[0])), sameStoredElement));
}

} // namespace

void registerMultisetFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "KL_MULTISET", 4, flags, nullptr, multisetOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "KL_SET", 1, flags, nullptr, setOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "KL_MEMBER_OF", 2, flags, nullptr, memberOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "KL_SUBMULTISET", 2, flags, nullptr, submultisetOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "KL_IS_A_SET", 1, flags, nullptr, isASet, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
