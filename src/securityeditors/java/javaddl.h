#pragma once

#include <QString>
#include <QStringList>

// The statements of the Java class and resource editors, which load a file of a server directory.

// CREATE [OR REPLACE] [AND COMPILE] JAVA CLASS [SCHEMA schema] USING BFILE (directory, 'file'), then "/". The class
// takes its name from the file.
QStringList JavaClassCreateScript(
    const QString& schema, const QString& directory, const QString& fileName, bool replace, bool compile);
// CREATE [OR REPLACE] JAVA RESOURCE NAMED [schema.]name USING BFILE (directory, 'file'), then "/".
QStringList JavaResourceCreateScript(
    const QString& schemaPrefix, const QString& name, const QString& directory, const QString& fileName, bool replace);
// DROP JAVA CLASS or DROP JAVA RESOURCE (the kind word given) of schema.name.
QString JavaDropStatement(const QString& kindWord, const QString& schema, const QString& name);
