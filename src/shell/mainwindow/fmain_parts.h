#pragma once

// The texts and fixed parts of the main window, shared by its source files.

#include "shell/mainwindow/fmain.h"

#include <QRect>
#include <QString>

namespace fmain {

namespace msg {
inline const QString DBNameHint = QStringLiteral("現行データベース");
inline const QString BarDB = QStringLiteral("標準");
inline const QString BarEdit = QStringLiteral("編集");
inline const QString BarTool = QStringLiteral("表示");
inline const QString BarAdmin = QStringLiteral("管理");
inline const QString BarTool2 = QStringLiteral("ツール");
inline const QString BarNewObj = QStringLiteral("新規作成");
inline const QString XlsxFilter = QStringLiteral("Excelファイル(*.xlsx)|*.xlsx");
inline const QString XlsFilter = QStringLiteral("Excelファイル(*.xls)|*.xls");
inline const QString MenuDisplay = QStringLiteral("表示(&V)");
inline const QString MenuToolbar = QStringLiteral("ツールバー");
inline const QString MenuResetToolBars = QStringLiteral("位置の初期化");
inline const QString MenuWorkSpace = QStringLiteral("ワークスペース");
inline const QString MenuTaskBar = QStringLiteral("タスクバー");
inline const QString MenuStatusBar = QStringLiteral("ステータスバー");
inline const QString MenuDispList = QStringLiteral("一覧(&L)");
inline const QString MenuDispReport = QStringLiteral("詳細(&D)");
inline const QString MenuReload = QStringLiteral("最新の情報に更新(&R)");
inline const QString MenuWindow = QStringLiteral("ウィンドウ(&W)");
inline const QString MenuCloseWindow = QStringLiteral("閉じる");
inline const QString ConfirmResetToolBars = QStringLiteral("ツールバーの位置を初期化します。よろしいですか？");
inline const QString ObjectCount = QStringLiteral("%1個のオブジェクトがあります。");
inline const QString ObjectsSelected = QStringLiteral("%1個中 %2個のオブジェクトを選択中。");
inline const QString LoopHint = QStringLiteral(" [ESC]キーを押すと処理を中断");
inline const QString LoopCount = QStringLiteral("%1件処理中...");
inline const QString LoopProgress = QStringLiteral("%1 / %2");
inline const QString SettingsNotSaved = QStringLiteral("設定を保存できませんでした。\r\n%1");
} // namespace msg

// The six tool bars: their designed places in the control bar and the tags of their view-menu items.
struct ToolBarPlace
{
    QToolBar* TfrmMain::*bar;
    const char* name;
    const QString* title;
    int tag;
    QRect bounds;
};

inline const ToolBarPlace ToolBarPlaces[] = {
    { &TfrmMain::pnlDB, "pnlDB", &msg::BarDB, 1, QRect(11, 2, 278, 24) },
    { &TfrmMain::pnlEdit, "pnlEdit", &msg::BarEdit, 2, QRect(302, 2, 105, 24) },
    { &TfrmMain::pnlTool, "pnlTool", &msg::BarTool, 3, QRect(11, 30, 72, 24) },
    { &TfrmMain::pnlAdmin, "pnlAdmin", &msg::BarAdmin, 4, QRect(96, 30, 220, 24) },
    { &TfrmMain::pnlTool2, "pnlTool2", &msg::BarTool2, 7, QRect(281, 30, 99, 24) },
    { &TfrmMain::pnlNewObj, "pnlNewObj", &msg::BarNewObj, 5, QRect(11, 58, 530, 24) },
};

// The tag of the view-menu item that puts the tool bars back at their places.
inline constexpr int ResetToolBarsTag = 6;

} // namespace fmain
