#pragma once

#include <QString>
#include <QStringList>

// The sort items of the trace viewer: a description and tkprof's key, as one list text with the key at display
// column 41 (a full-width character takes two columns).
struct TTkprofSortItem
{
    QString Description;
    QString Key;
};
const QList<TTkprofSortItem>& TkprofSortItems();
QString TkprofSortItemText(const TTkprofSortItem& item);
// The key word at the end of a list text.
QString TkprofSortKeyOf(const QString& itemText);

// What the trace viewer's settings ask of a tkprof run.
struct TTkprofRun
{
    QString TraceFile;
    QString ReportFile;
    bool Explain = false;
    // The explain logon without its password ("user@database"), and the password, which goes to the program's
    // standard input and never onto its command line.
    QString ExplainLogon;
    QString ExplainPassword;
    QString PlanTable;
    int Print = 0;
    bool Aggregate = true;
    bool Sys = false;
    QStringList SortKeys;
};

// The arguments of tkprof for a run, one argument each, as the program is started without a shell.
QStringList TkprofArguments(const TTkprofRun& run);

// The trace folder list of the trace options ("database=folder" lines): the entry of a database set to a folder
// (ending in the separator), or removed for an empty folder.
void SetTraceFolder(QStringList& pathLines, const QString& database, const QString& folder);
