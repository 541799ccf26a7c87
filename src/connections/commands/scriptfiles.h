#pragma once

#include <QString>

// Where the script output writes each object's DDL and grants. Every part taken from the dictionary (owner,
// kind name, a name table's SCRIPT_NAME) becomes a safe file name, and every path stays under the chosen
// folder: a path that would leave it raises an error.
struct TScriptFileLayout
{
    // The chosen output: the file with OneScript, else the folder.
    QString Path;
    bool OneScript = false;
    // Subfolders by owner and kind.
    bool Dir = false;
    // The tree order: users first (owner, then kind) or kinds first.
    bool UsersFirst = true;
    // 0: grants in the object's file, 1: in a GRANT folder, 2: in one "_GRANT.SQL" file.
    int GrantMode = 0;

    // The one file, ".sql" appended when the name has no extension.
    QString OneFile() const;
    QString ObjectFile(const QString& owner, const QString& kindName, const QString& fileName) const;
    QString GrantFile(const QString& owner, const QString& kindName, const QString& fileName) const;
};

// The object's file name: the name and ".SQL"; a package or type body without kind folders "B.SQL".
QString DefaultScriptFileName(const QString& name, int kind, bool kindFolders);
// Whether an output file is written anew (it does not exist, or existing files are replaced) rather than
// appended to.
bool ScriptFileCreates(const QString& path, bool sameName);
