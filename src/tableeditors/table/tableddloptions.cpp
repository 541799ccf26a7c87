#include "tableeditors/table/tableddloptions.h"
#include "shell/serverfeatures.h"

#include "connections/fobject.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "tableeditors/table/fconst.h"
#include "tableeditors/table/tabledictionary.h"

namespace {
}

TStorageContext TableStorageContext(TfrmObject& connection, TSourceMode mode)
{
    const TScriptOption& o = GlobalScriptOption;
    TStorageContext context;
    context.ObjType = soTable;
    context.DBVer = connection.DBVer;
    context.DBVerEx = connection.DBVerEx;
    context.ScriptMode = mode == smText;
    context.Groups = { o.Pct, o.Trn, o.TBS, o.Storage, o.CacheLog };
    return context;
}

TTableDdlOptions TableCreateOptions(TfrmObject& connection, TTableDictionary& dictionary, const TTableDefinition& table,
    TSourceMode mode, bool sourcePage, bool existing)
{
    const QString loginUser = connection.LoginUserName();
    const int owner = GlobalScriptOption.Owner;
    TTableDdlOptions options;
    options.TablePrefix = SchemaPrefix(table.Schema, table.Schema, mode, owner, loginUser);
    options.TypePrefix = SchemaPrefix(table.TypeSchema, table.Schema, mode, owner, loginUser);
    options.DBVer = connection.DBVer;
    options.DBVerEx = connection.DBVerEx;
    options.ScriptMode = mode == smText;
    options.SourcePageActive = sourcePage;
    options.ShowStorageSource = GlobalOption.ShowStorageSource;
    if (options.ScriptMode || options.ShowStorageSource)
        options.StorageCreateClauses = StorageCreateClauses(table.Storage, TableStorageContext(connection, mode));
    if (!existing)
        return options;
    if (options.ShowStorageSource || options.ScriptMode) {
        for (const TTableEntry& entry : table.Constraints) {
            if (entry.Type != QLatin1String("PRIMARY KEY") && entry.Type != QLatin1String("UNIQUE"))
                continue;
            // A key whose storage cannot be read is written without it.
            try {
                options.KeyStorage.insert(
                    entry.Name, TfrmConst::GetStorageScript(connection, table.Schema, entry.Name, mode));
            } catch (const std::exception&) {
            }
        }
    }
    if (options.DBVer >= kRelease8 && (options.ScriptMode || sourcePage)) {
        options.Lobs = dictionary.ReadLobStorage(table.Schema, table.Name);
        if (table.Nested)
            options.Nested = dictionary.ReadNestedTables(table.Schema, table.Name);
    }
    return options;
}
