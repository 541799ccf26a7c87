#include "sqleditor/options/feoption.h"

#include "controls/klshortcutlist.h"
#include "platform/editorkit/editor.h"
#include "platform/win/fontnames.h"
#include "shell/forms/klcolor.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/help/klhhelp.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/klregistry.h"
#include "shell/widgethelpers.h"
#include "sqleditor/klreserve.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/sqlformatter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace platform::editorkit;

namespace {

constexpr int kDelayMin = 200;
constexpr int kDelayMax = 5000;
constexpr int kWrapMax = 2000;

const QString kDelayMessage = QStringLiteral("コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。");

const char* const kColorItems[]
    = { "基本色", "コメント", "検索一致文字", "数値", "予約語", "選択色", "文字列", "記号", "EOF記号", "改行記号",
          "半角スペース記号", "全角スペース記号", "TAB文字記号", "カーソル行の下線", "ルーラー", "ルーラーマーカー" };

enum ColorItem {
    ciBase,
    ciComment,
    ciHit,
    ciNumber,
    ciReserve,
    ciSelect,
    ciStr,
    ciSymbol,
    ciEof,
    ciRet,
    ciSemiSpace,
    ciSpace,
    ciTab,
    ciUnderline,
    ciRuler,
    ciRulerMarker,
};

// Where one colour item keeps its colours in the settings.
struct ColorTarget
{
    ColorValue* color = nullptr;
    ColorValue* bkColor = nullptr;
    TextStyles* style = nullptr;
    bool* show = nullptr;
};

ColorTarget TargetOf(EditorProp& prop, int item)
{
    ViewColors& c = prop.view.colors;
    const auto group = [](ColorGroup& g, bool withStyle) {
        return ColorTarget { &g.color, &g.bkColor, withStyle ? &g.style : nullptr, nullptr };
    };
    const auto mark = [](Mark& m) { return ColorTarget { &m.color, nullptr, nullptr, &m.visible }; };
    switch (item) {
    case ciBase:
        return { &prop.font.color, &prop.color, nullptr, nullptr };
    case ciComment:
        return group(c.comment, true);
    case ciHit:
        return group(c.hit, false);
    case ciNumber:
        return group(c.number, true);
    case ciReserve:
        return group(c.reserve, true);
    case ciSelect:
        return group(c.select, false);
    case ciStr:
        return group(c.str, true);
    case ciSymbol:
        return group(c.symbol, true);
    case ciEof:
        return mark(prop.marks.eofMark);
    case ciRet:
        return mark(prop.marks.retMark);
    case ciSemiSpace:
        return mark(prop.marks.semiSpaceMark);
    case ciSpace:
        return mark(prop.marks.spaceMark);
    case ciTab:
        return mark(prop.marks.tabMark);
    case ciUnderline:
        return mark(prop.marks.underline);
    case ciRuler:
        return { &prop.ruler.color, &prop.ruler.bkColor, nullptr, nullptr };
    case ciRulerMarker:
        return { &prop.ruler.markColor, nullptr, nullptr, nullptr };
    default:
        return {};
    }
}

void SetPanel(QFrame* panel, ColorValue color)
{
    const QColor qt = toQColor(color);
    panel->setEnabled(qt.isValid());
    panel->setStyleSheet(qt.isValid() ? QStringLiteral("background-color: %1; border: 1px solid gray;").arg(qt.name())
                                      : QStringLiteral("border: 1px solid gray;"));
    panel->setProperty("colorValue", color);
}

ColorValue PanelColor(const QFrame* panel)
{
    return panel->property("colorValue").toUInt();
}

ColorValue FromQColor(const QColor& color)
{
    return ColorValue(color.red()) | (ColorValue(color.green()) << 8) | (ColorValue(color.blue()) << 16);
}

} // namespace

TfrmEditorOption::TfrmEditorOption(EditorProp& holder, QWidget* parent)
    : QDialog(parent)
    , L_wEditorProp(holder)
    , m_sample(holder)
{
    setObjectName(QStringLiteral("frmEditorOption"));
    setWindowTitle(QStringLiteral("エディタオプション"));
    setupUi();
    FillControls();
}

void TfrmEditorOption::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    pagEditor = new QTabWidget(this);
    pagEditor->addTab(setupDisplayPage(), QStringLiteral("表示"));
    pagEditor->addTab(setupColorPage(), QStringLiteral("フォントスタイル"));
    pagEditor->addTab(setupEditPage(), QStringLiteral("編集動作"));
    pagEditor->addTab(setupReservePage(), QStringLiteral("予約語"));
    pagEditor->addTab(setupFormatPage(), QStringLiteral("SQL整形"));
    pagEditor->addTab(setupKeyPage(), QStringLiteral("キー操作"));
    layout->addWidget(pagEditor);
    txtSample = new TEditor(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setFixedHeight(110);
    txtSample->SetText(QStringLiteral(
        "文字列\r\n検索一致文字\r\n\t/* 表示サンプル */\r\n\tSELECT COL01, 'ABC' FROM SAMPLE01\r\n\t\tORDER "
        "BY 1; -- COL01　でソート"));
    layout->addWidget(txtSample);
    auto* buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmEditorOption::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpContext(HelpContextOf(this)); });
    resize(640, 620);
}

QWidget* TfrmEditorOption::setupDisplayPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    cmbFontName = new QComboBox(page);
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (platform::win::isFixedPitchFamily(family) && !family.startsWith(u'@'))
            families << family;
    }
    families << QStringLiteral("MS UI Gothic");
    cmbFontName->addItems(families);
    form->addRow(QStringLiteral("フォント"), cmbFontName);
    const auto spin = [page](int min, int max, int step = 1) {
        auto* box = new QSpinBox(page);
        box->setRange(min, max);
        box->setSingleStep(step);
        return box;
    };
    spnFontSize = spin(6, 50);
    form->addRow(QStringLiteral("サイズ"), spnFontSize);
    spnTabWidth = spin(2, 8, 2);
    spnTabWidth->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spnTabWidth->setKeyboardTracking(false);
    form->addRow(QStringLiteral("タブ文字幅"), spnTabWidth);
    chkLineNumber = new QCheckBox(QStringLiteral("行番号を表示する"), page);
    chkZeroBase = new QCheckBox(QStringLiteral("0番を表示する"), page);
    chkZeroLead = new QCheckBox(QStringLiteral("0埋めで表示"), page);
    chkRuler = new QCheckBox(QStringLiteral("ルーラーを表示する"), page);
    cmbRulerGauge = new QComboBox(page);
    cmbRulerGauge->addItems({ QStringLiteral("10"), QStringLiteral("8") });
    for (QCheckBox* box : { chkLineNumber, chkZeroBase, chkZeroLead, chkRuler })
        form->addRow(box);
    form->addRow(QStringLiteral(" ルーラー区切り "), cmbRulerGauge);
    auto* layoutBox = new QGroupBox(QStringLiteral("　レイアウト "), page);
    auto* layoutForm = new QFormLayout(layoutBox);
    spnCharSpace = spin(0, 20);
    spnLineSpace = spin(0, 20);
    spnLeft = spin(0, 20);
    spnTop = spin(0, 20);
    layoutForm->addRow(QStringLiteral("文字の間隔"), spnCharSpace);
    layoutForm->addRow(QStringLiteral("行の間隔"), spnLineSpace);
    layoutForm->addRow(QStringLiteral("開始位置(横)"), spnLeft);
    layoutForm->addRow(QStringLiteral("開始位置(縦)"), spnTop);
    form->addRow(layoutBox);
    connect(cmbFontName, &QComboBox::currentIndexChanged, this, &TfrmEditorOption::DoOptionChange);
    for (QSpinBox* box : { spnFontSize, spnTabWidth, spnCharSpace, spnLineSpace, spnLeft, spnTop })
        connect(box, &QSpinBox::valueChanged, this, &TfrmEditorOption::DoOptionChange);
    for (QCheckBox* box : { chkLineNumber, chkZeroBase, chkZeroLead, chkRuler })
        connect(box, &QCheckBox::toggled, this, &TfrmEditorOption::DoOptionChange);
    connect(cmbRulerGauge, &QComboBox::currentIndexChanged, this, &TfrmEditorOption::DoOptionChange);
    return page;
}

QWidget* TfrmEditorOption::setupColorPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    lstColors = new QListWidget(page);
    for (const char* item : kColorItems)
        lstColors->addItem(QString::fromUtf8(item));
    layout->addWidget(lstColors);
    auto* right = new QFormLayout;
    const auto panel = [page, this](QCheckBox*& none) {
        auto* frame = new QFrame(page);
        frame->setFixedSize(60, 20);
        frame->installEventFilter(this);
        frame->setFocusPolicy(Qt::StrongFocus);
        none = new QCheckBox(QStringLiteral("未指定"), page);
        return frame;
    };
    pnlColor = panel(chkColorNone);
    pnlBkColor = panel(chkBkColorNone);
    right->addRow(QStringLiteral("文字色"), pnlColor);
    right->addRow(QString(), chkColorNone);
    right->addRow(QStringLiteral("背景色"), pnlBkColor);
    right->addRow(QString(), chkBkColorNone);
    chkBold = new QCheckBox(QStringLiteral("太字"), page);
    chkUnderline = new QCheckBox(QStringLiteral("下線"), page);
    chkShow = new QCheckBox(QStringLiteral("表示する"), page);
    right->addRow(chkBold);
    right->addRow(chkUnderline);
    right->addRow(chkShow);
    layout->addLayout(right);
    connect(lstColors, &QListWidget::currentRowChanged, this, &TfrmEditorOption::ShowColorItem);
    for (QCheckBox* box : { chkColorNone, chkBkColorNone, chkBold, chkUnderline, chkShow })
        connect(box, &QCheckBox::toggled, this, &TfrmEditorOption::ApplyColorItem);
    return page;
}

QWidget* TfrmEditorOption::setupEditPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const auto check = [&](const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), page);
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TfrmEditorOption::DoOptionChange);
        return box;
    };
    chkFreeCaret = check("フリーカーソル ( 改行コードを超えてカーソルを移動できる )");
    chkAutoIndent = check("オートインデント");
    chkBackSpaceUnIndent = check("バックスペース アンインデント");
    chkInTab = check("タブ文字上を移動可能にする");
    chkNextLine = check("行末から次行の先頭にカーソルを移動する");
    chkTabIndent = check("タブ文字を使ってインデントする");
    chkSoftTab = check("タブ文字を空白に置き換える");
    chkSelMove = check("選択領域のマウス・ドラッグを許可");
    chkCodeAssistCallOfDot = check("ドットを入力した際にコード補完機能を呼び出す");
    chkCodeAssistDelayShow = check("ドットを入力した際にコード補完の遅延表示を行う");
    auto* delay = new QHBoxLayout;
    spnCodeAssistDelayTime = new QSpinBox(page);
    spnCodeAssistDelayTime->setObjectName(QStringLiteral("spnCodeAssistDelayTime"));
    spnCodeAssistDelayTime->setRange(0, 99999);
    spnCodeAssistDelayTime->setSingleStep(200);
    delay->addWidget(spnCodeAssistDelayTime);
    delay->addWidget(new QLabel(QStringLiteral("ミリ秒"), page));
    delay->addStretch();
    layout->addLayout(delay);
    chkShowToolPalette = check("新しい画面を開いた際はツールパレットを開いた状態にする");
    layout->addStretch();
    return page;
}

QWidget* TfrmEditorOption::setupReservePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    txtReserve = new QPlainTextEdit(page);
    txtReserve->setObjectName(QStringLiteral("txtReserve"));
    layout->addWidget(txtReserve);
    auto* reset = new QPushButton(QStringLiteral("初期値"), page);
    layout->addWidget(reset, 0, Qt::AlignRight);
    connect(reset, &QPushButton::clicked, this, &TfrmEditorOption::btnInitReservewordClick);
    return page;
}

QWidget* TfrmEditorOption::setupFormatPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* indent = new QHBoxLayout;
    indent->addWidget(new QLabel(QStringLiteral("インデント"), page));
    spnIndent = new QSpinBox(page);
    spnIndent->setRange(0, 99);
    indent->addWidget(spnIndent);
    indent->addStretch();
    layout->addLayout(indent);
    const QStringList cases { QStringLiteral("大文字"), QStringLiteral("小文字"), QStringLiteral("変更しない") };
    rdgItemReturn = AddRadioGroup(
        page, layout, QStringLiteral("項目の改行"), { QStringLiteral("1行ずつ"), QStringLiteral("なし") });
    rdgCommaPos = AddRadioGroup(
        page, layout, QStringLiteral("カンマの位置"), { QStringLiteral("行頭"), QStringLiteral("行末") });
    rdgAndPos = AddRadioGroup(
        page, layout, QStringLiteral("AND(OR)の位置"), { QStringLiteral("行頭"), QStringLiteral("行末") });
    rdgReserveTrans = AddRadioGroup(page, layout, QStringLiteral("予約語の変換"), cases);
    rdgItemTrans = AddRadioGroup(page, layout, QStringLiteral("項目の変換"), cases);
    rdgReservePos = AddRadioGroup(
        page, layout, QStringLiteral("予約語の位置"), { QStringLiteral("右揃え"), QStringLiteral("左揃え") });
    txtFormat = new TklMemo(page);
    txtFormat->setObjectName(QStringLiteral("txtFormat"));
    txtFormat->setReadOnly(true);
    layout->addWidget(txtFormat);
    for (QButtonGroup* group : { rdgItemReturn, rdgCommaPos, rdgAndPos, rdgReserveTrans, rdgItemTrans, rdgReservePos })
        connect(group, &QButtonGroup::idClicked, this, &TfrmEditorOption::DoFormatChange);
    connect(spnIndent, &QSpinBox::valueChanged, this, &TfrmEditorOption::DoFormatChange);
    return page;
}

QWidget* TfrmEditorOption::setupKeyPage()
{
    return TklShortcutList::NewPage(lstShortCut);
}

void TfrmEditorOption::FillControls()
{
    L_wEnableEvent = false;
    pagEditor->setCurrentIndex(0);
    txtSample->ApplyProp(m_sample);
    const QString sampleFormat = QStringLiteral(
        "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE S01.COL01 = "
        "S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT NULL ORDER BY COL1, COL2 "
        "DESC; END;");
    txtFormat->SetText(FormatSQL(sampleFormat));
    lstShortCut->Fill();
    spnIndent->setValue(FormatOption.Indent);
    const std::pair<QButtonGroup*, int> radios[]
        = { { rdgItemReturn, FormatOption.ItemReturn }, { rdgCommaPos, FormatOption.CommaPos },
              { rdgAndPos, FormatOption.AndPos }, { rdgReserveTrans, FormatOption.ReserveTrans },
              { rdgItemTrans, FormatOption.ItemTrans }, { rdgReservePos, FormatOption.ReservePos } };
    for (const auto& [group, value] : radios) {
        if (QAbstractButton* button = group->button(value))
            button->setChecked(true);
    }
    const int fontIndex = cmbFontName->findText(platform::win::shownFontFamily(m_sample.font.name));
    cmbFontName->setCurrentIndex(fontIndex >= 0 ? fontIndex : 0);
    spnFontSize->setValue(m_sample.font.size);
    spnTabWidth->setValue(m_sample.caret.tabSpaceCount);
    chkLineNumber->setChecked(m_sample.leftbar.visible);
    chkZeroBase->setChecked(m_sample.leftbar.zeroBase);
    chkZeroLead->setChecked(m_sample.leftbar.zeroLead);
    chkRuler->setChecked(m_sample.ruler.visible);
    cmbRulerGauge->setCurrentIndex(m_sample.ruler.gaugeRange == 8 ? 1 : 0);
    spnCharSpace->setValue(m_sample.margin.character);
    spnLineSpace->setValue(m_sample.margin.line);
    spnLeft->setValue(m_sample.margin.left);
    spnTop->setValue(m_sample.margin.top);
    const CaretOptions& caret = m_sample.caret;
    chkFreeCaret->setChecked(caret.freeCaret);
    chkAutoIndent->setChecked(caret.autoIndent);
    chkBackSpaceUnIndent->setChecked(caret.backSpaceUnIndent);
    chkInTab->setChecked(caret.inTab);
    chkNextLine->setChecked(caret.nextLine);
    chkTabIndent->setChecked(caret.tabIndent);
    chkSoftTab->setChecked(caret.softTab);
    chkSelMove->setChecked(caret.selMove);
    chkCodeAssistCallOfDot->setChecked(EditorOption.CodeAssistCallOfDot);
    chkCodeAssistDelayShow->setChecked(EditorOption.CodeAssistDelayShow);
    spnCodeAssistDelayTime->setValue(EditorOption.CodeAssistDelayTime);
    chkShowToolPalette->setChecked(EditorOption.ShowToolPalette);
    txtReserve->setPlainText(m_sample.reserveWordList.join(u'\n'));
    lstColors->setCurrentRow(0);
    L_wEnableEvent = true;
    DoOptionChange();
    ShowColorItem();
}

void TfrmEditorOption::DoOptionChange()
{
    if (!L_wEnableEvent)
        return;
    m_sample.font.name = platform::win::chosenFontName(L_wEditorProp.font.name, cmbFontName->currentText());
    m_sample.font.size = spnFontSize->value();
    m_sample.caret.tabSpaceCount = spnTabWidth->value();
    m_sample.leftbar.visible = chkLineNumber->isChecked();
    m_sample.leftbar.zeroBase = chkZeroBase->isChecked();
    m_sample.leftbar.zeroLead = chkZeroLead->isChecked();
    m_sample.ruler.visible = chkRuler->isChecked();
    m_sample.ruler.gaugeRange = cmbRulerGauge->currentIndex() == 1 ? 8 : 10;
    m_sample.margin.character = spnCharSpace->value();
    m_sample.margin.line = spnLineSpace->value();
    m_sample.margin.left = spnLeft->value();
    m_sample.margin.top = spnTop->value();
    CaretOptions& caret = m_sample.caret;
    caret.freeCaret = chkFreeCaret->isChecked();
    caret.autoIndent = chkAutoIndent->isChecked();
    caret.backSpaceUnIndent = chkBackSpaceUnIndent->isChecked();
    caret.inTab = chkInTab->isChecked();
    caret.nextLine = chkNextLine->isChecked();
    caret.tabIndent = chkTabIndent->isChecked();
    caret.softTab = chkSoftTab->isChecked();
    caret.selMove = chkSelMove->isChecked();
    m_sample.wrapOption.wrapByte = std::min(m_sample.wrapOption.wrapByte, kWrapMax);
    txtSample->ApplyProp(m_sample);
    txtSample->DefaultCaretFreeCaret = caret.freeCaret;
    ShowSampleHit();
}

void TfrmEditorOption::ShowSampleHit()
{
    txtSample->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, long(txtSample->PositionOf(0, 3)));
    txtSample->SetHitText(QStringLiteral("検索一致文字"));
}

void TfrmEditorOption::ShowColorItem()
{
    const int item = lstColors->currentRow();
    const ColorTarget target = TargetOf(m_sample, item);
    if (!target.color)
        return;
    const bool events = L_wEnableEvent;
    L_wEnableEvent = false;
    SetPanel(pnlColor, *target.color);
    chkColorNone->setChecked(*target.color == noColor);
    pnlBkColor->setVisible(target.bkColor);
    chkBkColorNone->setVisible(target.bkColor);
    if (target.bkColor) {
        SetPanel(pnlBkColor, *target.bkColor);
        chkBkColorNone->setChecked(*target.bkColor == noColor);
    }
    chkBold->setVisible(target.style);
    chkUnderline->setVisible(target.style);
    if (target.style) {
        chkBold->setChecked(target.style->testFlag(TextStyle::Bold));
        chkUnderline->setChecked(target.style->testFlag(TextStyle::Underline));
    }
    chkShow->setVisible(target.show);
    chkColorNone->setVisible(!target.show);
    if (target.show)
        chkShow->setChecked(*target.show);
    L_wEnableEvent = events;
    ShowSampleHit();
}

void TfrmEditorOption::ApplyColorItem()
{
    if (!L_wEnableEvent)
        return;
    const int item = lstColors->currentRow();
    const ColorTarget target = TargetOf(m_sample, item);
    if (!target.color)
        return;
    *target.color = chkColorNone->isChecked() && !target.show ? noColor : PanelColor(pnlColor);
    if (target.bkColor)
        *target.bkColor = chkBkColorNone->isChecked() ? noColor : PanelColor(pnlBkColor);
    if (item == ciHit) {
        if (*target.color == noColor)
            *target.color = 0x000000;
        if (*target.bkColor == noColor)
            *target.bkColor = 0x00FFFF;
    }
    if (target.style) {
        TextStyles style;
        if (chkBold->isChecked())
            style |= TextStyle::Bold;
        if (chkUnderline->isChecked())
            style |= TextStyle::Underline;
        *target.style = style;
    }
    if (target.show)
        *target.show = chkShow->isChecked();
    if (item == ciComment && !m_sample.view.brackets.isEmpty()) {
        m_sample.view.brackets.front().color = m_sample.view.colors.comment.color;
        m_sample.view.brackets.front().bkColor = m_sample.view.colors.comment.bkColor;
    }
    if (item == ciRuler) {
        m_sample.leftbar.color = m_sample.ruler.color;
        m_sample.leftbar.bkColor = m_sample.ruler.bkColor;
    }
    const bool events = L_wEnableEvent;
    L_wEnableEvent = false;
    SetPanel(pnlColor, *target.color);
    if (target.bkColor)
        SetPanel(pnlBkColor, *target.bkColor);
    L_wEnableEvent = events;
    txtSample->ApplyProp(m_sample);
    ShowSampleHit();
}

void TfrmEditorOption::SetItemColor(bool background, ColorValue color)
{
    QFrame* panel = background ? pnlBkColor : pnlColor;
    QCheckBox* none = background ? chkBkColorNone : chkColorNone;
    const bool events = L_wEnableEvent;
    L_wEnableEvent = false;
    SetPanel(panel, color);
    none->setChecked(false);
    L_wEnableEvent = events;
    ApplyColorItem();
}

void TfrmEditorOption::DoFormatChange()
{
    const bool oneByOne = rdgItemReturn->checkedId() == 0;
    for (QButtonGroup* group : { rdgCommaPos, rdgAndPos }) {
        for (QAbstractButton* button : group->buttons())
            button->setEnabled(oneByOne);
    }
    const TSQLFormatOption option { spnIndent->value(), std::max(rdgItemReturn->checkedId(), 0),
        std::max(rdgReservePos->checkedId(), 0), std::max(rdgCommaPos->checkedId(), 0),
        std::max(rdgAndPos->checkedId(), 0), std::max(rdgReserveTrans->checkedId(), 0),
        std::max(rdgItemTrans->checkedId(), 0) };
    txtFormat->setReadOnly(false);
    txtFormat->SetText(FormatSQL(txtFormat->Text(), option));
    txtFormat->setReadOnly(true);
}

void TfrmEditorOption::btnInitReservewordClick()
{
    if (ShowMessageBox(QStringLiteral("予約語を初期値に戻しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QStringList words;
    LoadReservedWords(words);
    words.sort();
    txtReserve->setPlainText(words.join(u'\n'));
}

bool TfrmEditorOption::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == pnlColor || watched == pnlBkColor)
        && (event->type() == QEvent::MouseButtonRelease
            || (event->type() == QEvent::KeyPress
                && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                    || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)))) {
        const bool background = watched == pnlBkColor;
        QColor chosen = toQColor(PanelColor(background ? pnlBkColor : pnlColor));
        if (PickColor(this, chosen))
            SetItemColor(background, FromQColor(chosen));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QStringList TfrmEditorOption::ReservedWordsOfText(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
    // every pair of consecutive line breaks becomes one, in a single pass: of n empty lines n div 2 stay
    QString joined = lines.join(u'\n');
    joined.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    QStringList words = joined.split(u'\n');
    if (!words.isEmpty() && words.back().isEmpty())
        words.removeLast();
    return words;
}

void TfrmEditorOption::btnOkClick()
{
    const int delay = spnCodeAssistDelayTime->value();
    if (delay < kDelayMin || delay > kDelayMax) {
        pagEditor->setCurrentIndex(2);
        ShowMessageBox(kDelayMessage, MB_ICONWARNING);
        spnCodeAssistDelayTime->setFocus();
        return;
    }
    for (const QString& line : txtReserve->toPlainText().split(u'\n')) {
        if (line.trimmed().contains(u' ')) {
            pagEditor->setCurrentIndex(3);
            ShowMessageBox(QStringLiteral("予約語に空白が含まれているため登録できません。(") + line.trimmed() + u')',
                MB_ICONWARNING);
            txtReserve->setFocus();
            return;
        }
    }
    WriteBack();
    accept();
}

void TfrmEditorOption::WriteBack()
{
    EditorOption.CodeAssistCallOfDot = chkCodeAssistCallOfDot->isChecked();
    EditorOption.CodeAssistDelayShow = chkCodeAssistDelayShow->isChecked();
    EditorOption.CodeAssistDelayTime = spnCodeAssistDelayTime->value();
    EditorOption.ShowToolPalette = chkShowToolPalette->isChecked();
    const QStringList words = ReservedWordsOfText(txtReserve->toPlainText());
    m_sample.reserveWordList = words;
    ReserveWords = words;
    m_sample.scrollBars = ScrollBars::Both;
    L_wEditorProp = m_sample;
    FormatOption.Indent = spnIndent->value();
    FormatOption.ItemReturn = std::max(rdgItemReturn->checkedId(), 0);
    FormatOption.CommaPos = std::max(rdgCommaPos->checkedId(), 0);
    FormatOption.AndPos = std::max(rdgAndPos->checkedId(), 0);
    FormatOption.ReserveTrans = std::max(rdgReserveTrans->checkedId(), 0);
    FormatOption.ItemTrans = std::max(rdgItemTrans->checkedId(), 0);
    FormatOption.ReservePos = std::max(rdgReservePos->checkedId(), 0);
    lstShortCut->Store();
}

bool TfrmEditorOption::ShowWindow(EditorProp& io_wEditorProp)
{
    TfrmEditorOption dialog(io_wEditorProp);
    return ExecModal(dialog) == QDialog::Accepted;
}
