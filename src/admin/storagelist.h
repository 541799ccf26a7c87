#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFile;

// The pages of the storage window, in page order.
enum class TStoragePage { Tablespace, RollbackSegment, DataFile, Directory };

// One column of a list: its caption, width in pixels, alignment and whether it is shown. Its index in the page's
// table decides which value it shows.
struct TklListColumn
{
    QString Name;
    int Size = 0;
    Qt::Alignment Align = Qt::AlignLeft;
    bool Visible = true;
};

// The columns of a page as they are before any setting; entry 0 is the row's caption and is always shown.
QList<TklListColumn> DefaultStorageColumns(TStoragePage page);
// The column of a page's usage bar, or -1.
int StorageUsageColumn(TStoragePage page);
// The tablespace column "IM列ストア", shown only from 12.1.0.2 on, and "最大値", shown only from 8.0 on.
constexpr int kStorageInMemoryColumn = 6;
constexpr int kStorageMaxSizeColumn = 2;

// A size unit of the window: its name, the bytes in one unit and the decimals shown.
struct TSizeUnit
{
    QString Name;
    double Divisor = 1;
    int Decimals = 0;
};
const QList<TSizeUnit>& StorageSizeUnits();
// A size in a unit, nine characters wide with thousands separators.
QString FormatStorageSize(double bytes, const TSizeUnit& unit);

// The texts of one list row by column index, from the texts of the page's query columns: sizes in the unit and
// the usage ratio (1 - free / size) in its plain number form. A text that is no number counts as 0. A tablespace
// whose free space exceeds its size shows "N/A" as used and an empty bar; an empty file or tablespace shows an empty
// bar.
QStringList StorageRowTexts(TStoragePage page, const QStringList& fields, const TSizeUnit& unit);

struct TScriptOption;

// The files a row's script output writes: its script, and for the object privileges a file of their own (empty:
// into the script) that is appended to or created anew.
struct TStorageScriptFiles
{
    QString Script;
    QString Grant;
    bool GrantAppended = false;

    bool operator==(const TStorageScriptFiles&) const = default;
};
// path is the one script file, or the folder (ending in "/") of one file per object named after it; kindName is the
// object kind's folder name.
TStorageScriptFiles StorageScriptFiles(
    const QString& path, const TScriptOption& options, const QString& kindName, const QString& name);
// Opens a script file at its end (appended) or created anew, with the folders it needs; raises when it cannot.
void OpenScriptFile(QFile& file, bool append);
