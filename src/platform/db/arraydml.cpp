#include "platform/db/arraydml.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/paramscanner.h"

namespace platform::db {

void ArrayBinds::addRow(std::vector<QVariant> row)
{
    row.resize(size_t(names.size()));
    for (QVariant& value : row)
        addValue(std::move(value));
    endRow();
}

void ArrayBinds::addText(QByteArrayView utf8)
{
    values.push_back({ true, text.size(), utf8.size() });
    text.append(utf8);
}

void ArrayBinds::addValue(QVariant value)
{
    values.push_back({ false, qsizetype(variants.size()), 0 });
    variants.push_back(std::move(value));
}

void ArrayBinds::clear()
{
    values.clear();
    text.truncate(0);
    variants.clear();
    rows = 0;
}

QVariant ArrayBinds::variant(size_t row, size_t column) const
{
    const ArrayValue& v = at(row, column);
    if (!v.isText)
        return variantOf(v);
    return v.size == 0 ? QVariant() : QVariant(QString::fromUtf8(textOf(v)));
}

std::vector<BindValue> ArrayRowBinds(const ArrayBinds& binds, size_t row)
{
    std::vector<BindValue> values(size_t(binds.names.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].name = binds.names[qsizetype(i)];
        values[i].direction = ParamDirection::Input;
        values[i].value = binds.variant(row, i);
    }
    return values;
}

ArrayResult Session::executeArray(const QString& sql, const ArrayBinds& binds)
{
    ArrayResult result;
    for (size_t row = 0; row < binds.rows; ++row) {
        try {
            result.rowsAffected += execute(sql, ArrayRowBinds(binds, row), {})->rowsAffected();
        } catch (const DatabaseError& error) {
            if (IsSessionLost(error))
                throw;
            result.errors.push_back({ qsizetype(row), error.code(), error.serverText() });
        }
    }
    return result;
}

ArrayDml::ArrayDml(Connection& connection, const QString& sql)
    : m_connection(connection)
    , m_sql(sql)
{
    m_binds.names = scanParamNames(sql);
}

ArrayResult ArrayDml::run()
{
    const ArrayResult result = m_connection.executeArray(m_sql, m_binds);
    m_binds.clear();
    return result;
}

} // namespace platform::db
