#include "shell/settings/kldatetimeformats.h"

TklFormatSettings FormatSettings;

void SetProgramFormats(const QString& dateFormat, const QString& timeFormat)
{
    FormatSettings.ShortDateFormat = dateFormat;
    FormatSettings.LongDateFormat = dateFormat;
    FormatSettings.ShortTimeFormat = timeFormat;
    FormatSettings.LongTimeFormat = timeFormat;
}
