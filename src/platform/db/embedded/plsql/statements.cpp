#include "platform/db/embedded/plsql/statements.h"
#include "platform/db/embedded/plsql/objectvalues.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/lexer.h"

#include <algorithm>
#include <cmath>

namespace platform::db::embedded::plsql {

namespace {

bool matches(const Handler& h, const Raised& r)
{
    if (h.others)
        return true;
    for (const ExceptionDecl* e : h.exceptions) {
        if (e->code == 0 ? r.user == e : (!r.user && r.code == e->code))
            return true;
    }
    for (int code : h.codes) {
        if (!r.user && r.code == code)
            return true;
    }
    return false;
}

Value* target(Context& ctx, const Expr& e)
{
    Value* v = e.locate(ctx);
    if (!v)
        raise(ora::kPlsqlCompilationError,
            { QString::number(e.line), QString::number(e.column),
                QStringLiteral("PLS-00363: expression cannot be used as an assignment target") });
    return v;
}

void assign(Context& ctx, const Expr& to, Value value)
{
    Value* v = target(ctx, to);
    const TypeSpec* type = to.declaredType();
    if (ShortNumber n; type && shortFormOf(value, n) && assignShortNumber(*v, n, *type))
        return;
    *v = type ? coerce(std::move(value), *type, ctx) : std::move(value);
}

// Writes a whole number to a variable whose type keeps it as it is: in place when the variable holds one already.
void assignWholeNumber(Context& ctx, const Expr& to, qint64 n)
{
    Value* v = target(ctx, to);
    if (v->type == Value::Type::Integer)
        v->i = n;
    else
        *v = Value::integer(n);
}

// Writes a number of the short form to a variable of a NUMBER type in place; false where assign has to write it.
bool assignShortForm(Context& ctx, const Expr& to, const ShortNumber& n)
{
    const TypeSpec* type = to.declaredType();
    return type && assignShortNumber(*target(ctx, to), n, *type);
}

// A bulk collection target: a fresh nested table (or the declared kind) of the rows.
void storeBulk(Context& ctx, const Expr& to, std::vector<Value> values)
{
    Value* v = target(ctx, to);
    auto c = std::make_shared<Collection>();
    if (v->collection) {
        c->kind = v->collection->kind;
        c->limit = v->collection->limit;
        c->textKeys = v->collection->textKeys;
    }
    qint64 i = 0;
    for (Value& value : values)
        c->elements[++i] = std::move(value);
    c->extended = i;
    v->type = Value::Type::Collection;
    v->collection = c;
}

Value recordOf(const std::vector<Value>& row, const std::shared_ptr<const QStringList>& names)
{
    Value v;
    v.type = Value::Type::Record;
    v.record = std::make_shared<Record>();
    v.record->names = names;
    v.record->fields = row;
    return v;
}

std::shared_ptr<const QStringList> namesOf(const Cursor& cursor)
{
    QStringList names;
    for (const ColumnInfo& c : cursor.columns())
        names.append(c.name.toUpper());
    return std::make_shared<const QStringList>(names);
}

std::vector<Value> valuesOf(const std::vector<QVariant>& row, const std::vector<ColumnInfo>& columns)
{
    std::vector<Value> values;
    values.reserve(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        values.push_back(Value::fromColumn(row[i], i < columns.size() ? columns[i] : ColumnInfo {}));
    return values;
}

bool isLob(const ColumnInfo& column)
{
    return column.type == FieldType::Clob || column.type == FieldType::NClob || column.type == FieldType::Blob;
}

// The rows of a query that carries its rows' ROWID as a hidden last column: the query's own columns, and the
// ROWID of the row fetched last for the locators of its LOBs.
class LocatedRows : public Cursor
{
public:
    LocatedRows(std::unique_ptr<Cursor> rows, std::shared_ptr<const LobColumns> lobs)
        : m_rows(std::move(rows))
        , m_lobs(std::move(lobs))
        , m_columns(m_rows->columns())
    {
        if (!m_columns.empty())
            m_columns.pop_back();
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>& row) override
    {
        if (!m_rows->fetch(row) || row.empty())
            return false;
        m_rowid = row.back().toString();
        row.pop_back();
        return true;
    }
    qint64 rowsAffected() const override { return m_rows->rowsAffected(); }
    void locate(std::vector<Value>& row) const { m_lobs->locate(row, m_columns, m_rowid); }
    // The ROWID of the row fetched last; empty before the first.
    const QString& rowid() const { return m_rowid; }

private:
    std::unique_ptr<Cursor> m_rows;
    std::shared_ptr<const LobColumns> m_lobs;
    std::vector<ColumnInfo> m_columns;
    QString m_rowid;
};

// A fetched row as values, its LOBs located when the cursor knows their row.
std::vector<Value> fetchedValues(const Cursor& cursor, const std::vector<QVariant>& row)
{
    const std::vector<ColumnInfo>& info = cursor.columns();
    std::vector<Value> values = valuesOf(row, info);
    // An empty LOB is no NULL, unlike an empty text.
    for (size_t i = 0; i < values.size() && i < info.size(); ++i) {
        if (isLob(info[i]) && values[i].isNull() && !row[i].isNull())
            values[i] = Value::emptyLob(info[i].type == FieldType::Blob);
    }
    if (const auto* located = dynamic_cast<const LocatedRows*>(&cursor)) {
        located->locate(values);
        // A NULL LOB has no locator.
        for (size_t i = 0; i < values.size() && i < row.size(); ++i) {
            if (row[i].isNull())
                values[i].locator.reset();
        }
    }
    return values;
}

} // namespace

// The bind names of a dynamic statement in order of first use: USING binds its arguments to them by position.
QStringList placeholdersOf(const QString& sql)
{
    QStringList names;
    for (const Token& t : tokenize(sql)) {
        if (t.type == TokenType::Bind && !names.contains(t.text))
            names.append(t.text);
    }
    return names;
}

// SQL binds its placeholders by position: the text with each placeholder named by its place (KL$P1, KL$P2 ...), a
// repeated name taking a value of its own each time.
QString numberedPlaceholders(const QString& sql, QStringList& names)
{
    QString numbered;
    qsizetype at = 0;
    for (const Token& t : tokenize(sql)) {
        if (t.type != TokenType::Bind)
            continue;
        names.append(QStringLiteral("KL$P%1").arg(names.size() + 1));
        numbered += sql.mid(at, t.pos - at) + u':' + names.last();
        at = t.end;
    }
    return numbered + sql.mid(at);
}

// Whether a dynamic statement is DML with RETURNING ... INTO.
bool returnsInto(const QString& sql)
{
    const std::vector<Token> tokens = tokenize(sql);
    if (tokens.empty() || !(tokens[0].isWord(u"INSERT") || tokens[0].isWord(u"UPDATE") || tokens[0].isWord(u"DELETE")))
        return false;
    int depth = 0;
    for (const Token& t : tokens) {
        depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
        if (depth == 0 && (t.isWord(u"RETURNING") || t.isWord(u"RETURN")))
            return true;
    }
    return false;
}

// The tables a dynamic statement names after FROM, JOIN, INTO or UPDATE, as OWNER.NAME.
QStringList tablesNamed(Host& host, const QString& sql)
{
    QStringList tables;
    const std::vector<Token> tokens = tokenize(sql);
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!(t.isWord(u"FROM") || t.isWord(u"JOIN") || t.isWord(u"INTO") || t.isWord(u"UPDATE"))
            || !tokens[i + 1].isName())
            continue;
        QStringList name = { tokens[i + 1].text };
        if (i + 3 < tokens.size() && tokens[i + 2].isSymbol(u".") && tokens[i + 3].isName())
            name.append(tokens[i + 3].text);
        if (const ObjectRef object = host.referencedObject(name); object.id)
            tables.append(object.owner + u'.' + object.name);
    }
    return tables;
}

namespace {

// BULK COLLECT: the rows (at most `most`, -1 for all) into the targets: one collection a column, or one of
// records. Gives the number of rows read.
qint64 collectRows(Context& ctx, Cursor& cursor, const std::shared_ptr<const QStringList>& names,
    const std::vector<ExprPtr>& into, qint64 most)
{
    std::vector<std::vector<Value>> columns(into.size());
    std::vector<QVariant> row;
    qint64 count = 0;
    while ((most < 0 || count < most) && cursor.fetch(row)) {
        ++count;
        std::vector<Value> values = fetchedValues(cursor, row);
        if (into.size() == 1 && values.size() != 1)
            columns[0].push_back(recordOf(values, names));
        else
            for (size_t i = 0; i < columns.size() && i < values.size(); ++i)
                columns[i].push_back(values[i]);
    }
    for (size_t i = 0; i < into.size(); ++i)
        storeBulk(ctx, *into[i], std::move(columns[i]));
    return count;
}

} // namespace

void rethrowAsRaised(const DatabaseError& e)
{
    throw raisedFrom(e);
}

Flow runList(const StmtList& list, Context& ctx)
{
    for (size_t i = 0; i < list.size(); ++i) {
        Flow f = list[i]->exec(ctx);
        if (f == Flow::Next)
            continue;
        if (f == Flow::Goto) {
            // A label of this list: carry on from it.
            bool found = false;
            for (size_t j = 0; j < list.size(); ++j) {
                const auto* label = dynamic_cast<const LabelStmt*>(list[j].get());
                if (label && label->label == ctx.exitLabel) {
                    i = j;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
        }
        return f;
    }
    return Flow::Next;
}

Flow NullStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    return Flow::Next;
}

Flow AssignStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    if (const TypeSpec* type = target->declaredType(); !type || keepsWholeNumbers(*type)) {
        if (qint64 n = 0; value->wholeNumber(ctx, n)) {
            if (type && type->kind == TypeSpec::Kind::Integer && (n < INT32_MIN || n > INT32_MAX))
                n = fittedInteger(n, *type);
            assignWholeNumber(ctx, *target, n);
            return Flow::Next;
        }
    }
    if (const TypeSpec* type = target->declaredType(); type && type->kind == TypeSpec::Kind::Number) {
        if (ShortNumber n; value->shortForm(ctx, n) && assignShortForm(ctx, *target, n))
            return Flow::Next;
    }
    Value v = value->eval(ctx);
    if (v.record || v.collection)
        v = v.deepCopy();
    assign(ctx, *target, std::move(v));
    return Flow::Next;
}

Flow CallStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    call->eval(ctx);
    return Flow::Next;
}

Flow CollectionChangeStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    Value* v = target(ctx, *collection);
    if (!v->collection)
        raise(ora::kUninitializedCollection);
    Collection& c = *v->collection;
    std::vector<Value> a;
    for (const ExprPtr& e : args)
        a.push_back(e->eval(ctx));
    if (method == u"EXTEND") {
        const qint64 n = a.empty() ? 1 : a[0].toInteger();
        if (c.kind == Collection::Kind::Varray && c.extended + n > c.limit)
            raise(ora::kSubscriptOutsideOfLimit);
        const Value copy = a.size() > 1 ? c.elements.at(a[1].toInteger()) : Value();
        for (qint64 i = 0; i < n; ++i)
            c.elements[++c.extended] = copy.deepCopy();
    } else if (method == u"TRIM") {
        const qint64 n = a.empty() ? 1 : a[0].toInteger();
        if (n > c.extended)
            raise(ora::kSubscriptBeyondCount);
        for (qint64 i = 0; i < n; ++i)
            c.elements.erase(c.extended--);
    } else if (a.empty()) {
        c.elements.clear();
        c.extended = 0;
    } else {
        const auto key = [&](const Value& k) -> CollectionKey {
            if (c.textKeys)
                return k.toText();
            return k.toInteger();
        };
        if (a.size() == 1) {
            c.elements.erase(key(a[0]));
        } else {
            c.elements.erase(c.elements.lower_bound(key(a[0])), c.elements.upper_bound(key(a[1])));
        }
    }
    return Flow::Next;
}

Flow IfStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    for (const auto& [condition, body] : branches) {
        if (condition->eval(ctx).truth() == 1)
            return runList(body, ctx);
    }
    return runList(otherwise, ctx);
}

Flow CaseStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    const Value subject = operand ? operand->eval(ctx) : Value();
    for (const auto& [when, body] : whens) {
        const Value w = when->eval(ctx);
        if (operand ? compareValues(subject, w, ctx.runtime.host().timeZone()) == 0 : w.truth() == 1)
            return runList(body, ctx);
    }
    if (!hasElse)
        raise(ora::kCaseNotFound);
    return runList(otherwise, ctx);
}

bool LoopBase::turn(Context& ctx, Flow& result) const
{
    const Flow f = runList(body, ctx);
    switch (f) {
    case Flow::Next:
        return true;
    case Flow::Exit:
    case Flow::Continue:
        if (ctx.exitLabel != 0 && ctx.exitLabel != label) {
            result = f;
            return false;
        }
        ctx.exitLabel = 0;
        result = Flow::Next;
        return f == Flow::Continue;
    default:
        result = f;
        return false;
    }
}

Flow LoopStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    Flow result = Flow::Next;
    while (!whileCondition || whileCondition->eval(ctx).truth() == 1) {
        if (!turn(ctx, result))
            break;
        if (whileCondition)
            ctx.step(*this);
    }
    return result;
}

Flow ForStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    const Value lo = low->eval(ctx);
    const Value hi = high->eval(ctx);
    if (lo.isNull() || hi.isNull())
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    const qint64 first = lo.toInteger();
    const qint64 last = hi.toInteger();
    Flow result = Flow::Next;
    // The index is set in place: only the loop writes it.
    const auto setIndex = [&](qint64 i) {
        Value& index = ctx.slot(depth, slot);
        if (index.type == Value::Type::Integer)
            index.i = i;
        else
            index = Value::integer(i);
    };
    if (!reverse) {
        for (qint64 i = first; i <= last; ++i) {
            setIndex(i);
            if (!turn(ctx, result))
                break;
        }
    } else {
        for (qint64 i = last; i >= first; --i) {
            setIndex(i);
            if (!turn(ctx, result))
                break;
        }
    }
    return result;
}

Flow CursorForStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    std::shared_ptr<OpenCursor> open = cursor ? openDeclared(ctx, cursor, cursorArgs) : openQuery(ctx, *query);
    // The cursor's state, which a package keeps in its own frame.
    Value* state = nullptr;
    if (cursor) {
        const auto [decl, frame] = cursor.find(ctx);
        state = &frame->locals[size_t(decl->stateSlot)];
    }
    Flow result = Flow::Next;
    try {
        std::vector<QVariant> row;
        while (open->rows->fetch(row)) {
            ++open->rowCount;
            open->found = open->fetched = true;
            ctx.slot(depth, this->slot) = recordOf(fetchedValues(*open->rows, row), open->columnNames);
            if (!turn(ctx, result))
                break;
            ctx.step(*this);
        }
    } catch (...) {
        if (state)
            state->cursor.reset();
        throw;
    }
    if (state)
        state->cursor.reset();
    return result;
}

Flow ExitStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    if (when && when->eval(ctx).truth() != 1)
        return Flow::Next;
    ctx.exitLabel = label;
    return isContinue ? Flow::Continue : Flow::Exit;
}

Flow PipeRowStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    Value row = coerce(value->eval(ctx).deepCopy(), element, ctx);
    Collection& rows = *ctx.slot(depth, slot).collection;
    rows.elements[++rows.extended] = std::move(row);
    return Flow::Next;
}

Flow ReturnStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    ctx.returnValue = value ? value->eval(ctx) : Value();
    return Flow::Return;
}

Flow GotoStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    ctx.exitLabel = label;
    return Flow::Goto;
}

Flow RaiseStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    Raised r;
    if (!exception) {
        if (ctx.handling.empty())
            raise(ora::kPlsqlCompilationError,
                { QString::number(line), QString::number(column),
                    QStringLiteral("PLS-00367: a RAISE statement with no exception name must be inside an "
                                   "exception handler") });
        r = *ctx.handling.back();
        r.backtrace.clear();
        throw r;
    }
    if (exception->code == 0) {
        r.code = 1;
        r.message = QStringLiteral("User-Defined Exception");
        r.user = exception;
    } else {
        r.code = exception->code;
        const QString text = oraText(exception->code);
        r.message = text == u"unknown error" ? QString() : text;
    }
    throw r;
}

Flow BlockStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    for (const VariableInit& d : declarations) {
        Value& slot = ctx.slot(ctx.frame->sub->depth, d.slot);
        slot = d.initial ? coerce(d.initial->eval(ctx), d.type, ctx) : initialValue(d.type);
    }
    Raised caught;
    try {
        return runList(body, ctx);
    } catch (Raised& r) {
        caught = std::move(r);
    } catch (const DatabaseError& e) {
        caught = raisedFrom(e);
    }
    for (const Handler& h : handlers) {
        if (!matches(h, caught))
            continue;
        // The handler's backtrace ends where the exception reached this frame.
        caught.backtrace.append(backtraceLine(*ctx.frame));
        ctx.handling.push_back(&caught);
        try {
            const Flow f = runList(h.body, ctx);
            ctx.handling.pop_back();
            return f;
        } catch (...) {
            ctx.handling.pop_back();
            throw;
        }
    }
    throw caught;
}

std::unique_ptr<Cursor> runSqlText(Context& ctx, const SqlText& text, const std::vector<BindValue>& extra)
{
    std::vector<BindValue> binds = extra;
    QHash<QString, QString> names;
    // Records and collections offered whole (r of r.field) have no SQL value; an error only if SQL asks for them.
    QSet<QString> withoutSqlValue;
    for (size_t i = 0; i < text.variables.size(); ++i) {
        const auto& [name, expr] = text.variables[i];
        const QString bind = QStringLiteral("KL$V%1").arg(i);
        Value v;
        // A record given as a row is always read: its fields are the row's values; so is the row of CURRENT OF.
        const bool rowField = dynamic_cast<const RecordFieldAtExpr*>(expr.get()) != nullptr
            || dynamic_cast<const CurrentRowExpr*>(expr.get()) != nullptr;
        try {
            v = expr->eval(ctx);
        } catch (const DatabaseError&) {
            // Read only if the statement really uses the name; a column of the same name takes its place.
            if (rowField)
                throw;
        } catch (const Raised&) {
            if (rowField)
                throw;
        }
        QVariant value;
        try {
            // A collection of a package's type goes as its stored form, which names the type TABLE() reads.
            const TypeSpec* type = expr->declaredType();
            value = v.collection && v.collection->schemaType.isEmpty() && type && !type->declaredIn.isEmpty()
                ? storedPackageCollection(*v.collection, type->declaredIn + u'.' + type->name.section(u'.', -1))
                : v.toVariant();
        } catch (const DatabaseError&) {
            withoutSqlValue.insert(name);
            continue;
        }
        binds.push_back({ bind, value, {} });
        names.insert(name, bind);
    }
    if (std::vector<BindValue>* outer = ctx.runtime.binds()) {
        // A ref cursor in a bind of the block is no value SQL can read.
        for (const BindValue& b : *outer) {
            const Value& v = ctx.runtime.bindValue(b.name);
            if (v.type != Value::Type::Cursor)
                binds.push_back({ b.name, v.toVariant(), b.type });
        }
    }
    const VariableBinder binder = [&names, &withoutSqlValue](const QStringList& parts) {
        const QString name = parts.join(u'.');
        if (withoutSqlValue.contains(name))
            raise(ora::kPlsqlErrorInSql, { QStringLiteral("PLS-382: expression is of wrong type") });
        return names.value(name);
    };
    try {
        ctx.runtime.checkSqlFromFunction(text.sql);
        ctx.runtime.checkMutating(text.tables);
        auto rows = ctx.runtime.host().runSql(text.sql, binds, binder);
        if (text.lobs)
            return std::make_unique<LocatedRows>(std::move(rows), text.lobs);
        return rows;
    } catch (const DatabaseError& e) {
        rethrowAsRaised(e);
    }
}

std::shared_ptr<OpenCursor> openQuery(Context& ctx, const SqlText& query, std::vector<BindValue> extra)
{
    auto open = std::make_shared<OpenCursor>();
    open->rows = runSqlText(ctx, query, extra);
    open->columnNames = namesOf(*open->rows);
    if (query.lobs && query.lobs->locksRows)
        open->lockedIn = ctx.runtime.transactionsEnded();
    return open;
}

void storeRow(Context& ctx, const std::vector<Value>& row, const std::shared_ptr<const QStringList>& names,
    const std::vector<ExprPtr>& into)
{
    if (into.size() == 1 && row.size() != 1) {
        assign(ctx, *into[0], recordOf(row, names));
        return;
    }
    if (into.size() == 1) {
        // One column into a record takes the record's first field; into a variable, the value itself.
        Value* v = target(ctx, *into[0]);
        if (v->record && v->record->fields.size() == 1 && v->record->objectType.isEmpty()) {
            v->record->fields[0] = row[0];
            return;
        }
    }
    if (into.size() > row.size())
        raise(ora::kPlsqlCompilationError,
            { QString::number(into[0]->line), QString::number(into[0]->column),
                QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement") });
    if (into.size() < row.size())
        raise(ora::kTooManyValues);
    for (size_t i = 0; i < into.size(); ++i)
        assign(ctx, *into[i], row[i]);
}

bool fetchInto(Context& ctx, OpenCursor& cursor, const std::vector<ExprPtr>& into, int)
{
    std::vector<QVariant> row;
    // The locks of a FOR UPDATE cursor go with its transaction, and its rows with them.
    if (cursor.lockedIn >= 0 && cursor.lockedIn != ctx.runtime.transactionsEnded())
        raise(ora::kFetchOutOfSequence);
    cursor.fetched = true;
    if (!cursor.rows->fetch(row)) {
        cursor.found = false;
        return false;
    }
    ++cursor.rowCount;
    cursor.found = true;
    storeRow(ctx, fetchedValues(*cursor.rows, row), cursor.columnNames, into);
    return true;
}

namespace {

// SELECT ... INTO: exactly one row (ORA-01403 for none, ORA-01422 for more).
std::vector<Value> selectOneRow(Context& ctx, Cursor& cursor)
{
    std::vector<QVariant> row;
    if (!cursor.fetch(row)) {
        ctx.sqlRowCount = 0;
        ctx.sqlFound = false;
        raise(ora::kNoDataFound);
    }
    const std::vector<Value> values = fetchedValues(cursor, row);
    std::vector<QVariant> more;
    if (cursor.fetch(more)) {
        ctx.sqlRowCount = 2;
        ctx.sqlFound = true;
        raise(ora::kExactFetchReturnsMoreRows);
    }
    ctx.sqlRowCount = 1;
    ctx.sqlFound = true;
    return values;
}

} // namespace

namespace {

// Rows read before they are handed on, as a cursor.
class RowList : public Cursor
{
public:
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>& row) override
    {
        if (m_next >= m_rows.size())
            return false;
        row = m_rows[m_next++];
        return true;
    }
    qint64 rowsAffected() const override { return 0; }
    size_t size() const { return m_rows.size(); }
    void readAll(Cursor& from)
    {
        m_columns = from.columns();
        std::vector<QVariant> row;
        while (from.fetch(row))
            m_rows.push_back(row);
    }

private:
    std::vector<ColumnInfo> m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_next = 0;
};

} // namespace

Flow SqlStmt::execReturning(Context& ctx) const
{
    // The rows the statement changes are found before it runs, so that a single-row RETURNING that would get more
    // fails before changing anything.
    RowList values;
    QStringList rowids;
    qint64 mark = 0;
    const auto tooMany = [&](size_t rows) {
        if (!returningBulk && rows > 1)
            raise(ora::kExactFetchReturnsMoreRows);
    };
    std::unique_ptr<Cursor> done;
    try {
        if (!returningRow) {
            values.readAll(*runSqlText(ctx, *rowsBefore));
            tooMany(values.size());
            done = runSqlText(ctx, text);
        } else if (rowsBefore) {
            auto before = runSqlText(ctx, *rowsBefore);
            std::vector<QVariant> row;
            while (before->fetch(row))
                rowids.append(row.at(0).toString());
            tooMany(size_t(rowids.size()));
            done = runSqlText(ctx, text);
        } else {
            mark = ctx.runtime.host().lastRowMark(returningTable);
            done = runSqlText(ctx, text);
            rowids = ctx.runtime.host().rowidsAfter(returningTable, mark);
        }
        for (const QString& rowid : rowids)
            values.readAll(*runSqlText(ctx, *returningRow, { { QStringLiteral("KL$RID"), rowid, {} } }));
    } catch (const DatabaseError& e) {
        rethrowAsRaised(e);
    }
    ctx.sqlUsed = true;
    ctx.sqlRowCount = done->rowsAffected();
    ctx.sqlFound = ctx.sqlRowCount > 0;
    const auto names = namesOf(values);
    if (returningBulk) {
        collectRows(ctx, values, names, returningInto, -1);
        return Flow::Next;
    }
    tooMany(values.size());
    std::vector<QVariant> row;
    if (values.fetch(row)) {
        std::vector<Value> stored = valuesOf(row, values.columns());
        if (!rowids.isEmpty())
            returningLobs.locate(stored, values.columns(), rowids.first());
        storeRow(ctx, stored, names, returningInto);
    } else
        for (const ExprPtr& target : returningInto)
            assign(ctx, *target, Value());
    return Flow::Next;
}

Flow SqlStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    if (!returningInto.empty())
        return execReturning(ctx);
    auto cursor = runSqlText(ctx, text);
    ctx.sqlUsed = true;
    if (!isQuery) {
        ctx.sqlRowCount = cursor->rowsAffected();
        ctx.sqlFound = ctx.sqlRowCount > 0;
        return Flow::Next;
    }
    try {
        if (bulk) {
            const qint64 count = collectRows(ctx, *cursor, namesOf(*cursor), into, -1);
            ctx.sqlRowCount = count;
            ctx.sqlFound = count > 0;
            return Flow::Next;
        }
        storeRow(ctx, selectOneRow(ctx, *cursor), namesOf(*cursor), into);
    } catch (const DatabaseError& e) {
        rethrowAsRaised(e);
    }
    return Flow::Next;
}

void LobColumns::locate(std::vector<Value>& row, const std::vector<ColumnInfo>& info, const QString& rowid) const
{
    for (size_t i = 0; i < row.size() && i < info.size(); ++i) {
        const QString column = columns.value(0) == u"*" ? info[i].name : columns.value(qsizetype(i));
        if (!isLob(info[i]) || column.isEmpty())
            continue;
        auto lob = std::make_shared<LobLocator>();
        lob->rowid = rowid;
        lob->column = column;
        lob->binary = info[i].type == FieldType::Blob;
        lob->locked = locksRows;
        row[i].locator = std::move(lob);
    }
}

Flow ExecuteImmediateStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    QString sql = text->eval(ctx).toText().trimmed();
    bool isBlock = sql.startsWith(QStringLiteral("BEGIN"), Qt::CaseInsensitive)
        || sql.startsWith(QStringLiteral("DECLARE"), Qt::CaseInsensitive);
    QStringList placeholders;
    try {
        if (!isBlock && returnsInto(sql)) {
            // PL/SQL's own DML reads what RETURNING gives into the binds.
            sql = QStringLiteral("BEGIN ") + sql + QStringLiteral("; END;");
            isBlock = true;
        }
        // A block binds its placeholders by name.
        if (isBlock)
            placeholders = placeholdersOf(sql);
        else
            sql = numberedPlaceholders(sql, placeholders);
        if (usingArgs.size() > size_t(placeholders.size()))
            raise(ora::kBindVariableDoesNotExist);
    } catch (const DatabaseError& e) {
        rethrowAsRaised(e);
    }
    std::vector<BindValue> binds;
    for (size_t i = 0; i < usingArgs.size() && i < size_t(placeholders.size()); ++i) {
        const Value v = usingArgs[i].second == Parameter::Mode::Out ? Value() : usingArgs[i].first->eval(ctx);
        binds.push_back({ placeholders[qsizetype(i)], v.toVariant(), {} });
    }
    std::unique_ptr<Cursor> cursor;
    try {
        ctx.runtime.checkSqlFromFunction(sql);
        if (isBlock) {
            ctx.runtime.runBlock(sql, binds);
            for (size_t i = 0; i < usingArgs.size() && i < binds.size(); ++i) {
                if (usingArgs[i].second != Parameter::Mode::In)
                    assign(ctx, *usingArgs[i].first, Value::fromVariant(binds[i].value));
            }
            return Flow::Next;
        }
        ctx.runtime.checkMutating(tablesNamed(ctx.runtime.host(), sql));
        cursor = ctx.runtime.host().runSql(sql, binds, {});
    } catch (const DatabaseError& e) {
        rethrowAsRaised(e);
    }
    ctx.sqlUsed = true;
    if (into.empty()) {
        ctx.sqlRowCount = cursor->rowsAffected();
        ctx.sqlFound = ctx.sqlRowCount > 0;
        return Flow::Next;
    }
    if (bulk)
        collectRows(ctx, *cursor, namesOf(*cursor), into, -1);
    else
        storeRow(ctx, selectOneRow(ctx, *cursor), namesOf(*cursor), into);
    return Flow::Next;
}

Value CurrentRowExpr::eval(Context& ctx) const
{
    const auto [decl, frame] = cursor.find(ctx);
    const Value& state = frame->locals[size_t(decl->stateSlot)];
    if (!state.cursor || !state.cursor->rows)
        raise(ora::kInvalidCursor);
    const auto* located = dynamic_cast<const LocatedRows*>(state.cursor->rows.get());
    if (!located || located->rowid().isEmpty() || !state.cursor->found)
        raise(ora::kFetchOutOfSequence);
    return Value::text(located->rowid());
}

std::pair<const CursorDecl*, Frame*> DeclaredCursor::find(Context& ctx) const
{
    if (local)
        return { local, ctx.frameAt(local->depth) };
    Frame* frame = ctx.runtime.packageFrame(ctx, package);
    const auto head
        = ctx.runtime.compiled(package.section(u'.', 0, 0), package.section(u'.', 1), QStringLiteral("PACKAGE"));
    if (!head)
        raise(ora::kProgramUnitNotFound);
    const auto symbol = head->publicNames.constFind(name);
    if (symbol == head->publicNames.cend() || symbol->kind != Symbol::Kind::Cursor)
        raise(ora::kProgramUnitNotFound);
    return { symbol->cursor, frame };
}

std::shared_ptr<OpenCursor> openDeclared(Context& ctx, const DeclaredCursor& cursor, const std::vector<ExprPtr>& args)
{
    const auto [decl, frame] = cursor.find(ctx);
    Value* state = &frame->locals[size_t(decl->stateSlot)];
    if (state->cursor && state->cursor->rows)
        raise(ora::kCursorAlreadyOpen);
    std::vector<Value> given;
    for (const ExprPtr& a : args)
        given.push_back(a->eval(ctx));
    // Defaults and the query read the variables of the cursor's own unit.
    Frame* const caller = std::exchange(ctx.frame, frame);
    try {
        for (size_t i = 0; i < decl->parameters.size(); ++i) {
            const Parameter& p = decl->parameters[i];
            Value v = i < given.size() ? given[i] : (p.defaultValue ? p.defaultValue->eval(ctx) : Value());
            frame->locals[size_t(p.slot)] = coerce(std::move(v), p.type, ctx);
        }
        state->type = Value::Type::Cursor;
        state->cursor = openQuery(ctx, decl->query);
    } catch (...) {
        ctx.frame = caller;
        throw;
    }
    ctx.frame = caller;
    return state->cursor;
}

Value CursorRefExpr::eval(Context& ctx) const
{
    return *locate(ctx);
}

Value* CursorRefExpr::locate(Context& ctx) const
{
    const auto [decl, frame] = cursor.find(ctx);
    return &frame->locals[size_t(decl->stateSlot)];
}

Flow OpenStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    if (cursor) {
        openDeclared(ctx, cursor, args);
        return Flow::Next;
    }
    Value* state = target(ctx, *refCursor);
    std::shared_ptr<OpenCursor> open;
    if (query) {
        open = openQuery(ctx, *query);
    } else {
        QString sql = dynamicQuery->eval(ctx).toText();
        // SQL binds its placeholders by position.
        QStringList placeholders;
        QString numbered;
        try {
            numbered = numberedPlaceholders(sql, placeholders);
            if (usingArgs.size() > size_t(placeholders.size()))
                raise(ora::kBindVariableDoesNotExist);
        } catch (const DatabaseError& e) {
            rethrowAsRaised(e);
        }
        std::vector<BindValue> binds;
        for (size_t i = 0; i < usingArgs.size(); ++i)
            binds.push_back({ placeholders[qsizetype(i)], usingArgs[i]->eval(ctx).toVariant(), {} });
        open = std::make_shared<OpenCursor>();
        try {
            ctx.runtime.checkMutating(tablesNamed(ctx.runtime.host(), sql));
            sql = numbered;
            open->rows = ctx.runtime.host().runSql(sql, binds, {});
        } catch (const DatabaseError& e) {
            rethrowAsRaised(e);
        }
        open->columnNames = namesOf(*open->rows);
    }
    state->type = Value::Type::Cursor;
    state->cursor = open;
    return Flow::Next;
}

Flow FetchStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    const Value state = cursor->eval(ctx);
    if (!state.cursor || !state.cursor->rows)
        raise(ora::kInvalidCursor);
    OpenCursor& open = *state.cursor;
    if (!bulk) {
        fetchInto(ctx, open, into, line);
        return Flow::Next;
    }
    const qint64 most = limit ? limit->eval(ctx).toInteger() : -1;
    const qint64 n = collectRows(ctx, *open.rows, open.columnNames, into, most);
    open.rowCount += n;
    open.fetched = true;
    // %NOTFOUND turns TRUE once a fetch gives fewer rows than its limit.
    open.found = most < 0 ? n > 0 : n == most;
    return Flow::Next;
}

Flow CloseStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    Value* state = target(ctx, *cursor);
    if (!state->cursor || !state->cursor->rows)
        raise(ora::kInvalidCursor);
    state->cursor.reset();
    state->type = Value::Type::Null;
    return Flow::Next;
}

Flow ForallStmt::exec(Context& ctx) const
{
    ctx.step(*this);
    std::vector<qint64> indexes;
    if (indicesOf) {
        const Value c = indicesOf->eval(ctx);
        const Value lo = low ? low->eval(ctx) : Value();
        const Value hi = high ? high->eval(ctx) : Value();
        if (c.collection) {
            for (const auto& [key, value] : c.collection->elements) {
                const qint64 index = std::get<qint64>(key);
                if ((low && index < lo.toInteger()) || (high && index > hi.toInteger()))
                    continue;
                if (valuesOf && value.isNull())
                    raise(ora::kPlsqlNumericOrValueError, { QString() });
                indexes.push_back(valuesOf ? value.toInteger() : index);
            }
        }
    } else {
        const Value lo = low->eval(ctx);
        const Value hi = high->eval(ctx);
        for (qint64 i = lo.toInteger(); i <= hi.toInteger(); ++i)
            indexes.push_back(i);
    }
    qint64 total = 0;
    std::vector<std::pair<qint64, int>> errors;
    std::map<qint64, qint64> rowCounts;
    for (size_t n = 0; n < indexes.size(); ++n) {
        ctx.slot(depth, slot) = Value::integer(indexes[n]);
        rowCounts[indexes[n]] = 0;
        try {
            statement->exec(ctx);
        } catch (const Raised& r) {
            if (!saveExceptions) {
                ctx.bulkRowCounts = std::move(rowCounts);
                throw;
            }
            errors.emplace_back(qint64(n + 1), r.code);
            continue;
        }
        total += ctx.sqlRowCount;
        rowCounts[indexes[n]] = ctx.sqlRowCount;
    }
    ctx.bulkRowCounts = std::move(rowCounts);
    ctx.sqlRowCount = total;
    ctx.sqlFound = total > 0;
    ctx.bulkErrors.clear();
    for (const auto& [index, code] : errors) {
        Value e;
        e.type = Value::Type::Record;
        e.record = std::make_shared<Record>();
        static const auto names = std::make_shared<const QStringList>(QStringList { "ERROR_INDEX", "ERROR_CODE" });
        e.record->names = names;
        e.record->fields = { Value::integer(index), Value::integer(code) };
        ctx.bulkErrors.push_back(e);
    }
    if (!errors.empty())
        raise(ora::kArrayDmlErrors);
    return Flow::Next;
}

} // namespace platform::db::embedded::plsql
