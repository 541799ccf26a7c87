#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/translator.h"

#include <QHash>

namespace platform::db::embedded {

namespace {

bool isHypotheticalRank(const Expr& call)
{
    static const QStringList ranks = { "RANK", "DENSE_RANK", "PERCENT_RANK", "CUME_DIST" };
    return ranks.contains(call.text) && !call.withinGroup.empty();
}

bool isApproximatePercentile(const QString& name)
{
    return name == u"APPROX_MEDIAN" || name == u"APPROX_PERCENTILE";
}

bool isDateOrTime(const QString& type)
{
    return type.startsWith(u"DATE") || type.startsWith(u"TIMESTAMP");
}

} // namespace

bool isLibraryAggregate(const Expr& call)
{
    static const QStringList aggregates = { "MEDIAN", "PERCENTILE_CONT", "PERCENTILE_DISC", "STATS_MODE",
        "APPROX_COUNT_DISTINCT", "CHECKSUM", "APPROX_MEDIAN", "APPROX_PERCENTILE", "ANY_VALUE", "BIT_AND_AGG",
        "BIT_OR_AGG", "BIT_XOR_AGG", "COLLECT" };
    return call.kind == Expr::Kind::Function && !call.over && call.parts.size() <= 1
        && (aggregates.contains(call.text) || isMomentAggregate(call.text) || isHypotheticalRank(call));
}

QString libraryResultType(const Expr& call, const QString& firstArgumentType)
{
    const QString& name = call.text;
    // the value, or with 'ERROR_RATE' or 'CONFIDENCE' a number
    if (isApproximatePercentile(name))
        return isDateOrTime(firstArgumentType) && call.args.size() == 1 ? firstArgumentType : QStringLiteral("NUMBER");
    if (name == u"PERCENTILE_DISC" || name == u"STATS_MODE" || name == u"ANY_VALUE" || name == u"KL_MULTISET"
        || (name == u"SET" && call.parts.size() == 1))
        return firstArgumentType;
    if (name == u"CONVERT")
        return firstArgumentType.contains(u"CHAR") ? firstArgumentType : QStringLiteral("VARCHAR2(4000)");
    if (name == u"MEDIAN" || name == u"PERCENTILE_CONT")
        return isDateOrTime(firstArgumentType) ? firstArgumentType : QStringLiteral("NUMBER");
    if (name == u"FROM_TZ")
        return (firstArgumentType.startsWith(u"TIMESTAMP(") ? firstArgumentType.section(u' ', 0, 0)
                                                            : QStringLiteral("TIMESTAMP(6)"))
            + QStringLiteral(" WITH TIME ZONE");
    if (name == u"NANVL" && firstArgumentType.startsWith(u"BINARY_"))
        return firstArgumentType;
    static const QHash<QString, QString> fixed = { { "TO_BINARY_DOUBLE", "BINARY_DOUBLE" },
        { "TO_TIMESTAMP_TZ", "TIMESTAMP(6) WITH TIME ZONE" }, { "KL_AT_TIME_ZONE", "TIMESTAMP(6) WITH TIME ZONE" },
        { "SYS_EXTRACT_UTC", "TIMESTAMP(6)" }, { "NEW_TIME", "DATE" }, { "TZ_OFFSET", "VARCHAR2(7)" },
        { "NLSSORT", "RAW(2000)" }, { "NLS_CHARSET_NAME", "VARCHAR2(4000)" }, { "SCN_TO_TIMESTAMP", "TIMESTAMP(6)" },
        { "TO_BINARY_FLOAT", "BINARY_FLOAT" }, { "ROWIDTOCHAR", "VARCHAR2(18)" }, { "ROWIDTONCHAR", "NVARCHAR2(18)" },
        { "CHARTOROWID", "ROWID" }, { "DUMP", "VARCHAR2(4000)" }, { "STANDARD_HASH", "RAW(64)" },
        { "USERENV", "VARCHAR2(256)" }, { "NCHR", "NVARCHAR2(1)" } };
    if (const auto it = fixed.constFind(name); it != fixed.cend())
        return *it;
    static const QStringList numbers = { "APPROX_COUNT_DISTINCT", "CHECKSUM", "RANK", "DENSE_RANK", "PERCENT_RANK",
        "CUME_DIST", "REMAINDER", "WIDTH_BUCKET", "BIN_TO_NUM", "NANVL", "ORA_HASH", "NLS_CHARSET_ID",
        "NLS_CHARSET_DECL_LEN", "TIMESTAMP_TO_SCN", "BIT_AND_AGG", "BIT_OR_AGG", "BIT_XOR_AGG", "VALIDATE_CONVERSION",
        "GROUP_ID", "CARDINALITY" };
    return numbers.contains(name) || isMomentAggregate(name) ? QStringLiteral("NUMBER") : QString();
}

std::optional<QString> Translator::libraryFunction(const Expr& e, const Scope& scope)
{
    const QString& name = e.text;
    const size_t n = e.args.size();
    if (e.parts.size() > 1)
        return std::nullopt;
    if (name == u"MEDIAN" || name == u"PERCENTILE_CONT" || name == u"PERCENTILE_DISC") {
        const bool median = name == u"MEDIAN";
        if (n != 1 || (median ? !e.withinGroup.empty() : e.withinGroup.size() != 1))
            raise(ora::kInvalidNumberOfArguments);
        const OrderItem* key = median ? nullptr : &e.withinGroup.front();
        return QStringLiteral("KL_PERCENTILE(%1, %2, %3, %4)")
                   .arg(name == u"PERCENTILE_DISC" ? u"1" : u"0",
                       median ? QStringLiteral("0.5") : expr(*e.args[0], scope),
                       expr(median ? *e.args[0] : *key->expr, scope), key && key->descending ? u"1" : u"0")
            + partitionWindow(e, scope);
    }
    // The approximate percentiles answer exactly: a value of the group, as PERCENTILE_DISC; with DETERMINISTIC one
    // interpolated between the values rounded to integers, as PERCENTILE_CONT. So their error rate is 0, at a
    // confidence of 1.
    if (isApproximatePercentile(name)) {
        const bool median = name == u"APPROX_MEDIAN";
        if (n < 1 || n > 2 || (median ? !e.withinGroup.empty() : e.withinGroup.size() != 1))
            raise(ora::kInvalidNumberOfArguments);
        const Expr& value = median ? *e.args[0] : *e.withinGroup.front().expr;
        const bool deterministic = e.clauses.contains(u"DETERMINISTIC");
        if (deterministic && isDateOrTime(typeOf(value, scope)))
            raise(ora::kInconsistentDatatypes, { QStringLiteral("NUMBER"), typeOf(value, scope) });
        const QString sorted = deterministic ? QStringLiteral("ROUND(%1)").arg(expr(value, scope)) : expr(value, scope);
        if (n == 2) {
            const QString accuracy = e.args[1]->kind == Expr::Kind::String ? e.args[1]->text.toUpper() : QString();
            if (accuracy != u"ERROR_RATE" && accuracy != u"CONFIDENCE")
                raise(ora::kIllegalArgumentForFunction);
            return QStringLiteral("(CASE WHEN COUNT(%1) > 0 THEN %2 END)")
                       .arg(sorted, accuracy == u"ERROR_RATE" ? u"0" : u"1")
                + (e.over ? overClause(*e.over, scope) : QString());
        }
        const bool descending = !median && e.withinGroup.front().descending;
        return QStringLiteral("KL_PERCENTILE(%1, %2, %3, %4)")
                   .arg(deterministic ? u"0" : u"1", median ? QStringLiteral("0.5") : expr(*e.args[0], scope), sorted,
                       descending ? u"1" : u"0")
            + partitionWindow(e, scope);
    }
    if (isHypotheticalRank(e)) {
        if (n != e.withinGroup.size())
            raise(ora::kInvalidNumberOfArguments);
        if (e.over)
            raise(ora::kWindowFunctionsNotAllowedHere);
        return QStringLiteral("KL_HYPOTHETICAL(%1, %2%3)")
            .arg(quoteText(name), args(e, scope), orderKeys(e.withinGroup, scope));
    }
    // CHECKSUM([DISTINCT] value): the sum of the values' hashes, so that the order of the rows does not count;
    // NULLs are left out, as by every aggregate.
    if (name == u"CHECKSUM") {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        const QString value = expr(*e.args[0], scope);
        return QStringLiteral("(SUM(%1CASE WHEN (%2) IS NOT NULL THEN ORA_HASH(%2) END)%3 % 4294967296)")
            .arg(e.distinct ? QStringLiteral("DISTINCT ") : QString(), value,
                e.over ? overClause(*e.over, scope) : QString());
    }
    if (name == u"APPROX_COUNT_DISTINCT" && n == 1)
        return QStringLiteral("COUNT(DISTINCT %1)").arg(expr(*e.args[0], scope))
            + (e.over ? overClause(*e.over, scope) : QString());
    // LNNVL(condition): true where the condition is false or unknown.
    if (name == u"LNNVL") {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("((%1) IS NOT 1)").arg(expr(*e.args[0], scope));
    }
    // Functions of the national character set and of a named sort, which the engine's one character set serves.
    static const QHash<QString, QString> sameAs
        = { { "NCHR", "CHR" }, { "NLS_UPPER", "KL_UPPER" }, { "NLS_LOWER", "KL_LOWER" }, { "NLS_INITCAP", "INITCAP" },
              { "RAWTONHEX", "RAWTOHEX" }, { "ROWIDTONCHAR", "ROWIDTOCHAR" } };
    if (const auto same = sameAs.constFind(name); same != sameAs.cend() && n >= 1) {
        if (n > (name.startsWith(u"NLS_") ? 2U : 1U))
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("%1(%2)").arg(*same, expr(*e.args[0], scope));
    }
    if (name == u"USERENV") {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("SYS_CONTEXT('USERENV', %1)").arg(expr(*e.args[0], scope));
    }
    if (name == u"ANY_VALUE") {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("MIN(%1)").arg(expr(*e.args[0], scope))
            + (e.over ? overClause(*e.over, scope) : QString());
    }
    // The engine keeps one character set, which serves both TRANSLATE ... USING CHAR_CS and NCHAR_CS.
    if (name == u"TRANSLATE" && !e.typeText.isEmpty()) {
        if (n != 1 || (e.typeText != u"CHAR_CS" && e.typeText != u"NCHAR_CS"))
            raise(n != 1 ? ora::kInvalidNumberOfArguments : ora::kMissingKeyword);
        return expr(*e.args[0], scope);
    }
    if (name == u"VALIDATE_CONVERSION") {
        if (n < 1 || n > 3)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("KL_VALIDATE_CONVERSION(%1, %2)").arg(quoteText(e.typeText), args(e, scope));
    }
    // The nested table an argument must be (ORA-00932 otherwise), as SQL; a bind's stored form names its type.
    const auto collection = [&](size_t i) {
        const QString sql = expr(*e.args[i], scope);
        QString type = typeOf(*e.args[i], scope);
        if (type.isEmpty())
            type = storedTypeOf(*e.args[i], sql);
        const std::optional<UserType> user = findUserType(m_catalog.db(), type);
        if (!user || !user->collection)
            raise(ora::kInconsistentDatatypes, { QStringLiteral("UDT"), type.isEmpty() ? QStringLiteral("-") : type });
        return sql;
    };
    const auto condition = [&](const QString& sql) { return e.negated ? QStringLiteral("(NOT %1)").arg(sql) : sql; };
    // CARDINALITY(nested table): its count of elements, NULL for an empty collection as for a NULL one.
    if (name == u"CARDINALITY") {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("NULLIF(json_array_length(%1, '$.v'), 0)").arg(collection(0));
    }
    if (name == u"SET" && e.parts.size() == 1) {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("KL_SET(%1)").arg(collection(0));
    }
    if (name == u"KL_MULTISET")
        return QStringLiteral("KL_MULTISET(%1, %2, %3, %4)")
            .arg(quoteText(e.typeText), e.distinct ? u"1" : u"0", collection(0), collection(1));
    if (name == u"KL_MEMBER_OF")
        return condition(QStringLiteral("KL_MEMBER_OF(%1, %2)").arg(expr(*e.args[0], scope), collection(1)));
    if (name == u"KL_SUBMULTISET")
        return condition(QStringLiteral("KL_SUBMULTISET(%1, %2)").arg(collection(0), collection(1)));
    if (name == u"KL_IS_A_SET")
        return condition(QStringLiteral("KL_IS_A_SET(%1)").arg(collection(0)));
    if (name == u"KL_IS_EMPTY")
        return condition(QStringLiteral("(json_array_length(%1, '$.v') = 0)").arg(collection(0)));
    // COLLECT makes a collection of the type a CAST around it names (collect()), and of none alone.
    if (name == u"COLLECT")
        raise(ora::kInconsistentDatatypes, { QStringLiteral("UDT"), QStringLiteral("-") });
    if (name == u"CONCAT") {
        if (n != 2)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("KL_CONCAT(%1)").arg(args(e, scope));
    }
    // DUMP shows a fixed-length text (a literal too) with the type code of CHAR and a binary floating number in its
    // own form, which their stored values cannot tell.
    if (name == u"DUMP" && n >= 1) {
        const QString type = typeOf(*e.args[0], scope);
        if (type.startsWith(u"CHAR("))
            return QStringLiteral("KL_DUMP_CHAR(%1)").arg(args(e, scope));
        if (type == u"BINARY_DOUBLE" || type == u"BINARY_FLOAT")
            return QStringLiteral("KL_DUMP_%1(%2)").arg(type, args(e, scope));
    }
    return std::nullopt;
}

QString Translator::collect(const Expr& call, const UserType& type, const Scope& scope)
{
    if (call.args.size() != 1)
        raise(ora::kInvalidNumberOfArguments);
    const QString value = expr(*call.args[0], scope);
    const QString element
        = isUserTypeDeclaration(typeOf(*call.args[0], scope)) ? QStringLiteral("json(%1)").arg(value) : value;
    return QStringLiteral("json_object('t', %1, 'v', json_group_array(%2%3))")
        .arg(quoteText(type.qualifiedName()), call.distinct ? QStringLiteral("DISTINCT ") : QString(), element);
}

} // namespace platform::db::embedded
