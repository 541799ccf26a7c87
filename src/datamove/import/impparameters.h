#pragma once

#include "datamove/parameterlines.h"

// The user mapping lines of the import windows: the source user padded to 30 characters, " → ", the target.
QString UserMappingLine(const QString& source, const QString& target);
// The source part (before "→") and the target part (after "→ "), trimmed.
QString MappingSource(const QString& line);
QString MappingTarget(const QString& line);
// A line of the import windows' table lists in a TABLES list.
QString ImportTableEntry(const QString& line);

// What the import window writes into imp's parameter file.
struct TImpParameters : TOriginalToolParameters
{
    enum TMode { Full = 0, Users = 1, Tables = 2 };
    int IncType = 0; // none, restore, system
    QString IndexFile;
    bool Ignore = false;
    bool Commit = false;
    bool Destroy = false;
    int Mode = Tables;
    QStringList UserLines; // mapping lines
    QStringList TableLines;
};

// The lines of "Imp.PRM", in their order.
QStringList ImpParameterLines(const TImpParameters& p);

// What the Data Pump import window writes into impdp's parameter file.
struct TImpdpParameters : TDataPumpParameters
{
    QString InfoDirectoryObject;
    QString IndexFile; // empty: no SQLFILE line
    bool Ignore = false; // checked and enabled
    int IgnoreItem = 0; // skip, append, truncate, replace
    bool Destroy = false;
    int Mode = TImpParameters::Tables;
    QStringList UserLines;
    QStringList TableLines;
};

// The lines of "IMPDP.PRM", in their order.
QStringList ImpdpParameterLines(const TImpdpParameters& p);
