#pragma once

#include "datamove/parameterlines.h"

// What the export window writes into exp's parameter file.
struct TExpParameters : TOriginalToolParameters
{
    enum TMode { Full = 0, Users = 1, Tables = 2, Tablespaces = 3 };
    bool Compress = true;
    int IncType = 0; // none, complete, cumulative, incremental
    bool Record = true;
    bool Consistent = false;
    int Statistics = 0; // none, estimate, compute
    int Mode = Users;
    // The chosen objects: users or tablespaces (first) or owner and table.
    QList<std::pair<QString, QString>> Objects;
};

// The lines of "EXP.PRM", in their order.
QStringList ExpParameterLines(const TExpParameters& p);

// What the Data Pump export window writes into expdp's parameter file.
struct TExpdpParameters : TDataPumpParameters
{
    int Mode = TExpParameters::Users;
    QList<std::pair<QString, QString>> Objects;
};

// The lines of "EXPDP.PRM", in their order.
QStringList ExpdpParameterLines(const TExpdpParameters& p);
