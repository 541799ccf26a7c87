#include "shell/mainpictures.h"

#include "shell/icononfirstuse.h"

#include <QIcon>

#include <array>

namespace {

constexpr const char* kProgramIconResource = ":/pictures/kelvara.svg";
constexpr const char* kIconTheme = "breeze";

// The icon theme name of pictures 1 to 159; picture 0 is the program's own icon.
constexpr std::array<const char*, 159> kThemeIconNames {
    "network-server-database", // 1
    "user-identity", // 2
    "user-properties", // 3
    "view-list-details", // 4
    "system-users", // 5
    "object-locked", // 6
    "document-export", // 7
    "document-import", // 8
    "document-open-data", // 9
    "system-run", // 10
    "run-build", // 11
    "view-form", // 12
    "network-connect", // 13
    "network-disconnect", // 14
    "dialog-ok-apply", // 15
    "edit-undo-history", // 16
    "document-open", // 17
    "document-save-as", // 18
    "edit-undo", // 19
    "edit-cut", // 20
    "edit-copy", // 21
    "edit-paste", // 22
    "edit-find", // 23
    "edit-find-replace", // 24
    "window-duplicate", // 25
    "view-split-top-bottom", // 26
    "view-split-left-right", // 27
    "media-playback-start", // 28
    "go-previous", // 29
    "go-next", // 30
    "arrow-left-double", // 31
    "arrow-left", // 32
    "arrow-right", // 33
    "arrow-right-double", // 34
    "go-up", // 35
    "go-down", // 36
    "go-first-view", // 37
    "go-last-view", // 38
    "list-add", // 39
    "list-remove", // 40
    "edit-delete", // 41
    "application-exit", // 42
    "configure", // 43
    "x-office-spreadsheet", // 44
    "table", // 45
    "view-sort-ascending", // 46
    "view-list-tree", // 47
    "text-x-java", // 48
    "application-x-java", // 49
    "application-x-java-archive", // 50
    "code-function", // 51
    "code-function", // 52
    "package-x-generic", // 53
    "package", // 54
    "code-class", // 55
    "code-block", // 56
    "tools-report-bug", // 57
    "format-list-ordered", // 58
    "folder-grey", // 59
    "insert-link", // 60
    "view-refresh", // 61
    "view-history", // 62
    "folder-sync", // 63
    "network-workgroup", // 64
    "code-context", // 65
    "emblem-locked", // 66
    "preferences-system-users", // 67
    "user-group-properties", // 68
    "drive-harddisk", // 69
    "edit-undo", // 70
    "text-x-generic", // 71
    "folder", // 72
    "view-split-top-bottom", // 73
    "view-split-left-right", // 74
    "view-list-tree", // 75
    "view-list-details", // 76
    "view-list-icons", // 77
    "view-list-text", // 78
    "arrow-right", // 79
    "arrow-right", // 80
    "arrow-left", // 81
    "exchange-positions", // 82
    "arrow-right", // 83
    "arrow-left", // 84
    "exchange-positions", // 85
    "view-media-equalizer", // 86
    "edit-comment", // 87
    "document-edit", // 88
    "view-list-details", // 89
    "view-list-details", // 90
    "object-unlocked", // 91
    "edit-link", // 92
    "bookmark-new", // 93
    "network-server-database", // 94
    "view-list-tree", // 95
    "view-list-tree", // 96
    "view-calendar-timeline", // 97
    "document-print", // 98
    "document-print-preview", // 99
    "zoom-in", // 100
    "zoom-out", // 101
    "view-list-details", // 102
    "help-about", // 103
    "view-list-details", // 104
    "camera-photo", // 105
    "view-grid", // 106
    "view-statistics", // 107
    "view-statistics", // 108
    "view-statistics", // 109
    "view-statistics", // 110
    "user-trash", // 111
    "view-process-tree", // 112
    "view-list-details", // 113
    "view-list-details", // 114
    "view-hidden", // 115
    "office-chart-line", // 116
    "view-list-details", // 117
    "emblem-important", // 118
    "kdiff3", // 119
    "help-hint", // 120
    "view-list-details", // 121
    "view-list-details", // 122
    "user-away", // 123
    "document-export", // 124
    "document-import", // 125
    "server-database", // 126
    "folder-new", // 127
    "folder-locked", // 128
    "view-split-top-bottom", // 129
    "view-media-equalizer", // 130
    "view-media-equalizer", // 131
    "view-list-details", // 132
    "edit-find-replace", // 133
    "go-down-search", // 134
    "go-up-search", // 135
    "edit-clear", // 136
    "edit-redo", // 137
    "view-list-text", // 138
    "format-justify-left", // 139
    "view-list-details", // 140
    "edit-comment", // 141
    "preferences-desktop-font", // 142
    "edit-select-all", // 143
    "select-rectangular", // 144
    "format-indent-more", // 145
    "format-indent-less", // 146
    "media-playback-start", // 147
    "media-record", // 148
    "media-playback-stop", // 149
    "configure", // 150
    "go-jump", // 151
    "go-jump-definition", // 152
    "format-text-lowercase", // 153
    "format-text-lowercase", // 154
    "format-text-uppercase", // 155
    "format-text-uppercase", // 156
    "document-new-from-template", // 157
    "document-save", // 158
    "document-open", // 159
};

} // namespace

int MainPictureCount()
{
    return int(kThemeIconNames.size()) + 1;
}

QString MainPictureIconName(int number)
{
    if (number < 1 || number >= MainPictureCount())
        return {};
    return QString::fromLatin1(kThemeIconNames[size_t(number - 1)]);
}

QIcon ProgramIcon()
{
    return QIcon(QString::fromLatin1(kProgramIconResource));
}

namespace {

// The icon folders of the system's data folders, which not every platform plug-in adds by itself.
void addSystemIconFolders()
{
    QStringList paths = QIcon::themeSearchPaths();
    const QString dataFolders = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& folder : dataFolders.split(u':', Qt::SkipEmptyParts)) {
        const QString icons = folder + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
}

} // namespace

void UseProgramIconTheme()
{
    addSystemIconFolders();
    QIcon::setThemeName(QString::fromLatin1(kIconTheme));
}

QList<QIcon> LoadMainPictures()
{
    UseProgramIconTheme();
    // each picture is read when it is first drawn: most belong to menus and windows not on screen at start-up
    QList<QIcon> pictures { IconOnFirstUse(ProgramIcon) };
    for (int number = 1; number < MainPictureCount(); ++number) {
        const QString name = MainPictureIconName(number);
        pictures.append(IconOnFirstUse([name] { return QIcon::fromTheme(name); }, name));
    }
    return pictures;
}
