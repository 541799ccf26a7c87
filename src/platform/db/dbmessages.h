#pragma once

#include <QString>

// The data layer's own messages (errors that do not come from a server).
namespace platform::db::messages {

QString unsupportedDataType();
QString paramNotFound(const QString& name);
QString fieldNotFound(const QString& name);
QString notConnected();
// The server's text of ORA-03114.
QString notConnectedToServer();
QString noResultSet();
// A statement that returns rows given to a plain execution that refuses them.
QString resultSetRefused();
QString oracleClientNeeded(const QString& service);
// A statement refused because another statement runs on the connection.
QString connectionBusy();
// SHUTDOWN or STARTUP on a back end that does not carry them out.
QString instanceCommandsUnsupported();

} // namespace platform::db::messages
