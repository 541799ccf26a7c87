#pragma once

#include <QString>

class QComboBox;
class TfrmObject;

// The directory objects of the server that the Data Pump windows put their files in.

// Fills the list with the names of the directory objects; database errors reach the caller, the list then
// stays empty.
void GetDirectoryObjects(TfrmObject& connection, QComboBox& list);
// Selects the entry of a saved name: the one of that very name, else the first.
void SelectDirectoryObject(QComboBox& list, const QString& saved);
// The server folder of a directory object with a trailing separator; empty when the dictionary names none or
// cannot be read.
QString DirectoryObjectPath(TfrmObject& connection, const QString& name);
