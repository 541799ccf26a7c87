#pragma once

#include "shell/forms/klforms.h"
#include "tableeditors/table/tableddl.h"

class TfrmObject;
class TTableDictionary;

// The CREATE side of the builders' options for a table as a connection writes it: in a window (smShow, with the
// source page active or not) or in script output (smText, by the script options). An existing table's key storage,
// LOB storage and nested tables are read from the dictionary where the CREATE text shows them.
TTableDdlOptions TableCreateOptions(TfrmObject& connection, TTableDictionary& dictionary, const TTableDefinition& table,
    TSourceMode mode, bool sourcePage, bool existing);
// What the storage clauses of a table depend on beside the storage itself.
TStorageContext TableStorageContext(TfrmObject& connection, TSourceMode mode);
