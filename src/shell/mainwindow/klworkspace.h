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

// Replaces WorkSpaceList by the entries kept in the "WORKSPACE" key, in the order the registry lists them.
void LoadWorkSpace();

// Replaces the "WORKSPACE" key by WorkSpaceList; called right after each change of the list. Raises the
// registry's error when the key cannot be written.
void SaveWorkSpace();
