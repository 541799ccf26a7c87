#pragma once

#include "connections/editorfactory.h"
#include "connections/script/scriptgenerator.h"

#include <functional>
#include <map>

class TfrmObject;
class TklListView;

namespace platform::excel {
class Worksheet;
}

// The definition report of an object kind (tables, views) for the connection window's report command.
struct TReportWriter
{
    // Writes one workbook for the object into the folder, named after the object and made unique.
    std::function<void(
        TfrmObject& owner, const QString& repName, const QString& schema, const QString& name, const QString& folder)>
        File;
    // Fills a worksheet of the caller's workbook for the object.
    std::function<void(TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
        platform::excel::Worksheet& sheet)>
        Sheet;
};

// The calls from this library up to the higher parts of the program. The program entry (app/) fills them in
// as those parts exist; an empty member does nothing. Tests give them other values for a while with
// testsupport::ScopedOverride.
struct ConnectionsHooks
{
    // The editor of each object kind code the connection window opens.
    std::map<int, TEditorRegistration> editors;
    // The DDL generator of each object kind code the script output writes (the user editor's under 2 and 3,
    // the source editor's under 48 and 51 to 56, and so on). A kind without one writes nothing.
    std::map<int, TScriptGenerator> scriptGenerators;
    // The definition report of each object kind code the report command writes; other kinds are passed over.
    std::map<int, TReportWriter> reportWriters;
    // The import of saved connections from earlier versions, opened by the logon dialog's import command with
    // the dialog's list of saved connections; true when it imported anything. Without one the command only
    // stores and reloads the list.
    std::function<bool(TklListView& AList)> savedLogonImporter;
    // A new SQL window of the connection window with the statement as its text, run at once; it reports
    // results and errors itself. Without one the user commands that ask for an SQL window run nothing.
    std::function<void(TfrmObject& owner, const QString& statement)> runInSqlWindow;
};

ConnectionsHooks& connectionsHooks();
