#pragma once

#include "platform/db/connection.h"

#include <QStringList>

// The column headings of a query.
QStringList fieldNames(platform::db::Connection& c, const QString& sql);
