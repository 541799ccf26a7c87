#include "platform/db/embedded/json/jsonvalue.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/translator.h"

#include <functional>

// The SQL/JSON functions and the IS JSON condition as calls of the engine's KL_JSON_* functions (jsonfunctions.cpp).

namespace platform::db::embedded {

namespace {

bool isJsonFunction(const QString& name)
{
    static const QSet<QString> names = { "IS JSON", "JSON_VALUE", "JSON_QUERY", "JSON_EXISTS", "JSON_OBJECT",
        "JSON_ARRAY", "JSON_OBJECTAGG", "JSON_ARRAYAGG", "FORMAT JSON" };
    return names.contains(name);
}

// A value whose text is JSON: a FORMAT JSON value, or one a JSON function writes.
bool givesJson(const Expr& e)
{
    static const QSet<QString> names
        = { "FORMAT JSON", "JSON_QUERY", "JSON_OBJECT", "JSON_ARRAY", "JSON_OBJECTAGG", "JSON_ARRAYAGG" };
    return e.kind == Expr::Kind::Function && e.parts.size() <= 1 && names.contains(e.text);
}

// The mode a clause ending in `on` (" ON ERROR", " ON EMPTY") gives: its first words, or empty without one.
QString clauseMode(const QStringList& clauses, const QString& on)
{
    for (const QString& clause : clauses) {
        if (clause.endsWith(on))
            return clause.chopped(on.size());
    }
    return {};
}

// What the ON ERROR clause asks: its first words, or `otherwise` without one.
QString errorMode(const Expr& e, const QString& otherwise)
{
    const QString mode = clauseMode(e.clauses, QStringLiteral(" ON ERROR"));
    return mode.isEmpty() ? otherwise : mode;
}

void refuseClauses(const QString& construct, const QStringList& clauses, const QStringList& allowed)
{
    for (const QString& clause : clauses) {
        if (!allowed.contains(clause))
            raiseUnimplemented(construct + u' ' + clause);
    }
}

void refuseClauses(const Expr& e, const QStringList& allowed)
{
    refuseClauses(e.text, e.clauses, allowed);
}

// The clauses of JSON_QUERY and of a FORMAT JSON column of JSON_TABLE.
const QStringList& queryClauses()
{
    static const QStringList clauses = { "NULL ON ERROR", "ERROR ON ERROR", "EMPTY ON ERROR", "EMPTY ARRAY ON ERROR",
        "EMPTY OBJECT ON ERROR", "WITH WRAPPER", "WITH ARRAY WRAPPER", "WITH UNCONDITIONAL WRAPPER",
        "WITH UNCONDITIONAL ARRAY WRAPPER", "WITH CONDITIONAL WRAPPER", "WITH CONDITIONAL ARRAY WRAPPER",
        "WITHOUT WRAPPER", "WITHOUT ARRAY WRAPPER" };
    return clauses;
}

// The wrapper a WRAPPER clause asks, as jsonQueryText takes it.
int wrapperOf(const QStringList& clauses)
{
    int wrapper = 0;
    for (const QString& clause : clauses) {
        if (clause.startsWith(QStringLiteral("WITH ")))
            wrapper = clause.contains(QStringLiteral(" CONDITIONAL")) ? 2 : 1;
    }
    return wrapper;
}

} // namespace

QString Translator::jsonType(const Expr& e) const
{
    if (e.kind != Expr::Kind::Function || e.parts.size() > 1 || !isJsonFunction(e.text))
        return {};
    if (e.text == u"IS JSON" || e.text == u"JSON_EXISTS")
        return {};
    if (e.text == u"JSON_VALUE" && !e.typeText.isEmpty())
        return e.typeText;
    return QStringLiteral("VARCHAR2(4000)");
}

std::optional<QString> Translator::jsonFunction(const Expr& e, const Scope& scope)
{
    const QString& name = e.text;
    if (e.parts.size() > 1 || !isJsonFunction(name))
        return std::nullopt;
    const auto arg = [&](size_t i) { return expr(*e.args.at(i), scope); };
    if (!e.typeText.isEmpty() && name != u"JSON_VALUE") {
        const OracleType returning = describeType(e.typeText);
        if (returning.dataType != u"VARCHAR2" && returning.dataType != u"CLOB")
            raiseUnimplemented(name + QStringLiteral(" RETURNING ") + e.typeText);
    }
    // The flags of the writing functions: NULLs left out or kept, then which values are JSON text.
    const auto flags = [&](bool absentByDefault, size_t firstValue, size_t step) {
        QString f = e.clauses.contains(QStringLiteral("ABSENT ON NULL")) ? QStringLiteral("A")
            : e.clauses.contains(QStringLiteral("NULL ON NULL"))         ? QStringLiteral("N")
            : absentByDefault                                            ? QStringLiteral("A")
                                                                         : QStringLiteral("N");
        for (size_t i = firstValue; i < e.args.size(); i += step)
            f += givesJson(*e.args[i]) ? u'j' : u'v';
        return quoteText(f);
    };
    const QStringList writing = { "ABSENT ON NULL", "NULL ON NULL", "STRICT", "PRETTY" };
    if (name == u"FORMAT JSON")
        return arg(0);
    if (name == u"IS JSON") {
        refuseClauses(e, { "STRICT", "LAX", "WITH UNIQUE KEYS", "WITHOUT UNIQUE KEYS" });
        const QString test = QStringLiteral("KL_IS_JSON(%1, %2)")
                                 .arg(arg(0), e.clauses.contains(QStringLiteral("WITH UNIQUE KEYS")) ? u"1" : u"0");
        return e.negated ? QStringLiteral("NOT ") + test : test;
    }
    if (name == u"JSON_VALUE") {
        refuseClauses(e, { "NULL ON ERROR", "ERROR ON ERROR", "DEFAULT ON ERROR", "NULL ON EMPTY" });
        QString returning;
        if (!e.typeText.isEmpty()) {
            const OracleType t = describeType(e.typeText);
            if (t.dataType != u"VARCHAR2" && t.dataType != u"NUMBER")
                raiseUnimplemented(QStringLiteral("JSON_VALUE RETURNING ") + e.typeText);
            returning = t.dataType;
        }
        if (e.args.size() < 2)
            raise(ora::kNotEnoughArguments);
        const QString mode = errorMode(e, QStringLiteral("NULL"));
        return QStringLiteral("KL_JSON_VALUE(%1, %2, %3, %4, %5)")
            .arg(arg(0), arg(1), quoteText(returning), quoteText(mode),
                mode == u"DEFAULT" ? arg(2) : QStringLiteral("NULL"));
    }
    if (name == u"JSON_QUERY") {
        refuseClauses(e, queryClauses() + QStringList { QStringLiteral("PRETTY") });
        const int wrapper = wrapperOf(e.clauses);
        return QStringLiteral("KL_JSON_QUERY(%1, %2, %3, %4)")
            .arg(arg(0), arg(1))
            .arg(wrapper)
            .arg(quoteText(errorMode(e, QStringLiteral("NULL"))));
    }
    if (name == u"JSON_EXISTS") {
        refuseClauses(e, { "FALSE ON ERROR", "TRUE ON ERROR", "ERROR ON ERROR" });
        return QStringLiteral("KL_JSON_EXISTS(%1, %2, %3)")
            .arg(arg(0), arg(1), quoteText(errorMode(e, QStringLiteral("FALSE"))));
    }
    if (name == u"JSON_OBJECT") {
        refuseClauses(e, writing);
        return QStringLiteral("KL_JSON_OBJECT(%1%2)")
            .arg(flags(false, 1, 2), e.args.empty() ? QString() : QStringLiteral(", ") + args(e, scope));
    }
    if (name == u"JSON_ARRAY") {
        refuseClauses(e, writing);
        return QStringLiteral("KL_JSON_ARRAY(%1%2)")
            .arg(flags(true, 0, 1), e.args.empty() ? QString() : QStringLiteral(", ") + args(e, scope));
    }
    if (e.args.empty())
        raise(ora::kNotEnoughArguments);
    if (name == u"JSON_ARRAYAGG") {
        refuseClauses(e, writing);
        return QStringLiteral("KL_JSON_ARRAYAGG(%1, %2%3)")
            .arg(arg(0), flags(true, 0, 1), orderKeys(e.withinGroup, scope));
    }
    // JSON_OBJECTAGG: SQLite's own aggregate keeps the members in the order of the rows; JSON text goes in as JSON.
    refuseClauses(e, writing);
    const QString value = givesJson(*e.args[1]) ? QStringLiteral("json(%1)").arg(arg(1)) : arg(1);
    const bool absent = e.clauses.contains(QStringLiteral("ABSENT ON NULL"));
    return QStringLiteral("json_group_object(%1, %2)%3")
        .arg(arg(0), value, absent ? QStringLiteral(" FILTER (WHERE (%1) IS NOT NULL)").arg(arg(1)) : QString());
}

QString Translator::jsonTableSource(const TableRef& ref, Scope& scope)
{
    const JsonTableClause& table = *ref.jsonTable;
    refuseClauses(QStringLiteral("JSON_TABLE"), table.clauses,
        { "NULL ON ERROR", "ERROR ON ERROR", "NULL ON EMPTY", "ERROR ON EMPTY", "LAX" });
    const QString tableOnError = clauseMode(table.clauses, QStringLiteral(" ON ERROR"));
    const QString tableOnEmpty = clauseMode(table.clauses, QStringLiteral(" ON EMPTY"));
    // The document, the plan, then the DEFAULT values.
    QStringList args = { expr(*table.passing, scope), QString() };
    std::vector<OutputColumn> columns;
    // A level of the plan jsontable.cpp reads, with the DEFAULT values added to the arguments.
    const std::function<QString(const JsonTableLevel&)> level = [&](const JsonTableLevel& rows) {
        QStringList specs;
        for (const JsonTableColumn& c : rows.columns) {
            const QString construct = QStringLiteral("JSON_TABLE column ") + c.name;
            const QString type = c.kind == u'O' ? QStringLiteral("NUMBER") : c.type;
            const OracleType described = describeType(type);
            const QString& dataType = described.dataType;
            if (dataType != u"VARCHAR2" && dataType != u"NUMBER" && dataType != u"CHAR" && dataType != u"CLOB")
                raiseUnimplemented(QStringLiteral("JSON_TABLE column of type ") + type);
            if (c.kind == u'E')
                refuseClauses(construct, c.clauses, { "TRUE ON ERROR", "FALSE ON ERROR", "ERROR ON ERROR" });
            else if (c.kind == u'J')
                refuseClauses(construct, c.clauses,
                    queryClauses()
                        + QStringList { "NULL ON EMPTY", "ERROR ON EMPTY", "EMPTY ON EMPTY", "EMPTY ARRAY ON EMPTY",
                            "EMPTY OBJECT ON EMPTY" });
            else if (c.kind == u'V')
                refuseClauses(construct, c.clauses,
                    { "NULL ON ERROR", "ERROR ON ERROR", "DEFAULT ON ERROR", "NULL ON EMPTY", "ERROR ON EMPTY",
                        "DEFAULT ON EMPTY" });
            // The column's own clause, else the table's; without an ON EMPTY clause the ON ERROR clause decides.
            const QString ownError = clauseMode(c.clauses, QStringLiteral(" ON ERROR"));
            const QString ownEmpty = clauseMode(c.clauses, QStringLiteral(" ON EMPTY"));
            const QString onError = !ownError.isEmpty() ? ownError : tableOnError;
            const QString onEmpty = !ownEmpty.isEmpty() ? ownEmpty
                : !ownError.isEmpty()                   ? ownError
                : !tableOnEmpty.isEmpty()               ? tableOnEmpty
                                                        : tableOnError;
            int errorDefault = -1;
            int emptyDefault = -1;
            size_t nextDefault = 0;
            for (const QString& clause : c.clauses) {
                if (!clause.startsWith(QStringLiteral("DEFAULT ")))
                    continue;
                (clause.endsWith(QStringLiteral(" ON ERROR")) ? errorDefault : emptyDefault) = int(args.size());
                args.append(expr(*c.defaults.at(nextDefault++), scope));
            }
            if (ownEmpty.isEmpty() && ownError == u"DEFAULT")
                emptyDefault = errorDefault;
            const int maxLength = dataType == u"CLOB" || dataType == u"NUMBER" ? 0 : std::max(described.charLength, 0);
            specs.append(QStringLiteral(
                R"({"i":%1,"k":"%2","p":%3,"n":%4,"m":%5,"b":%6,"e":"%7","ed":%8,"y":"%9","yd":%10,"w":%11})")
                             .arg(c.position)
                             .arg(c.kind)
                             .arg(jsonString(c.path))
                             .arg(dataType == u"NUMBER" ? 1 : 0)
                             .arg(maxLength)
                             .arg(described.charUsed == u"B" ? 1 : 0)
                             .arg(onError.isEmpty() ? QStringLiteral("NULL") : onError)
                             .arg(errorDefault)
                             .arg(onEmpty.isEmpty() ? QStringLiteral("NULL") : onEmpty)
                             .arg(emptyDefault)
                             .arg(c.kind == u'J' ? wrapperOf(c.clauses) : 0));
            if (size_t(c.position) >= columns.size())
                columns.resize(size_t(c.position) + 1);
            columns[size_t(c.position)] = OutputColumn { c.name, type };
        }
        QStringList nested;
        for (const JsonTableLevel& n : rows.nested)
            nested.append(level(n));
        return QStringLiteral(R"({"p":%1,"c":[%2],"n":[%3]})")
            .arg(jsonString(rows.path), specs.join(u','), nested.join(u','));
    };
    const QString plan = QStringLiteral(R"({"e":"%1","l":%2})")
                             .arg(tableOnError.isEmpty() ? QStringLiteral("NULL") : tableOnError, level(table.rows));
    args[1] = quoteText(plan);
    Source source;
    source.alias = ref.alias;
    const QString row
        = quoteName(ref.alias.isEmpty() ? QStringLiteral("KL$JSONROW%1").arg(scope.sources.size()) : ref.alias);
    for (size_t i = 0; i < columns.size(); ++i)
        source.columnSql.append(QStringLiteral("json_extract(%1.value, '$[%2]')").arg(row).arg(i));
    source.columns = std::move(columns);
    scope.sources.push_back(std::move(source));
    return QStringLiteral("json_each(KL_JSON_TABLE(%1), '$') AS %2").arg(args.join(QStringLiteral(", ")), row);
}

} // namespace platform::db::embedded
