#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

struct ParamMarker
{
    QString name; // upper-cased
    qsizetype position = 0; // of the colon
    qsizetype length = 0; // colon and name
};

// Finds the ":NAME" markers of an SQL text outside literals, quoted names and comments, in text order.
QList<ParamMarker> scanParamMarkers(const QString& sql);

// The distinct parameter names in order of first appearance.
QStringList scanParamNames(const QString& sql);

} // namespace platform::db
