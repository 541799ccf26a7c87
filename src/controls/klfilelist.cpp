#include "controls/klfilelist.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

enum TFileColumn { fcName, fcSize, fcKind, fcTime };

namespace klfilelistmsg {
const QString Name = QStringLiteral("名前");
const QString Size = QStringLiteral("サイズ");
const QString Kind = QStringLiteral("種類");
const QString Time = QStringLiteral("更新日時");
const QString Folder = QStringLiteral("ファイル フォルダー");
const QString File = QStringLiteral("ファイル");
const QString Kilobytes = QStringLiteral("%1 KB");
} // namespace klfilelistmsg

} // namespace

QVariant TklFileListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.column() == fcName)
        return QFileSystemModel::data(index, role);
    const QFileInfo file = fileInfo(index);
    switch (index.column()) {
    case fcSize:
        return file.isDir() ? QString() : SizeText(file.size());
    case fcKind:
        return KindText(file);
    case fcTime:
        return TimeText(file.lastModified());
    default:
        return QFileSystemModel::data(index, role);
    }
}

QVariant TklFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QFileSystemModel::headerData(section, orientation, role);
    switch (section) {
    case fcName:
        return klfilelistmsg::Name;
    case fcSize:
        return klfilelistmsg::Size;
    case fcKind:
        return klfilelistmsg::Kind;
    case fcTime:
        return klfilelistmsg::Time;
    default:
        return QFileSystemModel::headerData(section, orientation, role);
    }
}

QString TklFileListModel::SizeText(qint64 bytes)
{
    // whole kilobytes, rounded up, as the desktop's view gives them: a file of 44 bytes takes 1 KB
    const qint64 kilobytes = (bytes + 1023) / 1024;
    return klfilelistmsg::Kilobytes.arg(QLocale(QLocale::Japanese).toString(kilobytes));
}

QString TklFileListModel::KindText(const QFileInfo& file)
{
    if (file.isDir())
        return klfilelistmsg::Folder;
    const QString suffix = file.suffix().toUpper();
    return suffix.isEmpty() ? klfilelistmsg::File : suffix + u' ' + klfilelistmsg::File;
}

QString TklFileListModel::TimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy/MM/dd H:mm"));
}
