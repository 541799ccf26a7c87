#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TfrmObject;

// What the script output asks of the DDL generator of an object kind.
struct TScriptRequest
{
    int ObjectType = 0;
    QString Schema;
    QString ObjectName;
    // Not empty: a table's or view's DDL creates the object under this schema and name (copies).
    QString NewSchema;
    QString NewObjectName;
    // A table's DDL includes its dependent indexes.
    bool Index = false;
    // Constraints a table's DDL leaves out: foreign keys written on their own once the table they name exists.
    QStringList LaterConstraints;
    // Writes lines to the output at once, for a generator whose text is too large to hold whole (a table's rows);
    // the lines the generator returns follow them. None: the generator returns everything.
    std::function<void(const QStringList&)> Write;
};

// Builds an object's DDL as lines, following the script output options; raises on failure. The editors of the
// higher libraries put one into ConnectionsHooks::scriptGenerators under each kind code they serve.
using TScriptGenerator = std::function<QStringList(TfrmObject& owner, const TScriptRequest& request)>;
