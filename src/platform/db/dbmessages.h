#pragma once

#include <QString>

// The data layer's own messages (errors that do not come from a server).
namespace platform::db::messages {

QString unsupportedDataType();
QString paramNotFound(const QString& name);
QString fieldNotFound(const QString& name);
QString notConnected();
QString noResultSet();
QString oracleClientNeeded(const QString& service);

} // namespace platform::db::messages
