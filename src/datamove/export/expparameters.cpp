#include "datamove/export/expparameters.h"

#include "datamove/parameterlines.h"

namespace {

namespace expparametersmsg {
const char* const IncTypes[] = { nullptr, "COMPLETE", "CUMULATIVE", "INCREMENTAL" };
const char* const Statistics[] = { "NONE", "ESTIMATE", "COMPUTE" };
} // namespace expparametersmsg

namespace expparameterstext {

// The mode part: FULL=Y, or the list of the chosen users, tables or tablespaces.
QStringList ModeLines(int mode, const QList<std::pair<QString, QString>>& objects, const QString& usersKey)
{
    if (mode == TExpParameters::Full)
        return { QStringLiteral("FULL=Y") };
    QStringList items;
    for (const auto& [first, second] : objects)
        items.append(mode == TExpParameters::Tables ? TableEntry(first, second) : QuotedParameter(first.trimmed()));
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

QStringList ExpParameterLines(const TExpParameters& p)
{
    QStringList lines = OriginalFileLines(p);
    lines.append(FlagLine(QStringLiteral("COMPRESS"), p.Compress));
    lines += ObjectKindFlagLines(p);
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
    return DataPumpHeadLines(p) + expparameterstext::ModeLines(p.Mode, p.Objects, QStringLiteral("SCHEMAS"));
}
