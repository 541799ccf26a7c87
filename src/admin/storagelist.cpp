#include "admin/storagelist.h"

#include "controls/klstdctl.h"
#include "shell/files.h"
#include "shell/settings/klcompanionoptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

TklListColumn left(const char* name, int size, bool visible = true)
{
    return { QString::fromUtf8(name), size, Qt::AlignLeft, visible };
}

TklListColumn right(const char* name, int size, bool visible = true)
{
    return { QString::fromUtf8(name), size, Qt::AlignRight, visible };
}

double number(const QStringList& fields, int index)
{
    return TextToFloatDef(fields.value(index).trimmed(), 0);
}

// The usage ratio as the list keeps it: its plain number form, at most 15 significant digits.
QString ratioText(double ratio)
{
    return QString::number(ratio, 'g', 15);
}

// 1 - free / size; an empty object has no usage.
double usage(double size, double free)
{
    return size > 0 ? 1 - free / size : 0;
}

QStringList tablespaceTexts(const QStringList& f, const TSizeUnit& unit)
{
    const double size = number(f, 1);
    const double maxSize = number(f, 2);
    const double free = number(f, 3);
    const double ratio = usage(size, free);
    const auto sized = [&unit](double bytes) { return FormatStorageSize(bytes, unit); };
    QStringList texts { f.value(0), sized(size), sized(std::max(size, maxSize)),
        ratio < 0 ? QStringLiteral("N/A") : sized(size - free), ratio < 0 ? QStringLiteral("0") : ratioText(ratio),
        sized(free), f.value(18), f.value(4), f.value(5), f.value(6) };
    for (int field = 7; field <= 17; ++field)
        texts.append(f.value(field));
    return texts;
}

QStringList rollbackTexts(const QStringList& f, const TSizeUnit& unit)
{
    const double size = number(f, 3);
    const double highWater = number(f, 4);
    const double free = highWater > size ? 0 : size - highWater;
    QStringList texts { f.value(0), f.value(1), f.value(2), FormatStorageSize(size, unit),
        FormatStorageSize(highWater, unit), ratioText(usage(size, free)), f.value(5), f.value(6), f.value(7) };
    for (int field = 8; field <= 12; ++field)
        texts.append(f.value(field));
    return texts;
}

QStringList fileTexts(const QStringList& f, const TSizeUnit& unit)
{
    const double size = number(f, 2);
    const double maxSize = number(f, 3);
    const double free = number(f, 4);
    return { f.value(0), f.value(1), FormatStorageSize(size, unit), FormatStorageSize(std::max(size, maxSize), unit),
        FormatStorageSize(size - free, unit), ratioText(usage(size, free)), FormatStorageSize(free, unit), f.value(5) };
}

} // namespace

QList<TklListColumn> DefaultStorageColumns(TStoragePage page)
{
    switch (page) {
    case TStoragePage::Tablespace:
        return { left("領域名", 160), right("サイズ", 90), right("最大値", 90), right("使用済", 90),
            right("使用率", 200), right("未使用", 90), left("IM列ストア", 90), left("状態", 80),
            left("CONTENTS", 100, false), right("BLOCK SIZE", 100, false), right("INIT EXTENT", 100, false),
            right("NEXT EXTENT", 100, false), right("MIN EXTENTS", 100, false), right("MAX EXTENTS", 100, false),
            right("PCT INCREASE", 100, false), right("MIN EXTLEN", 100, false), left("LOGGING", 100, false),
            left("EXTENT MANAGEMENT", 100, false), left("ALLOCATION TYPE", 100, false), left("PLUGGED IN", 100, false),
            left("SPACE MANAGEMENT", 100, false) };
    case TStoragePage::RollbackSegment:
        return { left("領域名", 160), left("所有者", 100), left("表領域名", 110), right("サイズ", 90),
            right("使用済", 90), right("使用率", 100), right("取得回数", 90), right("待機回数", 90), left("状態", 80),
            right("INIT EXTENT", 100, false), right("NEXT EXTENT", 100, false), right("MIN EXTENTS", 100, false),
            right("MAX EXTENTS", 100, false), right("PCT INCREASE", 100, false) };
    case TStoragePage::DataFile:
        return { left("ファイル名", 200), left("表領域名", 110), right("サイズ", 90), right("最大値", 90),
            right("使用済", 90), right("使用率", 200), right("未使用", 90), left("状態", 80) };
    case TStoragePage::Directory:
        return { left("ディレクトリ名", 200), left("ディレクトリパス", 200) };
    }
    return {};
}

int StorageUsageColumn(TStoragePage page)
{
    switch (page) {
    case TStoragePage::Tablespace:
        return 4;
    case TStoragePage::RollbackSegment:
    case TStoragePage::DataFile:
        return 5;
    case TStoragePage::Directory:
        break;
    }
    return -1;
}

const QList<TSizeUnit>& StorageSizeUnits()
{
    static const QList<TSizeUnit> units { { QStringLiteral("TB"), std::pow(1024.0, 4), 1 },
        { QStringLiteral("GB"), std::pow(1024.0, 3), 1 }, { QStringLiteral("MB"), 1024.0 * 1024, 1 },
        { QStringLiteral("KB"), 1024, 1 }, { QStringLiteral("B"), 1, 0 } };
    return units;
}

QString FormatStorageSize(double bytes, const TSizeUnit& unit)
{
    QLocale format = QLocale::c();
    format.setNumberOptions(QLocale::DefaultNumberOptions);
    return format.toString(bytes / unit.Divisor, 'f', unit.Decimals).rightJustified(9);
}

QStringList StorageRowTexts(TStoragePage page, const QStringList& fields, const TSizeUnit& unit)
{
    switch (page) {
    case TStoragePage::Tablespace:
        return tablespaceTexts(fields, unit);
    case TStoragePage::RollbackSegment:
        return rollbackTexts(fields, unit);
    case TStoragePage::DataFile:
        return fileTexts(fields, unit);
    case TStoragePage::Directory:
        break;
    }
    return { fields.value(0), fields.value(1) };
}

TStorageScriptFiles StorageScriptFiles(
    const QString& path, const TScriptOption& options, const QString& kindName, const QString& name)
{
    if (options.OneScript)
        return { path, {}, false };
    const QString file = SanitizeFileName(name) + QStringLiteral(".SQL");
    const QString folder = options.Dir ? path + kindName + u'/' : path;
    TStorageScriptFiles files { folder + file, {}, false };
    if (options.GrantMode == 1)
        files.Grant = path + QStringLiteral("GRANT/") + file;
    else if (options.GrantMode == 2)
        files = { files.Script, folder + QStringLiteral("_GRANT.SQL"), true };
    return files;
}

void OpenScriptFile(QFile& file, bool append)
{
    QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
    if (!file.open(append ? QIODevice::ReadWrite | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(file.errorString().toStdString());
}
