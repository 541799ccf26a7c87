#include "platform/db/embedded/json/jsonfunctions.h"
#include "platform/db/embedded/json/jsonpath.h"
#include "platform/db/embedded/json/jsonvalue.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QStringList>

#include <algorithm>
#include <memory>

// JSON_TABLE's rows: KL_JSON_TABLE(document, plan, default values ...) gives them as a JSON array of arrays of the
// cells, which the translation spreads over the columns with json_each. The plan is the JSON text the translator
// writes of the COLUMNS clause:
//   {"e": the table's ON ERROR mode, "l": level}
//   level:  {"p": path, "c": [column ...], "n": [nested level ...]}
//   column: {"i": position, "k": kind ('V', 'J', 'E', 'O'), "p": path, "n": 1 for a number, "m": most characters
//            (bytes with "b": 1), "e": ON ERROR mode, "ed": argument of its DEFAULT, "y": ON EMPTY mode, "yd": argument
//            of its DEFAULT, "w": wrapper (as jsonQueryText takes it)}

namespace platform::db::embedded {

using namespace sqlfn;

namespace {

struct TableColumn
{
    int position = 0;
    QChar kind;
    QString path;
    bool number = false;
    int maxLength = 0;
    bool maxBytes = false;
    QString onError;
    int errorDefault = -1;
    QString onEmpty;
    int emptyDefault = -1;
    int wrapper = 0;
};

struct TableLevel
{
    QString path;
    std::vector<TableColumn> columns;
    std::vector<TableLevel> nested;
};

struct TablePlan
{
    QString onError;
    TableLevel rows;
    int width = 0;
};

const JsonValue& member(const JsonValue& object, const QString& name)
{
    static const JsonValue none;
    const qsizetype at = object.names.indexOf(name);
    return at < 0 ? none : object.items[size_t(at)];
}

int integer(const JsonValue& object, const QString& name, int otherwise)
{
    const JsonValue& v = member(object, name);
    return v.kind == JsonValue::Kind::Number ? v.scalar.toInt() : otherwise;
}

TableLevel levelOf(const JsonValue& level, int& width)
{
    TableLevel out;
    out.path = member(level, QStringLiteral("p")).scalar;
    for (const JsonValue& c : member(level, QStringLiteral("c")).items) {
        TableColumn column;
        column.position = integer(c, QStringLiteral("i"), 0);
        column.kind = member(c, QStringLiteral("k")).scalar.at(0);
        column.path = member(c, QStringLiteral("p")).scalar;
        column.number = integer(c, QStringLiteral("n"), 0) != 0;
        column.maxLength = integer(c, QStringLiteral("m"), 0);
        column.maxBytes = integer(c, QStringLiteral("b"), 0) != 0;
        column.onError = member(c, QStringLiteral("e")).scalar;
        column.errorDefault = integer(c, QStringLiteral("ed"), -1);
        column.onEmpty = member(c, QStringLiteral("y")).scalar;
        column.emptyDefault = integer(c, QStringLiteral("yd"), -1);
        column.wrapper = integer(c, QStringLiteral("w"), 0);
        width = std::max(width, column.position + 1);
        out.columns.push_back(std::move(column));
    }
    for (const JsonValue& n : member(level, QStringLiteral("n")).items)
        out.nested.push_back(levelOf(n, width));
    return out;
}

std::unique_ptr<TablePlan> parsedPlan(sqlite3_value* text)
{
    const std::optional<JsonValue> spec = parseJson(sqlfn::text(text));
    if (!spec)
        raise(ora::kJsonSyntaxError);
    auto plan = std::make_unique<TablePlan>();
    plan->onError = member(*spec, QStringLiteral("e")).scalar;
    plan->rows = levelOf(member(*spec, QStringLiteral("l")), plan->width);
    return plan;
}

using Row = std::vector<QString>; // the cells as JSON texts

class RowWriter
{
public:
    explicit RowWriter(sqlite3_value** argv)
        : m_argv(argv)
    {
    }

    // The rows the level gives in the context value, each the base row with the level's cells filled in.
    void rows(const TableLevel& level, const JsonValue& context, const Row& base, std::vector<Row>& out) const
    {
        const std::optional<JsonSelection> selected = selectJson(context, level.path);
        if (!selected)
            raise(ora::kJsonPathSyntaxError, { level.path });
        for (size_t r = 0; r < selected->values.size(); ++r) {
            const JsonValue& item = *selected->values[r];
            Row row = base;
            for (const TableColumn& c : level.columns)
                row[size_t(c.position)] = cell(c, item, r);
            const size_t before = out.size();
            for (const TableLevel& nested : level.nested)
                rows(nested, item, row, out);
            if (out.size() == before)
                out.push_back(std::move(row));
        }
    }

private:
    QString cell(const TableColumn& c, const JsonValue& item, size_t ordinal) const
    {
        if (c.kind == u'O')
            return QString::number(ordinal + 1);
        const std::optional<JsonSelection> selected = selectJson(item, c.path);
        if (!selected)
            raise(ora::kJsonPathSyntaxError, { c.path });
        const std::vector<const JsonValue*>* values = &selected->values;
        if (c.kind == u'E') {
            const bool found = !values->empty();
            return c.number ? QString::number(found ? 1 : 0)
                            : jsonString(found ? QStringLiteral("true") : QStringLiteral("false"));
        }
        if (values->empty())
            return handled(c.onEmpty, c.emptyDefault, ora::kJsonValueEmpty, {});
        if (c.kind == u'J') {
            const JsonQueryText q = jsonQueryText(*values, c.wrapper);
            if (q.error)
                return handled(c.onError, c.errorDefault, q.error, {});
            return fitting(c, q.text);
        }
        const JsonScalar v = jsonScalar(*values, c.number);
        if (v.error)
            return handled(c.onError, c.errorDefault, v.error, {});
        if (v.text.isNull())
            return QStringLiteral("null");
        return v.isNumber ? v.text : fitting(c, v.text);
    }

    // A text's cell, or the column's error when the text is longer than the column takes.
    QString fitting(const TableColumn& c, const QString& text) const
    {
        const qsizetype length = c.maxBytes ? text.toUtf8().size() : text.size();
        if (c.maxLength > 0 && length > c.maxLength)
            return handled(c.onError, c.errorDefault, ora::kJsonOutputTooLarge, { QString::number(c.maxLength) });
        return jsonString(text);
    }

    // The cell an error or an empty result gives as its mode says: 'ERROR' raises it, 'DEFAULT' gives the default
    // value, 'EMPTY ...' an empty array or object, the others NULL.
    QString handled(const QString& mode, int defaultArgument, int code, const QStringList& args) const
    {
        if (mode == u"ERROR")
            raise(code, args);
        if (mode == u"DEFAULT")
            return jsonOf(m_argv[defaultArgument], false);
        const QString empty = emptyJson(mode);
        return empty.isNull() ? QStringLiteral("null") : jsonString(empty);
    }

    sqlite3_value** m_argv;
};

// KL_JSON_TABLE(document, plan, default values ...). A document that is not JSON gives no rows, or ORA-40441 under
// ERROR ON ERROR.
void jsonTable(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // The plan is read once per statement: SQLite keeps it with the constant argument.
        std::unique_ptr<TablePlan> parsed;
        const auto* plan = static_cast<const TablePlan*>(sqlite3_get_auxdata(ctx, 1));
        if (!plan) {
            parsed = parsedPlan(argv[1]);
            plan = parsed.get();
        }
        const std::optional<JsonValue> document = isNull(argv[0]) ? std::nullopt : parseJson(text(argv[0]));
        if (!document && !isNull(argv[0]) && plan->onError == u"ERROR")
            raise(ora::kJsonSyntaxError);
        std::vector<Row> rows;
        if (document)
            RowWriter(argv).rows(plan->rows, *document, Row(size_t(plan->width), QStringLiteral("null")), rows);
        QStringList texts;
        texts.reserve(qsizetype(rows.size()));
        for (const Row& row : rows)
            texts.append(u'[' + QStringList(row.begin(), row.end()).join(u',') + u']');
        const QByteArray utf8 = (u'[' + texts.join(u',') + u']').toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        if (parsed)
            sqlite3_set_auxdata(ctx, 1, parsed.release(), [](void* p) { delete static_cast<TablePlan*>(p); });
    });
}

} // namespace

void registerJsonTable(sqlite3* db)
{
    sqlite3_create_function_v2(
        db, "KL_JSON_TABLE", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, jsonTable, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
