/*
 * Builds the SQL editor pane: the editor under its tool bar and, beside it, a palette with the
 * object tree, the reverse lookup and the conversion between SQL and program source. setupUi only
 * creates and connects the widgets; ShowData has to follow once the frame stands in a form, since
 * it takes the connection from there and loads the settings and rules. The palette pages work on
 * the same txtSQL. Palette drops and Ctrl+wheel are caught in eventFilter before the editor sees
 * them. The user's conversion rules are held in L_wRuleInf, and adding, changing or deleting one
 * saves them at once.
 */
#include "sqleditor/memo/rmemo.h"
#include "shell/forms/sqlwaitcursor.h"

#include "connections/fobject.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/klsub.h"
#include "shell/mainwindow/editcommands.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/klmemoapply.h"
#include "sqleditor/palette/objecttreepalette.h"
#include "sqleditor/palette/refsearchpalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QStringEncoder>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <stdexcept>

namespace {

// The default applies when the remembered width is unusable; the initial width is the one
// InitPalette starts from.
constexpr int kPaletteDefaultWidth = 300;
constexpr int kPaletteInitWidth = 320;
constexpr int kPaletteMinWidth = 100;
constexpr int kOpenerWidth = 26;
constexpr int kSplitterWidth = 5;
// These limits hold for both the spin box and the Ctrl+wheel step, which clamps to them itself.
constexpr int kFontMin = 6;
constexpr int kFontMax = 50;
const QString kEditorKey = QStringLiteral("\\Software\\Zentravik\\KL13\\EDITOR");

namespace text {
const QString NotEncodable
    = QStringLiteral("選択されている文字コードで表せない文字が含まれているため、保存できませんでした。");
const QString RuleMax = QStringLiteral("ルールの追加は最大30件です。");
const QString RuleNameCaption = QStringLiteral("ルール名の入力");
const QString RuleNamePrompt = QStringLiteral("ルール名を入力して下さい。");
const QString RuleNameBlank = QStringLiteral("ルール名の空白は指定できません。");
const QString RuleAdded = QStringLiteral("ルールを追加しました。");
const QString RuleDeleted = QStringLiteral("ルールを削除しました。");
const QString RuleUpdated = QStringLiteral("ルールを更新しました。");
const QString Converted = QStringLiteral("エディタの文字列をソース化してクリップボードへ転送しました。");
} // namespace text

// Kinds whose windows name the file after their schema and name, and those after their name alone.
bool NamesWithSchema(int kind)
{
    // Kind 62 is left out, because DefaultFileName reads it from controls with other names.
    return (kind >= 45 && kind <= 61) || (kind >= 63 && kind <= 66);
}

bool NamesAlone(int kind)
{
    return kind == 3 || kind == 67 || kind == 68 || kind == 69 || kind == 70 || kind == 72 || kind == 127;
}

// The text in the encoding, or an error when a character cannot be written in it.
QByteArray Encode(const QString& text, const QByteArray& encoding)
{
    QStringEncoder encoder(encoding.constData());
    // An encoding name that Qt does not know falls back to UTF-8. The decoder below is then
    // invalid too, so the comparison is skipped and only the encoder's own error flag counts.
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    const QByteArray bytes = encoder.encode(text);
    // The bytes are decoded again and compared with the text, which also catches a character that
    // was replaced without an error being reported. Otherwise the file would lose it silently.
    QStringDecoder decoder(encoding.constData());
    if (encoder.hasError() || (decoder.isValid() && QString(decoder.decode(bytes)) != text))
        throw std::runtime_error(text::NotEncodable.toStdString());
    return bytes;
}

} // namespace

// Reads a control by its object name, so the frame can ask a form without knowing its class. No
// owner, no such control, or one that is neither a combo box nor a line edit gives an empty text.
QString PublishedText(const QWidget* owner, const char* name)
{
    if (!owner)
        return {};
    const QWidget* control = owner->findChild<QWidget*>(QString::fromLatin1(name));
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return {};
}

TfraMemo::TfraMemo(QWidget* AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fraMemo"));
    setupUi();
}

void TfraMemo::setupUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splPalette = new QSplitter(Qt::Horizontal, this);
    splPalette->setObjectName(QStringLiteral("splPalette"));
    splPalette->setChildrenCollapsible(true);
    layout->addWidget(splPalette);

    auto* editorPane = new QWidget(splPalette);
    auto* editorLayout = new QVBoxLayout(editorPane);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    tlbHeader = new QToolBar(editorPane);
    tlbHeader->setObjectName(QStringLiteral("tlbHeader"));
    tlbHeader->setIconSize(QSize(16, 16));
    editorLayout->addWidget(tlbHeader);
    txtSQL = new TklMemo(editorPane);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->SetOwner(this);
    // Both objects are watched: drag events arrive at the viewport of a scroll area, and the wheel
    // is taken from either one.
    txtSQL->installEventFilter(this);
    txtSQL->viewport()->installEventFilter(this);
    editorLayout->addWidget(txtSQL);

    actSaveAs = new QAction(QStringLiteral("名前を付けて保存"), this);
    actSaveAs->setObjectName(QStringLiteral("actSaveAs"));
    connect(actSaveAs, &QAction::triggered, this, &TfraMemo::actSaveAsExecute);
    actEditorOption = new QAction(QStringLiteral("エディタオプション"), this);
    actEditorOption->setObjectName(QStringLiteral("actEditorOption"));
    connect(actEditorOption, &QAction::triggered, this, [this] {
        if (TklEditCommands* commands = EditCommands())
            commands->actToolEditorOptionExecute(this);
    });
    tlbHeader->addAction(actSaveAs);
    if (TklEditCommands* commands = EditCommands()) {
        const QList<QList<QAction*>> groups {
            { commands->actEditUndo, commands->actEditRedo },
            { commands->actEditFind, commands->actEditFindNext, commands->actEditFindPrev, commands->actEditReplace,
                commands->actEditFindClear, commands->actEditJump },
            { commands->actEditUpperCase, commands->actEditLowerCase, commands->actEditHanToZen,
                commands->actEditZenToHan },
            { commands->actEditIndentF, commands->actEditIndentR, commands->actEditComment, commands->actEditFormat },
            { commands->actEditMacroRec, commands->actEditMacroExec, commands->actEditMacroSave,
                commands->actEditMacroLoad },
            { commands->actEditJumpDefine },
        };
        for (const QList<QAction*>& group : groups) {
            tlbHeader->addSeparator();
            tlbHeader->addActions(group);
        }
    }
    // the tables-and-columns and template commands of the main window
    if (TMainWindowAccess* main = MainWindow())
        for (const char* name : { "actViewField", "actViewTemplate" })
            if (QAction* action = main->Widget()->findChild<QAction*>(QLatin1String(name)))
                tlbHeader->addAction(action);
    tlbHeader->addSeparator();
    tlbHeader->addAction(actEditorOption);
    connect(txtSQL, &QsciScintilla::textChanged, this, &TfraMemo::UpdateSaveAs);
    // Called once by hand, since textChanged has not fired yet and the action would start out
    // enabled.
    UpdateSaveAs();

    pnlToolPalette = new QWidget(splPalette);
    pnlToolPalette->setObjectName(QStringLiteral("pnlToolPalette"));
    pnlToolPalette->setMinimumWidth(1);
    auto* paletteLayout = new QVBoxLayout(pnlToolPalette);
    paletteLayout->setContentsMargins(2, 2, 2, 2);
    ctgToolPalette = new QToolBox(pnlToolPalette);
    ctgToolPalette->setObjectName(QStringLiteral("ctgToolPalette"));
    cpnlObjTree = new TObjectTreePalette(*txtSQL, ctgToolPalette);
    cpnlObjTree->setObjectName(QStringLiteral("cpnlObjTree"));
    ctgToolPalette->addItem(cpnlObjTree, QStringLiteral("オブジェクトツリー"));
    cpnlRefSearch = new TRefSearchPalette(*txtSQL, ctgToolPalette);
    cpnlRefSearch->setObjectName(QStringLiteral("cpnlRefSearch"));
    ctgToolPalette->addItem(cpnlRefSearch, QStringLiteral("逆引き検索"));
    cpnlConvert = setupConvertCategory();
    ctgToolPalette->addItem(cpnlConvert, QStringLiteral("SQLのプログラムソース化"));
    // The signal activated comes only from a choice by the user. Setting the index in code does
    // not run these handlers, so code that needs their effect has to call them itself.
    connect(cpnlObjTree->cmbTree, &QComboBox::activated, this, &TfraMemo::cmbTreeChange);
    connect(cpnlRefSearch->cmbList, &QComboBox::activated, this, &TfraMemo::cmbListChange);
    paletteLayout->addWidget(ctgToolPalette);
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("フォントサイズ"), pnlToolPalette));
    spnFontSize = new QSpinBox(pnlToolPalette);
    spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
    spnFontSize->setRange(kFontMin, kFontMax);
    // Set before valueChanged is connected, so this starting value does not reach the editor.
    spnFontSize->setValue(10);
    footer->addWidget(spnFontSize);
    btnClosePalette = new QPushButton(QStringLiteral("パレットを閉じる"), pnlToolPalette);
    footer->addWidget(btnClosePalette);
    paletteLayout->addLayout(footer);
    connect(btnClosePalette, &QPushButton::clicked, this, &TfraMemo::actHidePaletteExecute);
    connect(spnFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        platform::editorkit::EditorProp prop = txtSQL->Prop();
        // The signal also comes when code sets the value, as InitPalette does with the editor's
        // own size. The test stops the settings from being applied again for nothing.
        if (prop.font.size == size)
            return;
        prop.font.size = size;
        txtSQL->ApplyProp(prop);
    });

    splPalette->setHandleWidth(kSplitterWidth);
    splPalette->setStretchFactor(0, 1);
    splPalette->setStretchFactor(1, 0);

    pnlPaletteOpen = new QPushButton(QStringLiteral("<<"), this);
    pnlPaletteOpen->setObjectName(QStringLiteral("pnlPaletteOpen"));
    pnlPaletteOpen->setFixedWidth(kOpenerWidth);
    pnlPaletteOpen->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(pnlPaletteOpen);
    connect(pnlPaletteOpen, &QPushButton::clicked, this, &TfraMemo::actShowPaletteExecute);
    actHidePaletteExecute();
    // Hiding has just stored a width read before the first layout. The 0 replaces it and, being
    // under the minimum, makes actShowPaletteExecute choose the default.
    L_wPaletteWidth = 0;
}

QWidget* TfraMemo::setupConvertCategory()
{
    // Created without a parent; the tool box takes the page over in addItem.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cpnlConvert"));
    auto* layout = new QVBoxLayout(page);
    auto* ruleRow = new QFormLayout;
    cmbRule = new QComboBox(page);
    cmbRule->setObjectName(QStringLiteral("cmbRule"));
    ruleRow->addRow(QStringLiteral("ルール"), cmbRule);
    layout->addLayout(ruleRow);

    auto* rule = new QGroupBox(QStringLiteral("ルール指定"), page);
    auto* form = new QFormLayout(rule);
    txtRowSt = new QLineEdit(rule);
    txtRowEd = new QLineEdit(rule);
    txtStrChar = new QLineEdit(rule);
    form->addRow(QStringLiteral("行頭テキスト"), txtRowSt);
    form->addRow(QStringLiteral("行末テキスト"), txtRowEd);
    form->addRow(QStringLiteral("文字列記号"), txtStrChar);
    auto* escapes = new QGroupBox(QStringLiteral("文字列のエスケープ"), rule);
    auto* grid = new QGridLayout(escapes);
    grid->addWidget(new QLabel(QStringLiteral("変換前"), escapes), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("変換後"), escapes), 0, 2);
    // Index i joins a text with its replacement. ShowRule and ShownRule use the same order for the
    // numbered fields of a rule.
    for (int i = 0; i < 3; ++i) {
        txtBefore[i] = new QLineEdit(escapes);
        txtAfter[i] = new QLineEdit(escapes);
        grid->addWidget(txtBefore[i], i + 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("→"), escapes), i + 1, 1);
        grid->addWidget(txtAfter[i], i + 1, 2);
    }
    form->addRow(escapes);
    chkHdSpaceOn = new QCheckBox(QStringLiteral("ソース出力時に先頭空白を付加する"), rule);
    form->addRow(chkHdSpaceOn);
    auto* tools = new QHBoxLayout;
    btnRuleAdd = new QPushButton(QStringLiteral("ルールの追加"), rule);
    btnRuleDelete = new QPushButton(QStringLiteral("ルールの削除"), rule);
    btnRuleUpdate = new QPushButton(QStringLiteral("ルールの更新"), rule);
    tools->addWidget(btnRuleAdd);
    tools->addWidget(btnRuleDelete);
    tools->addWidget(btnRuleUpdate);
    form->addRow(tools);
    layout->addWidget(rule);
    auto* run = new QHBoxLayout;
    btnToSource = new QPushButton(QStringLiteral("ソースの出力"), page);
    btnToSQL = new QPushButton(QStringLiteral("SQLに戻す"), page);
    run->addWidget(btnToSource);
    run->addWidget(btnToSQL);
    layout->addLayout(run);
    layout->addStretch();

    connect(cmbRule, &QComboBox::activated, this, &TfraMemo::cmbRuleChange);
    connect(btnRuleAdd, &QPushButton::clicked, this, &TfraMemo::btnRuleAddClick);
    connect(btnRuleDelete, &QPushButton::clicked, this, &TfraMemo::btnRuleDeleteClick);
    connect(btnRuleUpdate, &QPushButton::clicked, this, &TfraMemo::btnRuleUpdateClick);
    connect(btnToSource, &QPushButton::clicked, this, &TfraMemo::ConvertToSourceClick);
    connect(btnToSQL, &QPushButton::clicked, this, &TfraMemo::ConvertToSQLClick);
    return page;
}

// ---- binding and settings

void TfraMemo::ShowData()
{
    // The owner form is stored first, because InitPalette hands it on to the palettes. The tree is
    // built last, when the connection and the schema choice are in place. A frame that is not in a
    // form yet is left untouched.
    TklForm* owner = HoldingForm(this);
    if (!owner)
        return;
    const TSqlWaitCursor cursor;
    L_wOwnerForm = owner->OwnerForm();
    InitPalette();
    cpnlObjTree->BuildObjectTree();
}

// Follows a change of the connection. Unlike ShowData it leaves the rules, the editor settings and
// the palette's width alone, and it empties the search list, whose entries came from the
// connection before.
void TfraMemo::DBChanged()
{
    TklForm* owner = HoldingForm(this);
    if (!owner)
        return;
    L_wOwnerForm = owner->OwnerForm();
    SetPaletteConnection();
    cpnlObjTree->BuildObjectTree();
    cpnlRefSearch->lstObject->clear();
}

void TfraMemo::SetPaletteConnection()
{
    // The cast gives null when the owner form is of another class, and both palettes are then told
    // that there is no connection.
    auto* connection = qobject_cast<TfrmObject*>(L_wOwnerForm.data());
    cpnlObjTree->SetConnection(connection);
    cpnlRefSearch->SetConnection(connection);
}

void TfraMemo::WriteSchemaDisp() const
{
    TklRegistry registry;
    if (registry.openKey(kEditorKey, true)) {
        registry.writeInteger(QStringLiteral("SchemaDisp"), L_nSchemaDisp);
        registry.closeKey();
    }
}

void TfraMemo::cmbTreeChange(int index)
{
    // If the user choice is cancelled, the box goes back to L_nSchemaDisp, the last accepted
    // entry. That is why the field is set only further down. Putting the index back does not call
    // this handler again.
    if (index == TPaletteCategory::ucChosenUsers && !cpnlObjTree->ChooseUsers()) {
        cpnlObjTree->cmbTree->setCurrentIndex(L_nSchemaDisp);
        return;
    }
    cpnlObjTree->BuildObjectTree();
    L_nSchemaDisp = index;
    WriteSchemaDisp();
    cpnlObjTree->trvObject->setFocus();
}

void TfraMemo::cmbListChange(int index)
{
    if (index == TPaletteCategory::ucChosenUsers && !cpnlRefSearch->ChooseUsers())
        return;
    cpnlObjTree->BuildObjectTree();
    WriteSchemaDisp();
}

void TfraMemo::SetupEditor()
{
    ApplyMemoOptions(*txtSQL);
    txtSQL->update();
}

// Brings the palette to its stored state; the order matters. The width is set first because
// actShowPaletteExecute reads it at the end, the rule box must be filled before an index is
// chosen, and the editor needs its settings before the font size is read from it.
void TfraMemo::InitPalette()
{
    L_wPaletteWidth = kPaletteInitWidth;
    SetPaletteConnection();
    ctgToolPalette->setCurrentWidget(cpnlObjTree);
    L_wRuleInf.iItemIndex = LoadRuleIndex();
    LoadUserRules(L_wRuleInf);
    RebuildRuleBox();
    // A stored index beyond the list, such as 7 with five rules left, selects nothing.
    // cmbRuleChange then has to be called by hand to fill the fields and set the buttons.
    cmbRule->setCurrentIndex(L_wRuleInf.iItemIndex < cmbRule->count() ? L_wRuleInf.iItemIndex : -1);
    cmbRuleChange();
    cpnlRefSearch->Reset();
    SetupEditor();
    spnFontSize->setValue(txtSQL->Prop().font.size);
    TklRegistry registry;
    if (registry.openKey(kEditorKey, true)) {
        // The 1 is handed over as the default for a missing value.
        L_nSchemaDisp = registry.GetInteger(QStringLiteral("SchemaDisp"), 1);
        registry.closeKey();
    }
    cpnlObjTree->cmbTree->setCurrentIndex(L_nSchemaDisp);
    if (EditorOption.ShowToolPalette)
        actShowPaletteExecute();
    else
        actHidePaletteExecute();
}

// Completion requests reach the frame as an event of type WM_CODEASSIST, whose two parameters go
// on to RunCodeAssist. The static cast relies on this type being used for TklWindowMessage alone.
// Without a TfrmObject as the owner form the request is used up and no completion runs.
bool TfraMemo::event(QEvent* event)
{
    if (event->type() != WM_CODEASSIST)
        return QWidget::event(event);
    const auto* message = static_cast<TklWindowMessage*>(event);
    TklForm* owner = HoldingForm(this);
    auto* connection = owner ? qobject_cast<TfrmObject*>(owner->OwnerForm()) : nullptr;
    if (!connection)
        return true;
    RunCommand([&] {
        RunCodeAssist(txtSQL, owner, *connection->qryCodeAssist, connection->dbsMain.params().userName(),
            connection->DBVer, connection->DBAMODE, int(message->wParam), int(message->lParam));
    });
    return true;
}

// Handles drags that carry the palette's own format and returns true when the editor must not see
// the event. Other formats return false and stay with the editor's own drag handling. From enter
// to leave or drop the free caret is on, so the caret can follow the mouse past the end of a line;
// m_dragFreeCaret keeps the user's setting meanwhile.
bool TfraMemo::DragOverEditor(QEvent* event)
{
    const QString format = QString::fromLatin1(kPaletteMimeType);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent is derived from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasFormat(format))
            return false;
        drag->acceptProposedAction();
        // Only the enter event saves the setting. Doing so on each move would overwrite it with
        // the true set here.
        if (event->type() == QEvent::DragEnter) {
            m_dragFreeCaret = txtSQL->FreeCaret();
            txtSQL->SetFreeCaret(true);
        }
        txtSQL->setFocus();
        int row = 0, col = 0;
        txtSQL->PointToRowCol(drag->position().toPoint(), row, col);
        // A point below the text is brought back to the last line: with 10 lines, row 15 becomes
        // row 9.
        txtSQL->SetRowCol(std::min(row, txtSQL->lines() - 1), col);
        return true;
    }
    case QEvent::DragLeave:
        txtSQL->SetFreeCaret(m_dragFreeCaret);
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(format))
            return false;
        // Put back before the insertion, so the user's setting returns even if DropIntoEditor
        // throws.
        txtSQL->SetFreeCaret(m_dragFreeCaret);
        drop->acceptProposedAction();
        int row = 0, col = 0;
        txtSQL->PointToRowCol(drop->position().toPoint(), row, col);
        try {
            DropIntoEditor(*txtSQL, row, col, QString::fromUtf8(drop->mimeData()->data(format)));
        } catch (const std::exception&) {
            // a failed drop leaves the editor as it is
        }
        // After a drag out of the tree only the current node stays selected, whatever was dragged
        // along with it.
        if (drop->source() == cpnlObjTree->trvObject) {
            QTreeWidgetItem* focused = cpnlObjTree->trvObject->currentItem();
            cpnlObjTree->trvObject->clearSelection();
            if (focused)
                focused->setSelected(true);
        }
        return true;
    }
    default:
        return false;
    }
}

bool TfraMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSQL->viewport() && DragOverEditor(event))
        return true;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Each wheel event is one step, however far the wheel turned. The spin box then
            // changes the font through its valueChanged handler, and returning true keeps the
            // editor from acting on the wheel as well.
            const int step = wheel->angleDelta().y() > 0 ? 1 : -1;
            spnFontSize->setValue(std::clamp(spnFontSize->value() + step, kFontMin, kFontMax));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- palette

bool TfraMemo::PaletteShown() const
{
    // The second pane is the palette. A missing pane reads as 0 and so counts as hidden.
    return splPalette->sizes().value(1) > 0;
}

int TfraMemo::PaletteWidth() const
{
    return splPalette->sizes().value(1);
}

void TfraMemo::actShowPaletteExecute()
{
    // A remembered width counts only from 100 up to the width of the frame; 80, or the 0 left by
    // setupUi, gives 300 instead.
    const int width = L_wPaletteWidth >= kPaletteMinWidth && L_wPaletteWidth <= this->width() ? L_wPaletteWidth
                                                                                              : kPaletteDefaultWidth;
    pnlPaletteOpen->hide();
    splPalette->setHandleWidth(kSplitterWidth);
    pnlToolPalette->show();
    // The two sizes share the splitter's width less the handle, so the handle width must be
    // restored first. A splitter of 1005 with a palette of 320 gives 1000 in total and 680 for the
    // editor. In a frame that is too narrow, the total is raised so that the editor still gets 1.
    const int total = std::max(splPalette->width() - splPalette->handleWidth(), width + 1);
    splPalette->setSizes({ total - width, width });
}

void TfraMemo::actHidePaletteExecute()
{
    // Read before the sizes are changed, so the next opening finds the same width. Hiding a
    // palette that is already closed stores 0, which leads to the default width.
    L_wPaletteWidth = PaletteWidth();
    splPalette->setSizes({ splPalette->width(), 0 });
    pnlToolPalette->hide();
    splPalette->setHandleWidth(0);
    pnlPaletteOpen->show();
}

// ---- save as

QString TfraMemo::DefaultFileName() const
{
    // Suggests a file name from the controls of the holding form: schema A and name EMP give
    // A.EMP.sql, the name alone gives EMP.sql. Without a form, for a kind not covered here, or
    // with an empty name, it is Script.sql.
    const TklForm* owner = HoldingForm(this);
    const int kind = owner ? owner->ObjType() : 0;
    QString schema;
    QString name;
    if (kind == 62) {
        schema = PublishedText(owner, "cmbTableOwner");
        name = PublishedText(owner, "cmbTableName");
    } else if (NamesWithSchema(kind)) {
        schema = PublishedText(owner, "cmbSchema");
        name = PublishedText(owner, "txtName");
    } else if (NamesAlone(kind)) {
        name = PublishedText(owner, "txtName");
    }
    if (name.isEmpty())
        return QStringLiteral("Script.sql");
    return schema.isEmpty() ? name + QStringLiteral(".sql") : schema + u'.' + name + QStringLiteral(".sql");
}

void TfraMemo::UpdateSaveAs()
{
    actSaveAs->setEnabled(txtSQL->length() > 0);
}

void TfraMemo::actSaveAsExecute()
{
    TFileDialogOptions options;
    options.title = filedialogtexts::SaveTitle;
    options.fileName = DefaultFileName();
    options.filter = filedialogtexts::SqlTextFilter;
    options.overwritePrompt = true;
    const QString file
        = SaveFileName(options, { QStringLiteral(".sql"), QStringLiteral(".txt"), QStringLiteral(".sql") });
    if (file.isEmpty())
        return;
    try {
        QString content;
        // Each line gets CR LF, the last one included.
        for (const QString& line : txtSQL->Lines())
            content += line + QStringLiteral("\r\n");
        // Encoding comes before the file is opened, so text that cannot be written in the chosen
        // encoding leaves the disk untouched.
        const QByteArray bytes = Encode(content, ScriptEncoding());
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // write keeps the old file whole. The byte count is compared to catch a short write.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error(QStringLiteral("%1: %2").arg(file, out.errorString()).toStdString());
    } catch (const std::exception& error) {
        ShowException(error);
        return;
    }
    // Reached only after a successful commit. After an error the text still counts as modified and
    // textSaved is not sent.
    txtSQL->setModified(false);
    emit textSaved();
    ShowMessageBox(filedialogtexts::Saved, MB_ICONINFORMATION);
}

// Adds up a width in bytes, where a tab counts as the full TabSpaceCount whatever column it stands
// in. With a count of 4 and one byte per letter, "a", tab, "b" gives 6.
int TfraMemo::StrByteLength(const QString& text) const
{
    int width = 0;
    for (const QChar c : text) {
        if (c == u'\t')
            width += txtSQL->TabSpaceCount();
        else
            width += TextByteLength(QString(c));
    }
    return width;
}

// ---- conversion rules

void TfraMemo::RebuildRuleBox()
{
    // Built-in rules come first, so indexes below BuiltInRuleCount belong to them. The user's
    // rules follow, with blank slots skipped; an index is therefore no slot number, and the other
    // methods find a user rule by its name.
    cmbRule->clear();
    for (int rule = 0; rule < BuiltInRuleCount; ++rule)
        cmbRule->addItem(BuiltInRule(TRuleType(rule)).sRuleNm);
    for (const TRuleDetails& rule : L_wRuleInf.wRuleDtl) {
        if (!rule.sRuleNm.trimmed().isEmpty())
            cmbRule->addItem(rule.sRuleNm);
    }
}

void TfraMemo::ShowRule(const TRuleDetails& rule)
{
    txtRowSt->setText(rule.sRowSt);
    txtRowEd->setText(rule.sRowEd);
    txtStrChar->setText(rule.sStrChar);
    const QString before[3] = { rule.sBefore1, rule.sBefore2, rule.sBefore3 };
    const QString after[3] = { rule.sAfter1, rule.sAfter2, rule.sAfter3 };
    for (int i = 0; i < 3; ++i) {
        txtBefore[i]->setText(before[i]);
        txtAfter[i]->setText(after[i]);
    }
    chkHdSpaceOn->setChecked(rule.bHdSpaceOn);
}

// The name stays empty here. Code that stores the result must set sRuleNm itself, because a slot
// with a blank name counts as free.
TRuleDetails TfraMemo::ShownRule() const
{
    TRuleDetails rule;
    rule.sRowSt = txtRowSt->text();
    rule.sRowEd = txtRowEd->text();
    rule.sStrChar = txtStrChar->text();
    rule.sBefore1 = txtBefore[0]->text();
    rule.sAfter1 = txtAfter[0]->text();
    rule.sBefore2 = txtBefore[1]->text();
    rule.sAfter2 = txtAfter[1]->text();
    rule.sBefore3 = txtBefore[2]->text();
    rule.sAfter3 = txtAfter[2]->text();
    rule.bHdSpaceOn = chkHdSpaceOn->isChecked();
    return rule;
}

// Fills the fields from the chosen rule and remembers the index. With nothing chosen the fields
// keep their contents.
void TfraMemo::cmbRuleChange()
{
    const int index = cmbRule->currentIndex();
    if (index >= 0 && index < BuiltInRuleCount) {
        ShowRule(BuiltInRule(TRuleType(index)));
    } else if (!cmbRule->currentText().isEmpty()) {
        for (const TRuleDetails& rule : L_wRuleInf.wRuleDtl) {
            if (rule.sRuleNm == cmbRule->currentText())
                ShowRule(rule);
        }
    }
    // Built-in rules can be neither deleted nor updated, and index -1 disables both buttons as
    // well.
    btnRuleDelete->setEnabled(index >= BuiltInRuleCount);
    btnRuleUpdate->setEnabled(index >= BuiltInRuleCount);
    L_wRuleInf.iItemIndex = index;
    SaveRuleIndex(index);
}

void TfraMemo::btnRuleAddClick()
{
    // The box holds built-in and user rules together, so the limit is the sum of both. Passing
    // this test is what leaves a free slot for the loop below.
    if (cmbRule->count() >= BuiltInRuleCount + UserRuleCount) {
        ShowMessageBox(text::RuleMax, MB_ICONWARNING);
        return;
    }
    QString name;
    if (!InputDialog(text::RuleNameCaption, text::RuleNamePrompt, name, false))
        return;
    if (name.trimmed().isEmpty()) {
        ShowMessageBox(text::RuleNameBlank, MB_ICONWARNING);
        return;
    }
    // Names must differ even after trimming, as update and delete look for the slot by the trimmed
    // name. "A" and "A " would hit the same rule.
    for (const TRuleDetails& rule : L_wRuleInf.wRuleDtl) {
        if (!rule.sRuleNm.trimmed().isEmpty() && rule.sRuleNm.trimmed() == name.trimmed()) {
            ShowMessageBox(
                QStringLiteral("ルール名【") + name + QStringLiteral("】は既に登録されています。"), MB_ICONWARNING);
            return;
        }
    }
    // The first blank slot is taken, which may be one that a deletion has freed. Without the
    // break, the rule would fill all the blank slots.
    for (TRuleDetails& rule : L_wRuleInf.wRuleDtl) {
        if (rule.sRuleNm.trimmed().isEmpty()) {
            rule = ShownRule();
            rule.sRuleNm = name;
            break;
        }
    }
    cmbRule->addItem(name);
    SaveUserRules(L_wRuleInf);
    cmbRule->setCurrentIndex(cmbRule->count() - 1);
    cmbRuleChange();
    ShowMessageBox(text::RuleAdded, MB_ICONINFORMATION);
}

void TfraMemo::btnRuleDeleteClick()
{
    const QString name = cmbRule->currentText();
    if (ShowMessageBox(
            QStringLiteral("ルール【") + name + QStringLiteral("】を削除しますか？"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    for (TRuleDetails& rule : L_wRuleInf.wRuleDtl) {
        if (rule.sRuleNm.trimmed() == name.trimmed()) {
            // An empty rule has a blank name, which frees the slot for btnRuleAddClick and keeps
            // it out of RebuildRuleBox.
            rule = TRuleDetails {};
            break;
        }
    }
    SaveUserRules(L_wRuleInf);
    cmbRule->removeItem(cmbRule->currentIndex());
    cmbRule->setCurrentIndex(-1);
    cmbRuleChange();
    // cmbRuleChange has just stored -1 for the empty choice. Saving 0 after it lets the next
    // InitPalette start with the first built-in rule.
    SaveRuleIndex(0);
    ShowMessageBox(text::RuleDeleted, MB_ICONINFORMATION);
}

void TfraMemo::btnRuleUpdateClick()
{
    const QString name = cmbRule->currentText();
    if (ShowMessageBox(
            QStringLiteral("ルール【") + name + QStringLiteral("】を更新しますか？"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    for (TRuleDetails& rule : L_wRuleInf.wRuleDtl) {
        if (rule.sRuleNm.trimmed() == name.trimmed()) {
            rule = ShownRule();
            // ShownRule brings no name, so it is set again; otherwise the update would leave the
            // slot blank.
            rule.sRuleNm = name;
            break;
        }
    }
    SaveUserRules(L_wRuleInf);
    ShowMessageBox(text::RuleUpdated, MB_ICONINFORMATION);
}

// Returns the lines to convert: the whole text, or the selection widened to full lines. The
// widened selection stays in the editor, and ConvertToSQLClick relies on it to replace exactly the
// lines returned here. endsWithBreak tells the caller whether to put a final line break back.
QStringList TfraMemo::CollectConvertLines(bool& endsWithBreak)
{
    QString text;
    if (!txtSQL->Selected()) {
        text = txtSQL->Text();
    } else {
        const long start = txtSQL->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        long end = txtSQL->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
        const long firstRow = txtSQL->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
        const long lastRow = txtSQL->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end);
        const long lastRowStart = txtSQL->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lastRow);
        if (end != lastRowStart || lastRow == firstRow)
            end = txtSQL->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, lastRow);
        txtSQL->SendScintilla(QsciScintillaBase::SCI_SETSEL,
            txtSQL->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, firstRow), end);
        text = txtSQL->SelText();
    }
    endsWithBreak = text.endsWith(QStringLiteral("\r\n"));
    // The final break is cut off before splitting, or it would add an empty line: "A", break, "B",
    // break gives the two lines A and B.
    if (endsWithBreak)
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Converts with the fields as they stand, so changes not yet saved to the rule count too. The
// result goes to the clipboard only, and the text in the editor is not replaced.
void TfraMemo::ConvertToSourceClick()
{
    bool endsWithBreak = false;
    const QStringList lines = CollectConvertLines(endsWithBreak);
    QString result = ConvertToSource(lines, ShownRule()).join(QStringLiteral("\r\n"));
    if (endsWithBreak)
        result += QStringLiteral("\r\n");
    QApplication::clipboard()->setText(result);
    ShowMessageBox(text::Converted, MB_ICONINFORMATION);
}

void TfraMemo::ConvertToSQLClick()
{
    // Asked before the text is replaced, since it decides between putting back the widened
    // selection and replacing the whole text.
    const bool selected = txtSQL->Selected();
    bool endsWithBreak = false;
    const QStringList lines = CollectConvertLines(endsWithBreak);
    QString result = ConvertToSQL(lines, ShownRule()).join(QStringLiteral("\r\n"));
    if (endsWithBreak)
        result += QStringLiteral("\r\n");
    if (selected) {
        txtSQL->SetSelText(result);
        return;
    }
    // Without a selection the whole text is exchanged and left selected afterwards.
    txtSQL->SelectAll();
    txtSQL->SetSelText(result);
    txtSQL->SelectAll();
}
