#include "tools/toollogon.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "tools/toolconsole.h"

#include <QRegularExpression>

namespace toollogonmsg {
const QString UnresolvedService = QStringLiteral("TNS:could not resolve the connect identifier specified");
} // namespace toollogonmsg

namespace {
constexpr int kUnresolvedService = 12154;
} // namespace

const char* const kPasswordOnCommandLine
    = "A password on the command line is refused: give it on standard input or in a parameter file of mode 0600.\n";

std::optional<ToolLogon> ParseToolLogon(const QString& text)
{
    static const QRegularExpression modePattern(
        QStringLiteral("\\s+AS\\s+(SYSDBA|SYSOPER)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QString rest = text.trimmed();
    // The windows put the logon in single quotes, inner quotes doubled.
    if (rest.size() >= 2 && rest.startsWith(u'\'') && rest.endsWith(u'\''))
        rest = rest.mid(1, rest.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    ToolLogon logon;
    const QRegularExpressionMatch mode = modePattern.match(rest);
    if (mode.hasMatch()) {
        logon.mode = mode.captured(1).toUpper();
        rest.truncate(mode.capturedStart());
    }
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        logon.database = rest.mid(at + 1).trimmed();
        rest.truncate(at);
    }
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0) {
        logon.password = rest.mid(slash + 1);
        logon.hasPassword = true;
        rest.truncate(slash);
    }
    logon.user = rest.trimmed();
    if (logon.user.startsWith(u'"') && logon.user.endsWith(u'"') && logon.user.size() > 1)
        logon.user = logon.user.mid(1, logon.user.size() - 2);
    else
        logon.user = logon.user.toUpper();
    if (logon.user.isEmpty())
        return std::nullopt;
    if (logon.database.isEmpty())
        logon.database = DefaultToolDatabase();
    return logon;
}

QString DefaultToolDatabase()
{
    const QString twoTask = qEnvironmentVariable("TWO_TASK").trimmed();
    return twoTask.isEmpty() ? platform::db::embedded::ServiceDirectory::demoServiceName() : twoTask;
}

void CompleteToolLogon(ToolLogon& logon, ToolConsole& console, const QString& prompt)
{
    if (logon.hasPassword)
        return;
    console.write(prompt);
    QString line;
    if (console.readHiddenLine(line))
        logon.password = line;
    // The password is not shown: the line break after it is the tool's.
    console.write(QStringLiteral("\n"));
    logon.hasPassword = true;
}

std::unique_ptr<platform::db::Connection> OpenToolConnection(const ToolLogon& logon, const QString& newPassword)
{
    QStringList params { QStringLiteral("User_Name=") + logon.user, QStringLiteral("Password=") + logon.password,
        QStringLiteral("Database=") + logon.database, QStringLiteral("OSAuthent=No") };
    if (!newPassword.isEmpty())
        params.append(QStringLiteral("NewPassword=") + newPassword);
    if (!logon.mode.isEmpty())
        params.append(QStringLiteral("AuthMode=") + logon.mode);
    auto connection = std::make_unique<platform::db::Connection>(params);
    try {
        connection->open();
    } catch (const platform::db::DatabaseError& error) {
        // the desktop program's own words for a service that needs an Oracle client are not the tools' output
        if (error.code() == 0 && !platform::db::embedded::ServiceDirectory::isEmbedded(logon.database))
            throw platform::db::DatabaseError(kUnresolvedService, toollogonmsg::UnresolvedService);
        throw;
    }
    return connection;
}
