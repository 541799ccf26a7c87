#include "tools/sqlplus/sqlplus.h"

#include "tools/sqlplus/sqlplussession.h"
#include "tools/toolconsole.h"
#include "tools/toollogon.h"

namespace sqlplusmsg {
const QString Version = QStringLiteral("\nSQL*Plus: Release 19.0.0.0.0 - Production\n\n");
const QString Usage = QStringLiteral("Usage: sqlplus [ [-S] [-L] [-V] [logon | /NOLOG] [@script [arguments]] ]\n"
                                     "where logon ::= user[@database][ AS {SYSDBA|SYSOPER}]\n"
                                     "The password is asked for on standard input.\n");
const QString CannotConnect = QStringLiteral("SP2-0751: Unable to connect to Oracle.  Exiting SQL*Plus\n");
} // namespace sqlplusmsg

int RunSqlPlus(const QStringList& arguments, ToolConsole& console)
{
    bool silent = false;
    QStringList rest;
    for (const QString& argument : arguments) {
        const QString upper = argument.toUpper();
        if (rest.isEmpty() && (upper == u"-S" || upper == u"-SILENT"))
            silent = true;
        else if (rest.isEmpty() && upper == u"-L")
            continue;
        else if (rest.isEmpty() && (upper == u"-H" || upper == u"-HELP" || upper == u"-?")) {
            console.write(sqlplusmsg::Usage);
            return 0;
        } else if (rest.isEmpty() && upper == u"-V") {
            console.write(sqlplusmsg::Version);
            return 0;
        } else
            rest.append(argument);
    }
    SqlPlusSession session(console, silent);
    QString logonText;
    if (!rest.isEmpty() && !rest.first().startsWith(u'@'))
        logonText = rest.takeFirst();
    if (!logonText.isEmpty() && logonText.toUpper() != u"/NOLOG") {
        // "user@db AS SYSDBA" arrives as three arguments.
        while (rest.size() >= 2 && rest[0].toUpper() == u"AS") {
            logonText += u' ' + rest.takeFirst() + u' ' + rest.takeFirst();
        }
        const std::optional<ToolLogon> logon = ParseToolLogon(logonText);
        if (!logon) {
            console.writeError(sqlplusmsg::Usage);
            return 1;
        }
        if (logon->hasPassword) {
            console.writeError(QString::fromLatin1(kPasswordOnCommandLine));
            return 1;
        }
        if (!session.connect(*logon)) {
            console.write(sqlplusmsg::CannotConnect);
            return 1;
        }
    }
    if (!rest.isEmpty())
        session.startScript(rest.join(u' ').mid(1), false);
    return session.run();
}
