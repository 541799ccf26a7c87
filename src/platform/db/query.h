#pragma once

#include "platform/db/backend.h"
#include "platform/db/param.h"
#include "platform/db/records/field.h"
#include "platform/db/statementkind.h"

#include <memory>
#include <vector>

namespace platform::db {

class Connection;

// How text parameters go to the server: 8-bit strings (old clients) or wide strings.
enum class BindMode { Ansi, Wide };

// One SQL statement on a connection: parameters, execution and a result read record by record.
// The text goes to the server as written: no macro or escape sequences are expanded.
class Query
{
public:
    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    // Setting the text closes the query and, with parameter creation on, rebuilds the parameter list.
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    StatementKind kind() const { return classifyStatement(m_sql); }

    void setParamCreation(bool on);
    bool paramCreation() const { return m_paramCreation; }
    ParamList& params() { return m_params; }
    Param& paramByName(const QString& name) { return m_params.byName(name); }
    void setBindMode(BindMode mode) { m_bindMode = mode; }
    BindMode bindMode() const { return m_bindMode; }

    // With LOB fetching off, records come without the contents of their LOB columns: a field reads them from
    // the server when its value is first asked for.
    void setLobFetching(bool on) { m_options.lobFetching = on; }
    bool lobFetching() const { return m_options.lobFetching; }
    // Records hold no more than the start of each LOB value, of that length (characters of a CLOB, bytes of a
    // BLOB), read without the rest; -1 for whole values.
    void setLobPrefix(qint64 length) { m_options.lobPrefix = length; }
    // See StatementOptions::storedDates.
    void setStoredDates(bool on) { m_options.storedDates = on; }
    void setTraced(bool traced) { m_options.traced = traced; }
    // Unidirectional results keep only the current record (first() is then unavailable after next()).
    void setUnidirectional(bool on) { m_unidirectional = on; }

    // Runs a statement that returns rows and positions on the first record.
    void open();
    // The next open() reads these rows (a ref cursor from Param::resultSet()) instead of running the text.
    void setResultSet(std::shared_ptr<Cursor> rows) { m_resultSet = std::move(rows); }
    // Runs any statement; a result, if any, is discarded.
    void execSql();
    // Whether the statement last run returned a result set (columns), also when execSql() discarded it.
    bool returnedRows() const { return m_returnedRows; }
    void close();
    bool isOpen() const { return m_cursor != nullptr; }
    qint64 rowsAffected() const { return m_rowsAffected; }

    bool first();
    bool next();
    bool eof() const { return m_eof; }
    int recNo() const { return m_current; }
    // Fetches every remaining record and gives their number.
    int recordCount();

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) { return m_fields.at(index); }
    Field* findField(const QString& name);
    Field& fieldByName(const QString& name);

    // Where the rows of the open result can be written back to; empty when they cannot. The back end may have
    // to ask the dictionary the first time (the Oracle client follows synonyms there).
    // Finding the target may run statements of its own, so it takes its turn on the connection.
    UpdateTarget updateTarget() const;

private:
    std::unique_ptr<Cursor> run();
    bool fetchOne();
    void showRecord(int index);

    Connection* m_connection;
    QString m_sql;
    bool m_paramCreation = true;
    ParamList m_params;
    BindMode m_bindMode = BindMode::Wide;
    StatementOptions m_options;
    bool m_unidirectional = false;

    std::shared_ptr<Cursor> m_resultSet;
    std::shared_ptr<Cursor> m_cursor;
    std::vector<Field> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    bool m_cursorDone = false;
    int m_current = -1;
    bool m_eof = true;
    qint64 m_rowsAffected = 0;
    bool m_returnedRows = false;
};

} // namespace platform::db
