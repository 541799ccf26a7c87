#pragma once

#include <QString>

// The texts of the DDL preview and execution windows.
// The program picture of the DDL preview and execution windows.
inline constexpr int kProgramPicture = 10;

namespace ddltexts {
inline const QString PreviewStart = QStringLiteral("開始(&E)");
inline const QString PreviewCancel = QStringLiteral("キャンセル");
inline const QString PreviewSave = QStringLiteral("&SQL出力");
inline const QString ModifySource = QStringLiteral("ソースを変更可能にする");
inline const QString Defragment = QStringLiteral("インデックスの断片化解消");
inline const QString RunSuffix = QStringLiteral("を実行");
inline const QString CompileSuffix = QStringLiteral(" のコンパイル");
inline const QString Saved = QStringLiteral("SQL文の保存が完了しました。");

inline const QString ExecCaption = QStringLiteral("スクリプト実行");
inline const QString ErrorStop = QStringLiteral("エラー発生時に処理を中断する");
inline const QString Continue = QStringLiteral("継続(&U)");
inline const QString Stop = QStringLiteral("中止(&A)");
inline const QString Finish = QStringLiteral("終了(&X)");
inline const QString Success = QStringLiteral("《正常終了》");
inline const QString Failure = QStringLiteral("《エラー》");
inline const QString Completed = QStringLiteral("スクリプト実行が完了しました。");
inline const QString ErrorCount = QStringLiteral("エラー: %1 件");
inline const QString ConfirmStop = QStringLiteral("処理を中断しますか？");
inline const QString AppliedWithErrors = QStringLiteral("スクリプトの実行中にエラーが発生しました。（エラー: %1 件）");
inline const QString NoChanges = QStringLiteral("変更箇所が見つかりませんでした。");
} // namespace ddltexts
