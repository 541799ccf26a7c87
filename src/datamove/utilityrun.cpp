#include "datamove/utilityrun.h"

#include "platform/db/connectionparams.h"
#include "platform/win/codepage.h"
#include "shell/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <stdexcept>

TUtilityRun UtilityRun(const QString& program, const platform::db::ConnectionParams& params, const QString& typedUser,
    const QString& typedPassword, const QString& parameterFile)
{
    const bool typed = !typedUser.isEmpty();
    const QString user = typed ? typedUser : params.userName();
    const QString password = typed ? typedPassword : params.password();
    const QString database = params.database();
    QString logon = user;
    if (!database.isEmpty() && database.toUpper() != QLatin1String("<LOCAL>"))
        logon += u'@' + database;
    const QString mode = params.value(QStringLiteral("AuthMode")).toUpper();
    if (!typed && !mode.isEmpty() && mode != QLatin1String("NORMAL") && mode != QLatin1String("DEFAULT"))
        logon += QStringLiteral(" AS ") + mode;
    return { program, { logon, QStringLiteral("PARFILE=") + parameterFile }, (password + u'\n').toUtf8() };
}

TUtilityRun ConnectionToolRun(
    const QString& program, const platform::db::ConnectionParams& params, const QStringList& arguments)
{
    TUtilityRun run = UtilityRun(program, params, {}, {}, {});
    run.Arguments = run.Arguments.mid(0, 1) + arguments;
    return run;
}

void WriteParameterFile(const QString& fileName, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encode(platform::win::ansiCodePage().constData());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(text)) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
}

QString ToolFilePath(const QString& fileName)
{
    const QFileInfo info(fileName.trimmed());
    const QString folder = info.path() == u"." && !fileName.contains(u'/') ? QString() : ShortPathDir(info.path());
    return folder + info.fileName();
}
