#include "platform/db/embedded/sql/translator.h"

#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/enginefunctions.h"
#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/functions/momentorder.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/grouping/groupingcheck.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/embedded/sql/intervaltranslation.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/number/decimal.h"
#include "platform/db/embedded/sql/objectreference.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/exactnumber.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <functional>
#include <set>

namespace platform::db::embedded {

namespace {

// The digits a double holds exactly in every case.
constexpr int kExactDoubleDigits = 15;

// The significant digits of a number literal: its digits before any exponent, without leading or trailing zeros.
int significantDigits(const QString& literal)
{
    const std::optional<platform::db::DecimalDigits> number = platform::db::parseDecimalDigits(literal);
    return number ? int(number->digits.size()) : 0;
}

// A value that DISTINCT or GROUP BY compares: an object by its type's MAP or ORDER method, when it has one, a
// timestamp with a time zone by its moment, an interval by its length.
QString comparedByMethod(sqlite3* db, const QString& sql, const QString& type)
{
    if (comparesByMoment(type))
        return inMomentOrder(sql);
    if (isIntervalType(type))
        return intervalOrdered(sql);
    const std::optional<UserType> object = findUserType(db, type);
    if (!object || object->collection || !comparisonMethod(db, type))
        return sql;
    return QStringLiteral("(%1) COLLATE KL_OBJECT_ORDER").arg(sql);
}

// The one table whose rows a query shows one for one, looking through inline views that only pass their rows on
// (SELECT * FROM (query) WHERE ...), as a result's row limit wraps its statement; null when there is none.
const TableRef* rowForRowTable(const Select& s)
{
    if (!s.rest.empty() || !s.first.core || !s.with.empty())
        return nullptr;
    const SelectCore& core = *s.first.core;
    if (core.from.size() != 1 || core.distinct || !core.groupBy.empty())
        return nullptr;
    const TableRef& from = core.from[0];
    if (!from.subquery)
        return &from;
    const bool allColumns = core.items.size() == 1 && core.items[0].expr->kind == Expr::Kind::Star;
    return allColumns ? rowForRowTable(*from.subquery) : nullptr;
}

// The operators of a run of "*" and "/", outermost first (the parser nests them to the left), and its first operand.
const Expr* productRun(const Expr& e, std::vector<const Expr*>& run)
{
    const Expr* first = &e;
    while (first->kind == Expr::Kind::Binary && (first->text == u"*" || first->text == u"/")) {
        run.push_back(first);
        first = first->args[0].get();
    }
    return first;
}

QString baseType(const QString& type)
{
    const qsizetype paren = type.indexOf(u'(');
    return paren < 0 ? type : type.left(paren);
}

bool isBlankPadded(const QString& type)
{
    const QString base = baseType(type);
    return base == u"CHAR" || base == u"NCHAR";
}

// An operand no index serves: SQLite would otherwise build an automatic index of a column by its binary order and
// use it for a comparison that ignores trailing blanks.
QString unindexed(const QString& sql)
{
    return QStringLiteral("+(%1)").arg(sql);
}

QString withoutTrailingBlanks(const QString& sql)
{
    return unindexed(sql) + QStringLiteral(" COLLATE RTRIM");
}

// The type of a value that NVL, DECODE and their kind give from one of the type: without its size, a fixed-length
// text a varying one.
QString looseType(const QString& type)
{
    const QString base = baseType(type);
    return base == u"CHAR" ? QStringLiteral("VARCHAR2") : base == u"NCHAR" ? QStringLiteral("NVARCHAR2") : base;
}

// A function SQLite or the engine runs under the name: a stored function of the same name is not looked for. The
// names are read once from a connection the engine has registered its functions on.
bool isBuiltInFunction(sqlite3* db, const QString& name)
{
    static QMutex mutex;
    static QSet<QString> names;
    const QMutexLocker lock(&mutex);
    if (names.isEmpty()) {
        QSet<QString> found;
        try {
            Statement s(db, QStringLiteral("SELECT DISTINCT UPPER(name) FROM pragma_function_list"));
            while (s.step())
                found.insert(s.text(0));
        } catch (const SqliteError&) {
            return false;
        }
        if (!found.contains(QStringLiteral("KL_PLSQL_FN")))
            return found.contains(name);
        names = found;
    }
    return names.contains(name);
}

// Functions whose Oracle behaviour differs from a SQLite built-in of the same name run as our own function.
const QHash<QString, QString>& renamedFunctions()
{
    static const QHash<QString, QString> names = {
        { "SUBSTR", "KL_SUBSTR" },
        { "INSTR", "KL_INSTR" },
        { "LENGTH", "KL_LENGTH" },
        { "REPLACE", "KL_REPLACE" },
        { "LTRIM", "KL_LTRIM" },
        { "RTRIM", "KL_RTRIM" },
        { "UPPER", "KL_UPPER" },
        { "LOWER", "KL_LOWER" },
        { "ABS", "KL_ABS" },
        { "CHAR", "CHR" },
        { "SYS_OP_GUID", "SYS_GUID" },
    };
    return names;
}

// The first node of an expression tree (depth first, left to right) that passes the test. Operator chains make trees
// as deep as they are long, so the tree is walked with a stack of its own.
template <typename Test> const Expr* findNode(const Expr& root, Test test)
{
    std::vector<const Expr*> pending { &root };
    while (!pending.empty()) {
        const Expr* e = pending.back();
        pending.pop_back();
        if (test(*e))
            return e;
        for (auto a = e->args.rbegin(); a != e->args.rend(); ++a)
            pending.push_back(a->get());
    }
    return nullptr;
}

// Every node of an expression tree that passes the test, left to right.
template <typename Test> void collectNodes(const Expr& root, Test test, std::vector<const Expr*>& out)
{
    findNode(root, [&](const Expr& e) {
        if (test(e))
            out.push_back(&e);
        return false;
    });
}

// The operands of a run of left-associative operators of one group ("a || b || c" gives a, b, c); ops, when
// given, receives the operator before each operand after the first.
std::vector<const Expr*> chain(const Expr& e, const QStringList& operators, QStringList* ops = nullptr)
{
    std::vector<const Expr*> operands;
    const Expr* node = &e;
    while (node->kind == Expr::Kind::Binary && operators.contains(node->text)) {
        operands.push_back(node->args[1].get());
        if (ops)
            ops->append(node->text);
        node = node->args[0].get();
    }
    operands.push_back(node);
    std::reverse(operands.begin(), operands.end());
    if (ops)
        std::reverse(ops->begin(), ops->end());
    return operands;
}

// Terms combined in groups of at most groupSize, and the groups again, so that neither SQLite's expression depth nor
// its parser stack grows with the number of terms.
QString grouped(QStringList terms, qsizetype groupSize, const std::function<QString(const QStringList&)>& combine)
{
    do {
        QStringList next;
        for (qsizetype i = 0; i < terms.size(); i += groupSize)
            next.append(combine(terms.mid(i, groupSize)));
        terms = std::move(next);
    } while (terms.size() > 1);
    return terms.front();
}

// SQLite takes at most 127 arguments in a call.
constexpr qsizetype kConcatGroup = 100;
// Operands of AND, OR and "+" joined in one parenthesised run.
constexpr qsizetype kOperatorGroup = 64;
// Runs of "+" and "-" up to this length are translated operator by operator.
constexpr size_t kShortRun = 8;
// Whole literals of up to 15 digits add as SQLite adds them, which a sum of 64 bits cannot overflow.
constexpr int kWholeLiteralDigits = 15;

// A number literal as SQL: as written when SQLite reads it exactly (a whole number of 64 bits) or as the double that
// stands for it (at most 15 digits), else as the bytes of the exact stored form.
QString numberLiteral(const QString& text)
{
    if (const std::optional<double> binary = binaryLiteral(text)) {
        if (std::isinf(*binary))
            return *binary < 0 ? QStringLiteral("-9e999") : QStringLiteral("9e999");
        return QString::number(*binary, 'e', 16);
    }
    const std::optional<Decimal> d = Decimal::parse(text);
    if (!d || d->toInteger() || d->significantDigits() <= 15)
        return text;
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(d->oracleBytes().toHex().toUpper()));
}

// The type of an arithmetic operation on a BINARY_DOUBLE or BINARY_FLOAT operand, which is IEEE arithmetic; empty
// for one on numbers.
QString ieeeType(const QString& left, const QString& right)
{
    if (left.startsWith(u"BINARY_DOUBLE") || right.startsWith(u"BINARY_DOUBLE"))
        return QStringLiteral("BINARY_DOUBLE");
    if (left.startsWith(u"BINARY_FLOAT") || right.startsWith(u"BINARY_FLOAT"))
        return QStringLiteral("BINARY_FLOAT");
    return {};
}

// Conditions that must all hold, joined by AND.
QString allOf(const QStringList& conditions)
{
    return grouped(conditions, kOperatorGroup,
        [](const QStringList& group) { return u'(' + group.join(QStringLiteral(" AND ")) + u')'; });
}

// The top-level AND conjuncts of a condition.
void conjuncts(const Expr* e, std::vector<const Expr*>& out)
{
    if (e)
        out = chain(*e, { QStringLiteral("AND") });
}

// The first column marked "(+)" in an expression, or null.
const Expr* outerJoinColumn(const Expr& e)
{
    return findNode(e, [](const Expr& n) { return n.kind == Expr::Kind::Column && n.outerJoin; });
}

// The spatial operators and the functions of the spatial packages: the engine keeps spatial values but does not
// compute with them (ORA-03001).
void refuseSpatialCall(QStringList name)
{
    static const QSet<QString> operators
        = { "SDO_RELATE", "SDO_FILTER", "SDO_NN", "SDO_NN_DISTANCE", "SDO_WITHIN_DISTANCE", "SDO_ANYINTERACT",
              "SDO_CONTAINS", "SDO_COVEREDBY", "SDO_COVERS", "SDO_EQUAL", "SDO_INSIDE", "SDO_ON",
              "SDO_OVERLAPBDYDISJOINT", "SDO_OVERLAPBDYINTERSECT", "SDO_OVERLAPS", "SDO_TOUCH", "SDO_JOIN" };
    static const QSet<QString> packages = { "SDO_GEOM", "SDO_UTIL", "SDO_CS", "SDO_LRS", "SDO_MIGRATE", "SDO_TUNE",
        "SDO_SAM", "SDO_AGGR_UNION", "SDO_AGGR_MBR", "SDO_AGGR_CENTROID", "SDO_AGGR_CONVEXHULL" };
    if (name.size() > 1 && name.front() == u"MDSYS")
        name.removeFirst();
    if ((name.size() == 1 && (operators.contains(name[0]) || packages.contains(name[0])))
        || (name.size() == 2 && packages.contains(name[0])))
        raiseUnimplemented(QStringLiteral("spatial operator ") + name.join(u'.'));
}

bool hasAggregate(const Expr& e)
{
    return findNode(e, isAggregateCall) != nullptr;
}

bool joinsByUsing(const SelectCore& c)
{
    for (const TableRef& ref : c.from) {
        if (!ref.usingColumns.isEmpty() || ref.natural)
            return true;
    }
    return false;
}

bool isRowNum(const Expr& e)
{
    return e.kind == Expr::Kind::Column && e.parts.size() == 1 && e.parts[0] == u"ROWNUM";
}

bool mentionsRowNum(const Expr& e);

// A condition on ROWNUM alone: ROWNUM compared with a value (either side), or ROWNUM BETWEEN two values.
bool isRowNumCondition(const Expr& e)
{
    static const QStringList comparisons = { "<", "<=", "=", ">", ">=", "<>", "!=", "^=" };
    if (e.kind == Expr::Kind::Binary && e.args.size() == 2 && comparisons.contains(e.text))
        return isRowNum(*e.args[0]) != isRowNum(*e.args[1]) && !mentionsRowNum(*e.args[isRowNum(*e.args[0]) ? 1 : 0]);
    return e.kind == Expr::Kind::Between && !e.negated && isRowNum(*e.args[0]) && !mentionsRowNum(*e.args[1])
        && !mentionsRowNum(*e.args[2]);
}

// Whether an expression reads ROWNUM of its own query block (subqueries number their own rows).
bool mentionsRowNum(const Expr& e)
{
    return findNode(e, isRowNum) != nullptr;
}

constexpr int kMaxVarcharBytes = 4000;
constexpr int kNumberTextBytes = 40; // TO_CHAR's widest text of a NUMBER

// The most bytes a value of the type takes as text: a character type its length, a number the widest number text;
// none for the others (a date's text depends on the session's format).
std::optional<int> typeTextLength(const QString& type)
{
    const QString base = baseType(type);
    if (base == u"NUMBER")
        return kNumberTextBytes;
    if (base != u"VARCHAR2" && base != u"VARCHAR" && base != u"CHAR" && base != u"NVARCHAR2" && base != u"NCHAR")
        return std::nullopt;
    const qsizetype open = type.indexOf(u'(');
    if (open < 0)
        return std::nullopt;
    qsizetype end = open + 1;
    while (end < type.size() && type.at(end).isDigit())
        ++end;
    bool ok = false;
    const int length = type.mid(open + 1, end - open - 1).toInt(&ok);
    return ok ? std::optional<int>(length) : std::nullopt;
}

constexpr int kMaxCharBytes = 2000;

// A value as a TIMESTAMP type keeps it: its fraction rounded to the type's digits.
// A date or timestamp without a zone met with one with a zone is read in the session's zone: the zoned side goes
// to the session's wall clock and becomes a timestamp without a zone, which leaves the other side as it is (an index
// on it still serves).
void readInSessionZone(QString& left, QString& leftType, QString& right, QString& rightType)
{
    if (!isDateType(leftType) || !isDateType(rightType) || comparesByMoment(leftType) == comparesByMoment(rightType))
        return;
    const bool leftZoned = comparesByMoment(leftType);
    QString& zoned = leftZoned ? left : right;
    zoned = QStringLiteral("KL_SESSION_WALL_CLOCK(%1)").arg(zoned);
    (leftZoned ? leftType : rightType) = QStringLiteral("TIMESTAMP(9)");
}

QString timestampFit(const QString& value, const OracleType& type)
{
    // a value with a zone is seen on the session's wall clock as a TIMESTAMP WITH LOCAL TIME ZONE
    return QStringLiteral("KL_FIT_TIMESTAMP(%1, %2, %3)")
        .arg(isLocalTimeZoneType(type.dataType) ? QStringLiteral("KL_SESSION_WALL_CLOCK(%1)").arg(value) : value)
        .arg(type.scale.value_or(0))
        .arg(type.dataType.endsWith(u" WITH TIME ZONE") && !type.dataType.contains(u"LOCAL") ? 1 : 0);
}

// A size of a type as an SQL argument: NULL where the type has none.
QString orNull(const std::optional<int>& v)
{
    return v ? QString::number(*v) : QStringLiteral("NULL");
}

// A value as a NUMBER(p,s) keeps it: rounded to the scale, ORA-01438 when it needs more digits than the precision
// allows; `column` names the column it goes into, or is NULL.
QString numberFit(const QString& value, const OracleType& type, const QString& column)
{
    return QStringLiteral("KL_FIT_NUMBER(%1, %2, %3, %4)")
        .arg(value, orNull(type.precision), orNull(type.scale), column);
}

// The type of values that are texts of the given longest length: CHAR when all are CHAR, else VARCHAR2.
QString textOfLength(int length, bool fixed)
{
    return QStringLiteral("%1(%2)")
        .arg(fixed && length <= kMaxCharBytes ? u"CHAR" : u"VARCHAR2")
        .arg(std::clamp(length, 1, kMaxVarcharBytes));
}

// The type of a column that two queries of a compound query fill: CHAR and VARCHAR2 texts as long as the longer, CHAR
// only when both are; intervals of a kind at the wider precisions; any other type as the first query gives it.
// Whether two columns of a compound query hold values of different kinds: numbers, texts, dates and timestamps.
bool differentKinds(const QString& first, const QString& other)
{
    const auto kind = [](const QString& type) {
        return isNumberType(type) ? 1 : isCharacterType(type) ? 2 : isDateType(type) ? 3 : 0;
    };
    return kind(first) && kind(other) && kind(first) != kind(other);
}

QString unitedType(const QString& first, const QString& other)
{
    if (const QString interval = unitedIntervalType(first, other); !interval.isEmpty())
        return interval;
    const QString a = baseType(first);
    const QString b = baseType(other);
    const auto text = [](const QString& base) { return base == u"CHAR" || base == u"VARCHAR2"; };
    const std::optional<int> firstLength = typeTextLength(first);
    const std::optional<int> otherLength = typeTextLength(other);
    if (!text(a) || !text(b) || !firstLength || !otherLength)
        return first;
    return textOfLength(std::max(*firstLength, *otherLength), a == u"CHAR" && b == u"CHAR");
}

// The position (from 1) of the output column an ORDER BY item names by its position or name; 0 when it names none.
qsizetype outputPosition(const Expr& item, const std::vector<OutputColumn>& columns)
{
    if (item.kind == Expr::Kind::Number)
        return item.text.toLongLong();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (item.kind == Expr::Kind::Column && item.parts.size() == 1 && columns[i].name == item.parts[0])
            return qsizetype(i) + 1;
    }
    return 0;
}

// A query of a compound query with its intervals written at the precisions of the compound's columns, so that
// one length is one text in every query and UNION, INTERSECT and MINUS match it. A query that names two of its
// columns alike is left as it is.
QString fittedTerm(
    const QString& sql, const std::vector<OutputColumn>& columns, const std::vector<OutputColumn>& united)
{
    QStringList items;
    QSet<QString> names;
    bool fitted = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString name = quoteName(columns[i].name);
        if (names.contains(name))
            return sql;
        names.insert(name);
        const bool refit
            = !unitedIntervalType(columns[i].type, united[i].type).isEmpty() && columns[i].type != united[i].type;
        items.append(refit ? intervalFit(name, united[i].type) + QStringLiteral(" AS ") + name : name);
        fitted = fitted || refit;
    }
    return fitted ? QStringLiteral("SELECT %1 FROM (%2)").arg(items.join(u", "), sql) : sql;
}

} // namespace

QString Translator::heading(const QString& source)
{
    QString result;
    bool inString = false;
    for (QChar c : source) {
        if (c == u'\'')
            inString = !inString;
        if (!inString && c.isSpace())
            continue;
        result += c;
    }
    return result.toUpper();
}

QString Translator::bind(const QString& name)
{
    qsizetype index = m_binds.indexOf(name);
    if (index < 0) {
        m_binds.append(name);
        index = m_binds.size() - 1;
    }
    return QStringLiteral("?%1").arg(index + 1);
}

QString Translator::expression(const Expr& e, const std::vector<OutputColumn>& columns)
{
    Scope scope;
    Source source;
    source.columns = columns;
    scope.sources.push_back(std::move(source));
    const QString sql = expr(e, scope);
    if (!m_binds.isEmpty())
        raise(ora::kBindVariablesNotAllowedForDdl);
    return sql;
}

Translation Translator::translate(const Select& s)
{
    Translation t;
    t.sql = select(s, nullptr, &t.columns);
    t.bindNames = m_binds;
    t.referenced = m_referenced;
    t.forUpdate = s.forUpdate;
    t.noWait = s.noWait;
    if (s.wait && s.wait->kind == Expr::Kind::Number)
        t.waitSeconds = int(s.wait->text.toDouble());
    if (const TableRef* source = rowForRowTable(s)) {
        try {
            const ObjectRef object = m_catalog.resolve(source->name, m_who, QStringLiteral("SELECT"));
            if (object.type == u"TABLE")
                t.target = object;
        } catch (const DatabaseError&) {
        }
    }
    return t;
}

QString Translator::select(const Select& s, const Scope* parent, std::vector<OutputColumn>* out)
{
    ++m_queryDepth;
    const auto leave = qScopeGuard([this] { --m_queryDepth; });
    std::vector<OutputColumn> columns;
    if (!out)
        out = &columns;
    Scope scope;
    scope.parent = parent;
    QString sql;
    if (!s.with.empty()) {
        QStringList parts;
        for (const CommonTable& cte : s.with) {
            if (cte.search || cte.cycle || guardedRecursion(cte)) {
                parts.append(searchedRecursion(cte, scope));
                continue;
            }
            std::vector<OutputColumn> cols;
            // A query with a column list may read itself (recursive WITH): its name is known inside its body.
            std::vector<OutputColumn> declared;
            for (const QString& c : cte.columns)
                declared.push_back({ c, {} });
            if (!declared.empty())
                scope.ctes.emplace_back(cte.name, declared);
            QString body = select(*cte.query, &scope, &cols);
            if (!declared.empty())
                scope.ctes.pop_back();
            for (int i = 0; i < cte.columns.size() && i < int(cols.size()); ++i)
                cols[size_t(i)].name = cte.columns[i];
            QString head = quoteName(cte.name);
            if (!cte.columns.isEmpty()) {
                QStringList names;
                for (const QString& c : cte.columns)
                    names.append(quoteName(c));
                head += u'(' + names.join(u", ") + u')';
            }
            parts.append(head + QStringLiteral(" AS (") + body + u')');
            scope.ctes.emplace_back(cte.name, cols);
        }
        const bool listed
            = std::any_of(s.with.begin(), s.with.end(), [](const CommonTable& c) { return !c.columns.isEmpty(); });
        sql = (listed ? QStringLiteral("WITH RECURSIVE ") : QStringLiteral("WITH ")) + parts.join(u", ") + u' ';
    }
    QString limit;
    if (s.fetchFirst)
        limit = expr(*s.fetchFirst, scope);
    const bool single = s.rest.empty();
    if (single) {
        QString rownumLimit;
        PendingOrder order { &s.orderBy, false, s.orderSiblings };
        sql += s.first.core ? core(*s.first.core, scope, out, QString(), &order) : term(s.first, scope, out, QString());
        // A ROWNUM limit found in the block becomes the statement's LIMIT.
        if (sql.endsWith(u'\x1f')) {
            const qsizetype mark = sql.lastIndexOf(u'\x1e');
            rownumLimit = sql.mid(mark + 1, sql.size() - mark - 2);
            sql.truncate(mark);
        }
        if (!s.orderBy.empty() && !order.applied)
            sql += QStringLiteral(" ORDER BY ") + orderList(s.orderBy, scope);
        if (!rownumLimit.isEmpty())
            limit = limit.isEmpty() ? rownumLimit : QStringLiteral("MIN(%1, %2)").arg(limit, rownumLimit);
    } else {
        std::vector<QString> terms;
        std::vector<std::vector<OutputColumn>> termColumns;
        for (size_t i = 0; i <= s.rest.size(); ++i) {
            Scope termScope;
            termScope.parent = parent;
            termScope.ctes = scope.ctes;
            std::vector<OutputColumn>& cols = termColumns.emplace_back();
            terms.push_back(term(i == 0 ? s.first : s.rest[i - 1].second, termScope, &cols, QStringLiteral("wrap")));
            if (cols.size() != termColumns.front().size())
                raise(ora::kWrongNumberOfResultColumns);
        }
        *out = termColumns.front();
        for (const std::vector<OutputColumn>& cols : termColumns) {
            for (size_t i = 0; i < cols.size(); ++i) {
                if (mixesIntervalWithOtherType((*out)[i].type, cols[i].type)
                    || differentKinds((*out)[i].type, cols[i].type))
                    raise(ora::kExpressionOfOtherDatatype);
                (*out)[i].type = unitedType((*out)[i].type, cols[i].type);
            }
        }
        for (size_t i = 0; i < terms.size(); ++i)
            sql += (i == 0 ? QString() : u' ' + s.rest[i - 1].first + u' ')
                + fittedTerm(terms[i], termColumns[i], *out);
        if (!s.orderBy.empty()) {
            Scope empty;
            empty.parent = parent;
            sql += QStringLiteral(" ORDER BY ") + compoundOrderList(s.orderBy, empty, *out);
        }
    }
    if (s.fetchPercent)
        limit = QStringLiteral("(SELECT CAST(COUNT(*) * (%1) / 100.0 + 0.999999999 AS INTEGER) FROM (%2))")
                    .arg(limit, sql);
    if (s.withTies && !s.orderBy.empty()) {
        // WITH TIES: the rows ranked within the limit by the ORDER BY keys, which name select items.
        QStringList keys;
        for (const OrderItem& item : s.orderBy) {
            const qsizetype position = outputPosition(*item.expr, *out);
            if (position < 1 || position > qsizetype(out->size()))
                raise(ora::kInvalidIdentifier,
                    { heading(m_source.mid(item.expr->srcStart, item.expr->srcEnd - item.expr->srcStart)) });
            const OutputColumn& column = (*out)[size_t(position - 1)];
            const QString key = quoteName(column.name);
            keys.append(orderedBy(item, isIntervalType(column.type) ? intervalOrdered(key) : key));
        }
        QStringList names;
        for (const OutputColumn& c : *out)
            names.append(quoteName(c.name));
        const QString skip = s.offset ? u'(' + expr(*s.offset, scope) + u')' : QStringLiteral("0");
        return QStringLiteral("SELECT %1 FROM (SELECT *, RANK() OVER (ORDER BY %2) AS \"KL$RANK\", ROW_NUMBER() OVER "
                              "(ORDER BY %2) AS \"KL$ROW\" FROM (%3)) WHERE \"KL$ROW\" > %4 AND \"KL$RANK\" <= %4 + "
                              "(%5) ORDER BY \"KL$ROW\"")
            .arg(names.join(u", "), keys.join(u", "), sql, skip, limit);
    }
    if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    if (s.offset)
        sql += (limit.isEmpty() ? QStringLiteral(" LIMIT -1") : QString()) + QStringLiteral(" OFFSET ")
            + expr(*s.offset, scope);
    return sql;
}

QString Translator::term(const QueryTerm& t, Scope& scope, std::vector<OutputColumn>* out, const QString& limit)
{
    if (t.nested) {
        const QString inner = select(*t.nested, scope.parent, out);
        return limit.isEmpty() ? inner : QStringLiteral("SELECT * FROM (") + inner + u')';
    }
    return core(*t.core, scope, out, limit);
}

QString Translator::orderList(const std::vector<OrderItem>& items, const Scope& scope)
{
    QStringList parts;
    for (const OrderItem& item : items) {
        QString text = expr(*item.expr, scope);
        if (const QString type = typeOf(*item.expr, scope); isUserTypeDeclaration(type))
            text = objectOrderKey(type, text);
        else if (comparesByMoment(type))
            text = inMomentOrder(text);
        else if (isIntervalType(type))
            text = intervalOrdered(text);
        else if (item.expr->kind != Expr::Kind::Number && mayBeWideNumber(*item.expr, scope))
            text = QStringLiteral("KL_NUM_KEY(%1)").arg(text);
        parts.append(orderedBy(item, text));
    }
    return parts.join(u", ");
}

QString Translator::compoundOrderList(
    const std::vector<OrderItem>& items, const Scope& scope, const std::vector<OutputColumn>& columns)
{
    QStringList parts;
    for (const OrderItem& item : items) {
        const qsizetype position = outputPosition(*item.expr, columns);
        // A compound query's rows have the first query's column names only.
        if (position == 0 && item.expr->kind == Expr::Kind::Column)
            raise(ora::kInvalidIdentifier, { heading(item.expr->parts.join(u'.')) });
        const bool interval = position >= 1 && position <= qsizetype(columns.size())
            && isIntervalType(columns[size_t(position - 1)].type);
        const QString key = expr(*item.expr, scope);
        parts.append(orderedBy(item, interval ? intervalOrdered(key) : key));
    }
    return parts.join(u", ");
}

QString Translator::orderedBy(const OrderItem& item, const QString& key)
{
    const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.descending);
    return key + (item.descending ? QStringLiteral(" DESC") : QString())
        + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
}

QString Translator::orderKeys(const std::vector<OrderItem>& items, const Scope& scope)
{
    // The keys of an ordered aggregate, each followed by its flags: 1 descending, 2 NULLs first. A timestamp with a
    // time zone is ordered by its wall clock in UTC, an interval by its length.
    QString sql;
    for (const OrderItem& item : items) {
        const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.descending);
        const QString type = typeOf(*item.expr, scope);
        const QString key = expr(*item.expr, scope);
        const QString ordered = comparesByMoment(type) ? QStringLiteral("SYS_EXTRACT_UTC(%1)").arg(key)
            : isIntervalType(type)                     ? QStringLiteral("KL_IV_ORDER(%1)").arg(key)
                                                       : key;
        sql += QStringLiteral(", %1, %2").arg(ordered).arg((item.descending ? 1 : 0) | (nullsFirst ? 2 : 0));
    }
    return sql;
}

QString Translator::translateText(
    const QString& text, const Scope* parent, std::vector<OutputColumn>* out, const QStringList& ownCalls)
{
    TokenStream in(text, tokenize(text));
    QueryParser parser(in, ownCalls);
    const auto query = parser.parseSelect();
    in.expectEnd();
    const QString statementText = std::exchange(m_source, text);
    try {
        QString sql = select(*query, parent, out);
        m_source = statementText;
        return sql;
    } catch (...) {
        m_source = statementText;
        throw;
    }
}

namespace {

void collectColumnNames(const Expr& e, QSet<QString>& names)
{
    if (e.kind == Expr::Kind::Column)
        names.insert(e.parts.last());
    for (const ExprPtr& a : e.args) {
        if (a)
            collectColumnNames(*a, names);
    }
}

// A column as an UNPIVOT list names it: unquoted names are upper case.
QString writtenColumnName(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2);
    return t.toUpper();
}

} // namespace

// A PIVOT aggregate as written, reading only the rows that meet `when` (all of them without it).
QString Translator::pivotAggregate(const Expr& e, const QString& when) const
{
    if (e.args.empty())
        raise(ora::kInvalidNumberOfArguments);
    if (when.isEmpty())
        return m_source.mid(e.srcStart, e.srcEnd - e.srcStart);
    const Expr& arg = *e.args.front();
    const QString argText
        = arg.kind == Expr::Kind::Star ? QStringLiteral("1") : m_source.mid(arg.srcStart, arg.srcEnd - arg.srcStart);
    return m_source.mid(e.srcStart, arg.srcStart - e.srcStart)
        + QStringLiteral("CASE WHEN %1 THEN %2 END").arg(when, argText)
        + m_source.mid(arg.srcEnd, e.srcEnd - arg.srcEnd);
}

// PIVOT XML: for each group of rows one column, named after the FOR columns and "_XML", holding a PivotSet with an
// item for each value: the value's columns and its aggregates. IN (ANY) takes the values the group's rows hold; a
// subquery or a list gives each group an item for every value it names, whether rows hold it or not.
QString Translator::pivotXmlText(const PivotClause& p, const QStringList& groups, Scope& outer)
{
    const qsizetype keyCount = p.forColumns.size();
    QString from = p.sourceText;
    QStringList keys;
    QStringList tests;
    if (p.anyValue) {
        for (const QString& c : p.forColumns)
            keys.append(quoteName(c));
    } else {
        // The values, as the columns KL$V1 ... of a source joined to every row.
        auto valueColumns = [](const QStringList& texts) {
            QStringList named;
            for (qsizetype i = 0; i < texts.size(); ++i)
                named.append(QStringLiteral("%1 AS \"KL$V%2\"").arg(texts[i]).arg(i + 1));
            return named.join(QStringLiteral(", "));
        };
        QString values;
        if (!p.valuesQuery.isEmpty()) {
            std::vector<OutputColumn> columns;
            translateText(QStringLiteral("SELECT * FROM (%1)").arg(p.valuesQuery), &outer, &columns);
            if (qsizetype(columns.size()) != keyCount)
                raise(qsizetype(columns.size()) < keyCount ? ora::kNotEnoughValues : ora::kTooManyValues);
            QStringList names;
            for (const OutputColumn& c : columns)
                names.append(quoteName(c.name));
            values = QStringLiteral("SELECT DISTINCT %1 FROM (%2)").arg(valueColumns(names), p.valuesQuery);
        } else {
            QStringList rows;
            for (const PivotClause::Entry& entry : p.entries)
                rows.append(QStringLiteral("SELECT %1 FROM DUAL").arg(valueColumns(entry.texts)));
            values = rows.join(QStringLiteral(" UNION ALL "));
        }
        from = QStringLiteral("%1 \"KL$S\" CROSS JOIN (%2) \"KL$V\"").arg(p.sourceText, values);
        for (qsizetype i = 0; i < keyCount; ++i) {
            keys.append(QStringLiteral("\"KL$V\".\"KL$V%1\"").arg(i + 1));
            tests.append(QStringLiteral("\"KL$S\".%1 = %2").arg(quoteName(p.forColumns[i]), keys.back()));
        }
    }
    const QString when = tests.join(QStringLiteral(" AND "));
    // The set's items go in the order of the values; each column shows as TO_CHAR gives it.
    QStringList inner = groups;
    QStringList set { QString::number(keyCount) };
    QStringList shown;
    for (qsizetype i = 0; i < keyCount; ++i) {
        inner.append(QStringLiteral("%1 AS \"KL$K%2\"").arg(keys[i]).arg(i + 1));
        set.append(QStringLiteral("\"KL$K%1\"").arg(i + 1));
        shown.append(QStringLiteral("%1, TO_CHAR(\"KL$K%2\")").arg(quoteText(p.forColumns[i])).arg(i + 1));
    }
    for (size_t i = 0; i < p.aggregates.size(); ++i) {
        const SelectItem& a = p.aggregates[i];
        inner.append(QStringLiteral("%1 AS \"KL$A%2\"").arg(pivotAggregate(*a.expr, when)).arg(i + 1));
        const QString name
            = a.alias.isEmpty() ? heading(m_source.mid(a.expr->srcStart, a.expr->srcEnd - a.expr->srcStart)) : a.alias;
        shown.append(QStringLiteral("%1, TO_CHAR(\"KL$A%2\")").arg(quoteText(name)).arg(i + 1));
    }
    set += shown;
    QString text = QStringLiteral("SELECT %1 FROM %2 GROUP BY %3")
                       .arg(inner.join(QStringLiteral(", ")), from, (groups + keys).join(QStringLiteral(", ")));
    text = QStringLiteral("SELECT %1KL_PIVOTSET(%2) AS %3 FROM (%4)")
               .arg(groups.isEmpty() ? QString() : groups.join(QStringLiteral(", ")) + QStringLiteral(", "),
                   set.join(QStringLiteral(", ")), quoteName(p.forColumns.join(u'_') + QStringLiteral("_XML")), text);
    if (!groups.isEmpty())
        text += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    return text;
}

QString Translator::pivotSource(const TableRef& ref, Scope& scope)
{
    const PivotClause& p = *ref.pivot;
    // The source sees the statement's WITH queries and the outer query blocks, not the other sources beside it.
    Scope outer;
    outer.parent = scope.parent;
    outer.ctes = scope.ctes;
    std::vector<OutputColumn> sourceColumns;
    translateText(QStringLiteral("SELECT * FROM ") + p.sourceText, &outer, &sourceColumns);
    auto hasColumn = [&](const QString& name) {
        return std::any_of(
            sourceColumns.begin(), sourceColumns.end(), [&](const OutputColumn& c) { return c.name == name; });
    };
    QStringList listed = p.unpivot ? QStringList() : p.forColumns;
    for (const PivotClause::Entry& entry : p.entries) {
        if (p.unpivot) {
            for (const QString& column : entry.texts)
                listed.append(writtenColumnName(column));
        }
    }
    for (const QString& name : listed) {
        if (!hasColumn(name))
            raise(ora::kInvalidIdentifier, { name });
    }
    QString text;
    if (!p.unpivot) {
        // The columns the clause does not name group the rows.
        QSet<QString> used(p.forColumns.begin(), p.forColumns.end());
        for (const SelectItem& a : p.aggregates)
            collectColumnNames(*a.expr, used);
        QStringList groups;
        for (const OutputColumn& c : sourceColumns) {
            if (!used.contains(c.name))
                groups.append(quoteName(c.name));
        }
        if (p.xml) {
            text = pivotXmlText(p, groups, outer);
        } else {
            QStringList items = groups;
            for (const PivotClause::Entry& entry : p.entries) {
                QStringList tests;
                for (qsizetype i = 0; i < p.forColumns.size(); ++i)
                    tests.append(QStringLiteral("%1 = %2").arg(quoteName(p.forColumns[i]), entry.texts[i]));
                const QString when = tests.join(QStringLiteral(" AND "));
                for (const SelectItem& a : p.aggregates) {
                    if (a.alias.isEmpty() && p.aggregates.size() > 1)
                        raise(ora::kColumnAmbiguouslyDefined);
                    const QString heading = a.alias.isEmpty() ? entry.heading : entry.heading + u'_' + a.alias;
                    items.append(pivotAggregate(*a.expr, when) + QStringLiteral(" AS ") + quoteName(heading));
                }
            }
            text = QStringLiteral("SELECT %1 FROM %2").arg(items.join(QStringLiteral(", ")), p.sourceText);
            if (!groups.isEmpty())
                text += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
    } else {
        // One query per listed column, in the source's row order and then the list's.
        QStringList others;
        for (const OutputColumn& c : sourceColumns) {
            if (!listed.contains(c.name))
                others.append(quoteName(c.name));
        }
        QStringList outputs = others;
        for (const QString& c : p.forColumns + p.valueColumns)
            outputs.append(quoteName(c));
        QStringList branches;
        for (size_t k = 0; k < p.entries.size(); ++k) {
            const PivotClause::Entry& entry = p.entries[k];
            QStringList items = others;
            items.append(QStringLiteral("\"KL$R\""));
            items.append(QStringLiteral("%1 AS \"KL$K\"").arg(k));
            QStringList columnNames;
            for (const QString& column : entry.texts)
                columnNames.append(writtenColumnName(column));
            for (qsizetype i = 0; i < p.forColumns.size(); ++i) {
                const QString name = entry.names.isEmpty() ? quoteText(columnNames.join(u'_')) : entry.names[i];
                items.append(name + QStringLiteral(" AS ") + quoteName(p.forColumns[i]));
            }
            for (qsizetype i = 0; i < p.valueColumns.size(); ++i)
                items.append(entry.texts[i] + QStringLiteral(" AS ") + quoteName(p.valueColumns[i]));
            branches.append(QStringLiteral("SELECT %1 FROM (SELECT ROWNUM AS \"KL$R\", \"KL$S\".* FROM %2 \"KL$S\")")
                                .arg(items.join(QStringLiteral(", ")), p.sourceText));
        }
        text = QStringLiteral("SELECT %1 FROM (%2)")
                   .arg(outputs.join(QStringLiteral(", ")), branches.join(QStringLiteral(" UNION ALL ")));
        if (!p.includeNulls) {
            QStringList nulls;
            for (const QString& c : p.valueColumns)
                nulls.append(quoteName(c) + QStringLiteral(" IS NULL"));
            text += QStringLiteral(" WHERE NOT (%1)").arg(nulls.join(QStringLiteral(" AND ")));
        }
        text += QStringLiteral(" ORDER BY \"KL$R\", \"KL$K\"");
    }
    Source source;
    QString sql = u'(' + translateText(text, &outer, &source.columns, { QStringLiteral("KL_PIVOTSET") }) + u')';
    source.alias = ref.alias;
    if (!source.alias.isEmpty())
        sql += QStringLiteral(" AS ") + quoteName(source.alias);
    scope.sources.push_back(std::move(source));
    return sql;
}

namespace {

bool isNvlCall(const Expr& e)
{
    return e.kind == Expr::Kind::Function && e.text == u"NVL" && e.args.size() == 2 && e.parts.size() <= 1 && !e.method;
}

// The operands of a run of nested NVL calls in order: NVL(NVL(a, b), c) and NVL(a, NVL(b, c)) both give a, b, c.
void nvlOperands(const Expr& e, std::vector<const Expr*>& out)
{
    std::vector<const Expr*> pending { &e };
    while (!pending.empty()) {
        const Expr* next = pending.back();
        pending.pop_back();
        if (isNvlCall(*next)) {
            pending.push_back(next->args[1].get());
            pending.push_back(next->args[0].get());
        } else {
            out.push_back(next);
        }
    }
}

// The values NVL, NVL2, COALESCE, DECODE or CASE chooses its result from; none for any other expression.
std::vector<const Expr*> choiceResults(const Expr& e)
{
    std::vector<const Expr*> results;
    const size_t n = e.args.size();
    const auto from = [&](size_t first, size_t step) {
        for (size_t i = first; i < n; i += step)
            results.push_back(e.args[i].get());
    };
    if (e.kind == Expr::Kind::Case) {
        for (size_t i = e.caseHasOperand ? 2 : 1; i < n - (e.caseHasElse ? 1 : 0); i += 2)
            results.push_back(e.args[i].get());
        if (e.caseHasElse)
            results.push_back(e.args.back().get());
    } else if (e.kind != Expr::Kind::Function || e.parts.size() > 1 || e.method) {
        return results;
    } else if (isNvlCall(e)) {
        nvlOperands(e, results);
    } else if (e.text == u"COALESCE") {
        from(0, 1);
    } else if (e.text == u"NVL2") {
        from(1, 1);
    } else if (e.text == u"DECODE") {
        from(2, 2);
        if (n > 3 && n % 2 == 0)
            results.push_back(e.args.back().get());
    }
    return results;
}

QString sampleCondition(const SampleClause& sample)
{
    // A row is drawn when its number falls below the share out of a million: at random, or, for a seed, by a
    // multiplicative hash of the row's rowid and the seed, which draws the same rows each time.
    const QString share = QStringLiteral("%1 * 10000").arg(sample.percent);
    if (sample.seed.isEmpty())
        return QStringLiteral("abs(random() % 1000000) < %1").arg(share);
    return QStringLiteral("((rowid + %1) % 1000003) * 48271 % 1000003 < %2 * 1.000003").arg(sample.seed, share);
}

} // namespace

QString Translator::tableSource(const TableRef& ref, Scope& scope, const QString& privilege)
{
    if (ref.pivot)
        return pivotSource(ref, scope);
    if (ref.collection)
        return collectionSource(ref, scope);
    if (ref.xmlTable)
        return xmlTableSource(ref, scope);
    if (ref.jsonTable)
        return jsonTableSource(ref, scope);
    if (ref.subquery && ref.lateral)
        return lateralSource(ref, scope);
    Source source;
    QString sql;
    if (ref.subquery) {
        // An inline view sees none of its block's sources, but the WITH queries the block may name.
        Scope named;
        named.parent = scope.parent;
        named.ctes = scope.ctes;
        sql = u'(' + select(*ref.subquery, &named, &source.columns) + u')';
        source.alias = ref.alias;
    } else {
        if (!ref.dbLink.isEmpty())
            raise(ora::kRemoteDatabaseNotFound);
        const std::vector<std::pair<QString, std::vector<OutputColumn>>>* ctes = nullptr;
        for (const Scope* s = &scope; s && !ctes; s = s->parent) {
            for (const auto& cte : s->ctes) {
                if (ref.name.size() == 1 && cte.first == ref.name[0])
                    ctes = &s->ctes;
            }
        }
        if (ctes) {
            for (const auto& cte : *ctes) {
                if (cte.first == ref.name[0])
                    source.columns = cte.second;
            }
            sql = quoteName(m_cteStorage.value(ref.name[0], ref.name[0]));
            source.alias = ref.alias.isEmpty() ? ref.name[0] : ref.alias;
        } else {
            source.object = resolveAt(ref.name, ref.namePos, privilege);
            compileInvalidView(source.object);
            m_referenced.insert(source.object.id);
            for (const ColumnDef& c : m_catalog.columns(source.object.id))
                source.columns.push_back(storedColumn(c));
            sql = quoteName(source.object.storage);
            QStringList rowConditions;
            if (ref.partition.given)
                rowConditions.append(partitionCondition(source.object, ref.partition, quoteName));
            if (!ref.sample.percent.isEmpty() && source.object.type != u"TABLE")
                raiseUnimplemented(QStringLiteral("SAMPLE of a ") + source.object.type.toLower());
            if (!ref.sample.percent.isEmpty())
                rowConditions.append(sampleCondition(ref.sample));
            if (!rowConditions.isEmpty())
                sql = QStringLiteral("(SELECT rowid AS rowid, * FROM %1 WHERE %2)")
                          .arg(sql, rowConditions.join(QStringLiteral(" AND ")));
            source.alias = ref.alias.isEmpty() ? ref.name.last() : ref.alias;
            source.aliasWritten = !ref.alias.isEmpty();
            describeObjectRows(source);
        }
    }
    if (!source.alias.isEmpty())
        sql += QStringLiteral(" AS ") + quoteName(source.alias);
    scope.sources.push_back(std::move(source));
    return sql;
}

namespace {

// A column a USING clause joins is one column of the join, named without a qualifier (ORA-25154).
void refuseQualifiedUsingColumns(const SelectCore& c)
{
    QSet<QString> joined;
    for (const TableRef& ref : c.from) {
        for (const QString& column : ref.usingColumns)
            joined.insert(column);
    }
    if (joined.isEmpty())
        return;
    const auto qualified = [&](const Expr& e) {
        return e.kind == Expr::Kind::Column && e.parts.size() == 2 && joined.contains(e.parts.last());
    };
    std::vector<const Expr*> clauses { c.where.get(), c.having.get() };
    for (const SelectItem& item : c.items)
        clauses.push_back(item.expr.get());
    for (const ExprPtr& g : c.groupBy)
        clauses.push_back(g.get());
    for (const Expr* clause : clauses) {
        if (clause && findNode(*clause, qualified))
            raise(ora::kQualifiedUsingColumn);
    }
}

} // namespace

QString Translator::from(const SelectCore& c, Scope& scope, std::vector<const Expr*>& outerConds, QString& joinedWhere)
{
    std::vector<QString> items;
    for (const TableRef& ref : c.from)
        items.push_back(tableSource(ref, scope, QStringLiteral("SELECT")));
    // Oracle outer joins: conditions with "(+)" columns move into LEFT JOINs of the marked tables.
    const bool ansiJoins = std::any_of(c.from.begin(), c.from.end(),
        [](const TableRef& ref) { return ref.join != TableRef::Join::First && ref.join != TableRef::Join::Comma; });
    if (ansiJoins && (!outerConds.empty() || std::any_of(c.from.begin(), c.from.end(), [](const TableRef& ref) {
            return ref.on && outerJoinColumn(*ref.on);
        })))
        raise(ora::kOuterJoinWithAnsiJoin);
    const auto sourceIndex = [&](const Expr& column) {
        const Source* owner = nullptr;
        if (!findColumn(column.parts, scope, &owner) && column.parts.last() == u"ROWID")
            owner = rowidOwner(column.parts, scope);
        size_t index = items.size();
        for (size_t i = 0; i < scope.sources.size(); ++i) {
            if (&scope.sources[i] == owner)
                index = i;
        }
        return index;
    };
    refuseQualifiedUsingColumns(c);
    std::vector<std::vector<const Expr*>> outerBySource(items.size());
    std::set<std::pair<size_t, size_t>> outerPairs; // (outer-joined source, source it is joined to)
    for (const Expr* cond : outerConds) {
        if (findNode(*cond, [](const Expr& n) {
                return n.kind == Expr::Kind::In || (n.kind == Expr::Kind::Binary && n.text == u"OR");
            }))
            raise(ora::kOuterJoinInOrOrIn);
        const Expr* marked = outerJoinColumn(*cond);
        const size_t index = sourceIndex(*marked);
        if (index == items.size())
            raise(ora::kInvalidIdentifier, { marked->parts.join(u'.') });
        std::vector<const Expr*> columns;
        collectNodes(
            *cond, [](const Expr& n) { return n.kind == Expr::Kind::Column && !n.outerJoin; }, columns);
        for (const Expr* column : columns) {
            const size_t other = sourceIndex(*column);
            if (other == items.size() || other == index)
                continue;
            if (outerPairs.count({ other, index }))
                raise(ora::kTablesOuterJoinedToEachOther);
            outerPairs.insert({ index, other });
        }
        outerBySource[index].push_back(cond);
    }
    QString sql;
    std::vector<size_t> outerItems;
    for (size_t i = 0; i < items.size(); ++i) {
        const TableRef& ref = c.from[i];
        if (!outerBySource[i].empty()) {
            outerItems.push_back(i);
            continue;
        }
        if (sql.isEmpty()) {
            sql = items[i];
            continue;
        }
        static const QHash<TableRef::Join, QString> keywords = { { TableRef::Join::First, QStringLiteral(",") },
            { TableRef::Join::Comma, QStringLiteral(",") }, { TableRef::Join::Cross, QStringLiteral(" CROSS JOIN") },
            { TableRef::Join::Inner, QStringLiteral(" JOIN") }, { TableRef::Join::Left, QStringLiteral(" LEFT JOIN") },
            { TableRef::Join::Right, QStringLiteral(" RIGHT JOIN") },
            { TableRef::Join::Full, QStringLiteral(" FULL JOIN") } };
        sql += (ref.natural ? QStringLiteral(" NATURAL") : QString()) + keywords.value(ref.join) + u' ' + items[i];
        if (ref.on)
            sql += QStringLiteral(" ON ") + expr(*ref.on, scope);
        else if (ref.lateral && ref.join == TableRef::Join::Left)
            sql += QStringLiteral(" ON 1");
        if (!ref.usingColumns.isEmpty()) {
            QStringList cols;
            for (const QString& col : ref.usingColumns)
                cols.append(quoteName(col));
            sql += QStringLiteral(" USING (") + cols.join(u", ") + u')';
        }
    }
    for (size_t i : outerItems) {
        QStringList conds;
        for (const Expr* cond : outerBySource[i])
            conds.append(expr(*cond, scope));
        sql += QStringLiteral(" LEFT JOIN ") + items[i] + QStringLiteral(" ON ") + conds.join(QStringLiteral(" AND "));
    }
    Q_UNUSED(joinedWhere);
    return sql;
}

std::vector<std::pair<QString, OutputColumn>> Translator::joinedColumns(const SelectCore& c, const Scope& scope) const
{
    // The columns of "*" in Oracle's order: a join's USING columns once, first, then the other columns of the
    // sources joined so far, then the other columns of the joined source.
    std::vector<std::pair<QString, OutputColumn>> result;
    for (size_t i = 0; i < c.from.size() && i < scope.sources.size(); ++i) {
        const Source& source = scope.sources[i];
        QStringList usingColumns = c.from[i].usingColumns;
        if (c.from[i].natural) {
            for (const OutputColumn& column : source.columns) {
                if (!column.hidden && std::any_of(result.begin(), result.end(), [&](const auto& entry) {
                        return entry.second.name == column.name;
                    }))
                    usingColumns.append(column.name);
            }
        }
        std::vector<std::pair<QString, OutputColumn>> joined;
        for (const QString& name : usingColumns) {
            const OutputColumn* column = findColumn({ name }, scope);
            joined.emplace_back(quoteName(name), column ? *column : OutputColumn { name, {} });
        }
        for (auto& entry : result) {
            if (!usingColumns.contains(entry.second.name))
                joined.push_back(std::move(entry));
        }
        for (size_t k = 0; k < source.columns.size(); ++k) {
            const OutputColumn& column = source.columns[k];
            if (!column.hidden && !usingColumns.contains(column.name))
                joined.emplace_back(sourceColumn(source, k), column);
        }
        result = std::move(joined);
    }
    return result;
}

QString Translator::core(
    const SelectCore& c, Scope& scope, std::vector<OutputColumn>* out, const QString& limit, PendingOrder* order)
{
    const bool distinctQuery = std::exchange(m_distinctQuery, c.distinct);
    // The keys of a grouping set's order are its own query's, none of a query inside it.
    const std::vector<OrderItem>* setOrder = std::exchange(m_setOrder, nullptr);
    const auto restore = qScopeGuard([this, distinctQuery, setOrder] {
        m_distinctQuery = distinctQuery;
        m_setOrder = setOrder;
    });
    if (c.connectBy)
        return hierarchical(c, scope, out, limit, order);
    if (!m_groupingSet) {
        std::vector<std::vector<const Expr*>> sets = groupingSets(c);
        if (!sets.empty())
            return groupedBySets(c, scope, out, sets, order);
    }
    std::vector<const Expr*> where;
    conjuncts(c.where.get(), where);
    std::vector<const Expr*> plain;
    std::vector<const Expr*> outer;
    std::vector<const Expr*> rownumConds;
    for (const Expr* cond : where) {
        if (isRowNumCondition(*cond))
            rownumConds.push_back(cond);
        else
            (outerJoinColumn(*cond) ? outer : plain).push_back(cond);
    }
    // ROWNUM counts the rows of the FROM clause before they are grouped: with one source the limit goes there.
    bool grouped = c.distinct || !c.groupBy.empty();
    bool numberedItems = false;
    bool aggregateItems = false;
    for (const SelectItem& item : c.items) {
        aggregateItems = aggregateItems || hasAggregate(*item.expr);
        numberedItems = numberedItems || mentionsRowNum(*item.expr);
    }
    grouped = grouped || aggregateItems;
    const bool limitInFrom = !rownumConds.empty() && grouped && c.from.size() == 1;
    // ROWNUM numbers the rows before ORDER BY sorts them: the numbered (and limited) rows are sorted outside.
    const bool sortNumbered
        = order && order->items && !order->items->empty() && (numberedItems || (!rownumConds.empty() && !limitInFrom));
    QString joinedWhere;
    const QStringList awayInFrom = std::exchange(m_groupedAway, QStringList());
    const QString fromSql = from(c, scope, outer, joinedWhere);
    m_groupedAway = awayInFrom;
    // A query's WHERE takes no number of a sequence.
    const auto sequenceValue = [&](const Expr& e) {
        return e.kind == Expr::Kind::Column && e.parts.size() >= 2
            && (e.parts.last() == u"NEXTVAL" || e.parts.last() == u"CURRVAL") && !findColumn(e.parts, scope);
    };
    if (c.where && findNode(*c.where, sequenceValue))
        raise(ora::kSequenceNumberNotAllowedHere);
    if (!m_groupingSet && checkGrouping(c, scope, order ? order->items : nullptr) > 1)
        return aggregatesOfGroups(c, scope, out);
    std::vector<std::pair<QString, OutputColumn>> selected;
    for (const SelectItem& item : c.items) {
        if (item.expr->kind == Expr::Kind::Star) {
            const QStringList& qualifier = item.expr->parts;
            // Invisible columns are left out, so "*" is then spelled out column by column.
            // ... and so are the columns of TABLE() sources, which SQLite does not name.
            bool spelledOut = false;
            std::vector<std::pair<QString, OutputColumn>> starColumns;
            for (const Source& s : scope.sources) {
                if (qualifier.isEmpty() || s.alias == qualifier.last()) {
                    spelledOut = spelledOut || !s.columnSql.isEmpty();
                    for (size_t i = 0; i < s.columns.size(); ++i) {
                        // ... and so are columns kept on the computer's clock, which are read on the session's.
                        spelledOut = spelledOut || s.columns[i].hidden || keepsOnComputerClock(s, s.columns[i]);
                        if (!s.columns[i].hidden)
                            starColumns.emplace_back(sourceColumn(s, i), s.columns[i]);
                    }
                }
            }
            if (qualifier.isEmpty() && (sortNumbered || spelledOut || !outer.empty() || joinsByUsing(c))) {
                for (auto& entry : joinedColumns(c, scope))
                    selected.push_back(std::move(entry));
                continue;
            }
            if (sortNumbered || spelledOut) {
                for (auto& entry : starColumns)
                    selected.push_back(std::move(entry));
                continue;
            }
            const QString star
                = qualifier.isEmpty() ? QStringLiteral("*") : quoteName(qualifier.last()) + QStringLiteral(".*");
            for (size_t i = 0; i < starColumns.size(); ++i)
                selected.emplace_back(i == 0 ? star : QString(), starColumns[i].second);
            continue;
        }
        QString name = item.alias;
        if (name.isEmpty()) {
            name = item.expr->kind == Expr::Kind::Column
                ? item.expr->parts.last()
                : heading(m_source.mid(item.srcStart, item.srcEnd - item.srcStart));
        }
        const QString type = typeOf(*item.expr, scope);
        const QString sql = expr(*item.expr, scope);
        OutputColumn column { name, type };
        if (item.expr->kind == Expr::Kind::Column) {
            if (const OutputColumn* source = findColumn(item.expr->parts, scope))
                column.notNull = source->notNull;
        }
        selected.emplace_back(c.distinct ? comparedByMethod(m_catalog.db(), sql, type) : sql, column);
    }
    // An outer join gives NULLs in any column of the side that found no row.
    const bool outerJoined = !outer.empty() || std::any_of(c.from.begin(), c.from.end(), [](const TableRef& ref) {
        return ref.join == TableRef::Join::Left || ref.join == TableRef::Join::Right
            || ref.join == TableRef::Join::Full;
    });
    if (outerJoined) {
        for (auto& entry : selected)
            entry.second.notNull = false;
    }
    QStringList items;
    std::vector<OutputColumn> columns;
    const bool numberedColumns = sortNumbered || (m_groupingSet && setOrder);
    for (const auto& [sql, column] : selected) {
        const QString name = numberedColumns ? QStringLiteral("KL$C%1").arg(columns.size() + 1) : column.name;
        if (!sql.isEmpty())
            items.append(sql.endsWith(u'*') ? sql : sql + QStringLiteral(" AS ") + quoteName(name));
        columns.push_back(column);
    }
    QStringList outerOrder;
    if (sortNumbered)
        outerOrder = numberedOrder(*order->items, columns, scope, items);
    else if (m_groupingSet && setOrder)
        m_setOrderKeys = numberedOrder(*setOrder, columns, scope, items);
    const QString head
        = QStringLiteral("SELECT ") + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) + items.join(u", ");
    QString sql = head + QStringLiteral(" FROM ") + fromSql;
    // The rows are filtered before they are grouped: a grouping set's NULLs are not theirs.
    const QStringList groupedAway = std::exchange(m_groupedAway, QStringList());
    QStringList conds;
    for (const Expr* cond : plain)
        conds.append(u'(' + expr(*cond, scope) + u')');
    QString rownumLimit = rownumConds.empty() ? QString() : rowNumLimit(rownumConds, scope);
    if (limitInFrom) {
        const QString alias = quoteName(scope.sources.front().alias);
        sql = head + QStringLiteral(" FROM (SELECT * FROM ") + fromSql
            + (conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + allOf(conds)) + QStringLiteral(" LIMIT ")
            + rownumLimit + QStringLiteral(") AS ") + alias;
        conds.clear();
        rownumLimit.clear();
    }
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + allOf(conds);
    m_groupedAway = groupedAway;
    if (m_groupingSet) {
        QStringList groups;
        for (const Expr* g : *m_groupingSet)
            groups.append(expr(*g, scope));
        // The empty set () is one group of all the rows, which a query without aggregates makes one row only when
        // it groups by something; GROUPING and GROUPING_ID are constants of the set, no aggregates SQLite sees.
        const auto computed
            = [](const Expr& e) { return isAggregateCall(e) && e.text != u"GROUPING" && e.text != u"GROUPING_ID"; };
        const bool computedAggregates = std::any_of(c.items.begin(), c.items.end(),
            [&](const SelectItem& item) { return findNode(*item.expr, computed) != nullptr; });
        if (!groups.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + groups.join(u", ");
        else if (!computedAggregates && !(c.having && findNode(*c.having, computed)))
            sql += QStringLiteral(" GROUP BY NULL");
    } else if (!c.groupBy.empty()) {
        QStringList groups;
        for (const auto& g : c.groupBy)
            groups.append(comparedByMethod(m_catalog.db(), expr(*g, scope), typeOf(*g, scope)));
        sql += QStringLiteral(" GROUP BY ") + groups.join(u", ");
    }
    if (c.having) {
        sql += QStringLiteral(" HAVING ") + expr(*c.having, scope);
        // SQLite takes HAVING in an aggregate query only: the items, constants of the one group, are selected
        // from such a query's row.
        if (c.groupBy.empty() && !aggregateItems)
            sql = head + QStringLiteral(" FROM (SELECT COUNT(*)") + sql.mid(head.size()) + u')';
    }
    if (out)
        *out = columns;
    if (sortNumbered) {
        QStringList names;
        for (size_t i = 0; i < columns.size(); ++i)
            names.append(QStringLiteral("\"KL$C%1\" AS %2").arg(i + 1).arg(quoteName(columns[i].name)));
        // OFFSET keeps SQLite from merging the limited query into the sorting one, which would sort first.
        if (!rownumLimit.isEmpty())
            sql += QStringLiteral(" LIMIT ") + rownumLimit + QStringLiteral(" OFFSET 0");
        order->applied = true;
        return QStringLiteral("SELECT ") + names.join(u", ") + QStringLiteral(" FROM (") + sql
            + QStringLiteral(") ORDER BY ") + outerOrder.join(u", ");
    }
    if (!rownumLimit.isEmpty()) {
        if (!limit.isEmpty())
            return QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(" LIMIT ") + rownumLimit + u')';
        return sql + u'\x1e' + rownumLimit + u'\x1f';
    }
    return sql;
}

QString Translator::rowNumLimit(const std::vector<const Expr*>& conditions, const Scope& scope)
{
    // ROWNUM counts the rows that pass the other conditions, so a condition on it lets through a first run of
    // rows: the number of those rows becomes the query's LIMIT (a run that never starts lets none through).
    static const QString all = QStringLiteral("9223372036854775807");
    QStringList limits;
    for (const Expr* e : conditions) {
        if (e->kind == Expr::Kind::Between) {
            limits.append(QStringLiteral("CASE WHEN (%1) <= 1 THEN (%2) ELSE 0 END")
                              .arg(expr(*e->args[1], scope), expr(*e->args[2], scope)));
            continue;
        }
        const bool rownumFirst = isRowNum(*e->args[0]);
        const QString value = expr(*e->args[rownumFirst ? 1 : 0], scope);
        QString op = e->text;
        if (!rownumFirst) {
            static const QHash<QString, QString> flipped
                = { { "<", ">" }, { "<=", ">=" }, { ">", "<" }, { ">=", "<=" } };
            op = flipped.value(op, op);
        }
        if (op == u"<")
            limits.append(QStringLiteral("(%1) - 1").arg(value));
        else if (op == u"<=")
            limits.append(QStringLiteral("(%1)").arg(value));
        else if (op == u"=")
            limits.append(QStringLiteral("CASE WHEN (%1) = 1 THEN 1 ELSE 0 END").arg(value));
        else if (op == u">")
            limits.append(QStringLiteral("CASE WHEN (%1) < 1 THEN %2 ELSE 0 END").arg(value, all));
        else if (op == u">=")
            limits.append(QStringLiteral("CASE WHEN (%1) <= 1 THEN %2 ELSE 0 END").arg(value, all));
        else
            limits.append(QStringLiteral("CASE WHEN (%1) < 1 THEN %2 ELSE (%1) - 1 END").arg(value, all));
    }
    const QString limit = limits.size() == 1 ? limits.front() : QStringLiteral("MIN(%1)").arg(limits.join(u", "));
    return QStringLiteral("MAX(0, %1)").arg(limit);
}

QStringList Translator::numberedOrder(const std::vector<OrderItem>& orderBy, const std::vector<OutputColumn>& columns,
    const Scope& scope, QStringList& items)
{
    // An ORDER BY key names a select item by position or by its name; any other key is computed by the inner
    // query as an extra column.
    QStringList keys;
    for (const OrderItem& item : orderBy) {
        const Expr& e = *item.expr;
        qsizetype position = 0;
        if (e.kind == Expr::Kind::Number) {
            position = e.text.toLongLong();
            if (position < 1 || position > qsizetype(columns.size()))
                raise(ora::kOrderByItemNotASelectPosition);
        } else if (e.kind == Expr::Kind::Column && e.parts.size() == 1) {
            for (size_t i = 0; i < columns.size() && position == 0; ++i) {
                if (columns[i].name == e.parts[0])
                    position = qsizetype(i) + 1;
            }
        }
        QString key;
        if (position > 0) {
            key = QStringLiteral("\"KL$C%1\"").arg(position);
        } else {
            key = QStringLiteral("\"KL$O%1\"").arg(keys.size() + 1);
            items.append(expr(e, scope) + QStringLiteral(" AS ") + key);
        }
        if (item.descending)
            key += QStringLiteral(" DESC");
        const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.descending);
        keys.append(key + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
    }
    return keys;
}

namespace {

// The columns the PRIOR operators of a condition read: a row whose values of them an ancestor already had closes a
// loop.
void priorColumns(const Expr& e, bool inPrior, std::vector<const Expr*>& out)
{
    if (inPrior && e.kind == Expr::Kind::Column)
        out.push_back(&e);
    for (const auto& a : e.args)
        priorColumns(*a, inPrior || e.kind == Expr::Kind::Prior, out);
}

// The name of the joined rows a hierarchical query over a join walks.
const QString kJoinedRow = QStringLiteral("\"KL$J\"");

// The column a joined row of a hierarchical query stores for a column of the join's source `source`.
QString joinedColumnName(size_t source, const QString& column)
{
    return QStringLiteral("%1$%2").arg(source).arg(column);
}

// The expressions of a hierarchical query that read the path to the row: CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH and
// PRIOR in the select list.
void pathExpressions(const Expr& e, std::vector<const Expr*>& out)
{
    if ((e.kind == Expr::Kind::Unary && e.text == u"CONNECT_BY_ROOT")
        || (e.kind == Expr::Kind::Function && e.text == u"SYS_CONNECT_BY_PATH") || e.kind == Expr::Kind::Prior) {
        out.push_back(&e);
        return;
    }
    for (const auto& a : e.args)
        pathExpressions(*a, out);
}

} // namespace

QString Translator::joinedHierarchySource(const SelectCore& c, Scope& scope, std::vector<const Expr*>& filters)
{
    std::vector<const Expr*> where;
    conjuncts(c.where.get(), where);
    std::vector<const Expr*> outer;
    std::vector<const Expr*> plain;
    for (const Expr* cond : where)
        (outerJoinColumn(*cond) ? outer : plain).push_back(cond);
    QString joinedWhere;
    const QString fromSql = from(c, scope, outer, joinedWhere);
    QStringList joins;
    for (const Expr* cond : plain) {
        // A condition that reads columns of two sources or more joins them.
        QSet<const Source*> read;
        findNode(*cond, [&](const Expr& n) {
            const Source* owner = nullptr;
            if (n.kind == Expr::Kind::Column && findColumn(n.parts, scope, &owner) && owner >= scope.sources.data()
                && owner < scope.sources.data() + scope.sources.size())
                read.insert(owner);
            return false;
        });
        if (read.size() > 1)
            joins.append(u'(' + expr(*cond, scope) + u')');
        else
            filters.push_back(cond);
    }
    QStringList columns;
    for (size_t i = 0; i < scope.sources.size(); ++i) {
        const Source& s = scope.sources[i];
        for (size_t k = 0; k < s.columns.size(); ++k)
            columns.append(
                sourceColumn(s, k) + QStringLiteral(" AS ") + quoteName(joinedColumnName(i, s.columns[k].name)));
    }
    m_joinedScope = &scope;
    return QStringLiteral("(SELECT %1 FROM %2%3) AS %4")
        .arg(columns.join(u", "), fromSql, joins.isEmpty() ? QString() : QStringLiteral(" WHERE ") + allOf(joins),
            kJoinedRow);
}

bool Translator::isHierarchySource(const Source* owner, const Scope& scope) const
{
    if (m_joinedScope)
        return owner >= m_joinedScope->sources.data()
            && owner < m_joinedScope->sources.data() + m_joinedScope->sources.size();
    return !scope.sources.empty() && owner == &scope.sources.front();
}

QString Translator::hierarchyColumnName(const Source& owner, const QString& column) const
{
    return m_joinedScope ? joinedColumnName(size_t(&owner - m_joinedScope->sources.data()), column) : column;
}

QString Translator::hierarchical(
    const SelectCore& c, Scope& scope, std::vector<OutputColumn>* out, const QString& limit, PendingOrder* order)
{
    // CONNECT BY over one source becomes a recursive query: the START WITH rows at level 1, then the rows whose
    // condition holds against a row of the level before (PRIOR). The queue is taken deepest level first, so that
    // the rows come in Oracle's depth-first order, siblings in the ORDER SIBLINGS BY order. A row whose PRIOR
    // columns repeat an ancestor's closes a loop: ORA-01436, or with NOCYCLE the row is left out.
    // Over a join the joined rows are walked: the WHERE conditions that join are applied before the walk, the others
    // filter the rows it gives.
    std::vector<const Expr*> filters;
    QString source;
    if (c.from.size() > 1) {
        source = joinedHierarchySource(c, scope, filters);
    } else {
        source = tableSource(c.from.front(), scope, QStringLiteral("SELECT"));
        if (c.where)
            filters.push_back(c.where.get());
    }
    checkGrouping(c, scope, order && !order->siblings ? order->items : nullptr);
    // The recursion names its rows by the source's alias: an inline view written without one is given one.
    if (scope.sources.front().alias.isEmpty() && !m_joinedScope) {
        scope.sources.front().alias = QStringLiteral("KL$V");
        source += QStringLiteral(" AS \"KL$V\"");
    }
    const QString alias = m_joinedScope ? kJoinedRow : quoteName(scope.sources.front().alias);
    const QString aliasClause = QStringLiteral(" AS ") + alias;
    const QString sourceBody = source.endsWith(aliasClause) ? source.chopped(aliasClause.size()) : source;
    const QString parent = QStringLiteral("\"KL$P\"");
    std::vector<const Expr*> priorRead;
    priorColumns(*c.connectBy, false, priorRead);
    QStringList keyColumns;
    for (const Expr* read : priorRead) {
        const Source* owner = nullptr;
        const QString name = findColumn(read->parts, scope, &owner) && isHierarchySource(owner, scope)
            ? hierarchyColumnName(*owner, read->parts.last())
            : read->parts.last();
        if (!keyColumns.contains(name))
            keyColumns.append(name);
    }
    auto keyOf = [&](const QString& row) {
        QStringList parts;
        for (const QString& column : keyColumns)
            parts.append(QStringLiteral("quote(%1.%2)").arg(row, quoteName(column)));
        return QStringLiteral("char(1) || ") + parts.join(QStringLiteral(" || ',' || "))
            + QStringLiteral(" || char(1)");
    };
    const bool tracksPath = !keyColumns.isEmpty();
    const bool siblings = order && order->siblings && order->items && !order->items->empty();
    QStringList rootColumns { QStringLiteral("1 AS \"KL$LEVEL\""), alias + QStringLiteral(".*") };
    QStringList stepColumns { parent + QStringLiteral(".\"KL$LEVEL\" + 1"), alias + QStringLiteral(".*") };
    if (tracksPath) {
        rootColumns.append(keyOf(alias) + QStringLiteral(" AS \"KL$PATH\""));
        stepColumns.append(parent + QStringLiteral(".\"KL$PATH\" || substr(") + keyOf(alias) + QStringLiteral(", 2)"));
    }
    // Path expressions and sibling keys are carried by the recursion as columns of their own.
    std::vector<const Expr*> paths;
    for (const SelectItem& item : c.items)
        pathExpressions(*item.expr, paths);
    if (c.where)
        pathExpressions(*c.where, paths);
    QHash<const Expr*, QString> carried;
    m_levelSql = QStringLiteral("1");
    for (size_t i = 0; i < paths.size(); ++i) {
        const Expr& e = *paths[i];
        const QString name = QStringLiteral("\"KL$X%1\"").arg(i + 1);
        QString root;
        QString step;
        if (e.kind == Expr::Kind::Unary) {
            root = expr(*e.args[0], scope);
            step = parent + u'.' + name;
        } else if (e.kind == Expr::Kind::Prior) {
            root = QStringLiteral("NULL");
            m_levelSql = QStringLiteral("(") + parent + QStringLiteral(".\"KL$LEVEL\" + 1)");
            step = expr(e, scope);
            m_levelSql = QStringLiteral("1");
        } else {
            if (e.args.size() != 2)
                raise(ora::kInvalidNumberOfArguments);
            const QString separator = expr(*e.args[1], scope);
            const QString value = QStringLiteral("KL_PATH_VALUE(%1, %2)").arg(expr(*e.args[0], scope), separator);
            root = QStringLiteral("KL_CONCAT(%1, %2)").arg(separator, value);
            step = QStringLiteral("KL_CONCAT(KL_CONCAT(%1.%2, %3), %4)").arg(parent, name, separator, value);
        }
        rootColumns.append(root + QStringLiteral(" AS ") + name);
        stepColumns.append(step);
        carried.insert(&e, alias + u'.' + name);
    }
    QStringList queueOrder;
    if (tracksPath || siblings)
        queueOrder.append(QStringLiteral("\"KL$LEVEL\" DESC"));
    if (siblings) {
        for (size_t i = 0; i < order->items->size(); ++i) {
            const OrderItem& item = (*order->items)[i];
            const QString name = QStringLiteral("\"KL$S%1\"").arg(i + 1);
            const QString key = expr(*item.expr, scope);
            rootColumns.append(key + QStringLiteral(" AS ") + name);
            stepColumns.append(key);
            const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.descending);
            queueOrder.append(name + (item.descending ? QStringLiteral(" DESC") : QString())
                + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
        }
        order->applied = true;
    }
    const QString start = c.startWith ? expr(*c.startWith, scope) : QStringLiteral("1");
    m_levelSql = QStringLiteral("(") + parent + QStringLiteral(".\"KL$LEVEL\" + 1)");
    QString connect = expr(*c.connectBy, scope);
    const QString loopFound = QStringLiteral("instr(%1.\"KL$PATH\", %2)").arg(parent, keyOf(alias));
    if (tracksPath)
        connect += c.noCycle ? QStringLiteral(" AND ") + loopFound + QStringLiteral(" = 0")
                             : QStringLiteral(" AND KL_NO_CYCLE(") + loopFound + u')';
    // CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE look for the children of an output row.
    const QString child = QStringLiteral("\"KL$C\"");
    m_parentName = alias;
    m_childName = child;
    m_levelSql = QStringLiteral("(") + alias + QStringLiteral(".\"KL$LEVEL\" + 1)");
    const QString childCondition = expr(*c.connectBy, scope);
    m_parentName.clear();
    m_childName.clear();
    const QString childLoop
        = tracksPath ? QStringLiteral("instr(%1.\"KL$PATH\", %2)").arg(alias, keyOf(child)) : QStringLiteral("0");
    m_leafSql = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3 AND %4 = 0) THEN 0 ELSE 1 END")
                    .arg(sourceBody, child, childCondition, childLoop);
    m_cycleSql = c.noCycle
        ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3 AND %4 > 0) THEN 1 ELSE 0 END")
              .arg(sourceBody, child, childCondition, childLoop)
        : QString();
    m_levelSql = alias + QStringLiteral(".\"KL$LEVEL\"");
    m_hierarchyColumns = carried;
    QStringList items;
    std::vector<OutputColumn> columns;
    for (const SelectItem& item : c.items) {
        if (item.expr->kind == Expr::Kind::Star) {
            QStringList names;
            for (const Source& s : scope.sources) {
                if (&s != &scope.sources.front() && !m_joinedScope)
                    break;
                if (!item.expr->parts.isEmpty() && m_joinedScope && s.alias != item.expr->parts.last())
                    continue;
                for (const OutputColumn& col : s.columns) {
                    if (col.hidden)
                        continue;
                    const QString walked = alias + u'.' + quoteName(hierarchyColumnName(s, col.name));
                    names.append((m_joinedScope ? walked : shownOnSessionClock(s, col, walked)) + QStringLiteral(" AS ")
                        + quoteName(col.name));
                    columns.push_back(col);
                }
            }
            items.append(names.join(u", "));
            continue;
        }
        const QString name = item.alias.isEmpty() ? (item.expr->kind == Expr::Kind::Column
                                     ? item.expr->parts.last()
                                     : heading(m_source.mid(item.srcStart, item.srcEnd - item.srcStart)))
                                                  : item.alias;
        columns.push_back({ name, typeOf(*item.expr, scope) });
        items.append(expr(*item.expr, scope) + QStringLiteral(" AS ") + quoteName(name));
    }
    QString sql = QStringLiteral("WITH RECURSIVE \"KL$H\" AS (SELECT %1 FROM %2 WHERE %3 UNION ALL SELECT %4 FROM %2 "
                                 "JOIN \"KL$H\" AS %5 ON %6%7) SELECT %8 FROM \"KL$H\" AS %9")
                      .arg(rootColumns.join(u", "), source, start, stepColumns.join(u", "), parent, connect,
                          queueOrder.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + queueOrder.join(u", "),
                          items.join(u", "), alias);
    QStringList conditions;
    for (const Expr* filter : filters)
        conditions.append(u'(' + expr(*filter, scope) + u')');
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + allOf(conditions);
    // The walked rows are grouped as a table's are, LEVEL and the path expressions read as the items read them.
    if (!c.groupBy.empty()) {
        QStringList groups;
        for (const auto& g : c.groupBy)
            groups.append(expr(*g, scope));
        sql += QStringLiteral(" GROUP BY ") + groups.join(u", ");
    }
    if (c.having)
        sql += QStringLiteral(" HAVING ") + expr(*c.having, scope);
    m_levelSql.clear();
    m_leafSql.clear();
    m_cycleSql.clear();
    m_hierarchyColumns.clear();
    m_joinedScope = nullptr;
    if (out)
        *out = columns;
    return limit.isEmpty() ? sql : QStringLiteral("SELECT * FROM (") + sql + u')';
}

const Translator::Source* Translator::rowidOwner(const QStringList& parts, const Scope& scope)
{
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const Source& source : s->sources) {
            if ((parts.size() == 1 && s->sources.size() == 1)
                || (parts.size() >= 2 && source.alias == parts[parts.size() - 2]))
                return &source;
        }
    }
    return nullptr;
}

const OutputColumn* Translator::findColumn(const QStringList& parts, const Scope& scope, const Source** owner) const
{
    const QString name = parts.last();
    const QString qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const Source& source : s->sources) {
            if (!qualifier.isEmpty() && source.alias != qualifier)
                continue;
            for (const OutputColumn& c : source.columns) {
                if (c.name == name) {
                    if (owner)
                        *owner = &source;
                    return &c;
                }
            }
        }
    }
    return nullptr;
}

QString Translator::column(const Expr& e, const Scope& scope)
{
    const QStringList& parts = e.parts;
    const QString last = parts.last();
    if (parts.size() >= 3 && !findColumn(parts, scope)) {
        if (const auto a = attribute(parts, scope))
            return a->first;
        if (const auto field = jsonFieldValue(e, scope))
            return *field;
    }
    if (parts.size() >= 2 && (last == u"NEXTVAL" || last == u"CURRVAL")) {
        ObjectRef seq;
        try {
            seq = m_catalog.resolve(parts.mid(0, parts.size() - 1), m_who, QStringLiteral("SELECT"));
        } catch (const DatabaseError&) {
            raise(ora::kSequenceDoesNotExist);
        }
        if (seq.type != u"SEQUENCE")
            raise(ora::kSequenceDoesNotExist);
        if (last == u"NEXTVAL" && (m_queryDepth > 1 || m_distinctQuery))
            raise(ora::kSequenceNumberNotAllowedHere);
        // A row takes one number of a sequence however often it names NEXTVAL.
        const bool next = last == u"NEXTVAL" && m_nextValues.value(seq.id, &e) == &e;
        if (next)
            m_nextValues.insert(seq.id, &e);
        return QStringLiteral("KL_%1(%2)")
            .arg(next ? QStringLiteral("NEXTVAL") : QStringLiteral("CURRVAL"))
            .arg(seq.id);
    }
    if (last == u"ROWID") {
        const Source* owner = rowidOwner(parts, scope);
        if (owner && owner->object.id != 0)
            return QStringLiteral("KL_ROWID(%1, %2.rowid)").arg(owner->object.id).arg(quoteName(owner->alias));
        raise(ora::kInvalidIdentifier, { parts.join(u'.') });
    }
    if (const Source* owner = nullptr; const OutputColumn* c = findColumn(parts, scope, &owner)) {
        if (!owner->columnSql.isEmpty() && !(m_joinedScope && isHierarchySource(owner, scope)))
            return sourceColumn(*owner, size_t(c - owner->columns.data()));
    }
    const QString parentRow = m_parentName.isEmpty() ? QStringLiteral("\"KL$P\"") : m_parentName;
    const Source* owner = nullptr;
    const OutputColumn* found = findColumn(parts, scope, &owner);
    const QString rowColumn = found && isHierarchySource(owner, scope) ? hierarchyColumnName(*owner, last) : last;
    // the rows a hierarchy walks hold a table's values as stored, the joined row of several tables as read
    const auto walked
        = [&](const QString& sql) { return m_joinedScope ? sql : shownOnSessionClock(*owner, *found, sql); };
    if (m_inPrior && found)
        return walked(parentRow + u'.' + quoteName(rowColumn));
    if (!m_levelSql.isEmpty() && parts.size() <= 2 && found && isHierarchySource(owner, scope)) {
        // the child row, apart from the parent "KL$P"
        const QString row = m_joinedScope ? kJoinedRow : quoteName(owner->alias);
        return walked((m_childName.isEmpty() ? row : m_childName) + u'.' + quoteName(rowColumn));
    }
    if (parts.size() == 1 && !m_levelSql.isEmpty() && !findColumn(parts, scope)) {
        if (last == u"LEVEL")
            return m_inPrior ? parentRow + QStringLiteral(".\"KL$LEVEL\"") : m_levelSql;
        if (last == u"CONNECT_BY_ISLEAF" && !m_leafSql.isEmpty())
            return m_leafSql;
        if (last == u"CONNECT_BY_ISCYCLE") {
            if (m_cycleSql.isEmpty())
                raise(ora::kNocycleRequiredForIscycle);
            return m_cycleSql;
        }
    }
    if (parts.size() == 1 && !findColumn(parts, scope)) {
        static const QHash<QString, QString> pseudo = {
            { "SYSDATE", "KL_SYSDATE()" },
            { "CURRENT_DATE", "KL_SYSDATE()" },
            { "SYSTIMESTAMP", "KL_SYSTIMESTAMP_TZ()" },
            { "CURRENT_TIMESTAMP", "KL_CURRENT_TIMESTAMP()" },
            { "LOCALTIMESTAMP", "KL_LOCALTIMESTAMP()" },
            { "USER", "KL_SESSION_USER()" },
            { "UID", "KL_SESSION_UID()" },
            // the user who called, whom a definer's rights unit sees as well
            { "ORA_INVOKING_USER", "KL_SESSION_USER()" },
            { "ORA_INVOKING_USERID", "KL_SESSION_UID()" },
            { "ROWNUM", "ROW_NUMBER() OVER ()" },
            { "SESSIONTIMEZONE", "KL_SESSIONTIMEZONE()" },
            { "DBTIMEZONE", "'+00:00'" },
            // SQLite keeps no NaN (it stores one as NULL): a BINARY_DOUBLE or BINARY_FLOAT NaN is the text Nan.
            { "BINARY_DOUBLE_NAN", "'Nan'" },
            { "BINARY_FLOAT_NAN", "'Nan'" },
            { "BINARY_DOUBLE_INFINITY", "9e999" },
            { "BINARY_FLOAT_INFINITY", "9e999" },
        };
        const auto it = pseudo.find(last);
        if (it != pseudo.end())
            return it.value();
    }
    if (m_variableBinder && !findColumn(parts, scope)) {
        const QString name = m_variableBinder(parts);
        if (!name.isEmpty())
            return bind(name);
    }
    // A function without arguments may be named without parentheses.
    if (!findColumn(parts, scope)) {
        if (const std::optional<QStringList> function = storedFunction(parts))
            return storedFunctionCall(*function, QString());
    }
    QStringList quoted;
    for (qsizetype i = parts.size() > 2 ? parts.size() - 2 : 0; i < parts.size(); ++i)
        quoted.append(quoteName(parts[i]));
    if (const Source* source = nullptr; const OutputColumn* c = findColumn(parts, scope, &source))
        return shownOnSessionClock(*source, *c, quoted.join(u'.'));
    return quoted.join(u'.');
}

bool Translator::keepsOnComputerClock(const Source& source, const OutputColumn& column)
{
    return source.object.id != 0 && source.object.type == u"TABLE" && source.columnSql.isEmpty()
        && isLocalTimeZoneType(column.type);
}

QString Translator::shownOnSessionClock(const Source& source, const OutputColumn& column, const QString& sql)
{
    return keepsOnComputerClock(source, column) ? QStringLiteral("KL_LTZ_SHOW(%1)").arg(sql) : sql;
}

QString Translator::args(const Expr& e, const Scope& scope, size_t from)
{
    QStringList list;
    for (size_t i = from; i < e.args.size(); ++i)
        list.append(expr(*e.args[i], scope));
    return list.join(u", ");
}

namespace {

// TO_CHAR of a number without a format: a binary one in its exponent form, any other as Oracle writes it.
QString numberToCharSql(const QString& sql, const QString& type)
{
    if (type.startsWith(u"BINARY_"))
        return QStringLiteral("KL_TO_CHAR_BINARY(%1, %2)").arg(sql, type == u"BINARY_FLOAT" ? u"1" : u"0");
    return QStringLiteral("KL_TO_CHAR_NUM(%1)").arg(sql);
}

} // namespace

QString Translator::characterArgument(const Expr& e, const Scope& scope)
{
    const QString sql = expr(e, scope);
    const QString type = typeOf(e, scope);
    return isNumberType(type) ? numberToCharSql(sql, type) : sql;
}

QString Translator::function(const Expr& e, const Scope& scope)
{
    const QString name = e.text;
    auto arg = [&](size_t i) { return expr(*e.args.at(i), scope); };
    const size_t n = e.args.size();
    // SQLite finds functions whatever the case of their names.
    if (e.engineName && isBuiltInFunction(m_catalog.db(), name.toUpper()))
        return storedFunctionOfEngineName(e, scope);
    if (const std::optional<QString> xml = xmlFunction(e, scope))
        return *xml;
    if (const std::optional<QString> json = jsonFunction(e, scope))
        return *json;
    // NVL and REPLACE nested in their first (NVL: either) argument become one call over the run: SQLite's parser
    // takes calls nested some thirty deep at most.
    if (name == u"NVL" && n == 2) {
        std::vector<const Expr*> operands;
        nvlOperands(e, operands);
        QStringList terms;
        for (const Expr* operand : operands)
            terms.append(expr(*operand, scope));
        return grouped(terms, kConcatGroup,
            [](const QStringList& group) { return QStringLiteral("COALESCE(%1)").arg(group.join(u", ")); });
    }
    if (name == u"REPLACE" && (n == 2 || n == 3) && e.parts.size() <= 1 && !e.method)
        return replaceRun(e, scope);
    if ((e.clauses.contains(u"IGNORE NULLS") || e.clauses.contains(u"FROM LAST")) && e.over && n >= 1)
        return navigationOverValues(e, scope);
    if (e.clauses.contains(u"DEFAULT ON CONVERSION ERROR"))
        return conversionWithDefault(e, scope);
    if (name == u"NVL2" && n == 3)
        return QStringLiteral("CASE WHEN (%1) IS NOT NULL THEN %2 ELSE %3 END").arg(arg(0), arg(1), arg(2));
    if (name == u"DECODE") {
        if (n < 3)
            raise(ora::kNotEnoughArguments);
        std::vector<const Expr*> searched;
        for (size_t i = 1; i + 1 < n; i += 2)
            searched.push_back(e.args[i].get());
        QStringList searchedSql;
        const QString subject = comparedWithEach(*e.args[0], searched, searchedSql, scope);
        QString sql = QStringLiteral("CASE");
        size_t i = 1;
        for (; i + 1 < n; i += 2)
            sql += QStringLiteral(" WHEN (%1) IS (%2) THEN %3").arg(subject, searchedSql[qsizetype(i / 2)], arg(i + 1));
        if (i < n)
            sql += QStringLiteral(" ELSE ") + arg(i);
        return sql + QStringLiteral(" END");
    }
    if (name == u"IS NAN" || name == u"IS INFINITE") {
        const QString test
            = name == u"IS NAN" ? QStringLiteral("(%1 IS 'Nan')") : QStringLiteral("(%1 IN (9e999, -9e999))");
        return (e.negated ? QStringLiteral("NOT ") : QString()) + test.arg(arg(0));
    }
    if ((name == u"GREATEST" || name == u"LEAST") && n >= 1) {
        if (n == 1)
            return arg(0);
        // Numbers compare by value whatever their stored forms, which SQLite's own MAX and MIN do not.
        if (isNumberType(typeOf(*e.args[0], scope)))
            return QStringLiteral("KL_%1(%2)").arg(name, args(e, scope));
        return QStringLiteral("%1(%2)").arg(name == u"GREATEST" ? u"MAX" : u"MIN", args(e, scope));
    }
    if (name == u"TO_CHAR" || name == u"TRUNC" || name == u"ROUND") {
        const QString type = n > 0 ? typeOf(*e.args[0], scope) : QString();
        // A timestamp without a format takes the session's timestamp format, as a date takes its date format.
        if (name == u"TO_CHAR" && n == 1 && type.startsWith(u"TIMESTAMP"))
            return QStringLiteral("KL_TO_CHAR_DATE(%1, json_extract(KL_NLS_JSON(), '$.%2'))")
                .arg(arg(0),
                    type.contains(u"TIME ZONE") ? QStringLiteral("NLS_TIMESTAMP_TZ_FORMAT")
                                                : QStringLiteral("NLS_TIMESTAMP_FORMAT"));
        if (name == u"TO_CHAR" && n == 1 && type.startsWith(u"BINARY_"))
            return numberToCharSql(arg(0), type);
        const QString kind = isDateType(type) ? QStringLiteral("DATE")
            : isNumberType(type)              ? QStringLiteral("NUM")
                                              : QStringLiteral("ANY");
        return QStringLiteral("KL_%1_%2(%3)").arg(name, kind, args(e, scope));
    }
    if (name == u"EXTRACT")
        return QStringLiteral("KL_EXTRACT(%1, %2)").arg(quoteText(e.args[0]->text), arg(1));
    if (name == u"TRIM") {
        return QStringLiteral("KL_TRIM(%1, %2%3)")
            .arg(quoteText(e.typeText.isEmpty() ? QStringLiteral("BOTH") : e.typeText), arg(0),
                n > 1 ? QStringLiteral(", ") + arg(1) : QString());
    }
    if (name == u"RATIO_TO_REPORT") {
        if (n != 1 || !e.over || !e.over->orderBy.empty())
            raise(n != 1 ? ora::kInvalidNumberOfArguments : ora::kMissingOverClause);
        QStringList partition;
        for (const auto& p : e.over->partitionBy)
            partition.append(expr(*p, scope));
        return QStringLiteral("(CAST(%1 AS REAL) / NULLIF(SUM(%1) OVER (%2), 0))")
            .arg(arg(0), partition.isEmpty() ? QString() : QStringLiteral("PARTITION BY ") + partition.join(u", "));
    }
    if (name == u"GROUPING" || name == u"GROUPING_ID") {
        // GROUPING(x) is 1 in the rows where x was grouped away; GROUPING_ID puts those bits together.
        if (n < 1 || (name == u"GROUPING" && n != 1))
            raise(ora::kInvalidNumberOfArguments);
        qint64 bits = 0;
        for (const auto& a : e.args)
            bits = bits * 2 + (m_groupedAway.contains(groupingKey(*a)) ? 1 : 0);
        return QString::number(bits);
    }
    if (name == u"GROUP_ID") {
        if (n != 0)
            raise(ora::kInvalidNumberOfArguments);
        return QString::number(m_groupId);
    }
    if (!m_groupedAway.isEmpty() && isAggregateCall(e)) {
        // An aggregate reads its own rows, never the NULLs of the grouping.
        const QStringList away = std::exchange(m_groupedAway, QStringList());
        const QString sql = function(e, scope);
        m_groupedAway = away;
        return sql;
    }
    if (name == u"LISTAGG") {
        if (n < 1 || n > 2)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("KL_LISTAGG(%1, %2, %3, %4, %5, %6%7)")
                   .arg(arg(0), n > 1 ? arg(1) : QStringLiteral("NULL"), e.truncateOverflow ? u"1" : u"0",
                       quoteText(e.overflowIndicator), e.overflowCount ? u"1" : u"0", e.distinct ? u"1" : u"0",
                       orderKeys(e.withinGroup, scope))
            + partitionWindow(e, scope);
    }
    if (const std::optional<QString> library = libraryFunction(e, scope))
        return *library;
    if (e.keep) {
        static const QStringList keepable = { "MIN", "MAX", "SUM", "AVG", "COUNT", "VARIANCE", "STDDEV" };
        if (!keepable.contains(name) || n != 1)
            raise(ora::kWindowFunctionsNotAllowedHere);
        const QString value = e.args[0]->kind == Expr::Kind::Star ? QStringLiteral("1") : arg(0);
        return QStringLiteral("KL_KEEP(%1, %2, %3%4)")
                   .arg(quoteText(name), e.keep == 2 ? u"1" : u"0", value, orderKeys(e.withinGroup, scope))
            + partitionWindow(e, scope);
    }
    if (const std::optional<QString> call = typeMethodCall(e, scope))
        return *call;
    if (const auto element = elementValue(e, scope))
        return element->first;
    if (const QStringList called = e.parts.size() > 1 ? e.parts : QStringList { name }; !e.over && !e.distinct) {
        refuseSpatialCall(called);
        if (const std::optional<QString> reference = referenceFunction(e, scope))
            return *reference;
        if (const std::optional<UserType> type = constructedType(called))
            return constructor(*type, e, scope);
        if (const std::optional<QStringList> function = storedFunction(called))
            return storedFunctionCall(*function, args(e, scope));
    }
    QString sqlName = renamedFunctions().value(name, name);
    // SQLite's MIN and MAX put long numbers after all others.
    if ((name == u"MIN" || name == u"MAX") && n == 1 && e.parts.size() <= 1 && mayBeWideNumber(*e.args[0], scope))
        sqlName = QStringLiteral("KL_") + name;
    if ((name == u"SUM" || name == u"AVG") && n == 1 && e.parts.size() <= 1
        && isIntervalType(typeOf(*e.args[0], scope)))
        sqlName = QStringLiteral("KL_IV_") + name;
    if (e.parts.size() > 1) {
        sqlName = e.parts.join(u'_');
        refuseUnknownSchemaFunction(e.parts, sqlName);
    }
    QString sql = quoteName(sqlName);
    // The text the character functions read first.
    static const QSet<QString> kCharacterFunctions
        = { "SUBSTR", "SUBSTRB", "INSTR", "INSTRB", "LENGTH", "LENGTHB", "LTRIM", "RTRIM", "UPPER", "LOWER", "INITCAP",
              "LPAD", "RPAD", "TRANSLATE", "REGEXP_REPLACE", "REGEXP_SUBSTR", "REGEXP_INSTR", "REGEXP_COUNT" };
    QString argList = kCharacterFunctions.contains(name) && e.parts.size() <= 1 && n > 0 && !e.method
        ? QStringList { characterArgument(*e.args[0], scope), args(e, scope, 1) }.join(n > 1 ? u", " : u"")
        : args(e, scope);
    if ((name == u"MIN" || name == u"MAX" || e.distinct) && n == 1 && isIntervalType(typeOf(*e.args[0], scope)))
        argList = intervalOrdered(argList);
    if (n == 1 && e.args[0]->kind == Expr::Kind::Star)
        sql += QStringLiteral("(*)");
    else
        sql += u'(' + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + argList + u')';
    if (e.over)
        sql += overClause(*e.over, scope);
    return sql;
}

QString Translator::castValue(const Expr& cast, const Expr& value, const QStringList& format, const Scope& scope)
{
    const QString type = baseType(cast.text);
    const auto read = [&](const char* function) {
        return QStringLiteral("%1(%2)").arg(
            QLatin1String(function), (QStringList { expr(value, scope) } + format).join(u", "));
    };
    if (type.startsWith(u"BINARY_"))
        return QStringLiteral("KL_FIT_BINARY(%1, %2)")
            .arg(format.isEmpty() ? expr(value, scope) : read("TO_NUMBER"), type == u"BINARY_FLOAT" ? u"1" : u"0");
    static const QSet<QString> kNumberSynonyms = { "INT", "SMALLINT", "DECIMAL", "DEC", "NUMERIC" };
    if (isNumberType(type) || kNumberSynonyms.contains(type)) {
        const OracleType t = describeType(cast.text);
        const QString number = format.isEmpty() ? expr(value, scope) : read("TO_NUMBER");
        return t.dataType == u"NUMBER" && t.scale ? numberFit(number, t, QStringLiteral("NULL"))
                                                  : QStringLiteral("KL_NUMBER(%1)").arg(number);
    }
    if (type.startsWith(u"TIMESTAMP"))
        return timestampFit(
            format.isEmpty() ? expr(value, scope) : read("TO_TIMESTAMP"), describeType(castType(cast.text)));
    if (isDateType(type))
        return read("KL_TO_DATE");
    if (isIntervalType(type))
        return intervalFit(expr(value, scope), cast.text);
    return QStringLiteral("CAST(%1 AS TEXT)").arg(characterArgument(value, scope));
}

QString Translator::conversionWithDefault(const Expr& e, const Scope& scope)
{
    // The conversion of the value where the value converts, else of the default, with the format and NLS arguments.
    static const QHash<QString, QString> targets = { { "TO_NUMBER", "NUMBER" }, { "TO_BINARY_DOUBLE", "BINARY_DOUBLE" },
        { "TO_BINARY_FLOAT", "BINARY_FLOAT" }, { "TO_DATE", "DATE" }, { "TO_TIMESTAMP", "TIMESTAMP" },
        { "TO_TIMESTAMP_TZ", "TIMESTAMP WITH TIME ZONE" } };
    QStringList rest;
    for (size_t i = 1; i + 1 < e.args.size(); ++i)
        rest.append(expr(*e.args[i], scope));
    const auto call = [&](const QString& name, const QString& first) {
        return QStringLiteral("%1(%2)").arg(name, (QStringList { first } + rest).join(u", "));
    };
    const QString value = expr(*e.args[0], scope);
    const QStringList validated = QStringList { quoteText(targets.value(e.text)), value } + rest;
    return QStringLiteral("CASE WHEN KL_VALIDATE_CONVERSION(%1) = 1 THEN %2 ELSE %3 END")
        .arg(validated.join(u", "), call(e.text, value), call(e.text, expr(*e.args.back(), scope)));
}

QString Translator::navigationOverValues(const Expr& e, const Scope& scope)
{
    const QString& name = e.text;
    const QString value = expr(*e.args[0], scope);
    const QString ignoreNulls = e.clauses.contains(u"IGNORE NULLS") ? QStringLiteral("1") : QStringLiteral("0");
    const QString over = overClause(*e.over, scope);
    const auto nth = [&](const QString& n, bool fromLast, const QString& window) {
        return QStringLiteral("KL_NTH_VALUE(%1, %2, %3, %4)%5")
            .arg(value, n, fromLast ? u"1" : u"0", ignoreNulls, window);
    };
    if (name == u"FIRST_VALUE" || name == u"LAST_VALUE")
        return nth(QStringLiteral("1"), name == u"LAST_VALUE", over);
    if (name == u"NTH_VALUE" && e.args.size() == 2)
        return nth(expr(*e.args[1], scope), e.clauses.contains(u"FROM LAST"), over);
    if (name != u"LAG" && name != u"LEAD")
        raise(ora::kInvalidNumberOfArguments);
    // LAG and LEAD: the nth value before or after the row, which the frame of the rows before or after it holds.
    const QString offset = e.args.size() > 1 ? expr(*e.args[1], scope) : QStringLiteral("1");
    const QString otherwise = e.args.size() > 2 ? expr(*e.args[2], scope) : QStringLiteral("NULL");
    const QString frame = name == u"LAG" ? QStringLiteral(" ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)")
                                         : QStringLiteral(" ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING)");
    return QStringLiteral("COALESCE(%1, %2)").arg(nth(offset, name == u"LAG", over.chopped(1) + frame), otherwise);
}

QString Translator::replaceRun(const Expr& e, const Scope& scope)
{
    // REPLACE(REPLACE(x, a, b), c, d) as KL_REPLACE(x, a, b, c, d): the pairs are applied in turn.
    std::vector<const Expr*> calls;
    const Expr* subject = &e;
    while (subject->kind == Expr::Kind::Function && subject->text == u"REPLACE" && subject->parts.size() <= 1
        && !subject->method && (subject->args.size() == 2 || subject->args.size() == 3)) {
        calls.push_back(subject);
        subject = subject->args[0].get();
    }
    // SQLite takes at most 127 arguments in a call: 63 pairs after the text.
    constexpr size_t kPairsPerCall = 63;
    QString sql = characterArgument(*subject, scope);
    for (size_t done = 0; done < calls.size(); done += kPairsPerCall) {
        QStringList arguments { sql };
        for (size_t i = done; i < std::min(calls.size(), done + kPairsPerCall); ++i) {
            const Expr& call = *calls[calls.size() - 1 - i];
            arguments.append(expr(*call.args[1], scope));
            arguments.append(call.args.size() > 2 ? expr(*call.args[2], scope) : QStringLiteral("NULL"));
        }
        sql = QStringLiteral("KL_REPLACE(%1)").arg(arguments.join(u", "));
    }
    return sql;
}

namespace {

// An interval written as a constant: a literal, or NUMTOYMINTERVAL / NUMTODSINTERVAL of a number and a unit.
std::optional<IntervalSize> constantInterval(const Expr& e)
{
    if (e.kind == Expr::Kind::Interval)
        return intervalLiteralSize(e.text, e.typeText);
    const bool months = e.text == u"NUMTOYMINTERVAL";
    if (e.kind != Expr::Kind::Function || e.parts.size() > 1 || !(months || e.text == u"NUMTODSINTERVAL")
        || e.args.size() != 2 || e.args[0]->kind != Expr::Kind::Number || e.args[1]->kind != Expr::Kind::String)
        return std::nullopt;
    return intervalNumberSize(e.args[0]->text, e.args[1]->text, months);
}

} // namespace

QString Translator::overClause(const WindowSpec& window, const Scope& scope)
{
    QStringList parts;
    if (!window.partitionBy.empty()) {
        QStringList p;
        for (const auto& x : window.partitionBy)
            p.append(expr(*x, scope));
        parts.append(QStringLiteral("PARTITION BY ") + p.join(u", "));
    }
    // A RANGE frame with offsets over a date or timestamp counts in seconds: the key is the moment's, a number
    // offset is days and an interval its length. With YEAR TO MONTH offsets it counts in months: the key is the
    // moment's month with the time into it as a fraction, so that a month back is the same day and time. SQLite
    // takes only constants as offsets.
    const bool momentKey = window.frame.startsWith(u"RANGE") && !window.frameOffsets.empty()
        && window.orderBy.size() == 1 && isDateType(typeOf(*window.orderBy.front().expr, scope));
    std::vector<std::optional<IntervalSize>> sizes;
    bool monthKey = false;
    for (const ExprPtr& offset : window.frameOffsets) {
        sizes.push_back(momentKey && isIntervalType(typeOf(*offset, scope)) ? constantInterval(*offset) : std::nullopt);
        monthKey = monthKey || (sizes.back() && sizes.back()->yearToMonth);
    }
    // Over a number the offsets need a key SQLite sees as a number, which the order key of a long number is not.
    const bool numberKey = window.frame.startsWith(u"RANGE") && !window.frameOffsets.empty()
        && window.orderBy.size() == 1 && mayBeWideNumber(*window.orderBy.front().expr, scope);
    if (momentKey)
        parts.append(QStringLiteral("ORDER BY ")
            + orderedBy(window.orderBy.front(),
                (monthKey ? QStringLiteral("KL_DT_MONTH_KEY(%1)") : QStringLiteral("KL_DT_KEY(%1)"))
                    .arg(expr(*window.orderBy.front().expr, scope))));
    else if (numberKey)
        parts.append(QStringLiteral("ORDER BY ")
            + orderedBy(window.orderBy.front(),
                QStringLiteral("KL_FIT_BINARY(%1, 0)").arg(expr(*window.orderBy.front().expr, scope))));
    else if (!window.orderBy.empty())
        parts.append(QStringLiteral("ORDER BY ") + orderList(window.orderBy, scope));
    QStringList frame = window.frame.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : frame) {
        if (!word.startsWith(u'%'))
            continue;
        const size_t index = size_t(word.mid(1).toInt() - 1);
        const Expr& offset = *window.frameOffsets[index];
        if (!momentKey) {
            word = expr(offset, scope);
            continue;
        }
        const std::optional<IntervalSize>& size = sizes[index];
        if (!size && isIntervalType(typeOf(offset, scope)))
            raiseUnimplemented(QStringLiteral("RANGE offset of this interval"));
        if (monthKey && !(size && size->yearToMonth))
            raiseUnimplemented(QStringLiteral("RANGE offsets of months and of days in one window"));
        word = size ? QString::number(size->units, 'g', 17) : QStringLiteral("(%1) * 86400").arg(expr(offset, scope));
    }
    if (!frame.isEmpty())
        parts.append(frame.join(u' '));
    return QStringLiteral(" OVER (") + parts.join(u' ') + u')';
}

QString Translator::partitionWindow(const Expr& e, const Scope& scope)
{
    if (!e.over)
        return {};
    if (!e.over->orderBy.empty() || !e.over->frame.isEmpty())
        raise(ora::kOrderByNotAllowedHere);
    return overClause(*e.over, scope);
}

QString Translator::storedFunctionCall(const QStringList& name, const QString& arguments) const
{
    // The session's PL/SQL engine runs it; it must know whether the statement calling it changes rows.
    const QString call = QStringLiteral("%1, %2%3")
                             .arg(m_changesRows ? u"1" : u"0", quoteText(name.join(u'.')),
                                 arguments.isEmpty() ? QString() : QStringLiteral(", ") + arguments);
    if (m_codeOwner.isEmpty())
        return QStringLiteral("KL_PLSQL_FN(%1)").arg(call);
    return QStringLiteral("KL_PLSQL_OWNED_FN(%1, %2)").arg(quoteText(m_codeOwner), call);
}

std::optional<UserType> Translator::constructedType(const QStringList& parts) const
{
    if (parts.size() > 2 || (parts.size() == 1 && isBuiltInFunction(m_catalog.db(), parts[0])))
        return std::nullopt;
    ObjectRef type;
    try {
        type = m_catalog.resolve(parts, m_who, QStringLiteral("EXECUTE"));
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
    if (type.type != u"TYPE")
        return std::nullopt;
    return findUserType(m_catalog.db(), type.owner + u'.' + type.name);
}

QString Translator::constructor(const UserType& type, const Expr& e, const Scope& scope)
{
    const qsizetype n = qsizetype(e.args.size());
    if (!type.instantiable)
        raise(ora::kNotInstantiable);
    if (!type.collection && hasMethod(m_catalog.db(), type.qualifiedName(), type.name, int(n) + 1)) {
        // A constructor the type declares for these arguments fills in a blank object given as SELF.
        QStringList blank;
        for (qsizetype i = 0; i < type.attributeNames.size(); ++i)
            blank.append(QStringLiteral("NULL"));
        QStringList arguments = { constructorSql(type, blank, std::vector<bool>(size_t(blank.size()), false)) };
        if (n > 0)
            arguments.append(args(e, scope));
        return storedFunctionCall({ type.owner, type.name, type.name }, arguments.join(u", "));
    }
    if (!type.collection && n != type.attributeNames.size())
        raise(ora::kIncorrectConstructorArguments);
    if (type.upperBound && n > *type.upperBound)
        raise(ora::kVarrayLimitExceeded);
    QStringList values;
    std::vector<bool> nested;
    for (const auto& a : e.args) {
        // A number literal with more digits than a double holds exactly is kept as its digits.
        values.append(a->kind == Expr::Kind::Number && significantDigits(a->text) > kExactDoubleDigits
                ? quoteText(a->text)
                : expr(*a, scope));
        nested.push_back(isUserTypeDeclaration(typeOf(*a, scope)));
    }
    return constructorSql(type, values, nested);
}

std::optional<std::pair<QString, QString>> Translator::attribute(const QStringList& parts, const Scope& scope) const
{
    if (parts.size() < 3)
        return std::nullopt;
    const OutputColumn* base = findColumn(parts.mid(0, 2), scope);
    if (!base || !(isUserTypeDeclaration(base->type) || base->type.startsWith(u"REF ")))
        return std::nullopt;
    return attributePath(quoteName(parts[0]) + u'.' + quoteName(parts[1]), base->type, parts, 2);
}

std::pair<QString, QString> Translator::attributePath(
    QString sql, QString type, const QStringList& parts, qsizetype first) const
{
    QString path = QStringLiteral("$");
    for (qsizetype i = first; i < parts.size(); ++i) {
        if (type.startsWith(u"REF ")) {
            // Navigation through a REF reads the object it points to.
            if (path != u"$")
                sql = QStringLiteral("json_extract(%1, %2)").arg(sql, quoteText(path));
            sql = dereference(sql, type);
            type = type.mid(4);
            path = QStringLiteral("$");
        }
        const std::optional<UserType> object = findUserType(m_catalog.db(), type);
        const qsizetype index = object && !object->collection ? object->attributeNames.indexOf(parts[i]) : -1;
        if (index < 0) {
            QStringList quoted;
            for (const QString& part : parts.mid(0, i + 1))
                quoted.append(quoteName(part));
            raise(ora::kInvalidIdentifier, { quoted.join(u'.') });
        }
        path += QStringLiteral(".v[%1]").arg(index);
        type = object->attributeTypes[index];
    }
    return std::pair { QStringLiteral("json_extract(%1, %2)").arg(sql, quoteText(path)), type };
}

std::optional<QString> Translator::typeMethodCall(const Expr& e, const Scope& scope)
{
    if (e.parts.size() < 2)
        return std::nullopt;
    const QStringList target = e.parts.mid(0, e.parts.size() - 1);
    QString self;
    QString type;
    if (const OutputColumn* column = target.size() == 2 ? findColumn(target, scope) : nullptr;
        column && isUserTypeDeclaration(column->type)) {
        self = quoteName(target[0]) + u'.' + quoteName(target[1]);
        type = column->type;
    } else if (const auto a = attribute(target, scope); a && isUserTypeDeclaration(a->second)) {
        std::tie(self, type) = *a;
    } else if (const Source* rows = target.size() == 1 ? objectRowSource(target[0], scope) : nullptr) {
        self = rows->elementSql;
        type = rows->elementType;
    } else if (const QString variable = m_variableBinder ? m_variableBinder(target) : QString(); !variable.isEmpty()) {
        // A PL/SQL variable's object: its type shows only in its value, so the call goes by the type it names.
        const QString object = bind(variable);
        const QString arguments = e.args.empty() ? QString() : args(e, scope);
        QString dispatch;
        for (const QString& candidate : typesWithMethod(m_catalog.db(), e.parts.last())) {
            QStringList all = { object };
            if (!arguments.isEmpty())
                all.append(arguments);
            dispatch += QStringLiteral(" WHEN %1 THEN %2")
                            .arg(quoteText(candidate),
                                storedFunctionCall(methodImplementations(m_catalog.db(), candidate, e.parts.last())
                                                       .front()
                                                       .second.split(u'.')
                                        + QStringList { e.parts.last() },
                                    all.join(u", ")));
        }
        if (dispatch.isEmpty())
            raise(ora::kInvalidIdentifier, { quoteName(target.join(u'.')) + u'.' + quoteName(e.parts.last()) });
        return QStringLiteral("CASE json_extract(%1, '$.t')%2 END").arg(object, dispatch);
    } else {
        try {
            const ObjectRef ref = m_catalog.resolve(target, m_who, QStringLiteral("EXECUTE"));
            if (ref.type != u"TYPE")
                return std::nullopt;
            type = ref.owner + u'.' + ref.name;
        } catch (const DatabaseError&) {
            return std::nullopt;
        }
    }
    if (!hasMethod(m_catalog.db(), type, e.parts.last())) {
        QStringList quoted;
        for (const QString& part : e.parts)
            quoted.append(quoteName(part));
        raise(ora::kInvalidIdentifier, { quoted.join(u'.') });
    }
    return methodCall(type, e.parts.last(), self, e.args.empty() ? QString() : args(e, scope));
}

std::optional<QString> Translator::objectComparison(
    const QString& op, const QString& type, const QString& left, const QString& right) const
{
    static const QSet<QString> comparisons = { "=", "<>", "!=", "<", ">", "<=", ">=" };
    if (!comparisons.contains(op))
        return std::nullopt;
    const auto method = comparisonMethod(m_catalog.db(), type);
    if (!method) {
        // Without a method objects are equal when their attributes are.
        if (op == u"=" || op == u"<>" || op == u"!=")
            return std::nullopt;
        raise(ora::kObjectsWithoutOrder);
    }
    if (method->first == u"MAP")
        return QStringLiteral("(%1 %2 %3)")
            .arg(methodCall(type, method->second, left, QString()), op,
                methodCall(type, method->second, right, QString()));
    return QStringLiteral("(%1 %2 0)").arg(methodCall(type, method->second, left, right), op);
}

QString Translator::objectOrderKey(const QString& type, const QString& value) const
{
    const auto method = comparisonMethod(m_catalog.db(), type);
    if (!method)
        raise(ora::kObjectsWithoutOrder);
    if (method->first != u"MAP")
        return QStringLiteral("(%1) COLLATE KL_OBJECT_ORDER").arg(value); // compared pair by pair
    return methodCall(type, method->second, value, QString());
}

QString Translator::methodCall(
    const QString& type, const QString& method, const QString& self, const QString& arguments) const
{
    const auto implementations = methodImplementations(m_catalog.db(), type, method);
    const auto call = [&](const QString& implementing) {
        QStringList all;
        if (!self.isEmpty())
            all.append(self);
        if (!arguments.isEmpty())
            all.append(arguments);
        return storedFunctionCall(implementing.split(u'.') + QStringList { method }, all.join(u", "));
    };
    const QString own = implementations.empty() ? type : implementations.front().second;
    QString dispatch;
    for (size_t i = 1; i < implementations.size() && !self.isEmpty(); ++i) {
        if (implementations[i].second != own)
            dispatch += QStringLiteral(" WHEN %1 THEN %2")
                            .arg(quoteText(implementations[i].first), call(implementations[i].second));
    }
    if (dispatch.isEmpty())
        return call(own);
    return QStringLiteral("CASE json_extract(%1, '$.t')%2 ELSE %3 END").arg(self, dispatch, call(own));
}

void Translator::refuseUnknownSchemaFunction(const QStringList& parts, const QString& sqlName) const
{
    // SCHEMA.FUNC or PACKAGE.FUNC that names no function the session may execute: Oracle names the call as written.
    if (isBuiltInFunction(m_catalog.db(), sqlName) && !isEngineFunction(sqlName))
        return;
    QStringList quoted;
    for (const QString& part : parts)
        quoted.append(quoteName(part));
    raise(ora::kInvalidIdentifier, { quoted.join(u'.') });
}

QString Translator::storedFunctionOfEngineName(const Expr& e, const Scope& scope)
{
    if (!e.method) {
        if (const std::optional<QStringList> function = storedFunction(e.parts))
            return storedFunctionCall(*function, args(e, scope));
    }
    try {
        raise(ora::kInvalidIdentifier, { quoteName(e.text) });
    } catch (DatabaseError& refused) {
        refused.setOffset(e.srcStart);
        throw;
    }
}

std::optional<QStringList> Translator::storedFunction(const QStringList& parts) const
{
    // The engine's own functions are no names of SQL's: a stored function may take such a name.
    if (parts.size() == 1 && isBuiltInFunction(m_catalog.db(), parts[0]) && !isEngineFunction(parts[0]))
        return std::nullopt;
    // PACKAGE.FUNC or SYS.PACKAGE.FUNC of a server package built into the engine.
    if (parts.size() == 2 || (parts.size() == 3 && parts[0] == u"SYS")) {
        if (const plsql::BuiltinRoutine* routine = plsql::findBuiltin(parts.mid(parts.size() - 2).join(u'.')))
            return routine->isFunction ? std::optional(parts) : std::nullopt;
    }
    // FUNC, SCHEMA.FUNC, PACKAGE.FUNC or SCHEMA.PACKAGE.FUNC, each name as the session's name resolution finds it.
    for (qsizetype n = std::min<qsizetype>(parts.size(), 2); n >= 1; --n) {
        ObjectRef unit;
        try {
            unit = m_catalog.resolve(parts.mid(0, n), m_who, QStringLiteral("EXECUTE"));
        } catch (const DatabaseError&) {
            continue;
        }
        // The schema it was found in names it for the call, which may run where another schema is current.
        if (unit.type == u"FUNCTION" && n == parts.size())
            return QStringList { unit.owner, unit.name };
        if (unit.type == u"PACKAGE" && n == parts.size() - 1)
            return QStringList { unit.owner, unit.name, parts.last() };
        return std::nullopt;
    }
    return std::nullopt;
}

QString Translator::expr(const Expr& e, const Scope& scope)
{
    if (!m_hierarchyColumns.isEmpty()) {
        const auto carried = m_hierarchyColumns.constFind(&e);
        if (carried != m_hierarchyColumns.cend())
            return carried.value();
    }
    if (!m_groupedAway.isEmpty() && e.kind != Expr::Kind::Function && e.srcEnd > e.srcStart
        && m_groupedAway.contains(groupingKey(e)))
        return QStringLiteral("NULL");
    switch (e.kind) {
    case Expr::Kind::String:
        return e.text.isEmpty() ? QStringLiteral("NULL") : quoteText(e.text);
    case Expr::Kind::Number:
        return numberLiteral(e.text);
    case Expr::Kind::Null:
        return QStringLiteral("NULL");
    case Expr::Kind::Bind:
        return bind(e.text);
    case Expr::Kind::Column:
        try {
            return column(e, scope);
        } catch (DatabaseError& unknown) {
            if (unknown.offset() < 0)
                unknown.setOffset(e.srcStart);
            throw;
        }
    case Expr::Kind::Star:
        return e.parts.isEmpty() ? QStringLiteral("*") : quoteName(e.parts.last()) + QStringLiteral(".*");
    case Expr::Kind::Unary:
        if (e.text == u"CONNECT_BY_ROOT")
            raise(ora::kPseudocolumnNotAllowedHere);
        if (e.text == u"NOT")
            return QStringLiteral("NOT (") + expr(*e.args[0], scope) + u')';
        if (e.text == u"-" && !ieeeType(typeOf(*e.args[0], scope), {}).isEmpty())
            return QStringLiteral("KL_IEEE('-', %1)").arg(expr(*e.args[0], scope));
        if (e.text == u"-" && !isWholeNumber(*e.args[0], scope))
            return QStringLiteral("KL_NEG(%1)").arg(expr(*e.args[0], scope));
        return e.text + u'(' + expr(*e.args[0], scope) + u')';
    case Expr::Kind::Binary: {
        const QString& op = e.text;
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        if (op == u"AND" || op == u"OR" || op == u"||") {
            QStringList terms;
            for (const Expr* operand : chain(e, { op }))
                terms.append(expr(*operand, scope));
            if (op == u"||")
                return grouped(terms, kConcatGroup,
                    [](const QStringList& group) { return QStringLiteral("KL_CONCAT(%1)").arg(group.join(u", ")); });
            const QString separator = u' ' + op + u' ';
            return grouped(
                terms, kOperatorGroup, [&](const QStringList& group) { return u'(' + group.join(separator) + u')'; });
        }
        if (op == u"*" || op == u"/") {
            if (const QString sql = product(e, scope); !sql.isEmpty())
                return sql;
        }
        static const QSet<QString> arithmetic = { "+", "-", "*", "/" };
        if (const QString ieee = ieeeType(typeOf(l, scope), typeOf(r, scope));
            !ieee.isEmpty() && arithmetic.contains(op))
            return QStringLiteral("KL_IEEE('%1', %2, %3, %4)")
                .arg(op, expr(l, scope), expr(r, scope), ieee == u"BINARY_FLOAT" ? u"1" : u"0");
        if (op == u"/")
            return QStringLiteral("KL_DIV(%1, %2)").arg(expr(l, scope), expr(r, scope));
        if (op == u"+" || op == u"-") {
            if (const QString sum = numberSum(e, scope); !sum.isEmpty())
                return sum;
        }
        return operation(op, l, r, scope);
    }
    case Expr::Kind::Function:
        return fittedChoice(e, scope, function(e, scope));
    case Expr::Kind::Case: {
        QString sql = QStringLiteral("CASE");
        size_t i = e.caseHasOperand ? 1 : 0;
        const size_t whenEnd = e.args.size() - (e.caseHasElse ? 1 : 0);
        std::vector<const Expr*> whens;
        for (size_t w = i; w < whenEnd; w += 2)
            whens.push_back(e.args[w].get());
        QStringList whenSql;
        if (e.caseHasOperand)
            sql += u' ' + comparedWithEach(*e.args[0], whens, whenSql, scope);
        else
            for (const Expr* when : whens)
                whenSql.append(expr(*when, scope));
        for (; i + 1 < whenEnd + 1 && i < whenEnd; i += 2)
            sql += QStringLiteral(" WHEN ") + whenSql[qsizetype(i / 2)] + QStringLiteral(" THEN ")
                + expr(*e.args[i + 1], scope);
        if (e.caseHasElse)
            sql += QStringLiteral(" ELSE ") + expr(*e.args.back(), scope);
        return fittedChoice(e, scope, sql + QStringLiteral(" END"));
    }
    case Expr::Kind::Subquery:
        return u'(' + select(*e.query, &scope, nullptr) + u')';
    case Expr::Kind::Exists:
        return QStringLiteral("EXISTS (") + select(*e.query, &scope, nullptr) + u')';
    case Expr::Kind::In: {
        const QString in = e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (");
        if (e.query)
            return expr(*e.args[0], scope) + in + select(*e.query, &scope, nullptr) + u')';
        std::vector<const Expr*> values;
        for (size_t i = 1; i < e.args.size(); ++i)
            values.push_back(e.args[i].get());
        QStringList valueSql;
        const QString subject = comparedWithEach(*e.args[0], values, valueSql, scope);
        return subject + in + valueSql.join(QStringLiteral(", ")) + u')';
    }
    case Expr::Kind::Quantified:
        return quantified(e, scope);
    case Expr::Kind::Between:
        if (mixesZones(*e.args[0], *e.args[1], scope) || mixesZones(*e.args[0], *e.args[2], scope))
            return QStringLiteral("(%1(%2 AND %3))")
                .arg(e.negated ? QStringLiteral("NOT ") : QString(),
                    operation(QStringLiteral(">="), *e.args[0], *e.args[1], scope),
                    operation(QStringLiteral("<="), *e.args[0], *e.args[2], scope));
        if (mayBeWideNumber(*e.args[0], scope) || mayBeWideNumber(*e.args[1], scope)
            || mayBeWideNumber(*e.args[2], scope))
            return QStringLiteral("(%1(KL_NUM_CMP(%2, %3) >= 0 AND KL_NUM_CMP(%2, %4) <= 0))")
                .arg(e.negated ? QStringLiteral("NOT ") : QString(), expr(*e.args[0], scope), expr(*e.args[1], scope),
                    expr(*e.args[2], scope));
        return QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
            .arg(isIntervalType(typeOf(*e.args[0], scope)) ? intervalOrdered(expr(*e.args[0], scope))
                                                           : expr(*e.args[0], scope),
                e.negated ? QStringLiteral("NOT ") : QString(), expr(*e.args[1], scope), expr(*e.args[2], scope));
    case Expr::Kind::Like: {
        QString sql = QStringLiteral("(%1 %2LIKE %3")
                          .arg(characterArgument(*e.args[0], scope), e.negated ? QStringLiteral("NOT ") : QString(),
                              expr(*e.args[1], scope));
        if (e.args.size() > 2)
            sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], scope);
        return sql + u')';
    }
    case Expr::Kind::IsNull:
        return u'(' + expr(*e.args[0], scope)
            + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
    case Expr::Kind::Multiset:
        raiseUnimplemented(QStringLiteral("MULTISET outside CAST"));
    case Expr::Kind::IsOf: {
        const QString test = isOfTypes(expr(*e.args[0], scope), e.parts);
        return e.negated ? QStringLiteral("NOT ") + test : test;
    }
    case Expr::Kind::IsDangling:
        return danglingTest(e, scope);
    case Expr::Kind::Cast: {
        if (e.typeText == u"TREAT") {
            const QString object = expr(*e.args[0], scope);
            const QString treated
                = QStringLiteral("CASE WHEN %1 THEN %2 END").arg(isOfTypes(object, { e.text }), object);
            return e.parts.isEmpty() ? treated : attributePath(treated, castType(e.text), e.parts, 0).first;
        }
        if (const std::optional<UserType> declared = findUserType(m_catalog.db(), castType(e.text))) {
            if (e.args[0]->kind == Expr::Kind::Multiset && declared->collection)
                return multiset(*e.args[0], *declared, scope);
            if (e.args[0]->kind == Expr::Kind::Multiset)
                raise(ora::kInconsistentDatatypes);
            if (e.args[0]->kind == Expr::Kind::Function && e.args[0]->text == u"COLLECT" && declared->collection)
                return collect(*e.args[0], *declared, scope);
            return expr(*e.args[0], scope);
        }
        if (e.clauses.contains(u"DEFAULT ON CONVERSION ERROR")) {
            QStringList format;
            for (size_t i = 2; i < e.args.size(); ++i)
                format.append(expr(*e.args[i], scope));
            const QStringList validated = QStringList { quoteText(e.text), expr(*e.args[0], scope) } + format;
            return QStringLiteral("CASE WHEN KL_VALIDATE_CONVERSION(%1) = 1 THEN %2 ELSE %3 END")
                .arg(validated.join(u", "), castValue(e, *e.args[0], format, scope),
                    castValue(e, *e.args[1], format, scope));
        }
        return castValue(e, *e.args[0], {}, scope);
    }
    case Expr::Kind::List:
        // Every operator puts its operands in parentheses already, so one more pair would only nest deeper.
        return e.args.size() == 1 ? expr(*e.args[0], scope) : u'(' + args(e, scope) + u')';
    case Expr::Kind::Prior: {
        if (m_levelSql.isEmpty())
            raise(ora::kPseudocolumnNotAllowedHere);
        // PRIOR reads the parent row of the hierarchy.
        const bool outer = m_inPrior;
        m_inPrior = true;
        const QString sql = expr(*e.args[0], scope);
        m_inPrior = outer;
        return sql;
    }
    case Expr::Kind::Interval:
        return intervalLiteral(e.text, e.typeText).sql;
    case Expr::Kind::DateLiteral: {
        // ANSI literals have one fixed form, whatever the session's date format.
        const QString format = !e.text.contains(u':') ? QStringLiteral("YYYY-MM-DD")
            : e.text.contains(u'.')                   ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF")
                                                      : QStringLiteral("YYYY-MM-DD HH24:MI:SS");
        // A fraction of a second makes the value a timestamp, which keeps it; a zone after the time keeps its zone.
        if (literalHasZone(e.text))
            return QStringLiteral("TO_TIMESTAMP_TZ(%1, %2)")
                .arg(quoteText(e.text.trimmed()), quoteText(format + QStringLiteral(" TZR")));
        return QStringLiteral("%1(%2, %3)")
            .arg(e.typeText == u"TIMESTAMP" || e.text.contains(u'.') ? u"TO_TIMESTAMP" : u"KL_TO_DATE",
                quoteText(e.text.trimmed()), quoteText(format));
    }
    }
    raise(ora::kInvalidSqlStatement);
}

QString Translator::operation(const QString& op, const Expr& l, const Expr& r, const Scope& scope)
{
    const QString lt = typeOf(l, scope);
    const QString rt = typeOf(r, scope);
    if (!intervalOperationType(op, lt, rt).isEmpty()) {
        QString left = expr(l, scope);
        QString right = expr(r, scope);
        QString leftType = lt;
        QString rightType = rt;
        readInSessionZone(left, leftType, right, rightType);
        return intervalOperation(op, leftType, rightType, left, right);
    }
    if (isIntervalType(lt) || isIntervalType(rt)) {
        static const QSet<QString> comparisons = { "=", "<>", "!=", "<", ">", "<=", ">=" };
        if (comparisons.contains(op))
            return isIntervalType(lt) && isIntervalType(rt)
                ? QStringLiteral("(%1 %2 %3)").arg(intervalOrdered(expr(l, scope)), op, expr(r, scope))
                : QStringLiteral("(KL_IV_KEY(%1) %2 KL_IV_KEY(%3))").arg(expr(l, scope), op, expr(r, scope));
    }
    if (isUserTypeDeclaration(lt) && lt == rt) {
        if (const std::optional<QString> sql = objectComparison(op, lt, expr(l, scope), expr(r, scope)))
            return *sql;
    }
    if (op == u"+" || op == u"-") {
        if (isDateType(lt) && isDateType(rt) && op == u"-")
            return QStringLiteral("KL_DATE_DIFF(%1, %2)").arg(expr(l, scope), expr(r, scope));
        if (isDateType(lt))
            return QStringLiteral("KL_DATE_ADD(%1, %2)")
                .arg(expr(l, scope), op == u"-" ? QStringLiteral("KL_NEG(%1)").arg(expr(r, scope)) : expr(r, scope));
        if (isDateType(rt) && op == u"+")
            return QStringLiteral("KL_DATE_ADD(%1, %2)").arg(expr(r, scope), expr(l, scope));
    }
    QString left = expr(l, scope);
    QString right = expr(r, scope);
    static const QSet<QString> ordering = { "<", ">", "<=", ">=" };
    const bool comparison = ordering.contains(op) || op == u"=" || op == u"<>" || op == u"!=";
    QString leftType = lt;
    QString rightType = rt;
    if (comparison) {
        readInSessionZone(left, leftType, right, rightType);
        if (padComparedTexts({ l, lt }, left, { r, rt }, right, scope)) {
            left = unindexed(left);
            right = withoutTrailingBlanks(right);
        }
    }
    // A text compared with a date is read with the session's date format, as Oracle converts it, and with its
    // timestamp format when compared with a timestamp; a date compared with a timestamp is compared as a timestamp.
    const auto asTimestamp = [](const QString& sql) { return QStringLiteral("KL_FIT_TIMESTAMP(%1, 9, 0)").arg(sql); };
    const auto asType = [](const QString& type, const QString& sql) {
        if (!type.startsWith(u"TIMESTAMP"))
            return QStringLiteral("KL_TO_DATE(%1)").arg(sql);
        OracleType exact = describeType(type);
        exact.scale = Moment::kMaxDigits;
        return timestampFit(sql, exact);
    };
    if (isDateType(lt) && (r.kind == Expr::Kind::String || r.kind == Expr::Kind::Bind)) {
        right = asType(lt, right);
    } else if (isDateType(rt) && (l.kind == Expr::Kind::String || l.kind == Expr::Kind::Bind)) {
        left = asType(rt, left);
    } else if (isDateType(lt) && isDateType(rt) && (leftType == u"DATE") != (rightType == u"DATE")) {
        left = asTimestamp(left);
        right = asTimestamp(right);
    }
    // A text compared with a number is read as a number (ORA-01722 when it is none), as Oracle converts it: a
    // literal, a bind and the text a function or JSON dot notation gives. A stored text column's affinity has SQLite
    // compare it with a number already.
    const auto readAsNumber = [&](const Expr& e, const QString& type) {
        return e.kind == Expr::Kind::String || e.kind == Expr::Kind::Bind
            || (isCharacterType(type) && (e.kind != Expr::Kind::Column || isJsonFieldValue(e, scope)));
    };
    if (isNumberType(lt) && readAsNumber(r, rt))
        right = QStringLiteral("TO_NUMBER(%1)").arg(right);
    else if (isNumberType(rt) && readAsNumber(l, lt))
        left = QStringLiteral("TO_NUMBER(%1)").arg(left);
    if (l.kind == Expr::Kind::Column && l.parts.last() == u"ROWID" && op == u"=")
        return QStringLiteral("%1 = KL_ROWID_ROW(%2)").arg(left.section(u',', 1).chopped(1).trimmed(), right);
    // Numbers are added, subtracted and multiplied exactly; two whole numbers of 64 bits add as SQLite adds them.
    // Equal numbers have one stored form, so SQLite compares them for equality; their order needs the comparison
    // function where one may be in the long form.
    if ((op == u"+" || op == u"-") && !(isWholeNumber(l, scope) && isWholeNumber(r, scope)))
        return QStringLiteral("KL_%1(%2, %3)").arg(op == u"+" ? u"ADD" : u"SUB", left, right);
    if (op == u"*")
        return QStringLiteral("KL_MUL(%1, %2)").arg(left, right);
    if (comparison && (comparesByMoment(leftType) || comparesByMoment(rightType)))
        return QStringLiteral("(%1 %2 %3)").arg(inMomentOrder(left), op, right);
    if (ordering.contains(op) && (mayBeWideNumber(l, scope) || mayBeWideNumber(r, scope)))
        return QStringLiteral("(KL_NUM_CMP(%1, %2) %3 0)").arg(left, right, op);
    return u'(' + left + u' ' + op + u' ' + right + u')';
}

bool Translator::mixesZones(const Expr& a, const Expr& b, const Scope& scope) const
{
    const QString at = typeOf(a, scope);
    const QString bt = typeOf(b, scope);
    return isDateType(at) && isDateType(bt) && comparesByMoment(at) != comparesByMoment(bt);
}

bool Translator::padComparedTexts(
    const TextOperand& l, QString& left, const TextOperand& r, QString& right, const Scope& scope) const
{
    if (!isBlankPadded(l.type) || !isBlankPadded(r.type))
        return false;
    if (l.expr.kind == Expr::Kind::Column && r.expr.kind == Expr::Kind::Column && l.type == r.type)
        return false; // both hold values padded to one length
    if (const std::optional<QString> padded = literalOfColumnLength(r.expr, l.expr, scope)) {
        right = *padded;
        return false;
    }
    if (const std::optional<QString> padded = literalOfColumnLength(l.expr, r.expr, scope)) {
        left = *padded;
        return false;
    }
    return true;
}

QString Translator::comparedWithEach(
    const Expr& subject, const std::vector<const Expr*>& values, QStringList& valueSql, const Scope& scope)
{
    const QString subjectSql = expr(subject, scope);
    const QString subjectType = typeOf(subject, scope);
    bool trimmed = false;
    for (const Expr* value : values) {
        QString sql = expr(*value, scope);
        QString left = subjectSql;
        if (isBlankPadded(subjectType)
            && (padComparedTexts({ subject, subjectType }, left, { *value, typeOf(*value, scope) }, sql, scope)
                || left != subjectSql)) {
            trimmed = true;
            sql = unindexed(sql);
        }
        valueSql.append(sql);
    }
    return trimmed ? withoutTrailingBlanks(subjectSql) : subjectSql;
}

std::optional<QString> Translator::literalOfColumnLength(
    const Expr& literal, const Expr& column, const Scope& scope) const
{
    if (literal.kind != Expr::Kind::String || column.kind != Expr::Kind::Column)
        return std::nullopt;
    const Source* owner = nullptr;
    const OutputColumn* stored = findColumn(column.parts, scope, &owner);
    if (!stored || !owner || owner->object.type != u"TABLE")
        return std::nullopt;
    const std::optional<int> length = typeTextLength(stored->type);
    QString text = literal.text;
    while (text.endsWith(u' '))
        text.chop(1);
    const qsizetype used
        = stored->type.contains(u" CHAR)") ? qsizetype(text.toUcs4().size()) : qsizetype(text.toUtf8().size());
    if (!length || literal.text.isEmpty() || used > *length)
        return std::nullopt;
    return quoteText(text + QString(*length - used, u' '));
}

bool Translator::mayBeWideNumber(const Expr& e, const Scope& scope) const
{
    switch (e.kind) {
    case Expr::Kind::Number:
        return numberLiteral(e.text).startsWith(u"X'");
    case Expr::Kind::String:
    case Expr::Kind::Bind:
    case Expr::Kind::Null:
        return false;
    case Expr::Kind::Subquery:
        return true; // of a type the query gives
    default:
        break;
    }
    if (isWholeNumber(e, scope))
        return false;
    const QString type = typeOf(e, scope);
    return isNumberType(type) && holdsWideNumbers(type);
}

bool Translator::isWholeNumber(const Expr& e, const Scope& scope) const
{
    if (e.kind == Expr::Kind::Number) {
        const std::optional<Decimal> d = Decimal::parse(e.text);
        return d && d->toInteger() && d->significantDigits() <= kWholeLiteralDigits;
    }
    if (e.kind == Expr::Kind::Column && e.parts.size() == 1 && (e.parts[0] == u"LEVEL" || e.parts[0] == u"ROWNUM")
        && !findColumn(e.parts, scope))
        return true;
    return e.kind == Expr::Kind::Column && holdsWholeNumbers(typeOf(e, scope));
}

QString Translator::quantified(const Expr& e, const Scope& scope)
{
    const bool all = e.typeText == u"ALL";
    if (!e.query) {
        // Over a list the comparisons joined by AND or OR give Oracle's answers, NULLs included.
        QStringList comparisons;
        for (size_t i = 1; i < e.args.size(); ++i)
            comparisons.append(operation(e.text, *e.args[0], *e.args[i], scope));
        return u'(' + comparisons.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')';
    }
    // Over a subquery the operand stays outside it (it may be an aggregate of the outer query, as in HAVING COUNT(*)
    // >= ALL (...)): = ANY is IN and <> ALL is NOT IN; the others compare with the rows' least or greatest value.
    std::vector<OutputColumn> columns;
    const QString query = select(*e.query, &scope, &columns);
    if (columns.size() != 1)
        raise(ora::kTooManyValues);
    const QString left = expr(*e.args[0], scope);
    const QString op = e.text;
    if ((op == u"=" && !all) || (op == u"<>" && all))
        return QStringLiteral("(%1 %2IN (%3))").arg(left, all ? QStringLiteral("NOT ") : QString(), query);
    // An aggregate of the subquery's rows, their column named by a first branch that gives no row.
    const auto figure = [&query](const QString& aggregate) {
        return QStringLiteral("(SELECT ") + aggregate
            + QStringLiteral(" FROM (SELECT NULL AS \"KL$V\" WHERE 0 UNION ALL SELECT * FROM (") + query
            + QStringLiteral(")))");
    };
    const QString least = figure(QStringLiteral("MIN(\"KL$V\")"));
    const QString greatest = figure(QStringLiteral("MAX(\"KL$V\")"));
    // Whether some row compares true with the operand (ANY), or false (ALL), and whether every row compares the
    // other way; neither leaves the answer unknown (a NULL among the rows or as the operand).
    const bool lower = op == u">" || op == u">=";
    const QString bound = (lower != all) ? least : greatest;
    QString some;
    QString every;
    if (op == u"=" || op == u"<>") {
        some = QStringLiteral("(%1 <> %2 OR %1 <> %3)").arg(left, least, greatest);
        every = QStringLiteral("(%1 = %2 AND %1 = %3)").arg(left, least, greatest);
    } else {
        static const QHash<QString, QString> opposite = { { "<", ">=" }, { "<=", ">" }, { ">", "<=" }, { ">=", "<" } };
        // ANY: true against the bound; ALL: false against it.
        some = QStringLiteral("(%1 %2 %3)").arg(left, all ? opposite.value(op) : op, bound);
        every = QStringLiteral("(%1 %2 %3)").arg(left, all ? op : opposite.value(op), bound);
    }
    const QString counts = figure(QStringLiteral("COUNT(*)"));
    const QString nulls = figure(QStringLiteral("COUNT(*) - COUNT(\"KL$V\")"));
    return QStringLiteral("(CASE WHEN %1 = 0 THEN %2 WHEN %3 THEN %4 WHEN %5 AND %6 = 0 THEN %2 END)")
        .arg(counts, all ? QStringLiteral("1") : QStringLiteral("0"), some,
            all ? QStringLiteral("0") : QStringLiteral("1"), every, nulls);
}

QString Translator::numberSum(const Expr& e, const Scope& scope)
{
    // A run of "+" and "-" over numbers becomes a sum of signed terms taken in groups, and a date followed by such a
    // run the date moved by that sum; a short run, or one with a date further on, is translated operator by operator.
    QStringList ops;
    const std::vector<const Expr*> operands = chain(e, { QStringLiteral("+"), QStringLiteral("-") }, &ops);
    if (operands.size() <= kShortRun)
        return {};
    for (size_t i = 1; i < operands.size(); ++i) {
        const QString type = typeOf(*operands[i], scope);
        if (isDateType(type) || isIntervalType(type))
            return {};
    }
    if (isIntervalType(typeOf(*operands.front(), scope)))
        return {};
    const bool fromDate = isDateType(typeOf(*operands.front(), scope));
    QStringList terms;
    if (!fromDate)
        terms.append(expr(*operands.front(), scope));
    for (size_t i = 1; i < operands.size(); ++i) {
        const QString term = expr(*operands[i], scope);
        terms.append(ops[qsizetype(i) - 1] == u"-" ? QStringLiteral("KL_NEG(%1)").arg(term) : term);
    }
    const QString sum = grouped(terms, kOperatorGroup,
        [](const QStringList& group) { return QStringLiteral("KL_ADD(%1)").arg(group.join(u", ")); });
    return fromDate ? QStringLiteral("KL_DATE_ADD(%1, %2)").arg(expr(*operands.front(), scope), sum) : sum;
}

QString Translator::productType(const Expr& e, const Scope& scope) const
{
    std::vector<const Expr*> run;
    const Expr* first = productRun(e, run);
    QString type = typeOf(*first, scope);
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        const QString right = typeOf(*(*it)->args[1], scope);
        const QString next = intervalOperationType((*it)->text, type, right);
        const QString ieee = ieeeType(type, right);
        type = !next.isEmpty() ? next : !ieee.isEmpty() ? ieee : QStringLiteral("NUMBER");
    }
    return type;
}

QString Translator::product(const Expr& e, const Scope& scope)
{
    // A run of "*" and "/" that gives an interval is translated here from its first operand on. Any other run is
    // marked plain, so that its operators are translated one by one without looking down the run again.
    if (m_plainProducts.contains(&e))
        return {};
    std::vector<const Expr*> run;
    const Expr* first = productRun(e, run);
    if (!isIntervalType(productType(e, scope))) {
        for (const Expr* node : run)
            m_plainProducts.insert(node);
        return {};
    }
    QString sql = expr(*first, scope);
    QString type = typeOf(*first, scope);
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        const QString& op = (*it)->text;
        const Expr& right = *(*it)->args[1];
        const QString rightType = typeOf(right, scope);
        const QString next = intervalOperationType(op, type, rightType);
        const QString rightSql = expr(right, scope);
        sql = !next.isEmpty() ? intervalOperation(op, type, rightType, sql, rightSql)
            : op == u"/"      ? QStringLiteral("KL_DIV(%1, %2)").arg(sql, rightSql)
                              : QStringLiteral("KL_MUL(%1, %2)").arg(sql, rightSql);
        type = next.isEmpty() ? QStringLiteral("NUMBER") : next;
    }
    return sql;
}

// TO_CHAR of a number without a format is at most 40 characters; of a text, that text's type. With a format
// written out, a date or number is as wide as the format can make it; a date without one as wide as the session's
// date format makes it.
QString Translator::toCharType(const Expr& e, const Scope& scope) const
{
    constexpr int kTimestampTextLength = 75;
    const QString t = typeOf(*e.args[0], scope);
    const bool number = t == u"NUMBER" || t.startsWith(QStringLiteral("NUMBER(")) || t == u"FLOAT" || t == u"INTEGER"
        || t.startsWith(u"BINARY_");
    const auto sized = [](int width) { return QStringLiteral("VARCHAR2(%1)").arg(std::max(1, width)); };
    if (e.args.size() == 1) {
        if (number)
            return QStringLiteral("VARCHAR2(40)");
        if (t.startsWith(QStringLiteral("VARCHAR2(")))
            return t;
        if (t.startsWith(QStringLiteral("CHAR(")))
            return QStringLiteral("VARCHAR2") + t.mid(4);
        // in the session's timestamp format, which a region name can make long
        if (t.startsWith(u"TIMESTAMP"))
            return sized(kTimestampTextLength);
        if (isDateType(t) && !m_nlsDateFormat.isEmpty())
            return sized(dateFormatWidth(m_nlsDateFormat));
        return {};
    }
    if (e.args[1]->kind != Expr::Kind::String)
        return {};
    if (isDateType(t))
        return sized(dateFormatWidth(e.args[1]->text));
    if (number)
        return sized(numberFormatWidth(e.args[1]->text));
    return {};
}

QString Translator::typeOf(const Expr& e, const Scope& scope) const
{
    switch (e.kind) {
    case Expr::Kind::String:
        // a text literal is a fixed-length text of its own length
        return e.text.isEmpty() ? QStringLiteral("VARCHAR2") : textOfLength(int(e.text.toUtf8().size()), true);
    case Expr::Kind::Number:
        return numberLiteralType(e.text);
    case Expr::Kind::DateLiteral:
        // a timestamp literal holds nine digits of fraction
        if (literalHasZone(e.text))
            return QStringLiteral("TIMESTAMP(9) WITH TIME ZONE");
        return e.typeText == u"TIMESTAMP" ? QStringLiteral("TIMESTAMP(9)") : e.typeText;
    case Expr::Kind::Column: {
        if (const OutputColumn* c = findColumn(e.parts, scope))
            return c->type;
        const QString last = e.parts.last();
        if (last == u"SYSDATE" || last == u"CURRENT_DATE")
            return QStringLiteral("DATE");
        if (last == u"CURRENT_TIMESTAMP" || last == u"SYSTIMESTAMP")
            return QStringLiteral("TIMESTAMP(6) WITH TIME ZONE");
        if (last == u"LOCALTIMESTAMP")
            return QStringLiteral("TIMESTAMP(6)");
        if (last == u"ROWNUM" || last == u"UID" || last == u"ORA_INVOKING_USERID" || last == u"LEVEL"
            || last == u"NEXTVAL" || last == u"CURRVAL")
            return QStringLiteral("NUMBER");
        if (last == u"USER" || last == u"ORA_INVOKING_USER")
            return QStringLiteral("VARCHAR2(128)");
        if (last == u"BINARY_DOUBLE_NAN" || last == u"BINARY_DOUBLE_INFINITY")
            return QStringLiteral("BINARY_DOUBLE");
        if (last == u"BINARY_FLOAT_NAN" || last == u"BINARY_FLOAT_INFINITY")
            return QStringLiteral("BINARY_FLOAT");
        if (last == u"SESSIONTIMEZONE" || last == u"DBTIMEZONE")
            return QStringLiteral("VARCHAR2(75)");
        if (last == u"ROWID")
            return QStringLiteral("ROWID");
        if (const QString server = serverFunctionType(e.parts); !server.isEmpty())
            return server;
        if (const auto a = attribute(e.parts, scope))
            return a->second;
        if (isJsonFieldValue(e, scope))
            return QStringLiteral("VARCHAR2(4000)");
        return {};
    }
    case Expr::Kind::Binary: {
        const QString& op = e.text;
        if (op == u"||")
            return sizedTextType(e, scope);
        if (op == u"+" || op == u"-") {
            // A date minus a date is a number of days; a date plus or minus a number is a date.
            QStringList ops;
            const std::vector<const Expr*> operands = chain(e, { QStringLiteral("+"), QStringLiteral("-") }, &ops);
            QString type = typeOf(*operands.front(), scope);
            for (size_t i = 1; i < operands.size(); ++i) {
                const QString next = typeOf(*operands[i], scope);
                if (const QString interval = intervalOperationType(ops[qsizetype(i) - 1], type, next);
                    !interval.isEmpty()) {
                    type = interval;
                    continue;
                }
                if (const QString ieee = ieeeType(type, next); !ieee.isEmpty()) {
                    type = ieee;
                    continue;
                }
                type = isDateType(type) && isDateType(next) ? QStringLiteral("NUMBER")
                    : isDateType(type) || isDateType(next)  ? QStringLiteral("DATE")
                                                            : QStringLiteral("NUMBER");
            }
            return type;
        }
        if (op == u"*" || op == u"/")
            return productType(e, scope);
        return {};
    }
    case Expr::Kind::Unary:
        // CONNECT_BY_ROOT gives the root row's value, of its own type.
        if (e.text == u"CONNECT_BY_ROOT" && !e.args.empty())
            return typeOf(*e.args[0], scope);
        if (e.text == u"NOT")
            return {};
        if (const QString ieee = ieeeType(typeOf(*e.args[0], scope), {}); !ieee.isEmpty())
            return ieee;
        return QStringLiteral("NUMBER");
    case Expr::Kind::Function: {
        const QString& name = e.text;
        if (const QString server = serverFunctionType(e.parts); !server.isEmpty())
            return server;
        if (const QString xml = xmlType(e, scope); !xml.isEmpty())
            return xml;
        if (const QString json = jsonType(e); !json.isEmpty())
            return json;
        if (const QString sized = sizedTextType(e, scope); !sized.isEmpty())
            return sized;
        if (name == u"TO_CHAR" && !e.args.empty()) {
            if (const QString t = toCharType(e, scope); !t.isEmpty())
                return t;
        }
        // The library's functions of a value take its type: the sort key of WITHIN GROUP, else the first argument.
        const Expr* valued = !e.withinGroup.empty() ? e.withinGroup.front().expr.get()
            : e.args.empty()                        ? nullptr
                                                    : e.args.front().get();
        // typed once: the branches below read the same argument, and typing it again at every level of a nested
        // call would take time exponential in the depth
        const QString valuedType = valued ? typeOf(*valued, scope) : QString();
        const auto typeOfArgument
            = [&](size_t i) { return e.args[i].get() == valued ? valuedType : typeOf(*e.args[i], scope); };
        if (const QString library = libraryResultType(e, valuedType); !library.isEmpty())
            return library;
        if (name == u"EXTRACT" && valued && (valued->text == u"TIMEZONE_REGION" || valued->text == u"TIMEZONE_ABBR"))
            return QStringLiteral("VARCHAR2(64)");
        static const QHash<QString, QString> fixed = {
            { "COUNT", "NUMBER" },
            { "CEIL", "NUMBER" },
            { "FLOOR", "NUMBER" },
            { "POWER", "NUMBER" },
            { "SQRT", "NUMBER" },
            { "SIGN", "NUMBER" },
            { "EXP", "NUMBER" },
            { "LN", "NUMBER" },
            { "LOG", "NUMBER" },
            { "BITAND", "NUMBER" },
            { "ASCII", "NUMBER" },
            { "REMAINDER", "NUMBER" },
            { "SUM", "NUMBER" },
            { "AVG", "NUMBER" },
            { "TO_NUMBER", "NUMBER" },
            { "LENGTH", "NUMBER" },
            { "LENGTHB", "NUMBER" },
            { "INSTR", "NUMBER" },
            { "INSTRB", "NUMBER" },
            { "VSIZE", "NUMBER" },
            { "MOD", "NUMBER" },
            { "ABS", "NUMBER" },
            { "MONTHS_BETWEEN", "NUMBER" },
            { "ROW_NUMBER", "NUMBER" },
            { "RANK", "NUMBER" },
            { "DENSE_RANK", "NUMBER" },
            { "TO_CHAR", "VARCHAR2" },
            { "SUBSTR", "VARCHAR2" },
            { "SUBSTRB", "VARCHAR2" },
            { "UPPER", "VARCHAR2" },
            { "LOWER", "VARCHAR2" },
            { "LPAD", "VARCHAR2" },
            { "RPAD", "VARCHAR2" },
            { "TRIM", "VARCHAR2" },
            { "TO_DATE", "DATE" },
            { "ADD_MONTHS", "DATE" },
            { "LAST_DAY", "DATE" },
            { "NEXT_DAY", "DATE" },
            { "TO_TIMESTAMP", "TIMESTAMP(6)" },
            { "HEXTORAW", "RAW(2000)" },
            { "SYS_GUID", "RAW(16)" },
            { "SYS_OP_GUID", "RAW(16)" },
            { "REFTOHEX", "VARCHAR2" },
            { "EMPTY_CLOB", "CLOB" },
            { "EMPTY_BLOB", "BLOB" },
            { "TO_CLOB", "CLOB" },
            { "TO_NCLOB", "NCLOB" },
            { "RAWTOHEX", "VARCHAR2" },
            { "NUMTODSINTERVAL", "INTERVAL DAY(9) TO SECOND(9)" },
            { "TO_DSINTERVAL", "INTERVAL DAY(9) TO SECOND(9)" },
            { "NUMTOYMINTERVAL", "INTERVAL YEAR(9) TO MONTH" },
            { "TO_YMINTERVAL", "INTERVAL YEAR(9) TO MONTH" },
            { "EXTRACT", "NUMBER" },
        };
        if ((name == u"SUM" || name == u"AVG") && e.args.size() == 1) {
            if (const auto interval = intervalType(typeOfArgument(0)))
                return IntervalType::widest(interval->yearToMonth).declaration();
        }
        const auto it = fixed.find(name);
        if (it != fixed.end())
            return it.value();
        if ((name == u"TRUNC" || name == u"ROUND") && !e.args.empty()) {
            const QString t = typeOfArgument(0);
            return isDateType(t) ? QStringLiteral("DATE") : QStringLiteral("NUMBER");
        }
        if (const std::vector<const Expr*> results = choiceResults(e); !results.empty()) {
            QStringList types;
            for (const Expr* result : results)
                types.append(result == valued ? valuedType : typeOf(*result, scope));
            if (const QString interval = unitedIntervalType(types); !interval.isEmpty())
                return interval;
            // A NULL literal gives no type: the value's type is the first other result's; DECODE's is its first
            // result's.
            size_t typed = 0;
            while (name != u"DECODE" && typed + 1 < results.size() && results[typed]->kind == Expr::Kind::Null)
                ++typed;
            return looseType(types[qsizetype(typed)]);
        }
        if ((name == u"GREATEST" || name == u"LEAST" || name == u"MAX" || name == u"MIN") && !e.args.empty()) {
            // A NULL literal gives no type: the value's type is the first other argument's.
            size_t typed = 0;
            while (typed + 1 < e.args.size() && e.args[typed]->kind == Expr::Kind::Null)
                ++typed;
            const QString t = typeOfArgument(typed);
            return name == u"MAX" || name == u"MIN" ? t : looseType(t);
        }
        if (const QString reference = referenceType(e, scope); !reference.isEmpty())
            return reference;
        if (const std::optional<UserType> type = constructedType(e.parts.size() > 1 ? e.parts : QStringList { name }))
            return type->qualifiedName();
        if (const auto element = elementValue(e, scope))
            return element->second;
        return {};
    }
    case Expr::Kind::Case:
        return caseType(e, scope);
    case Expr::Kind::Cast:
        return e.parts.isEmpty() ? castType(e.text) : attributePath(QString(), castType(e.text), e.parts, 0).second;
    case Expr::Kind::Interval:
        return intervalLiteral(e.text, e.typeText).type;
    case Expr::Kind::List:
        return e.args.size() == 1 ? typeOf(*e.args[0], scope) : QString();
    default:
        return {};
    }
}

std::optional<int> Translator::textLengthOf(const Expr& e, const Scope& scope) const
{
    switch (e.kind) {
    case Expr::Kind::String:
        return int(e.text.toUtf8().size());
    case Expr::Kind::Null:
        return 0;
    case Expr::Kind::Number:
        return kNumberTextBytes;
    default:
        return typeTextLength(typeOf(e, scope));
    }
}

QString Translator::caseType(const Expr& e, const Scope& scope) const
{
    // A CASE over intervals of a kind is of their widest precisions; one whose results are all texts of known lengths
    // is as long as the longest; else it takes its first result's type, without a size.
    const std::vector<const Expr*> results = choiceResults(e);
    if (results.empty())
        return {};
    const QStringList types = typesOf(results, scope);
    if (const QString interval = unitedIntervalType(types); !interval.isEmpty())
        return interval;
    int longest = 0;
    bool fixed = true;
    for (size_t i = 0; i < results.size(); ++i) {
        if (results[i]->kind == Expr::Kind::Null)
            continue;
        const QString base = baseType(types[qsizetype(i)]);
        const std::optional<int> length = typeTextLength(types[qsizetype(i)]);
        if (!length || base == u"NUMBER")
            return looseType(types.front());
        fixed = fixed && base == u"CHAR";
        longest = std::max(longest, *length);
    }
    return longest > 0 ? textOfLength(longest, fixed) : looseType(types.front());
}

QStringList Translator::typesOf(const std::vector<const Expr*>& exprs, const Scope& scope) const
{
    QStringList types;
    for (const Expr* e : exprs)
        types.append(typeOf(*e, scope));
    return types;
}

QString Translator::fittedChoice(const Expr& e, const Scope& scope, const QString& sql) const
{
    const QStringList types = typesOf(choiceResults(e), scope);
    requireOneIntervalKind(types);
    const QString interval = unitedIntervalType(types);
    const bool uneven = std::any_of(types.begin(), types.end(), [&](const QString& type) { return type != interval; });
    return interval.isEmpty() || !uneven ? sql : intervalFit(sql, interval);
}

QString Translator::sizedTextType(const Expr& e, const Scope& scope) const
{
    static const QSet<QString> keepingLength
        = { QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("TRIM"),
              QStringLiteral("LTRIM"), QStringLiteral("RTRIM"), QStringLiteral("SUBSTR"), QStringLiteral("SUBSTRB") };
    std::vector<const Expr*> parts;
    if (e.kind == Expr::Kind::Binary && e.text == u"||")
        parts = chain(e, { QStringLiteral("||") });
    else if (e.kind == Expr::Kind::Function && e.text == u"CONCAT" && e.parts.size() <= 1 && e.args.size() == 2)
        parts = { e.args[0].get(), e.args[1].get() };
    else if (e.kind == Expr::Kind::Function && e.parts.size() <= 1 && keepingLength.contains(e.text) && !e.args.empty())
        parts = { e.args.front().get() };
    else
        return {};
    int total = 0;
    for (const Expr* part : parts) {
        const std::optional<int> length = textLengthOf(*part, scope);
        if (!length)
            return QStringLiteral("VARCHAR2");
        total += *length;
    }
    return QStringLiteral("VARCHAR2(%1)").arg(std::clamp(total, 1, kMaxVarcharBytes));
}

namespace {

// The columns an INSERT without a column list fills: all but the invisible ones.
QStringList visibleColumnNames(const std::vector<OutputColumn>& columns)
{
    QStringList names;
    for (const OutputColumn& c : columns) {
        if (!c.hidden)
            names.append(c.name);
    }
    return names;
}

// Whether every value a column of type `from` holds fits a column of type `to` as it is: the same type, or a text or
// RAW column at least as long, or a NUMBER with room for as many digits on either side of the decimal point.
bool valuesFit(const QString& from, const QString& to)
{
    OracleType source;
    OracleType target;
    try {
        source = describeType(from);
        target = describeType(to);
    } catch (const DatabaseError&) {
        return false;
    }
    if (source.text == target.text)
        return true;
    if (source.dataType != target.dataType)
        return false;
    if (target.dataType == u"NUMBER") {
        if (!source.precision || !target.precision)
            return false;
        const int sourceScale = source.scale.value_or(0);
        const int targetScale = target.scale.value_or(0);
        return targetScale >= sourceScale && *target.precision - targetScale >= *source.precision - sourceScale;
    }
    if (target.dataType == u"VARCHAR2" || target.dataType == u"NVARCHAR2") {
        if (source.charUsed != target.charUsed)
            return false;
        return target.charUsed == u"C" ? target.charLength >= source.charLength
                                       : target.dataLength >= source.dataLength;
    }
    return target.dataType == u"RAW" && target.dataLength >= source.dataLength;
}

// The declared types of the values of a query that reads tables' stored columns as they are, one for each value, or
// an empty type for a value computed from anything else (a virtual column's too). Empty when the query is not one
// plain SELECT from tables.
QStringList storedValueTypes(const Catalog& catalog, const SessionIdentity& who, const Select& query)
{
    if (!query.with.empty() || !query.rest.empty() || !query.first.core)
        return {};
    const SelectCore& core = *query.first.core;
    struct StoredTable
    {
        QString alias;
        std::vector<ColumnDef> columns;
    };
    std::vector<StoredTable> tables;
    for (const TableRef& ref : core.from) {
        if (ref.name.isEmpty() || ref.subquery || ref.pivot || !ref.dbLink.isEmpty())
            return {};
        const ObjectRef object = catalog.resolve(ref.name, who, QStringLiteral("SELECT"));
        if (object.type != u"TABLE")
            return {};
        tables.push_back({ ref.alias.isEmpty() ? ref.name.last() : ref.alias, catalog.columns(object.id) });
    }
    const auto storedType = [](const ColumnDef& c) { return c.isVirtual ? QString() : c.type; };
    QStringList types;
    for (const SelectItem& item : core.items) {
        const Expr& e = *item.expr;
        if (e.kind == Expr::Kind::Star) {
            if (e.parts.isEmpty() && tables.size() != 1)
                return {};
            for (const StoredTable& t : tables) {
                if (!e.parts.isEmpty() && t.alias != e.parts.last())
                    continue;
                for (const ColumnDef& c : t.columns) {
                    if (!c.hidden)
                        types.append(storedType(c));
                }
            }
            continue;
        }
        QString type;
        if (e.kind == Expr::Kind::Column && !e.outerJoin && e.parts.size() <= 2) {
            int found = 0;
            for (const StoredTable& t : tables) {
                if (e.parts.size() == 2 && t.alias != e.parts.first())
                    continue;
                for (const ColumnDef& c : t.columns) {
                    if (c.name == e.parts.last()) {
                        type = storedType(c);
                        ++found;
                    }
                }
            }
            if (found != 1)
                type.clear();
        }
        types.append(type);
    }
    return types;
}

} // namespace

bool Translator::isUpdatableQuery(const Select& s)
{
    // Rows a query makes (DISTINCT, grouping, aggregates, set operators, hierarchies, ROWNUM and the windows of
    // analytic functions) are no table's rows.
    if (!s.with.empty() || !s.rest.empty() || !s.orderBy.empty() || s.offset || s.fetchFirst || !s.first.core)
        return false;
    const SelectCore& c = *s.first.core;
    if (c.distinct || !c.groupBy.empty() || c.having || c.connectBy || c.startWith)
        return false;
    const auto madeByQuery
        = [](const Expr& e) { return isAggregateCall(e) || e.over || isRowNum(e) || e.kind == Expr::Kind::Subquery; };
    for (const SelectItem& item : c.items) {
        if (findNode(*item.expr, madeByQuery))
            return false;
    }
    return !c.where || !findNode(*c.where, isRowNum);
}

OutputColumn Translator::storedColumn(const ColumnDef& c)
{
    OutputColumn column { c.name, c.type };
    column.hidden = c.hidden;
    column.isVirtual = c.isVirtual;
    column.identityAlways = c.identityAlways;
    column.notNull = !c.nullable;
    return column;
}

void Translator::requireColumnPrivilege(const QString& column, bool inserting) const
{
    if (!m_checksColumnPrivileges)
        return;
    const QString privilege = inserting ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
    if (!m_catalog.mayUseColumn(m_privilegeTarget, m_who, privilege, column))
        raise(ora::kInsufficientPrivileges);
}

void Translator::checkWritable(const OutputColumn& column, bool inserting)
{
    if (column.isVirtual)
        raise(inserting ? ora::kInsertOnVirtualColumn : ora::kUpdateOnVirtualColumn);
    if (column.identityAlways)
        raise(inserting ? ora::kCannotInsertIntoGeneratedIdentity : ora::kCannotUpdateGeneratedIdentity);
}

QString Translator::fitToColumn(const QString& value, const OutputColumn& column, const ObjectRef& table) const
{
    // Values go into a column as Oracle stores them: rounded to the scale, padded to a CHAR's length, read from
    // hexadecimal digits for RAW, with ORA-01438 or ORA-12899 when they do not fit; a REF column with a scope takes
    // only REFs into its scope table, an object or collection column only values of its type or of a subtype.
    if (column.type.startsWith(u"REF ")) {
        Statement scope(m_catalog.db(),
            QStringLiteral("SELECT SCOPE_TABLE_ID FROM KL$REFS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
        scope.bindAll(table.id, column.name);
        return QStringLiteral("KL_FIT_REF(%1, %2)")
            .arg(value, scope.step() ? quoteText(tableIdentifier(scope.integer(0))) : QStringLiteral("NULL"));
    }
    if (isUserTypeDeclaration(column.type)) {
        QStringList family;
        for (const QString& type : typeFamily(m_catalog.db(), column.type))
            family.append(quoteText(type));
        if (family.isEmpty())
            family.append(quoteText(column.type));
        return QStringLiteral("KL_FIT_OBJECT(%1, %2)").arg(value, family.join(u", "));
    }
    OracleType t;
    try {
        t = describeType(column.type);
    } catch (const DatabaseError&) {
        return value;
    }
    const QString path = quoteText(QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.owner, table.name, column.name));
    if (t.dataType == u"NUMBER")
        return numberFit(value, t, path);
    if (t.dataType == u"FLOAT")
        return QStringLiteral("KL_FIT_FLOAT(%1, %2)").arg(value, orNull(t.precision));
    if (t.dataType == u"BINARY_DOUBLE" || t.dataType == u"BINARY_FLOAT")
        return QStringLiteral("KL_FIT_BINARY(%1, %2)").arg(value, t.dataType == u"BINARY_FLOAT" ? u"1" : u"0");
    if (t.fieldType == FieldType::Interval)
        return intervalFit(value, t.text);
    if (t.fieldType == FieldType::Timestamp)
        return isLocalTimeZoneType(t.dataType) ? QStringLiteral("KL_LTZ_STORE(%1)").arg(timestampFit(value, t))
                                               : timestampFit(value, t);
    if (t.dataType == u"DATE")
        return QStringLiteral("KL_FIT_DATE(%1)").arg(value);
    if (t.dataType == u"VARCHAR2" || t.dataType == u"NVARCHAR2" || t.dataType == u"CHAR" || t.dataType == u"NCHAR") {
        const bool characters = t.charUsed == u"C";
        return QStringLiteral("KL_FIT_TEXT(%1, %2, %3, %4, %5)")
            .arg(value)
            .arg(characters ? t.charLength : t.dataLength)
            .arg(characters ? 1 : 0)
            .arg(path)
            .arg(t.dataType.endsWith(u"CHAR") ? 1 : 0);
    }
    if (t.dataType == u"RAW")
        return QStringLiteral("KL_FIT_RAW(%1, %2, %3)").arg(value).arg(t.dataLength).arg(path);
    if (t.dataType == u"XMLTYPE")
        return QStringLiteral("KL_XML_FIT(%1)").arg(value);
    return value;
}

void Translator::compileInvalidView(ObjectRef& object) const
{
    if (object.type != u"VIEW" || object.valid)
        return;
    object.valid = m_viewCompiler && m_viewCompiler(object.id);
    if (!object.valid)
        raise(ora::kHasErrors, { QStringLiteral("view \"%1.%2\"").arg(object.owner, object.name) });
}

ObjectRef Translator::resolveAt(
    const QStringList& name, qsizetype position, const QString& privilege, Catalog::ColumnGrants columnGrants)
{
    try {
        return m_catalog.resolve(name, m_who, privilege, columnGrants);
    } catch (DatabaseError& missing) {
        if (missing.offset() < 0 && position >= 0)
            missing.setOffset(position);
        throw;
    }
}

ObjectRef Translator::dmlTarget(
    const TargetTable& target, const QString& privilege, Scope& scope, const QStringList& written)
{
    if (!target.dbLink.isEmpty())
        raise(ora::kRemoteDatabaseNotFound);
    // A grant of the privilege on some columns lets the statement write those; each column it names is checked.
    const bool byColumn = privilege == u"INSERT" || privilege == u"UPDATE";
    ObjectRef object = resolveAt(target.name, target.namePos, privilege,
        byColumn ? Catalog::ColumnGrants::Accepted : Catalog::ColumnGrants::Refused);
    compileInvalidView(object);
    m_privilegeTarget = object;
    Source source;
    source.alias = target.alias.isEmpty() ? target.name.last() : target.alias;
    source.aliasWritten = !target.alias.isEmpty();
    if (object.type == u"VIEW") {
        if (target.partition.given)
            raise(ora::kObjectIsNotPartitioned);
        m_targetView = viewTarget(object, privilege, written);
        const QString alias = quoteName(source.alias);
        ViewReading view
            = readView(*m_targetView, [&](const QString& column) { return alias + u'.' + quoteName(column); });
        for (const ColumnDef& c : m_catalog.columns(m_targetView->base.id))
            m_targetBaseColumns.push_back(storedColumn(c));
        m_targetViewColumns = view.baseColumns;
        m_targetRows = view.conditions;
        source.columns = std::move(view.columns);
        source.columnSql = std::move(view.columnSql);
        object = m_targetView->base;
    } else if (object.type != u"TABLE") {
        raise(ora::kTableOrViewDoesNotExist);
    } else {
        for (const ColumnDef& c : m_catalog.columns(object.id))
            source.columns.push_back(storedColumn(c));
    }
    source.object = object;
    if (target.partition.given) {
        const QString alias = quoteName(source.alias);
        m_targetPartition = partitionCondition(
            object, target.partition, [&](const QString& column) { return alias + u'.' + quoteName(column); });
    }
    scope.sources.push_back(std::move(source));
    return object;
}

QString Translator::partitionCondition(
    const ObjectRef& table, const PartitionName& partition, const std::function<QString(const QString&)>& column)
{
    const auto scheme = PartitionScheme::load(m_catalog.db(), table.id);
    if (!scheme)
        raise(ora::kObjectIsNotPartitioned);
    if (partition.sub && partition.keyValues.empty()) {
        const auto at = scheme->subIndexOf(partition.name);
        if (!at)
            raise(ora::kSubpartitionDoesNotExist);
        return scheme->subCondition(at->first, at->second, column);
    }
    if (partition.keyValues.empty()) {
        const int index = scheme->indexOf(partition.name);
        if (index < 0)
            raise(ora::kPartitionDoesNotExist);
        return scheme->condition(size_t(index), column);
    }
    // PARTITION FOR and SUBPARTITION FOR (the partitioning key's values, then the subpartitioning key's): the rows
    // of the partition or subpartition the values map to.
    if (partition.sub && !scheme->composite())
        raise(ora::kSubpartitionDoesNotExist);
    const QStringList keys = partition.sub ? scheme->keys + scheme->subKeys : scheme->keys;
    if (partition.keyValues.size() != size_t(keys.size()))
        raise(
            partition.keyValues.size() > size_t(keys.size()) ? ora::kTooManyBoundElements : ora::kTooFewBoundElements);
    QHash<QString, QString> values;
    Scope empty;
    const std::vector<ColumnDef> columns = m_catalog.columns(table.id);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Expr& value = *partition.keyValues[size_t(i)];
        QString sql = expr(value, empty);
        for (const ColumnDef& c : columns) {
            if (c.name == keys[i] && isDateType(c.type) && value.kind == Expr::Kind::String)
                sql = QStringLiteral("KL_TO_DATE(%1)").arg(sql);
        }
        values.insert(keys[i], sql);
    }
    const auto valueOf = [&](const QString& key) { return values.value(key); };
    QString condition = QStringLiteral("(%1) = (%2)").arg(scheme->positionOf(column), scheme->positionOf(valueOf));
    if (partition.sub)
        condition
            += QStringLiteral(" AND (%1) = (%2)").arg(scheme->subPositionOf(column), scheme->subPositionOf(valueOf));
    return condition;
}

Translation Translator::translate(const InsertStmt& insert)
{
    m_changesRows = true;
    for (const ExprPtr& value : insert.values)
        refuseGroupFunctions(value.get());
    if (!insert.target.nestedColumn.isEmpty())
        return nestedTableInsert(insert);
    Translation t;
    Scope scope;
    t.target = dmlTarget(insert.target, QStringLiteral("INSERT"), scope, insert.columns);
    t.throughView = m_targetView.has_value();
    QString sql = QStringLiteral("INSERT INTO ") + quoteName(t.target.storage);
    // Without a column list the values go to the visible columns, which are named so that none goes elsewhere.
    QStringList names = insert.columns;
    if (names.isEmpty())
        names = visibleColumnNames(scope.sources[0].columns);
    const size_t expected = size_t(names.size());
    std::vector<const OutputColumn*> targets;
    QStringList columns;
    for (const QString& name : names) {
        targets.push_back(targetColumn({ name }, scope, true));
        columns.append(quoteName(targets.back()->name));
    }
    if (!insert.columns.isEmpty() || m_targetView || names.size() < qsizetype(scope.sources[0].columns.size()))
        sql += QStringLiteral(" (") + columns.join(u", ") + u')';
    if (insert.target.partition.given || hasViewCheck()) {
        // Into a partition or through a view WITH CHECK OPTION: each row is made once, fitted to the columns, and
        // must map to that partition or pass the view's check.
        QStringList names;
        QString rows;
        if (insert.query) {
            std::vector<OutputColumn> out;
            Scope empty;
            rows = select(*insert.query, &empty, &out);
            if (out.size() != expected)
                raise(out.size() < expected ? ora::kNotEnoughValues : ora::kTooManyValues);
        } else {
            rows = QStringLiteral("SELECT ") + insertValues(insert.values, targets, t.target).join(u", ");
        }
        QStringList values;
        QHash<QString, QString> valueOf;
        for (size_t i = 0; i < expected; ++i) {
            names.append(QStringLiteral("\"KL$%1\"").arg(i + 1));
            values.append(insert.query ? fitToColumn(names.back(), *targets[i], t.target) : names.back());
            valueOf.insert(targets[i]->name, values.back());
        }
        QStringList conditions;
        if (insert.target.partition.given)
            conditions.append(
                QStringLiteral("KL_FITS_PARTITION(%1)")
                    .arg(partitionCondition(t.target, insert.target.partition,
                        [&](const QString& column) { return valueOf.value(column, QStringLiteral("NULL")); })));
        // Through a view WITH CHECK OPTION the new rows must be rows the view shows (ORA-01402).
        const QString check = viewCheck([&](const QString& column) {
            return valueOf.contains(column) ? valueOf.value(column) : columnDefault(t.target, column);
        });
        if (!check.isEmpty())
            conditions.append(QStringLiteral("KL_CHECK_OPTION(%1, 1)").arg(check));
        t.sql = QStringLiteral("WITH \"KL$ROWS\"(%1) AS MATERIALIZED (%2) %3 SELECT %4 FROM \"KL$ROWS\" WHERE %5")
                    .arg(names.join(u", "), rows, sql, values.join(u", "), conditions.join(QStringLiteral(" AND ")));
        t.bindNames = m_binds;
        return t;
    }
    if (insert.query) {
        std::vector<OutputColumn> out;
        Scope empty;
        const QString query = select(*insert.query, &empty, &out);
        if (!out.empty() && out.size() != expected)
            raise(out.size() < expected ? ora::kNotEnoughValues : ora::kTooManyValues);
        // The rows are read through a named query so that each value can be fitted to its column; a value read
        // from a stored column whose type already fits the target column is taken as it is.
        const QStringList storedTypes = storedValueTypes(m_catalog, m_who, *insert.query);
        QStringList names;
        QStringList values;
        for (size_t i = 0; i < out.size(); ++i) {
            names.append(QStringLiteral("\"KL$%1\"").arg(i + 1));
            const QString storedType
                = storedTypes.size() == qsizetype(out.size()) ? storedTypes[qsizetype(i)] : QString();
            values.append(!storedType.isEmpty() && valuesFit(storedType, targets[i]->type)
                    ? names.back()
                    : fitToColumn(names.back(), *targets[i], t.target));
        }
        if (out.empty() || values == names)
            sql += QStringLiteral(" SELECT * FROM (%1) WHERE %2").arg(query, kKeepsStatementJournal);
        else
            sql = QStringLiteral("WITH \"KL$ROWS\"(%1) AS (%2) ").arg(names.join(u", "), query) + sql
                + QStringLiteral(" SELECT %1 FROM \"KL$ROWS\" WHERE %2")
                      .arg(values.join(u", "), kKeepsStatementJournal);
    } else {
        // A row of values is inserted from a query of one row, which SQLite keeps a journal of (see
        // kKeepsStatementJournal).
        const QString values = insertValues(insert.values, targets, t.target).join(u", ");
        t.planSql = sql + QStringLiteral(" VALUES (%1)").arg(values);
        sql += QStringLiteral(" SELECT %1 WHERE %2").arg(values, kKeepsStatementJournal);
    }
    t.sql = sql;
    t.bindNames = m_binds;
    return t;
}

QStringList Translator::insertValues(
    const std::vector<ExprPtr>& values, const std::vector<const OutputColumn*>& targets, const ObjectRef& table)
{
    Scope empty;
    QStringList sql;
    if (values.size() == 1 && !targets.empty()) {
        // An object of an object table's type fills the row's columns with its attributes.
        const QString object = expr(*values[0], empty);
        QString type = typeOf(*values[0], empty);
        if (type.isEmpty())
            type = storedTypeOf(*values[0], object);
        if (isUserTypeDeclaration(type) && type == objectTableType(m_catalog.db(), table.id)) {
            for (size_t i = 0; i < targets.size(); ++i)
                sql.append(
                    fitToColumn(QStringLiteral("json_extract(%1, '$.v[%2]')").arg(object).arg(i), *targets[i], table));
            return sql;
        }
    }
    if (values.size() != targets.size())
        raise(values.size() < targets.size() ? ora::kNotEnoughValues : ora::kTooManyValues);
    for (size_t i = 0; i < values.size(); ++i) {
        QString value = expr(*values[i], empty);
        if (targets[i]->type == u"DATE"
            && (values[i]->kind == Expr::Kind::String || values[i]->kind == Expr::Kind::Bind))
            value = QStringLiteral("KL_TO_DATE(%1)").arg(value);
        sql.append(fitToColumn(value, *targets[i], table));
    }
    return sql;
}

Translation Translator::translate(const UpdateStmt& update)
{
    m_changesRows = true;
    refuseGroupFunctions(update.where.get());
    for (const Assignment& set : update.sets)
        refuseGroupFunctions(set.value.get());
    Translation t;
    Scope scope;
    QStringList written;
    for (const Assignment& set : update.sets)
        written += set.columns;
    t.target = dmlTarget(update.target, QStringLiteral("UPDATE"), scope, written);
    t.throughView = m_targetView.has_value();
    QSet<QString> onNullDefaults;
    for (const ColumnDef& c : m_catalog.columns(t.target.id)) {
        if (!c.onNullDefault.isEmpty())
            onNullDefaults.insert(c.name);
    }
    QStringList sets;
    QHash<QString, QString> newValues;
    for (const Assignment& a : update.sets) {
        if (a.columns.size() == 1) {
            QString value = expr(*a.value, scope);
            const OutputColumn* c = targetColumn({ a.columns[0] }, scope, false);
            if (c->type == u"DATE" && (a.value->kind == Expr::Kind::String || a.value->kind == Expr::Kind::Bind))
                value = QStringLiteral("KL_TO_DATE(%1)").arg(value);
            value = fitToColumn(value, *c, t.target);
            // The column's storage puts its default in place of a NULL, which only an INSERT may do.
            if (onNullDefaults.contains(c->name))
                value = QStringLiteral("KL_NOT_NULL(%1, %2)")
                            .arg(value,
                                quoteText(
                                    QStringLiteral("%1.%2.%3")
                                        .arg(quoteName(t.target.owner), quoteName(t.target.name), quoteName(c->name))));
            newValues.insert(c->name, value);
            sets.append(quoteName(c->name) + QStringLiteral(" = ") + value);
        } else {
            if (hasViewCheck())
                raiseUnimplemented(QStringLiteral("a SET of several columns through a view WITH CHECK OPTION"));
            QStringList cols;
            for (const QString& c : a.columns)
                cols.append(quoteName(targetColumn({ c }, scope, false)->name));
            sets.append(u'(' + cols.join(u", ") + QStringLiteral(") = ") + expr(*a.value, scope));
        }
    }
    // Through a view WITH CHECK OPTION the changed rows must stay rows the view shows (ORA-01402): the check of the
    // row's new values goes with the first value set.
    const QString alias = quoteName(scope.sources[0].alias);
    const QString check = viewCheck([&](const QString& column) {
        return newValues.contains(column) ? newValues.value(column) : alias + u'.' + quoteName(column);
    });
    if (!check.isEmpty()) {
        const QString first = targetColumn({ update.sets.front().columns.front() }, scope, false)->name;
        sets.front()
            = QStringLiteral("%1 = KL_CHECK_OPTION(%2, %3)").arg(quoteName(first), check, newValues.value(first));
    }
    t.sql = QStringLiteral("UPDATE ") + quoteName(t.target.storage) + QStringLiteral(" AS ")
        + quoteName(scope.sources[0].alias) + QStringLiteral(" SET ") + sets.join(u", ")
        + targetWhere(update.where.get(), t.target.storage, scope);
    t.bindNames = m_binds;
    return t;
}

namespace {

// The columns of MERGE's target its ON clause reads: named by the target's alias, or unqualified.
void targetColumnsRead(const Expr& e, const QString& alias, QSet<QString>& columns)
{
    if (e.kind == Expr::Kind::Column && (e.parts.size() == 1 || (e.parts.size() == 2 && e.parts[0] == alias)))
        columns.insert(e.parts.last());
    for (const ExprPtr& a : e.args) {
        if (a)
            targetColumnsRead(*a, alias, columns);
    }
}

} // namespace

Translation Translator::translate(const MergeStmt& m)
{
    m_changesRows = true;
    for (const Expr* clause : { m.on.get(), m.updateWhere.get(), m.deleteWhere.get(), m.insertWhere.get() })
        refuseGroupFunctions(clause);
    for (const Assignment& set : m.sets)
        refuseGroupFunctions(set.value.get());
    for (const ExprPtr& value : m.insertValues)
        refuseGroupFunctions(value.get());
    // MERGE runs as an UPDATE ... FROM of the matched rows, a DELETE of the updated rows its DELETE WHERE names,
    // and an INSERT ... SELECT of the source rows that match none; first a target row that more than one source
    // row matches gives ORA-30926.
    Translation t;
    Scope scope;
    if (m.target.partition.given)
        raiseUnimplemented(QStringLiteral("MERGE into a partition-extended table name"));
    t.target = dmlTarget(m.target, m.whenMatched ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"), scope);
    if (m_targetView)
        raiseUnimplemented(QStringLiteral("MERGE into a view"));
    const QString source = tableSource(m.source, scope, QStringLiteral("SELECT"));
    const QString target = quoteName(t.target.storage);
    const QString alias = quoteName(scope.sources[0].alias);
    QSet<QString> onColumns;
    targetColumnsRead(*m.on, scope.sources[0].alias, onColumns);
    for (const Assignment& a : m.sets) {
        for (const QString& column : a.columns) {
            if (onColumns.contains(column))
                raise(ora::kOnClauseColumnUpdated, { alias + u'.' + quoteName(column) });
        }
    }
    const QString on = expr(*m.on, scope);
    Translation::Step deleteStep;
    if (m.whenMatched) {
        t.steps.push_back({ QStringLiteral("SELECT 1 FROM %1 AS %2 JOIN %3 ON %4 GROUP BY %2.rowid HAVING COUNT(*) > 1 "
                                           "LIMIT 1")
                                .arg(target, alias, source, on),
            30926, false });
        QStringList sets;
        for (const Assignment& a : m.sets) {
            if (a.columns.size() != 1)
                raise(ora::kMissingRightParenthesis);
            const OutputColumn* c = findColumn({ scope.sources[0].alias, a.columns[0] }, scope);
            if (!c)
                raise(ora::kInvalidIdentifier, { a.columns[0] });
            checkWritable(*c, false);
            requireColumnPrivilege(c->name, false);
            QString value = expr(*a.value, scope);
            if (c->type == u"DATE" && (a.value->kind == Expr::Kind::String || a.value->kind == Expr::Kind::Bind))
                value = QStringLiteral("KL_TO_DATE(%1)").arg(value);
            sets.append(quoteName(a.columns[0]) + QStringLiteral(" = ") + fitToColumn(value, *c, t.target));
        }
        const QString updateWhere
            = m.updateWhere ? QStringLiteral(" AND (") + expr(*m.updateWhere, scope) + u')' : QString();
        t.steps.push_back({ QStringLiteral("UPDATE %1 AS %2 SET %3 FROM %4 WHERE %5%6")
                                .arg(target, alias, sets.join(u", "), source, on, updateWhere),
            0, true });
        if (m.deleteWhere)
            deleteStep = { QStringLiteral("DELETE FROM %1 AS %2 WHERE EXISTS (SELECT 1 FROM %3 WHERE %4%5 AND (%6))")
                               .arg(target, alias, source, on, updateWhere, expr(*m.deleteWhere, scope)),
                0, false };
    }
    if (m.whenNotMatched) {
        const QStringList names
            = m.insertColumns.isEmpty() ? visibleColumnNames(scope.sources[0].columns) : m.insertColumns;
        const size_t expected = size_t(names.size());
        if (m.insertValues.size() != expected)
            raise(m.insertValues.size() < expected ? ora::kNotEnoughValues : ora::kTooManyValues);
        QStringList columns;
        QStringList values;
        for (size_t i = 0; i < expected; ++i) {
            const QString& name = names[qsizetype(i)];
            const OutputColumn* c = findColumn({ scope.sources[0].alias, name }, scope);
            if (!c)
                raise(ora::kInvalidIdentifier, { name });
            checkWritable(*c, true);
            requireColumnPrivilege(c->name, true);
            columns.append(quoteName(name));
            QString value = expr(*m.insertValues[i], scope);
            if (c->type == u"DATE"
                && (m.insertValues[i]->kind == Expr::Kind::String || m.insertValues[i]->kind == Expr::Kind::Bind))
                value = QStringLiteral("KL_TO_DATE(%1)").arg(value);
            values.append(fitToColumn(value, *c, t.target));
        }
        t.steps.push_back(
            { QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE NOT EXISTS (SELECT 1 FROM %1 "
                             "AS %5 WHERE %6)%7")
                    .arg(target, columns.join(u", "), values.join(u", "), source, alias, on,
                        m.insertWhere ? QStringLiteral(" AND (") + expr(*m.insertWhere, scope) + u')' : QString()),
                0, true });
    }
    // The rows DELETE WHERE removes still count as matched for the insert branch.
    if (!deleteStep.sql.isEmpty())
        t.steps.push_back(deleteStep);
    t.bindNames = m_binds;
    return t;
}

QString Translator::targetWhere(const Expr* where, const QString& storage, const Scope& scope)
{
    QStringList conditions;
    if (!m_targetPartition.isEmpty())
        conditions.append(m_targetPartition);
    conditions += m_targetRows;
    std::vector<const Expr*> parts;
    conjuncts(where, parts);
    std::vector<const Expr*> rownumConds;
    QStringList filters;
    for (const Expr* part : parts) {
        if (isRowNumCondition(*part))
            rownumConds.push_back(part);
        else
            filters.append(u'(' + expr(*part, scope) + u')');
    }
    if (!filters.isEmpty())
        conditions.append(allOf(filters));
    if (!rownumConds.empty()) {
        // ROWNUM numbers the rows that pass the other conditions: the statement changes the first of them only.
        const QString alias = quoteName(scope.sources[0].alias);
        const QString filter
            = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        conditions = QStringList { QStringLiteral("%1.rowid IN (SELECT %1.rowid FROM %2 AS %1%3 LIMIT %4)")
                                       .arg(alias, quoteName(storage), filter, rowNumLimit(rownumConds, scope)) };
    }
    conditions.prepend(kKeepsStatementJournal);
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

Translation Translator::translate(const DeleteStmt& del)
{
    m_changesRows = true;
    refuseGroupFunctions(del.where.get());
    Translation t;
    Scope scope;
    t.target = dmlTarget(del.target, QStringLiteral("DELETE"), scope);
    t.throughView = m_targetView.has_value();
    t.sql = QStringLiteral("DELETE FROM ") + quoteName(t.target.storage) + QStringLiteral(" AS ")
        + quoteName(scope.sources[0].alias) + targetWhere(del.where.get(), t.target.storage, scope);
    t.bindNames = m_binds;
    return t;
}

} // namespace platform::db::embedded
