#pragma once

#include <QString>
#include <QStringList>

// The pieces of the utilities' parameter files that the export and import windows share.

// A value as a parameter file may carry it: a double quote, a carriage return or a line feed would end the
// value or its line and let the rest be read as parameters of its own, so a value holding one is refused
// (std::runtime_error naming it).
QString ParameterValue(const QString& text);
// A value (ParameterValue) in double quotes.
QString QuotedParameter(const QString& text);
// A line of a list: the key and "=(", the items one a line with a line "," between two, and ")".
QStringList ParameterList(const QString& key, const QStringList& items);
// A flag line: the key, "=" and "Y" or "N".
QString FlagLine(const QString& key, bool on);
// A table of a TABLES list: an all-upper-case name in one pair of double quotes, any other with each part in
// escaped double quotes (a backslash and a double quote), so that the tool keeps its letter case.
QString TableEntry(const QString& owner, const QString& table);
// A value in a directory object: the object's name and ":" when there is one, the file, all in double quotes.
QString DirectoryFileParameter(const QString& directory, const QString& file);

// The object kinds that go with the data.
struct TObjectKinds
{
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
};

// What exp and imp take alike: the dump file, the log file and the buffer sizes.
struct TOriginalToolParameters : TObjectKinds
{
    QString File;
    QString LogFile; // empty: no LOG line
    int BufSize = 0;
    int RecSize = 0;
};

// What expdp and impdp take alike: the dump and log files in directory objects.
struct TDataPumpParameters : TObjectKinds
{
    QString DirectoryObject;
    QString File;
    QString LogDirectoryObject;
    QString LogFile; // empty: no LOGFILE line
};

// FILE, LOG, BUFFER and RECORDLENGTH.
QStringList OriginalFileLines(const TOriginalToolParameters& p);
// GRANTS, INDEXES, ROWS and CONSTRAINTS as flags.
QStringList ObjectKindFlagLines(const TObjectKinds& kinds);
// DUMPFILE and LOGFILE, then the EXCLUDE and CONTENT lines of the object kinds.
QStringList DataPumpHeadLines(const TDataPumpParameters& p);
