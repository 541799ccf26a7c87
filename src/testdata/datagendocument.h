#pragma once

#include "testdata/columnrule.h"

#include <QList>

// The window's settings beside the column rules, as a definition document keeps them.
struct TDataGenSettings
{
    // 0 normal, 1 parent table, 2 update; a document's value outside these leaves the mode as it was.
    int Mode = 0;
    int Count = 0;
    QString MastOwner;
    QString MastTable;
    int CountFrom = 0;
    int CountTo = 0;
    QString UpdWhere;
};

// The folder of the definitions and the template files.
QString DataGenFolder();
// The definition file of an object name: its name made a safe file name, under the folder.
QString DefinitionFileName(const QString& objectName);

// Writes the definition; raises std::runtime_error when the file cannot be written.
void WriteDefinitionFile(const QString& fileName, const TDataGenSettings& settings, const QList<TColParams>& rules);

// Reads a definition into the settings and the rules of the columns it names (matched by name); the columns it
// does not name keep 未指定. False when the reading was abandoned (unreadable file, broken XML, a refused
// envelope); what was read until then stays.
bool ReadDefinitionFile(const QString& fileName, TDataGenSettings& settings, QList<TColParams>& rules);
