/*
 * Hands the file to the desktop as a local URL, except in Qt's test mode.
 */
#include "platform/excel/showworkbook.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace platform::excel {

bool ShowWorkbook(const QString& fileName)
{
    if (QStandardPaths::isTestModeEnabled())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

} // namespace platform::excel
