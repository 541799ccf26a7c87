#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TfrmObject;

// An object that a DROP or a replacement of its base object destroys: an index, a trigger or another table's key.
struct TDependent
{
    int Kind;
    QString Owner;
    QString Name;
};

// The scripts that create the dependents again, each written by the script output of its kind. A dependent whose
// script cannot be written is left out and goes into failures as "KIND OWNER.NAME: reason".
QStringList DependentScripts(TfrmObject& connection, const QList<TDependent>& dependents, QStringList& failures);
