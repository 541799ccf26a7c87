#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QRegularExpression>

// The event attribute functions a trigger on a schema's or the database's events reads (ORA_SYSEVENT ...), named
// without a package as all of DBMS_STANDARD is.

namespace platform::db::embedded::plsql {

namespace {

const QString kStandardPackage = QStringLiteral("DBMS_STANDARD");

// The event of the system trigger running now, or null outside one.
const TriggerEvent* systemEvent(Context& ctx)
{
    const TriggerEvent& event = ctx.runtime.triggerEvent();
    return event.system ? &event : nullptr;
}

Value eventText(Context& ctx, QString TriggerEvent::*field)
{
    const TriggerEvent* event = systemEvent(ctx);
    return event ? Value::text(event->*field) : Value();
}

Value sysEvent(Context& ctx, std::vector<Value>&)
{
    return eventText(ctx, &TriggerEvent::kind);
}

Value dictObjName(Context& ctx, std::vector<Value>&)
{
    return eventText(ctx, &TriggerEvent::objectName);
}

Value dictObjOwner(Context& ctx, std::vector<Value>&)
{
    return eventText(ctx, &TriggerEvent::objectOwner);
}

Value dictObjType(Context& ctx, std::vector<Value>&)
{
    return eventText(ctx, &TriggerEvent::objectType);
}

Value loginUser(Context& ctx, std::vector<Value>&)
{
    return Value::text(ctx.runtime.host().sessionUser());
}

Value databaseName(Context& ctx, std::vector<Value>&)
{
    const auto rows = sessionRows(ctx, QStringLiteral("SELECT GLOBAL_NAME FROM GLOBAL_NAME"));
    return rows.empty() ? Value() : Value::text(rows.front()[0].toString());
}

// ORA_IS_ALTER_COLUMN(column): whether the ALTER TABLE firing the trigger modifies the column.
Value isAlterColumn(Context& ctx, std::vector<Value>& a)
{
    const TriggerEvent* event = systemEvent(ctx);
    return Value::boolean(event && event->kind == u"ALTER" && event->objectType == u"TABLE" && !a[0].isNull()
        && event->columns.contains(a[0].toText().toUpper()));
}

// ORA_SQL_TXT(sql_text OUT ora_name_list_t): the statement's text in pieces of at most 64 characters, and their
// count.
Value sqlText(Context& ctx, std::vector<Value>& a)
{
    constexpr qsizetype kPiece = 64;
    const TriggerEvent* event = systemEvent(ctx);
    const QString text = event ? event->sqlText : QString();
    Value list;
    list.type = Value::Type::Collection;
    list.collection = std::make_shared<Collection>();
    qint64 count = 0;
    for (qsizetype at = 0; at < text.size(); at += kPiece)
        list.collection->elements[++count] = Value::text(text.mid(at, kPiece));
    list.collection->extended = count;
    a[0] = list;
    return Value::integer(count);
}

// The error stack of a SERVERERROR trigger's event: the error numbers, top first.
QList<int> serverErrors(Context& ctx)
{
    static const QRegularExpression number(QStringLiteral("^ORA-(\\d+):"));
    QList<int> codes;
    if (const TriggerEvent* event = systemEvent(ctx)) {
        for (const QString& line : event->errors) {
            if (const auto m = number.match(line); m.hasMatch())
                codes.append(m.captured(1).toInt());
        }
    }
    return codes;
}

Value serverError(Context& ctx, std::vector<Value>& a)
{
    const QList<int> codes = serverErrors(ctx);
    const qint64 at = a[0].toInteger();
    return at >= 1 && at <= codes.size() ? Value::integer(codes[at - 1]) : Value::integer(0);
}

Value isServerError(Context& ctx, std::vector<Value>& a)
{
    return Value::boolean(serverErrors(ctx).contains(int(a[0].toInteger())));
}

Value serverErrorDepth(Context& ctx, std::vector<Value>&)
{
    return Value::integer(serverErrors(ctx).size());
}

TypeSpec nameListType()
{
    TypeSpec element;
    element.kind = TypeSpec::Kind::Text;
    element.name = QStringLiteral("VARCHAR2");
    element.length = 64;
    TypeSpec list;
    list.kind = TypeSpec::Kind::Collection;
    list.name = QStringLiteral("ORA_NAME_LIST_T");
    list.collection = std::make_shared<CollectionType>();
    list.collection->element = element;
    return list;
}

} // namespace

void registerEventAttributes()
{
    registerBuiltinType(kStandardPackage + QStringLiteral(".ORA_NAME_LIST_T"), nameListType());
    const auto function = [](const char* name, Value (*run)(Context&, std::vector<Value>&)) {
        registerBuiltin(kStandardPackage + u'.' + QString::fromLatin1(name), { {}, {}, 0, true, run, {} });
    };
    function("ORA_SYSEVENT", sysEvent);
    function("ORA_DICT_OBJ_NAME", dictObjName);
    function("ORA_DICT_OBJ_OWNER", dictObjOwner);
    function("ORA_DICT_OBJ_TYPE", dictObjType);
    function("ORA_LOGIN_USER", loginUser);
    function("ORA_DATABASE_NAME", databaseName);
    function("ORA_SERVER_ERROR_DEPTH", serverErrorDepth);
    registerBuiltin(kStandardPackage + QStringLiteral(".ORA_IS_ALTER_COLUMN"),
        { { "COLUMN_NAME" }, {}, 1, true, isAlterColumn, {} });
    registerBuiltin(
        kStandardPackage + QStringLiteral(".ORA_SQL_TXT"), { { "SQL_TEXT" }, { true }, 1, true, sqlText, {} });
    registerBuiltin(
        kStandardPackage + QStringLiteral(".ORA_SERVER_ERROR"), { { "POSITION" }, {}, 1, true, serverError, {} });
    registerBuiltin(
        kStandardPackage + QStringLiteral(".ORA_IS_SERVERERROR"), { { "ERROR" }, {}, 1, true, isServerError, {} });
}

} // namespace platform::db::embedded::plsql
