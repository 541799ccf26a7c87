#pragma once

#include <QString>

class QWidget;
class TklMemo;

namespace platform::db {
class Query;
}

// Answers a completion request of an SQL editor: classifies the name before the caret against the
// dictionary of the query's connection and fills the editor's completion popup with the schema's objects
// and the keywords, the columns of a table, view or alias, or the subprograms of a package. Exactly one
// candidate is accepted at once. Database errors pass to the caller.
void RunCodeAssist(TklMemo* editor, QWidget* owner, platform::db::Query& query, const QString& userName, int DBVer,
    bool DBAMODE, int X, int Y);

// A name from the completion token in its dictionary form: without double quotes it is upper-cased, with
// them it loses all of them.
QString ToDictionaryName(const QString& name);
