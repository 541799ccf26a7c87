#include "connections/script/scriptpaths.h"

#include "shell/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

QString SafePathPart(const QString& text)
{
    const QString name = SanitizeFileName(text).trimmed();
    const bool onlyPoints = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.'; });
    return onlyPoints ? QStringLiteral("_") + name : name;
}

bool PathIsUnder(const QString& path, const QString& folder)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return full.startsWith(root + u'/');
}

QString RenumberedFileName(const QString& folder, const QString& base)
{
    QSet<QString> present;
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        present.insert(entry.toLower());
    int number = 0;
    for (; number <= 99; ++number) {
        const QString name = QStringLiteral("%1_%2.sql").arg(base).arg(number, 2, 10, QLatin1Char('0'));
        if (!present.contains(name.toLower()))
            return folder + u'/' + name;
    }
    return folder + u'/' + QStringLiteral("%1_%2.sql").arg(base).arg(number);
}
