#pragma once

#include <QString>

// The messages of the checks of the generation rules.
namespace rulemsg {
inline const QString StartTooLarge = QStringLiteral("開始値の値が大きすぎます。");
inline const QString EndTooLarge = QStringLiteral("終了値の値が大きすぎます。");
inline const QString NoIncrement = QStringLiteral("増分値が指定されていません。");
inline const QString NoPrefix = QStringLiteral("接頭句が指定されていません。");
inline const QString NoStrType = QStringLiteral("設定内容が指定されていません。");
inline const QString TooLong = QStringLiteral("指定した長さが列の長さを超えています。");
inline const QString TooShortForFormat
    = QStringLiteral("列の長さが短すぎるため、指定した設定内容の値を格納できません。");
inline const QString DateOrder = QStringLiteral("From ＞ To の指定はできません。");
inline const QString NoChoice = QStringLiteral("選択値が指定されていません。");
inline const QString NoFixed = QStringLiteral("固定値が指定されていません。");
inline const QString InvalidFixed = QStringLiteral("固定値として設定された値が無効です。");
inline const QString NoTemplate = QStringLiteral("テンプレートファイルが指定されていません。");
inline const QString NoLinkTable = QStringLiteral("リンクテーブルが指定されていません。");
inline const QString NoLinkColumn = QStringLiteral("リンクテーブル列が指定されていません。");
inline const QString NoMasterColumn = QStringLiteral("マスターテーブル列が指定されていません。");
} // namespace rulemsg
