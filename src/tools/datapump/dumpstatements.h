#pragma once

#include <QString>

#include <optional>

// The statements a block of a dump may hold. A dump is input, not a script: each DDL block may only make the object
// its header names, of its header's kind, in the schema of its CONNECT line (or unqualified), as an export writes
// it; a grant block may only grant object privileges on that object. An import refuses any other statement as
// damage to the dump before it runs anything of it.
struct DumpBlock
{
    QString kind; // TABLE, INDEX, SEQUENCE, ..., COMMENT, OBJECT_GRANT
    QString schema;
    QString name;
    // The dump is a whole database's export, whose triggers may fire on the database or on another schema's table.
    bool fullExport = false;
};

// What is wrong with the statement of a block; none when the block may run it.
std::optional<QString> DumpStatementFault(const DumpBlock& block, const QString& statement);

// What a trigger block's trigger fires on beyond its own schema ("DATABASE", "SALES.CUSTOMERS", "SALES.SCHEMA");
// none for a trigger on a table or view of its own schema, or on that schema. A CREATE TRIGGER without an ON clause
// reaches "no object".
std::optional<QString> TriggerReachBeyondSchema(const DumpBlock& block, const QString& statement);

// The table an INDEX or TRIGGER block's object is on (its name without the schema); none for other kinds.
std::optional<QString> BlockTable(const DumpBlock& block, const QString& statement);
