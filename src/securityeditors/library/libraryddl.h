#pragma once

#include <QString>
#include <QStringList>

// CREATE LIBRARY (CREATE OR REPLACE for an existing library) with the schema prefix, the quoted name and the
// library's file name as a literal, then "/".
QStringList LibraryCreateScript(
    const QString& schemaPrefix, const QString& name, const QString& fileSpec, bool replace);
QString LibraryDropStatement(const QString& schema, const QString& name);
