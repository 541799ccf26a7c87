#include "datamove/import/impparameters.h"

namespace {

namespace impparametersmsg {
const QString Arrow = QStringLiteral("→");
const char* const IncTypes[] = { nullptr, "RESTORE", "SYSTEM" };
const char* const TableActions[] = { "SKIP", "APPEND", "TRUNCATE", "REPLACE" };
} // namespace impparametersmsg

// A list with "," at the end of every line but the last.
QStringList ImpCommaList(const QString& key, const QStringList& items)
{
    QStringList lines { key + QStringLiteral("=(") };
    for (qsizetype i = 0; i < items.size(); ++i)
        lines.append(items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString()));
    lines.append(QStringLiteral(")"));
    return lines;
}

QStringList ImpTableList(const QStringList& tableLines)
{
    QStringList entries;
    for (const QString& line : tableLines)
        entries.append(ImportTableEntry(line));
    return ImpCommaList(QStringLiteral("TABLES"), entries);
}

} // namespace

QString UserMappingLine(const QString& source, const QString& target)
{
    return source.leftJustified(30) + u' ' + impparametersmsg::Arrow + u' ' + target;
}

QString MappingSource(const QString& line)
{
    return line.section(impparametersmsg::Arrow, 0, 0).trimmed();
}

QString MappingTarget(const QString& line)
{
    const qsizetype arrow = line.indexOf(impparametersmsg::Arrow);
    return arrow < 0 ? QString() : line.mid(arrow + 2).trimmed();
}

QString ImportTableEntry(const QString& line)
{
    if (line == line.toUpper())
        return QuotedParameter(line.trimmed());
    const qsizetype dot = line.indexOf(u'.');
    return dot < 0 ? TableEntry(QString(), line) : TableEntry(line.left(dot), line.mid(dot + 1));
}

QStringList ImpParameterLines(const TImpParameters& p)
{
    QStringList lines = OriginalFileLines(p) + ObjectKindFlagLines(p);
    if (p.IncType >= 1 && p.IncType <= 2)
        lines.append(QStringLiteral("INCTYPE=") + QLatin1String(impparametersmsg::IncTypes[p.IncType]));
    if (!p.IndexFile.trimmed().isEmpty())
        lines.append(QStringLiteral("INDEXFILE=") + QuotedParameter(p.IndexFile));
    lines.append(FlagLine(QStringLiteral("IGNORE"), p.Ignore));
    lines.append(FlagLine(QStringLiteral("COMMIT"), p.Commit));
    lines.append(FlagLine(QStringLiteral("DESTROY"), p.Destroy));
    if (p.Mode == TImpParameters::Full)
        return lines << QStringLiteral("FULL=Y");
    QStringList sources;
    QStringList targets;
    for (const QString& line : p.UserLines) {
        sources.append(QuotedParameter(MappingSource(line)));
        targets.append(QuotedParameter(MappingTarget(line)));
    }
    lines += ImpCommaList(QStringLiteral("FROMUSER"), sources);
    lines += ImpCommaList(QStringLiteral("TOUSER"), targets);
    if (p.Mode == TImpParameters::Tables)
        lines += ImpTableList(p.TableLines);
    return lines;
}

QStringList ImpdpParameterLines(const TImpdpParameters& p)
{
    QStringList lines = DataPumpHeadLines(p);
    if (!p.IndexFile.trimmed().isEmpty())
        lines.append(QStringLiteral("SQLFILE=") + DirectoryFileParameter(p.InfoDirectoryObject, p.IndexFile));
    if (p.Ignore)
        lines.append(QStringLiteral("TABLE_EXISTS_ACTION=")
            + QLatin1String(impparametersmsg::TableActions[std::clamp(p.IgnoreItem, 0, 3)]));
    lines.append(FlagLine(QStringLiteral("REUSE_DATAFILES"), p.Destroy));
    if (p.Mode == TImpParameters::Full)
        return lines << QStringLiteral("FULL=Y");
    for (const QString& line : p.UserLines)
        lines.append(QStringLiteral("REMAP_SCHEMA=") + ParameterValue(MappingSource(line)) + u':'
            + ParameterValue(MappingTarget(line)));
    if (p.Mode == TImpParameters::Tables)
        lines += ImpTableList(p.TableLines);
    return lines;
}
