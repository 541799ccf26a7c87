#include "datamove/export/expparameters.h"

#include "datamove/utilityrun.h"

namespace {

namespace expparametersmsg {
const char* const IncTypes[] = { nullptr, "COMPLETE", "CUMULATIVE", "INCREMENTAL" };
const char* const Statistics[] = { "NONE", "ESTIMATE", "COMPUTE" };
} // namespace expparametersmsg

namespace expparameterstext {

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// A table of the TABLES list: an upper-case name as it stands, any other with each part in escaped quotes.
QString TableEntry(const QString& owner, const QString& table)
{
    const QString o = owner.trimmed();
    const QString t = table.trimmed();
    const QString whole = o + u'.' + t;
    if (whole == whole.toUpper())
        return Quoted(whole);
    const QString escaped = QStringLiteral("\\\"");
    if (o.isEmpty())
        return escaped + t + escaped;
    return escaped + o + escaped + u'.' + escaped + t + escaped;
}

// The mode part: FULL=Y, or the list of the chosen users, tables or tablespaces.
QStringList ModeLines(int mode, const QList<std::pair<QString, QString>>& objects, const QString& usersKey)
{
    if (mode == TExpParameters::Full)
        return { QStringLiteral("FULL=Y") };
    QStringList items;
    for (const auto& [first, second] : objects)
        items.append(mode == TExpParameters::Tables ? TableEntry(first, second) : Quoted(first.trimmed()));
    if (mode == TExpParameters::Users)
        return ParameterList(usersKey, items);
    if (mode == TExpParameters::Tables)
        return ParameterList(QStringLiteral("TABLES"), items);
    if (mode == TExpParameters::Tablespaces)
        return ParameterList(QStringLiteral("TABLESPACES"), items);
    return {};
}

} // namespace expparameterstext

} // namespace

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

QStringList ExpParameterLines(const TExpParameters& p)
{
    QStringList lines { QStringLiteral("FILE=") + expparameterstext::Quoted(ToolFilePath(p.File)) };
    if (!p.LogFile.trimmed().isEmpty())
        lines.append(QStringLiteral("LOG=") + expparameterstext::Quoted(ToolFilePath(p.LogFile)));
    if (p.BufSize != 0)
        lines.append(QStringLiteral("BUFFER=") + QString::number(p.BufSize));
    if (p.RecSize != 0)
        lines.append(QStringLiteral("RECORDLENGTH=") + QString::number(p.RecSize));
    lines.append(FlagLine(QStringLiteral("COMPRESS"), p.Compress));
    lines.append(FlagLine(QStringLiteral("GRANTS"), p.Grants));
    lines.append(FlagLine(QStringLiteral("INDEXES"), p.Indexes));
    lines.append(FlagLine(QStringLiteral("ROWS"), p.Rows));
    lines.append(FlagLine(QStringLiteral("CONSTRAINTS"), p.Constraints));
    if (p.IncType >= 1 && p.IncType <= 3)
        lines.append(QStringLiteral("INCTYPE=") + QLatin1String(expparametersmsg::IncTypes[p.IncType]));
    lines.append(FlagLine(QStringLiteral("RECORD"), p.Record));
    lines.append(FlagLine(QStringLiteral("CONSISTENT"), p.Consistent));
    lines.append(
        QStringLiteral("STATISTICS=") + QLatin1String(expparametersmsg::Statistics[std::clamp(p.Statistics, 0, 2)]));
    return lines + expparameterstext::ModeLines(p.Mode, p.Objects, QStringLiteral("OWNER"));
}

QStringList ExpdpParameterLines(const TExpdpParameters& p)
{
    const auto inDirectory = [](const QString& directory, const QString& file) {
        return expparameterstext::Quoted((directory.isEmpty() ? QString() : directory + u':') + file);
    };
    QStringList lines { QStringLiteral("DUMPFILE=") + inDirectory(p.DirectoryObject, p.File) };
    if (!p.LogFile.trimmed().isEmpty())
        lines.append(QStringLiteral("LOGFILE=") + inDirectory(p.LogDirectoryObject, p.LogFile));
    if (!p.Grants)
        lines.append(QStringLiteral("EXCLUDE=GRANT"));
    if (!p.Indexes)
        lines.append(QStringLiteral("EXCLUDE=INDEX"));
    lines.append(p.Rows ? QStringLiteral("CONTENT=ALL") : QStringLiteral("CONTENT=METADATA_ONLY"));
    if (!p.Constraints)
        lines.append(QStringLiteral("EXCLUDE=CONSTRAINT"));
    return lines + expparameterstext::ModeLines(p.Mode, p.Objects, QStringLiteral("SCHEMAS"));
}
