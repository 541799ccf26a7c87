#pragma once

#include "platform/editorkit/editorprop.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TklMemo;
class TklShortcutList;

namespace platform::editorkit {
class TEditor;
}

// The editor options dialog "エディタオプション": the look and behaviour of the SQL editors (tried out on a
// sample editor), the reserved words, the formatter's options with a preview, the completion settings and
// the shortcut keys of the main window's commands.
class TfrmEditorOption : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditorOption(platform::editorkit::EditorProp& holder, QWidget* parent = nullptr);

    // Runs the dialog on the holder; true when confirmed (the settings are then written back).
    static bool ShowWindow(platform::editorkit::EditorProp& io_wEditorProp);

    QTabWidget* pagEditor = nullptr;
    platform::editorkit::TEditor* txtSample = nullptr;
    TklMemo* txtFormat = nullptr;
    // 表示
    QComboBox* cmbFontName = nullptr;
    QSpinBox* spnFontSize = nullptr;
    QSpinBox* spnTabWidth = nullptr;
    QCheckBox* chkLineNumber = nullptr;
    QCheckBox* chkZeroBase = nullptr;
    QCheckBox* chkZeroLead = nullptr;
    QCheckBox* chkRuler = nullptr;
    QComboBox* cmbRulerGauge = nullptr;
    QSpinBox* spnCharSpace = nullptr;
    QSpinBox* spnLineSpace = nullptr;
    QSpinBox* spnLeft = nullptr;
    QSpinBox* spnTop = nullptr;
    // フォントスタイル
    QListWidget* lstColors = nullptr;
    QFrame* pnlColor = nullptr;
    QFrame* pnlBkColor = nullptr;
    QCheckBox* chkColorNone = nullptr;
    QCheckBox* chkBkColorNone = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QCheckBox* chkShow = nullptr;
    // 編集動作
    QCheckBox* chkFreeCaret = nullptr;
    QCheckBox* chkAutoIndent = nullptr;
    QCheckBox* chkBackSpaceUnIndent = nullptr;
    QCheckBox* chkInTab = nullptr;
    QCheckBox* chkNextLine = nullptr;
    QCheckBox* chkTabIndent = nullptr;
    QCheckBox* chkSoftTab = nullptr;
    QCheckBox* chkSelMove = nullptr;
    QCheckBox* chkCodeAssistCallOfDot = nullptr;
    QCheckBox* chkCodeAssistDelayShow = nullptr;
    QSpinBox* spnCodeAssistDelayTime = nullptr;
    QCheckBox* chkShowToolPalette = nullptr;
    // 予約語
    QPlainTextEdit* txtReserve = nullptr;
    // SQL整形
    QSpinBox* spnIndent = nullptr;
    QButtonGroup* rdgItemReturn = nullptr;
    QButtonGroup* rdgCommaPos = nullptr;
    QButtonGroup* rdgAndPos = nullptr;
    QButtonGroup* rdgReserveTrans = nullptr;
    QButtonGroup* rdgItemTrans = nullptr;
    QButtonGroup* rdgReservePos = nullptr;
    // キー操作
    TklShortcutList* lstShortCut = nullptr;

    // The colour item shown: picks its colours with the colour dialog (tests set them directly).
    void SetItemColor(bool background, platform::editorkit::ColorValue color);
    void btnOkClick();
    void btnInitReservewordClick();
    void DoFormatChange();

    // The reserved words of the page's text: lines trimmed, leading empty lines removed, every pair of
    // consecutive line breaks replaced by one in a single pass.
    static QStringList ReservedWordsOfText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    QWidget* setupDisplayPage();
    QWidget* setupColorPage();
    QWidget* setupEditPage();
    QWidget* setupReservePage();
    QWidget* setupFormatPage();
    QWidget* setupKeyPage();
    void FillControls();
    void DoOptionChange();
    void ShowColorItem();
    void ApplyColorItem();
    void ShowSampleHit();
    void WriteBack();

    platform::editorkit::EditorProp& L_wEditorProp;
    platform::editorkit::EditorProp m_sample;
    bool L_wEnableEvent = false;
};
