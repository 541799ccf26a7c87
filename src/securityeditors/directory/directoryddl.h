#pragma once

#include <QString>
#include <QStringList>

// The statements of the directory editor. A directory belongs to SYS and is named without a schema.

// How the statements create a directory: with its path on a normal connection, through the RDS administration
// package (which picks the path itself) on an Amazon RDS access point.
enum class TDirectoryRoute { Statement, RdsPackage };

// CREATE DIRECTORY name AS 'path' (CREATE OR REPLACE for an existing directory), or the RDS block that creates it,
// then "/".
QStringList DirectoryCreateScript(const QString& name, const QString& path, bool replace, TDirectoryRoute route);
QStringList DirectoryDropScript(const QString& name);
