#pragma once

#include "tableeditors/editor/dependentscripts.h"
#include "tableeditors/table/tabledefinition.h"

#include "shell/forms/klforms.h"

#include <optional>

class TfrmObject;

// The view editor's reading of the dictionary, from the ALL_ views whatever the DBA mode says. Database errors reach
// the caller.
class TViewDictionary
{
public:
    TViewDictionary(TfrmObject& connection, TSourceMode mode);

    // The stored query of the view; none when there is no such view. From 12.1 the owner and name go into the
    // statement as literals.
    std::optional<QString> ReadText(const QString& schema, const QString& name);
    // The view's comment, empty when it has none.
    QString ReadComment(const QString& schema, const QString& name);
    // The columns in their order, with their comments.
    QList<TTableColumn> ReadColumns(const QString& schema, const QString& name);
    // The triggers defined on the view, which a replacement of the view drops.
    QList<TDependent> ReadTriggers(const QString& schema, const QString& name);

    QString TextSQL(const QString& schema, const QString& name) const;

private:
    TfrmObject& FConnection;
    TSourceMode FMode;
};
