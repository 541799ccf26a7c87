#include "datamove/parameterlines.h"

#include "datamove/utilityrun.h"

#include <stdexcept>

namespace parameterlinesmsg {
const QString Unwritable
    = QStringLiteral("パラメータファイルに書けない文字（\"、改行）を含む値は使用できません。\r\n%1");
} // namespace parameterlinesmsg

QString ParameterValue(const QString& text)
{
    if (text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
        throw std::runtime_error(parameterlinesmsg::Unwritable.arg(text.simplified()).toStdString());
    return text;
}

QString QuotedParameter(const QString& text)
{
    return u'"' + ParameterValue(text) + u'"';
}

QStringList ParameterList(const QString& key, const QStringList& items)
{
    QStringList lines { key + QStringLiteral("=(") };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            lines.append(QStringLiteral(","));
        lines.append(items[i]);
    }
    lines.append(QStringLiteral(")"));
    return lines;
}

QString FlagLine(const QString& key, bool on)
{
    return key + (on ? QStringLiteral("=Y") : QStringLiteral("=N"));
}

QString TableEntry(const QString& owner, const QString& table)
{
    const QString o = ParameterValue(owner.trimmed());
    const QString t = ParameterValue(table.trimmed());
    const QString whole = o.isEmpty() ? t : o + u'.' + t;
    if (whole == whole.toUpper())
        return QuotedParameter(whole);
    const QString escaped = QStringLiteral("\\\"");
    if (o.isEmpty())
        return escaped + t + escaped;
    return escaped + o + escaped + u'.' + escaped + t + escaped;
}

QString DirectoryFileParameter(const QString& directory, const QString& file)
{
    return QuotedParameter((directory.isEmpty() ? QString() : directory + u':') + file);
}

QStringList OriginalFileLines(const TOriginalToolParameters& p)
{
    QStringList lines { QStringLiteral("FILE=") + QuotedParameter(ToolFilePath(p.File)) };
    if (!p.LogFile.trimmed().isEmpty())
        lines.append(QStringLiteral("LOG=") + QuotedParameter(ToolFilePath(p.LogFile)));
    if (p.BufSize != 0)
        lines.append(QStringLiteral("BUFFER=") + QString::number(p.BufSize));
    if (p.RecSize != 0)
        lines.append(QStringLiteral("RECORDLENGTH=") + QString::number(p.RecSize));
    return lines;
}

QStringList ObjectKindFlagLines(const TObjectKinds& kinds)
{
    return { FlagLine(QStringLiteral("GRANTS"), kinds.Grants), FlagLine(QStringLiteral("INDEXES"), kinds.Indexes),
        FlagLine(QStringLiteral("ROWS"), kinds.Rows), FlagLine(QStringLiteral("CONSTRAINTS"), kinds.Constraints) };
}

QStringList DataPumpHeadLines(const TDataPumpParameters& p)
{
    QStringList lines { QStringLiteral("DUMPFILE=") + DirectoryFileParameter(p.DirectoryObject, p.File) };
    if (!p.LogFile.trimmed().isEmpty())
        lines.append(QStringLiteral("LOGFILE=") + DirectoryFileParameter(p.LogDirectoryObject, p.LogFile));
    if (!p.Grants)
        lines.append(QStringLiteral("EXCLUDE=GRANT"));
    if (!p.Indexes)
        lines.append(QStringLiteral("EXCLUDE=INDEX"));
    lines.append(p.Rows ? QStringLiteral("CONTENT=ALL") : QStringLiteral("CONTENT=METADATA_ONLY"));
    if (!p.Constraints)
        lines.append(QStringLiteral("EXCLUDE=CONSTRAINT"));
    return lines;
}
