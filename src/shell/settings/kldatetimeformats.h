#pragma once

#include <QString>

// The date and time formats the program shows and reads dates and times with. The main window sets them from
// the options when it is created; they hold for the whole run, whatever the system's locale says.
struct TklFormatSettings
{
    QString ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    QString LongDateFormat = QStringLiteral("yyyy/MM/dd");
    QString ShortTimeFormat = QStringLiteral("HH:mm:ss");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};

extern TklFormatSettings FormatSettings;

// Both date formats become dateFormat and both time formats timeFormat.
void SetProgramFormats(const QString& dateFormat, const QString& timeFormat);
