/*
 * Holds the script terminator and the Japanese captions, hints, questions and messages of the
 * object editors as inline constants, so that the units including them share one object per text.
 * The editor base puts the captions on its tabs, labels, tool bar and menus and passes the
 * questions and results to message boxes.
 */
#pragma once

#include <QString>

// The line that ends a PL/SQL unit or a statement in a script.
inline const QString kSlash = QStringLiteral("/");

// The texts every object editor shows.
namespace editortexts {
// Starts with " - " because NewCaption puts the kind word straight in front of it: TABLE becomes
// "TABLE - 新規".
inline const QString NewCaption = QStringLiteral(" - 新規");
inline const QString NewTask = QStringLiteral("新規");
inline const QString SchemaLabel = QStringLiteral("スキーマ");
inline const QString NameLabel = QStringLiteral("名前");
inline const QString DefinePage = QStringLiteral("定義情報");
inline const QString SourcePage = QStringLiteral("ソース");
inline const QString GrantPage = QStringLiteral("権限");
inline const QString DataPage = QStringLiteral("データ");
inline const QString ReportWritten = QStringLiteral("ファイルが出力されました。");
inline const QString CrossPage = QStringLiteral("相関");
inline const QString StoragePage = QStringLiteral("領域情報");

// The letter after "&" is the access key, which Qt underlines and does not show as text. Commands
// offered side by side need different letters.
inline const QString Compile = QStringLiteral("作成(&C)");
inline const QString CompileHint = QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。");
inline const QString Refresh = QStringLiteral("戻す(&R)");
inline const QString RefreshHint = QStringLiteral("表示中の情報を変更前の状態に戻します。");
inline const QString Delete = QStringLiteral("削除(&D)");
inline const QString DeleteHint = QStringLiteral("オブジェクトを削除します。");
inline const QString Exit = QStringLiteral("終了(&X)");
inline const QString ExitHint = QStringLiteral("画面を閉じます。");
inline const QString Output = QStringLiteral("出力(&P)");
inline const QString DataGenerate = QStringLiteral("生成(&W)");
inline const QString DataGenerateHint = QStringLiteral("テーブルデータを自動生成します。");
// Shares the letter P with Output, which works because Print sits inside the drop-down menu of
// Output and not beside it.
inline const QString Print = QStringLiteral("印刷(&P)");
// Tool tips show their text as it stands, so this one leaves out the "&" mnemonic.
inline const QString PrintTip = QStringLiteral("印刷");
inline const QString PrintHint = QStringLiteral("オブジェクトの情報を印刷します。");
inline const QString ObjectOutputHint = QStringLiteral("オブジェクトの情報を外部に出力します。");
inline const QString ObjectSaveHint = QStringLiteral("オブジェクトの情報をファイルに保存します。");
inline const QString Save = QStringLiteral("ファイル保存(&S)");
inline const QString SaveTip = QStringLiteral("ファイル保存");

inline const QString ConfirmCompile = QStringLiteral("情報が変更されています。コンパイルしますか？");
inline const QString ConfirmReload = QStringLiteral("全ての変更を取り消しますか？");
inline const QString ConfirmDelete = QStringLiteral("オブジェクトを削除しますか？");
inline const QString Deleted = QStringLiteral("オブジェクトが削除されました。");
inline const QString NotLoaded = QStringLiteral("定義情報を読み込めませんでした。");
inline const QString NoChanges = QStringLiteral("変更箇所が見つかりませんでした。");
inline const QString NameMissing = QStringLiteral("名前を入力して下さい。");
inline const QString SchemaMissing = QStringLiteral("スキーマ名を入力して下さい。");
inline const QString ScriptSaved = QStringLiteral("スクリプトが出力されました。");
} // namespace editortexts
