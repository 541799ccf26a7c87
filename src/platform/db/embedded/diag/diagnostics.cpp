#include "platform/db/embedded/diag/diagnostics.h"
#include "platform/win/knownfolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::db::embedded {

DiagnosticFolders::DiagnosticFolders(const QString& databasePath, const QString& instanceName)
    : m_instance(instanceName)
    , m_base(QFileInfo(databasePath).absolutePath())
    , m_home(databaseFolder(databasePath) + u'/' + instanceName)
{
}

QString DiagnosticFolders::databaseFolder(const QString& databasePath)
{
    const QFileInfo file(databasePath);
    return file.absolutePath() + QStringLiteral("/diag/rdbms/") + file.completeBaseName().toLower();
}

QString DiagnosticFolders::alertLog() const
{
    return trace() + QStringLiteral("/alert_") + m_instance + QStringLiteral(".log");
}

QString DiagnosticFolders::traceFile(const QString& spid, const QString& identifier) const
{
    QString name = m_instance + QStringLiteral("_ora_") + spid;
    if (!identifier.isEmpty())
        name += u'_' + identifier;
    return trace() + u'/' + name + QStringLiteral(".trc");
}

QString DiagnosticFolders::info(const QString& name, const QString& defaultTraceFile) const
{
    if (name == u"Diag Enabled")
        return QStringLiteral("TRUE");
    if (name == u"ADR Base")
        return m_base;
    if (name == u"ADR Home")
        return m_home;
    if (name == u"Diag Trace")
        return trace();
    if (name == u"Diag Alert")
        return alert();
    if (name == u"Diag Incident")
        return incident();
    if (name == u"Diag Cdump")
        return cdump();
    if (name == u"Health Monitor")
        return healthMonitor();
    if (name == u"Default Trace File")
        return defaultTraceFile;
    if (name == u"Active Problem Count" || name == u"Active Incident Count")
        return QStringLiteral("0");
    return {};
}

bool DiagnosticFolders::writeAlert(const QStringList& lines) const
{
    platform::win::makeFolder(trace(), true);
    QByteArray text = DiagnosticTime(QDateTime::currentDateTime()).toUtf8() + '\n';
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    QFile log(alertLog());
    bool written = log.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && log.write(text) == text.size() && log.flush();
    if (written) {
        log.close();
        written = log.error() == QFileDevice::NoError;
    }
    if (!written)
        qWarning("alert log %s not written: %s", qPrintable(alertLog()), qPrintable(log.errorString()));
    return written;
}

void DiagnosticFolders::statementCompleted(const QString& statement) const
{
    writeAlert({ statement, QStringLiteral("Completed: ") + statement });
}

void DiagnosticFolders::statementFailed(const QString& statement, int code) const
{
    writeAlert({ statement, QStringLiteral("ORA-%1 signalled during: %2...").arg(code).arg(statement) });
}

void DiagnosticFolders::spaceError(int code, const QString& text) const
{
    writeAlert({ QStringLiteral("ORA-%1: %2").arg(code).arg(text) });
}

void DiagnosticFolders::traceWriteFailed(const QString& traceFile, const QString& reason) const
{
    writeAlert(
        { QStringLiteral("Non critical error ORA-27072 caught while writing to trace file \"%1\"").arg(traceFile),
            QStringLiteral("Error message: ORA-27072: File I/O error: ") + reason,
            QStringLiteral("Writing to the above trace file is disabled for now on...") });
}

QString DiagnosticTime(const QDateTime& time)
{
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000") + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace platform::db::embedded
