#include "shell/mainwindow/klcmdline.h"

#include <cstring>

namespace {

const QString kLogonSwitch = QStringLiteral("/U=");

// Where the password of a "/U=" value lies: after the first "/", up to the next "@"; -1 without a "/".
struct TPasswordSpan
{
    qsizetype Start = -1;
    qsizetype Length = 0;
};

TPasswordSpan passwordSpan(const QString& value)
{
    const qsizetype slash = value.indexOf(u'/');
    if (slash < 0)
        return {};
    const qsizetype end = value.indexOf(u'@', slash + 1);
    return { slash + 1, (end < 0 ? value.size() : end) - slash - 1 };
}

// "/U=" value: user, optionally "/" and the password up to an "@", optionally "@" and the database.
void readLogon(const QString& value, TCommandLine& cmd)
{
    const qsizetype at = value.indexOf(u'@');
    const TPasswordSpan password = passwordSpan(value);
    cmd.Database = at < 0 ? QString() : value.mid(at + 1);
    cmd.User = value.left(password.Start < 0 ? at : password.Start - 1);
    cmd.Password = password.Start < 0 ? QString() : value.mid(password.Start, password.Length);
}

} // namespace

void BlankCommandLinePasswords(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString param = QString::fromLocal8Bit(argv[i]);
        if (!param.startsWith(kLogonSwitch, Qt::CaseInsensitive))
            continue;
        const TPasswordSpan password = passwordSpan(param.mid(kLogonSwitch.size()));
        if (password.Length == 0)
            continue;
        const qsizetype start = kLogonSwitch.size() + password.Start;
        const size_t from = size_t(param.left(start).toLocal8Bit().size());
        const size_t length = size_t(param.mid(start, password.Length).toLocal8Bit().size());
        char* text = argv[i];
        const size_t size = std::strlen(text);
        std::memmove(text + from, text + from + length, size - from - length);
        std::memset(text + size - length, 0, length);
    }
}

TCommandLine ParseCommandLine(const QStringList& params)
{
    TCommandLine cmd;
    for (const QString& param : params) {
        const QString upper = param.toUpper();
        if (upper.startsWith(kLogonSwitch))
            readLogon(param.mid(kLogonSwitch.size()), cmd);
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
