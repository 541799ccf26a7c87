#pragma once

#include "tableeditors/inmemory/inmemoryddl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class TfrmObject;

// The object level of an existing table, materialized view or tablespace default as the dictionary holds it: a
// value the dictionary leaves empty reads as not specified. None when the object is not found; raises when the
// dictionary cannot be read.
std::optional<TInMemorySettings> ReadInMemoryObjectLevel(
    TfrmObject& connection, TInMemoryKind kind, const QString& schema, const QString& name);

// The columns of a table or materialized view with their In-Memory compression ("NO INMEMORY" for an excluded
// column); raises when the user may not read them.
QList<std::pair<QString, QString>> ReadInMemoryColumnLevel(
    TfrmObject& connection, const QString& schema, const QString& name);

// The In-Memory clauses of an existing object's CREATE text, one a line, as the dictionary holds them: the object
// level and, for a table or materialized view whose column settings the user may read, each column's own clause.
// Empty before the column store's version, for an object with the column store off or not found.
QStringList InMemoryCreateClauses(
    TfrmObject& connection, TInMemoryKind kind, const QString& schema, const QString& name);
