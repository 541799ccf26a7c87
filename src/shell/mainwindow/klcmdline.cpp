#include "shell/mainwindow/klcmdline.h"

namespace {

// "/U=" value: user, optionally "/" and the password up to an "@", optionally "@" and the database.
void readLogon(const QString& value, TCommandLine& cmd)
{
    const qsizetype at = value.indexOf(u'@');
    const qsizetype slash = value.indexOf(u'/');
    cmd.Database = at < 0 ? QString() : value.mid(at + 1);
    if (slash < 0) {
        cmd.User = value.left(at);
        cmd.Password.clear();
        return;
    }
    cmd.User = value.left(slash);
    const QString rest = value.mid(slash + 1);
    cmd.Password = rest.left(rest.indexOf(u'@'));
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& params)
{
    TCommandLine cmd;
    for (const QString& param : params) {
        const QString upper = param.toUpper();
        if (upper.startsWith(u"/U="))
            readLogon(param.mid(3), cmd);
        else if (upper == u"/SYSDBA")
            cmd.ConnectMode = 1;
        else if (upper == u"/SYSOPER")
            cmd.ConnectMode = 2;
        else if (upper.startsWith(u"/CHARSET="))
            cmd.CharSet = upper.mid(9);
        else if (upper.startsWith(u"/RDS"))
            cmd.AccessPoint = 1;
        else if (upper.startsWith(u"/V=")) {
            bool ok = false;
            const qint32 number = param.mid(3).trimmed().toInt(&ok);
            cmd.DBVersion = ok ? number : 0;
        } else if (upper == u"/D")
            cmd.Debug = true;
    }
    return cmd;
}
