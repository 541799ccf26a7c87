#pragma once

#include "connections/script/scriptgenerator.h"

#include <QStringList>

class TfrmObject;

// A table's script for the script output: its CREATE text (a copy's, under the request's new schema and name),
// then, with the script option Insert, its rows as INSERT statements, kept in the script or written to a data file
// by the option InsertMode, then, with the request's Index, the scripts of its indexes. The CREATE text and the
// rows in the script go to the request's writer as they are made, one statement at a time; the index scripts are
// returned. A table the dictionary does not hold writes nothing. A data file is written afresh by every call.
QStringList TableScriptOutput(TfrmObject& connection, const TScriptRequest& request);
