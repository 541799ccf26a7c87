#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
    // Whether the chosen output of one file names a folder (an existing one, or a path ending in a separator).
    bool OneFileIsFolder() const;
    QString ObjectFile(const QString& owner, const QString& kindName, const QString& fileName) const;
    // The master script that runs the files of a run in order: "_MASTER.SQL" in the chosen folder.
    QString MasterFile() const;
    QString GrantFile(const QString& owner, const QString& kindName, const QString& fileName) const;
};

// The object's file name: the name and ".SQL"; a package or type body without kind folders "B.SQL".
QString DefaultScriptFileName(const QString& name, int kind, bool kindFolders);
// Whether an output file is written anew (it does not exist, or existing files are replaced) rather than
// appended to.
bool ScriptFileCreates(const QString& path, bool sameName);

// An object the script output wrote, with the file that creates it.
struct TScriptedObject
{
    QString Owner;
    QString Name;
    QString Type; // the dictionary's object type ("TABLE", "PACKAGE BODY")
    QString File;
};

// One object that needs another to exist first: a foreign key's table, the objects a view or code unit uses.
struct TScriptDependency
{
    QString Owner;
    QString Name;
    QString Type;
    QString ReferencedOwner;
    QString ReferencedName;
    QString ReferencedType;
};

// The positions of the objects in an order they can be created in: every object after those it depends on, and
// otherwise kinds that others build on first (sequences, types, tables, their constraints and indexes, synonyms,
// code, views, bodies, triggers), each kind in the order given. Objects in a cycle of dependencies follow in that
// order too.
QList<int> ScriptCreationOrder(const QList<TScriptedObject>& objects, const QList<TScriptDependency>& dependencies);

// The master script: one "@@" line per file, named from the folder the master script lies in.
QStringList MasterScriptLines(const QStringList& files, const QString& folder);
