#pragma once

#include <QList>
#include <QString>

// One favourite object of the workspace list. Connect is the connection's text in the main window's
// connection selector (user name, " @ ", database name).
struct TklWorkSpace
{
    qint32 ObjectType = 0;
    QString Title;
    QString Schema;
    QString ObjectName;
    QString Connect;
};

extern QList<TklWorkSpace> WorkSpaceList;

// The first entry of WorkSpaceList with the kind, name, schema and connection of the given one (compared
// exactly; the title does not count), or -1.
qsizetype IndexOfWorkSpace(const TklWorkSpace& entry);

// Appends each object (kind, name, schema and connection filled) that WorkSpaceList does not hold yet,
// titled "name (schema)". True when at least one was appended; the caller saves the list then.
bool AppendWorkSpaceObjects(const QList<TklWorkSpace>& objects);

// Replaces WorkSpaceList by the entries kept in the "WORKSPACE" key, in the order the registry lists them.
void LoadWorkSpace();

// Replaces the "WORKSPACE" key by WorkSpaceList; called right after each change of the list. Raises the
// registry's error when the key cannot be written.
void SaveWorkSpace();
