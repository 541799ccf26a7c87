#include "datamove/loader/loadparameters.h"

#include "datamove/parameterlines.h"
#include "datamove/utilityrun.h"

QStringList LoadParameterLines(const TLoadParameters& p)
{
    QStringList lines { QStringLiteral("CONTROL=") + QuotedParameter(ToolFilePath(p.ControlFile)) };
    const auto file = [&lines](const char* key, const QString& name) {
        if (!name.trimmed().isEmpty())
            lines.append(QLatin1String(key) + QuotedParameter(ToolFilePath(name)));
    };
    const auto number = [&lines](const char* key, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines.append(QLatin1String(key) + ParameterValue(value.trimmed()));
    };
    file("DATA=", p.DataFile);
    file("LOG=", p.LogFile);
    file("BAD=", p.BadFile);
    file("DISCARD=", p.DiscardFile);
    // the allowed count has its own keyword: "DISCARD=" with a number would name a discard file
    number("DISCARDMAX=", p.Discard);
    number("SKIP=", p.Skip);
    number("LOAD=", p.Load);
    number("ERRORS=", p.Errors);
    number("ROWS=", p.Rows);
    number("BINDSIZE=", p.BindSize);
    if (p.Direct)
        lines.append(QStringLiteral("DIRECT=TRUE"));
    return lines;
}
