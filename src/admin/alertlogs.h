#pragma once

#include <QList>
#include <QString>

// The alert-log folders the program keeps, one per database in the AlertLogPas option, and what is read from the
// alert logs found there.
QString AlertFolder(const QString& database);
bool HasAlertFolder(const QString& database);
// Keeps the folder for the database, replacing an earlier one.
void SetAlertFolder(const QString& database, const QString& folder);
// Asks for the folder of the database, preset with the kept one; empty when cancelled.
QString AskAlertFolder(const QString& database);

// The text of a log file: by its byte-order mark, else in the ANSI code page.
QString DecodeAlertLogText(const QByteArray& bytes);

// One ORA-00060 an alert log reports: the time-stamp line before it and the trace file it names.
struct TDeadLockEntry
{
    QString Date;
    QString Path;
    bool operator==(const TDeadLockEntry&) const = default;
};
QList<TDeadLockEntry> DeadLocksOfAlertLog(const QString& text);
