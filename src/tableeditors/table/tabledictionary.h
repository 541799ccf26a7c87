#pragma once

#include "tableeditors/table/tabledefinition.h"

#include "platform/db/query.h"
#include "shell/forms/klforms.h"

#include <optional>

class TfrmObject;

// The table editor's reading of the dictionary: every statement it sends to learn about a table, and the reading
// of one table into a definition. The editor reads the ALL_ views whatever the connection's DBA mode says; only
// the LOB segments follow it. Database errors reach the caller.
class TTableDictionary
{
public:
    // The mode decides the schema prefixes of user-defined types and referenced tables: an interactive window
    // always writes them, script output by the script options.
    explicit TTableDictionary(TfrmObject& connection, TSourceMode mode = smShow);

    // The table with its columns and its constraint, index and trigger list; none when the dictionary holds no
    // such table (neither relational nor object table). The length texts follow the session's length semantics.
    std::optional<TTableDefinition> Read(const QString& schema, const QString& name);
    // The columns of the table or view table.Schema.table.Name with their comments, appended to table.Columns.
    void ReadColumns(TTableDefinition& table);
    // The constraint, index and trigger list of a table and its primary key's columns.
    void ReadEntries(TTableDefinition& table);

    // The storage of the table's LOB columns. Without the DBA role only the login user's own LOB segments are found.
    QList<TLobStorage> ReadLobStorage(const QString& schema, const QString& name);
    // The storage tables of the table's nested-table columns.
    QList<TNestedTableStorage> ReadNestedTables(const QString& schema, const QString& name);
    // The foreign keys of other tables that reference the table's keys.
    QList<TReferencingConstraint> ReadReferencingConstraints(const QString& schema, const QString& name);
    // The object privileges granted on exactly this table (the owner and name are bound, never matched as
    // patterns), from the DBA view in DBA mode.
    QList<TTableGrant> ReadGrants(const QString& schema, const QString& name);

    // The statement texts, as the connection's database version writes them.
    QString TableSQL() const;
    QString ObjectTableSQL() const;
    QString ColumnSQL() const;
    // With literal names (a recent server and client) the owner and table go into the text as literals.
    QString ConstraintSQL(const QString& schema, const QString& name) const;
    QString IndexSQL() const;
    QString TriggerSQL() const;
    QString LobStorageSQL() const;
    QString GrantSQL() const;
    static const QString IndexExpressionSQL;
    static const QString NestedTableSQL;
    QString ReferencingConstraintSQL(const QString& schema, const QString& name) const;
    static const QString ConstraintColumnSQL;
    static const QString ReferencedColumnSQL;
    static const QString IndexColumnSQL;

private:
    bool ReadTableRow(TTableDefinition& table);
    void ReadStorage(TTableDefinition& table);
    void ReadConstraints(TTableDefinition& table);
    void ReadIndexes(TTableDefinition& table);
    void ReadTriggers(TTableDefinition& table);
    QString IndexColumnText(const QString& owner, const QString& index, const QString& indexType);
    QStringList NamesOf(const QString& sql, const QStringList& params);
    platform::db::Query& Open(const QString& sql, const QStringList& params);
    bool LiteralNames() const;

    TfrmObject& FConnection;
    TSourceMode FMode;
    platform::db::Query FQuery;
    // Set once the table was found among the object tables: later loads read that view at once.
    bool FObjectTable = false;
};
