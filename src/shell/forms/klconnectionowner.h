#pragma once

#include <QString>

namespace platform::db {
class Connection;
class ConnectionParams;
} // namespace platform::db

// What the main window's commands read of a connection: its database's version numbers (DBVer: major * 10000
// + minor * 100 + third; DBVerEx: major * 1000000 + minor * 10000 + third * 100 + fourth), whether the database
// is a container database, and whether the connection goes through an Amazon RDS access point.
struct TServerTraits
{
    int DBVer = 0;
    int DBVerEx = 0;
    bool ContainerDatabase = false;
    bool RdsAccessPoint = false;
};

// What the main window and the window base need of a connection window: its main connection and its object
// list. The connection window implements it; every window bound to a connection runs its SQL on that
// window's main connection.
class TklConnectionOwner
{
public:
    // The main connection (`dbsMain`).
    virtual platform::db::Connection& MainConnection() = 0;
    // Runs one statement on the main connection; database errors reach the caller.
    virtual void ExecuteSQL(const QString& SQLText) = 0;
    virtual TServerTraits ServerTraits() const = 0;
    // The object list: its number of items and of selected items, and its view style (details or a plain
    // list).
    virtual int ObjectCount() const = 0;
    virtual int SelectedObjectCount() const = 0;
    virtual void SetObjectListReport(bool report) = 0;

protected:
    ~TklConnectionOwner() = default;
};

// The text that names a connection in the connection selector: user name, " @ " and database.
QString ConnectionText(const platform::db::ConnectionParams& params);
