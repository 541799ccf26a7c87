#include "datamove/utilityrun.h"

#include "platform/db/connectionparams.h"
#include "platform/win/process.h"
#include "shell/files.h"
#include "tools/toolcharset.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace utilityrunmsg {
const QString NotInCharacterSet
    = QStringLiteral("%1: パラメータに文字セット %2 で表せない文字があります。NLS_LANG を確認して下さい。");
const QString Failed = QStringLiteral("%1 の実行に失敗しました。");
const QString Crashed = QStringLiteral("%1 が異常終了しました。結果ログを確認して下さい。");
const QString Warnings = QStringLiteral("警告があります。結果ログを確認して下さい。");
const QString ExitCode = QStringLiteral("%1 は終了コード %2 で終了しました。結果ログを確認して下さい。");
} // namespace utilityrunmsg

namespace {
constexpr qsizetype kOutcomeLines = 10;
} // namespace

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

QByteArray ParameterFileBytes(const QString& fileName, const QStringList& lines, const QString& nlsLang)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray characterSet = ToolCharacterSetEncoding(EffectiveNlsLang(nlsLang));
    QStringEncoder encode(characterSet.constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encode(text);
    // a character the set lacks comes out as a substitute: the bytes must read back as the text
    QStringDecoder decode(characterSet.constData(), QStringConverter::Flag::Stateless);
    if (!encode.isValid() || encode.hasError() || QString(decode(bytes)) != text)
        throw std::runtime_error(
            utilityrunmsg::NotInCharacterSet.arg(fileName, QString::fromLatin1(characterSet)).toStdString());
    return bytes;
}

void WriteParameterFile(const QString& fileName, const QStringList& lines, const QString& nlsLang)
{
    const QByteArray bytes = ParameterFileBytes(fileName, lines, nlsLang);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
}

QString ToolFilePath(const QString& fileName)
{
    const QFileInfo info(fileName.trimmed());
    const QString folder = info.path() == u"." && !fileName.contains(u'/') ? QString() : ShortPathDir(info.path());
    return folder + info.fileName();
}

QString ToolLogText(const QByteArray& bytes, const QString& nlsLang)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*bom);
        return decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder decode(ToolCharacterSetEncoding(EffectiveNlsLang(nlsLang)).constData());
    return decode.isValid() ? QString(decode(bytes)) : text;
}

QStringList ToolOutcomeLines(const QStringList& output)
{
    static const QRegularExpression outcome(
        QStringLiteral(
            R"(^\s*\d+ Rows? (successfully loaded|not loaded)|^\s*Total logical records discarded:\s*[1-9]|terminated|completed|^\s*(ORA|EXP|IMP|LRM|UDE|SQL\*Loader)-\d+|^\s*Linux-x86_64 Error: \d+:)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    for (const QString& line : output) {
        if (outcome.match(line).hasMatch())
            lines.append(line.trimmed());
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - kOutcomeLines));
}

QString UtilityOutcomeMessage(
    const TUtilityOutcome& kind, const platform::win::ProcessResult& result, const QStringList& outcomeLines)
{
    if (!result.started)
        return utilityrunmsg::Failed.arg(kind.Program);
    QString message;
    if (result.crashed)
        message = utilityrunmsg::Crashed.arg(kind.Program);
    else if (result.exitCode == 0)
        message = kind.Completed;
    else if (result.exitCode == kind.WarningExitCode)
        message = kind.Completed + QStringLiteral("\r\n") + utilityrunmsg::Warnings;
    else
        message = utilityrunmsg::ExitCode.arg(kind.Program).arg(result.exitCode);
    if (!outcomeLines.isEmpty())
        message += QStringLiteral("\r\n\r\n") + outcomeLines.join(QStringLiteral("\r\n"));
    return message;
}
