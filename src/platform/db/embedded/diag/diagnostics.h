#pragma once

#include <QString>
#include <QStringList>

namespace platform::db::embedded {

// The diagnostic folders of a database file, laid out as an Oracle instance lays out its automatic diagnostic
// repository: the base is the folder of the file, the home "diag/rdbms/<file name>/<instance>" below it, and the
// trace files and the text alert log in its "trace" folder.
class DiagnosticFolders
{
public:
    DiagnosticFolders(const QString& databasePath, const QString& instanceName);
    // The folder of a database file's diagnostics below the base, whatever its instance.
    static QString databaseFolder(const QString& databasePath);

    QString instanceName() const { return m_instance; }
    QString base() const { return m_base; }
    QString home() const { return m_home; }
    QString trace() const { return m_home + QStringLiteral("/trace"); }
    QString alert() const { return m_home + QStringLiteral("/alert"); }
    QString incident() const { return m_home + QStringLiteral("/incident"); }
    QString cdump() const { return m_home + QStringLiteral("/cdump"); }
    QString healthMonitor() const { return m_home + QStringLiteral("/hm"); }
    QString alertLog() const;
    // The trace file of a server process: "<instance>_ora_<spid>[_<identifier>].trc" in the trace folder.
    QString traceFile(const QString& spid, const QString& identifier) const;
    // One entry of V$DIAG_INFO by its name ("Diag Trace", "ADR Home" ...); empty for an unknown name.
    QString info(const QString& name, const QString& defaultTraceFile) const;

    // Appends an entry to the alert log: a time line and the entry's lines. An alert log that cannot be written
    // (a full disk) is reported as the program's warning; whether the entry was written.
    bool writeAlert(const QStringList& lines) const;
    // Tells in the alert log that a statement changing the database's structure (its tablespaces, files, logs or
    // containers) has run: its text, and its text again once completed.
    void statementCompleted(const QString& statement) const;
    // Tells in the alert log that such a statement failed: its text, then the error's number with the text again
    // ("ORA-3297 signalled during: ...").
    void statementFailed(const QString& statement, int code) const;
    // Tells in the alert log of an error a session met that a DBA must act on: a segment that could not grow or a
    // quota used up ("ORA-1653: unable to extend table ..."); `text` is the error's text without its number.
    void spaceError(int code, const QString& text) const;
    // Tells in the alert log that a trace file could not be written and is written no more.
    void traceWriteFailed(const QString& traceFile, const QString& reason) const;

private:
    QString m_instance;
    QString m_base;
    QString m_home;
};

// A time as the 12c and later trace files and alert logs write it: "2024-05-01T10:20:30.123456+09:00".
QString DiagnosticTime(const class QDateTime& time);

} // namespace platform::db::embedded
