#include "platform/db/oci/ociarraydml.h"

#include "platform/db/dberror.h"
#include "platform/db/oci/ocicontext.h"
#include "platform/db/oci/ocivalues.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::db::oci {

namespace {

// The values of one bind name for every row in one wire form, each in an element of the same size.
struct ArrayColumn
{
    WireValue form; // its type and whether text goes as UTF-16
    bool formSet = false;
    std::vector<QByteArray> values;
    std::vector<sb2> indicators;
    std::vector<ub2> lengths;
    QByteArray elements;
    sb4 elementSize = 1;

    // False when the value takes another form than the values before it, or one an array cannot carry: LONG, or
    // longer than an element's 16-bit length says. Such a batch goes row by row, each value whole.
    bool add(const WireValue& wire)
    {
        values.push_back(wire.isNull ? QByteArray() : wire.data);
        indicators.push_back(wire.isNull ? -1 : 0);
        if (wire.isNull)
            return true;
        if (wire.type == SQLT_LNG || wire.type == SQLT_LBI || wire.data.size() > std::numeric_limits<ub2>::max())
            return false;
        if (formSet && (form.type != wire.type || form.utf16 != wire.utf16))
            return false;
        form.type = wire.type;
        form.utf16 = wire.utf16;
        formSet = true;
        return true;
    }

    void layOut()
    {
        for (const QByteArray& value : values)
            elementSize = std::max(elementSize, sb4(value.size()));
        elements = QByteArray(qsizetype(values.size()) * elementSize, '\0');
        lengths.reserve(values.size());
        for (size_t row = 0; row < values.size(); ++row) {
            std::memcpy(
                elements.data() + qsizetype(row) * elementSize, values[row].constData(), size_t(values[row].size()));
            lengths.push_back(ub2(values[row].size()));
        }
        values.clear();
    }
};

// A prepared statement released when the run ends.
class PreparedStatement
{
public:
    PreparedStatement(const OciContext& context, const QByteArray& text)
        : m_context(context)
    {
        context.check(context.api().stmtPrepare2(context.service(), &m_statement, context.error(),
                          reinterpret_cast<const OraText*>(text.constData()), ub4(text.size()), nullptr, 0,
                          OCI_NTV_SYNTAX, OCI_DEFAULT),
            "OCIStmtPrepare2");
    }
    ~PreparedStatement() { m_context.api().stmtRelease(m_statement, m_context.error(), nullptr, 0, OCI_DEFAULT); }
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    OCIStmt* handle() const { return m_statement; }

private:
    const OciContext& m_context;
    OCIStmt* m_statement = nullptr;
};

void bindArray(const OciContext& ctx, OCIStmt* statement, const QString& name, ArrayColumn& column)
{
    OCIBind* bind = nullptr;
    const QByteArray bindName = ctx.text().encode(QLatin1Char(':') + name);
    ctx.check(
        ctx.api().bindByName(statement, &bind, ctx.error(), reinterpret_cast<const OraText*>(bindName.constData()),
            sb4(bindName.size()), column.elements.data(), column.elementSize, column.form.type,
            column.indicators.data(), column.lengths.data(), nullptr, 0, nullptr, OCI_DEFAULT),
        "OCIBindByName");
    if (column.form.utf16) {
        ub2 charset = OCI_UTF16ID;
        ctx.check(ctx.api().attrSet(bind, OCI_HTYPE_BIND, &charset, 0, OCI_ATTR_CHARSET_ID, ctx.error()), "OCIAttrSet");
    }
}

// The rows the server refused, each with its error, from the error handle of the execution.
std::vector<ArrayRowError> rowErrors(const OciContext& ctx, OCIStmt* statement)
{
    std::vector<ArrayRowError> errors;
    const ub4 count = ctx.attribute<ub4>(statement, OCI_HTYPE_STMT, OCI_ATTR_NUM_DML_ERRORS);
    if (count == 0)
        return errors;
    void* rowError = nullptr;
    ctx.check(ctx.api().handleAlloc(ctx.env(), &rowError, OCI_HTYPE_ERROR, 0, nullptr), "OCIHandleAlloc");
    try {
        for (ub4 i = 0; i < count; ++i) {
            ctx.check(ctx.api().paramGet(ctx.error(), OCI_HTYPE_ERROR, ctx.error(), &rowError, i), "OCIParamGet");
            const ub4 row = ctx.attribute<ub4>(rowError, OCI_HTYPE_ERROR, OCI_ATTR_DML_ROW_OFFSET);
            const std::optional<DatabaseError> error = ctx.errorOf(static_cast<OCIError*>(rowError));
            errors.push_back({ qsizetype(row), error ? error->code() : 0, error ? error->serverText() : QString() });
        }
    } catch (...) {
        ctx.api().handleFree(rowError, OCI_HTYPE_ERROR);
        throw;
    }
    ctx.api().handleFree(rowError, OCI_HTYPE_ERROR);
    std::sort(errors.begin(), errors.end(), [](const auto& a, const auto& b) { return a.row < b.row; });
    return errors;
}

} // namespace

std::optional<ArrayResult> executeArrayDml(const OciContext& ctx, const QString& sql, const ArrayBinds& binds)
{
    if (binds.rows == 0)
        return ArrayResult {};
    std::vector<ArrayColumn> columns(size_t(binds.names.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        for (size_t row = 0; row < binds.rows; ++row) {
            if (!columns[i].add(wireValue(FieldType::Unknown, binds.variant(row, i), ctx.text())))
                return std::nullopt;
        }
        columns[i].layOut();
    }
    const QByteArray text = ctx.text().encode(sql);
    const PreparedStatement statement(ctx, text);
    for (size_t i = 0; i < columns.size(); ++i)
        bindArray(ctx, statement.handle(), binds.names[qsizetype(i)], columns[i]);
    ctx.checkExecuted(ctx.api().stmtExecute(ctx.service(), statement.handle(), ctx.error(), ub4(binds.rows), 0, nullptr,
                          nullptr, OCI_BATCH_ERRORS),
        statement.handle(), text);
    ArrayResult result;
    result.rowsAffected = ctx.attribute<ub4>(statement.handle(), OCI_HTYPE_STMT, OCI_ATTR_ROW_COUNT);
    result.errors = rowErrors(ctx, statement.handle());
    return result;
}

} // namespace platform::db::oci
