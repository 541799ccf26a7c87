#pragma once

#include <QString>
#include <QStringList>

// What the loader window writes into sqlldr's parameter file; an empty file or number is not given.
struct TLoadParameters
{
    QString ControlFile;
    QString DataFile;
    QString LogFile;
    QString BadFile;
    QString DiscardFile;
    QString Discard; // the number of discarded records allowed
    QString Skip;
    QString Load;
    QString Errors;
    QString Rows;
    QString BindSize;
    bool Direct = false;
};

// The lines of "LOAD.PRM", in their order.
QStringList LoadParameterLines(const TLoadParameters& p);
