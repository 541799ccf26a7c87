#pragma once

#include <QString>

// The texts the windows' file dialogs share: titles, filters ("Description|pattern" pairs) and the message after
// a save.
namespace filedialogtexts {
inline const QString SaveTitle = QStringLiteral("名前を付けて保存");
inline const QString OpenTitle = QStringLiteral("ファイルを開く");
// SQL scripts, text files and every file.
inline const QString SqlTextFilter
    = QStringLiteral("SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
// SQL scripts and every file.
inline const QString SqlFilter = QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*");
// Every file, the last entry of many filters.
inline const QString AllFilesFilter = QStringLiteral("すべてのファイル(*.*)|*.*");
// Programs: Linux executables carry no extension, so the entry lists every file.
inline const QString ProgramFilter = QStringLiteral("実行ファイル(*)|*|") + AllFilesFilter;
inline const QString Saved = QStringLiteral("ファイルに出力しました。");
} // namespace filedialogtexts
