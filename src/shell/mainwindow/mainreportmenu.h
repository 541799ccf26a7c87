#pragma once

class QMenu;

// The main window's report menu "レポート出力" (mnuReportMenu): the items of the report definitions, then the
// separator mnuTB2 and the command that opens the report-definition editor. None without a main window.
QMenu* MainReportMenu();
