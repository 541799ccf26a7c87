#pragma once

#include <QString>
#include <QStringList>

// What the export window writes into exp's parameter file.
struct TExpParameters
{
    enum TMode { Full = 0, Users = 1, Tables = 2, Tablespaces = 3 };
    QString File;
    QString LogFile; // empty: no LOG line
    int BufSize = 0;
    int RecSize = 0;
    bool Compress = true;
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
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
struct TExpdpParameters
{
    QString DirectoryObject;
    QString File;
    QString LogDirectoryObject;
    QString LogFile; // empty: no LOGFILE line
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
    int Mode = TExpParameters::Users;
    QList<std::pair<QString, QString>> Objects;
};

// The lines of "EXPDP.PRM", in their order.
QStringList ExpdpParameterLines(const TExpdpParameters& p);

// A line of a list: the key and "=(", the items one a line with a line "," between two, and ")".
QStringList ParameterList(const QString& key, const QStringList& items);
// A flag line: the key, "=" and "Y" or "N".
QString FlagLine(const QString& key, bool on);
