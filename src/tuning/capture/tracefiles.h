#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The trace folder of a database and the trace files of one refresh of the capture windows.
namespace tracefiles {

// The database's stored trace folder when it exists, else one the user chooses for this refresh only, starting at
// the proposed one (the database's own folder where this machine sees it); empty when the user cancels. No trailing
// separator.
QString ChooseFolder(const QString& database, const std::function<QString()>& proposed);
// Asks for the database's trace folder, starting at the stored one (else at the proposed one), and stores the
// choice.
void SelectFolder(const QString& database, const std::function<QString()>& proposed);
// True when the trace folder list has an entry for the database.
bool HasFolder(const QString& database);
// The "*.trc" files of a folder (full names) written at or after the time, in the two-second steps of a file date.
QStringList FilesSince(const QString& folder, const QDateTime& fromTime);
// True when the file exists and was written at or after the time.
bool WrittenSince(const QString& file, const QDateTime& fromTime);

// Reads the files in order with read, which asks goOn between the pieces of a long file and returns false when
// goOn stopped it. Esc stops the reading before a file and between the pieces of one, while the window is painted
// again; false when Esc stopped it.
using TTraceFileRead = std::function<bool(const QString& file, const std::function<bool()>& goOn)>;
bool ReadEachFile(const QStringList& files, const TTraceFileRead& read);

} // namespace tracefiles
