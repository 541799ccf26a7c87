#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// One object a debug run compiles again with debug information.
struct TCompileObject
{
    int nRefLevel = 0; // 0 the program itself, n + 1 for what an object of level n depends on
    QString sOwner;
    QString sName;
    QString sTypeName; // "PROCEDURE", "PACKAGE BODY", "VIEW" ...
    QString sLinkName;
    QString sDependency;
};
using TAryCompileObj = std::vector<TCompileObject>;

// The objects an object references as the dictionary lists them: owner, name and type of each.
using TDependencyReader = std::function<std::vector<std::array<QString, 3>>(const TCompileObject& Entry)>;

// The dictionary query the reader runs, with :P_OWNER, :P_NAME and :P_TYPE.
extern const QString DependencySQL;

// Appends what Entry depends on to List, each followed at once by its own dependencies. An object already in the
// list is not added again, so objects that depend on each other are collected once and the walk ends.
void CollectDependencies(const TDependencyReader& Query, const TCompileObject& Entry, TAryCompileObj& List);

// The objects to compile for a debug run of a program: the program alone, with a package's declared part
// (Recompile), or with everything it depends on (Batch).
TAryCompileObj CompileList(const TCompileObject& Program, bool Recompile, bool Batch, const TDependencyReader& Query);

// The statements compiling the list, the deepest level first: each object plainly, then a PL/SQL unit with DEBUG.
QStringList CompileStatements(const TAryCompileObj& List, int DBVer);
