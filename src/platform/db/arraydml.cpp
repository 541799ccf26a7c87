#include "platform/db/arraydml.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/paramscanner.h"

namespace platform::db {

std::vector<BindValue> ArrayRowBinds(const ArrayBinds& binds, size_t row)
{
    std::vector<BindValue> values(size_t(binds.names.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].name = binds.names[qsizetype(i)];
        values[i].direction = ParamDirection::Input;
        values[i].value = i < binds.rows[row].size() ? binds.rows[row][i] : QVariant();
    }
    return values;
}

ArrayResult Session::executeArray(const QString& sql, const ArrayBinds& binds)
{
    ArrayResult result;
    for (size_t row = 0; row < binds.rows.size(); ++row) {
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
    m_binds.rows.clear();
    return result;
}

} // namespace platform::db
