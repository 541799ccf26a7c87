#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for: an immediate logon and two switches for the whole run.
struct TCommandLine
{
    QString User;
    QString Password;
    QString Database;
    int ConnectMode = 0; // 0 normal, 1 SYSDBA, 2 SYSOPER
    QString CharSet;
    int AccessPoint = 0; // 0 normal, 1 Amazon RDS
    qint32 DBVersion = 0; // "/V=": the database version to assume; 0 when absent or not a number
    bool Debug = false; // "/D"
};

// Reads the parameters (without the program name) from left to right; a later parameter overrides an earlier
// one of the same kind, and a parameter that matches nothing is ignored.
TCommandLine ParseCommandLine(const QStringList& params);

// Takes the password of each "/U=" parameter out of the process's own argument strings (argv as main() got it), so
// that other local users listing the processes no longer see it. Called once the command line has been read.
void BlankCommandLinePasswords(int argc, char** argv);
