#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// How the pluggable database creation window creates a PDB.
enum TPdbProcMode { ppNomal, ppClone, ppPlugin };

// The fields of the creation window that make its CREATE PLUGGABLE DATABASE statement.
struct TPdbDefinition
{
    TPdbProcMode Mode = ppNomal;
    QString Name;
    // New: the administrator, its password (kept as typed) and the default tablespace.
    QString User;
    QString Password;
    QString DefaultTablespace;
    // Clone: the source PDB and the database link, empty when none.
    QString SourcePdb;
    QString DbLink;
    // Plug-in: the manifest and, when asked for, the pairs of SOURCE_FILE_NAME_CONVERT.
    QString XmlFile;
    bool ConvertSourcePaths = false;
    QList<QPair<QString, QString>> SourcePaths;
    // The limits: whether each is set, its number and its unit ("TB" ... "B").
    bool LimitTotal = false;
    QString TotalSize;
    QString TotalUnit;
    bool LimitTemp = false;
    QString TempSize;
    QString TempUnit;
    // New and clone: the pairs of FILE_NAME_CONVERT, when asked for.
    bool ConvertFileNames = false;
    QList<QPair<QString, QString>> FileNames;
};

// The statement's lines, each clause on a line indented by `indent` blanks. The password always goes in double
// quotes, so that it keeps the case it was typed in. Only pairs with both names go into a conversion clause.
QStringList BuildPdbStatement(const TPdbDefinition& definition, int indent);

// The proposed new name of a file in the file-name conversion: "_CLONE" before the extension of the file's own
// name (at its end when it has none); the folders stay as they are.
QString CloneFileName(const QString& file);
