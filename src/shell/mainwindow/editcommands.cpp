#include "shell/mainwindow/editcommands.h"

#include "platform/editorkit/editor.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klmemoservices.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/klmacrolist.h"
#include "shell/klsub.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/klshortcuts.h"
#include "shell/shellhooks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

using platform::editorkit::smBox;
using platform::editorkit::smLine;
using platform::editorkit::TEditor;

namespace {

constexpr int kConvertLimit = 100000;
constexpr int kFormatLineLimit = 10000;
constexpr int kRecordingPicture = 149;
constexpr int kRecordPicture = 148;

QPointer<TklEditCommands> g_commands;

namespace text {
const QString ConvertTooLong = QStringLiteral("変換する文字列は100000文字以内にしてください。");
const QString ConvertFailed = QStringLiteral("文字列の変換に失敗しました。");
const QString FormatTooLong = QStringLiteral("1行の文字数が10000文字を超えているため、整形できません。");
const QString JumpCaption = QStringLiteral("行ジャンプ");
const QString JumpPrompt = QStringLiteral("指定行");
const QString MacroRecStart = QStringLiteral("マクロ記録開始");
const QString MacroRecEnd = QStringLiteral("マクロ記録終了");
const QString MacroSaveWhileRecording = QStringLiteral("マクロを記録中ですがマクロファイルを保存してよろしいですか？");
const QString MacroLoadWhileRecording = QStringLiteral("マクロを記録中ですがマクロファイルを開いてよろしいですか？");
const QString MacroFilter = QStringLiteral("KLマクロファイル(*.klmcr)|*.klmcr|すべてのファイル(*.*)|*.*");
const QString MacroLoadFailed = QStringLiteral("キーマクロファイルを読み込めませんでした。");
} // namespace text

// The control the user works in. The menu bar takes the focus while its keys are used (Alt and a menu's letter),
// so that the edit menu opened by its letter acts on the control that had the focus before.
QPointer<QWidget> g_workControl;

bool IsMenu(const QWidget* widget)
{
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget);
}

QWidget* Focused()
{
    QWidget* focus = QApplication::focusWidget();
    return IsMenu(focus) ? g_workControl.data() : focus;
}

TEditor* FocusedEditor()
{
    return dynamic_cast<TEditor*>(Focused());
}

TklMemoServices* FocusedMemo()
{
    return dynamic_cast<TklMemoServices*>(Focused());
}

bool Writable(const TEditor* editor)
{
    return editor && !editor->isReadOnly();
}

// Takes the shortcut override of every key sent to the control it watches, so that a key press sent there is
// the control's own and no shortcut (the command that sent it, among others) takes it on the way.
class KeyForControl : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        event->accept();
        return true;
    }
};

// Gives the control the key press of a step; a control that does not handle the key leaves it.
void SendKeyToControl(QWidget* control, const QKeyCombination& key)
{
    KeyForControl direct;
    control->installEventFilter(&direct);
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(control, &press);
}

// The data grid a control is the cell editor of; none for any other control.
QAbstractItemView* DataGridOfCellEditor(QWidget* control)
{
    if (!qobject_cast<QLineEdit*>(control))
        return nullptr;
    for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(parent))
            return view->inherits("TklDBGrid") ? view : nullptr;
    }
    return nullptr;
}

// Sends one standard editing step to a control that is not an SQL editor: plain edits, combo boxes and text
// areas are told directly, any other control gets the step's key sequence. A data grid's cell editor gets the
// key too, so that copy and delete act on the grid's selected records as its own keys do.
void SendStandardEdit(QWidget* control, QKeySequence::StandardKey step)
{
    if (!control)
        return;
    QLineEdit* line = DataGridOfCellEditor(control) ? nullptr : qobject_cast<QLineEdit*>(control);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        line = combo->lineEdit();
    if (line) {
        switch (step) {
        case QKeySequence::Undo:
            line->undo();
            return;
        case QKeySequence::Cut:
            line->cut();
            return;
        case QKeySequence::Copy:
            line->copy();
            return;
        case QKeySequence::Paste:
            line->paste();
            return;
        case QKeySequence::Delete:
            line->del();
            return;
        case QKeySequence::SelectAll:
            line->selectAll();
            return;
        default:
            return;
        }
    }
    const QKeySequence sequence(step);
    if (!sequence.isEmpty())
        SendKeyToControl(control, sequence[0]);
}

void SendEditorEdit(TEditor* editor, QKeySequence::StandardKey step)
{
    switch (step) {
    case QKeySequence::Cut:
        editor->cut();
        break;
    case QKeySequence::Copy:
        editor->copy();
        break;
    case QKeySequence::Paste:
        editor->paste();
        break;
    case QKeySequence::Delete:
        editor->removeSelectedText();
        break;
    default:
        break;
    }
}

// The data grid whose cell editor the control is, while the editor's whole text is selected (an empty text
// counts as selected); none for any other control.
QAbstractItemView* DataGridOfWholeCellText(QWidget* control)
{
    QAbstractItemView* grid = DataGridOfCellEditor(control);
    if (!grid)
        return nullptr;
    const auto* editor = static_cast<QLineEdit*>(control);
    // a value being edited keeps select all for its text
    const bool whole = editor->text().isEmpty() || editor->selectedText().size() == editor->text().size();
    return whole && !editor->isModified() ? grid : nullptr;
}

void StandardEdit(QKeySequence::StandardKey step)
{
    if (TEditor* editor = FocusedEditor())
        SendEditorEdit(editor, step);
    else
        SendStandardEdit(Focused(), step);
}

// Whether the text holds anything but white space, read only up to the first such character: the commands are
// brought up to date at every change, also of a text of many megabytes.
bool HasNonBlankText(const TEditor& editor)
{
    const long end = editor.length();
    for (long position = 0; position < end;) {
        const long next = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, position);
        const QString character = editor.text(int(position), int(next));
        if (!character.isEmpty() && !character.front().isSpace())
            return true;
        position = next;
    }
    return false;
}

} // namespace

TklEditCommands* EditCommands()
{
    return g_commands;
}

QMenu* EditorPopupMenu()
{
    return g_commands ? g_commands->popEditor : nullptr;
}

TklEditCommands::TklEditCommands(QMainWindow* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("EditCommands"));
    g_commands = this;
    actEditUndo = AddAction("actEditUndo", QStringLiteral("元に戻す(&U)"), 19, &TklEditCommands::actEditUndoExecute);
    actEditRedo = AddAction("actEditRedo", QStringLiteral("やり直し(&R)"), 137, &TklEditCommands::actEditRedoExecute);
    actEditCut = AddAction("actEditCut", QStringLiteral("切り取り(&T)"), 20, &TklEditCommands::actEditCutExecute);
    actEditCopy = AddAction("actEditCopy", QStringLiteral("コピー(&C)"), 21, &TklEditCommands::actEditCopyExecute);
    actEditPaste = AddAction("actEditPaste", QStringLiteral("貼り付け(&P)"), 22, &TklEditCommands::actEditPasteExecute);
    actEditDelete = AddAction("actEditDelete", QStringLiteral("削除(&D)"), 41, &TklEditCommands::actEditDeleteExecute);
    actEditSelectAll = AddAction(
        "actEditSelectAll", QStringLiteral("すべて選択(&L)"), 143, &TklEditCommands::actEditSelectAllExecute);
    actEditSelectMode = AddAction(
        "actEditSelectMode", QStringLiteral("矩形選択モード(&B)"), 144, &TklEditCommands::actEditSelectModeExecute);
    actEditSelectMode->setCheckable(true);
    actEditFind = AddAction("actEditFind", QStringLiteral("検索(&F)"), 23, &TklEditCommands::actEditFindExecute);
    actEditFindNext
        = AddAction("actEditFindNext", QStringLiteral("次を検索(&S)"), 134, &TklEditCommands::actEditFindNextExecute);
    actEditFindPrev
        = AddAction("actEditFindPrev", QStringLiteral("前を検索(&P)"), 135, &TklEditCommands::actEditFindPrevExecute);
    actEditFindClear
        = AddAction("actEditFindClear", QStringLiteral("検索クリア"), 136, &TklEditCommands::actEditFindClearExecute);
    actEditReplace
        = AddAction("actEditReplace", QStringLiteral("置換(&E)..."), 133, &TklEditCommands::actEditReplaceExecute);
    actEditJump
        = AddAction("actEditJump", QStringLiteral("行ジャンプ(&J)..."), 151, &TklEditCommands::actEditJumpExecute);
    actEditUpperCase
        = AddAction("actEditUpperCase", QStringLiteral("大文字に変更"), 155, &TklEditCommands::actEditUpperCaseExecute);
    actEditLowerCase
        = AddAction("actEditLowerCase", QStringLiteral("小文字に変更"), 154, &TklEditCommands::actEditLowerCaseExecute);
    actEditHanToZen
        = AddAction("actEditHanToZen", QStringLiteral("全角に変換"), 156, &TklEditCommands::actEditHanToZenExecute);
    actEditZenToHan
        = AddAction("actEditZenToHan", QStringLiteral("半角に変換"), 153, &TklEditCommands::actEditZenToHanExecute);
    actEditIndentF
        = AddAction("actEditIndentF", QStringLiteral("インデント"), 145, &TklEditCommands::actEditIndentFExecute);
    actEditIndentR
        = AddAction("actEditIndentR", QStringLiteral("逆インデント"), 146, &TklEditCommands::actEditIndentRExecute);
    actEditComment = AddAction(
        "actEditComment", QStringLiteral("コメント挿入/削除"), 141, &TklEditCommands::actEditCommentExecute);
    actEditFormat
        = AddAction("actEditFormat", QStringLiteral("SQL整形(&O)"), 139, &TklEditCommands::actEditFormatExecute);
    actEditMacroRec = AddAction("actEditMacroRec", QStringLiteral("キーマクロ記録開始"), kRecordPicture,
        &TklEditCommands::actEditMacroRecExecute);
    actEditMacroExec = AddAction(
        "actEditMacroExec", QStringLiteral("キーマクロ実行"), 147, &TklEditCommands::actEditMacroExecExecute);
    actEditMacroSave = AddAction(
        "actEditMacroSave", QStringLiteral("キーマクロの保存"), 158, &TklEditCommands::actEditMacroSaveExecute);
    actEditMacroLoad = AddAction(
        "actEditMacroLoad", QStringLiteral("キーマクロを開く"), 159, &TklEditCommands::actEditMacroLoadExecute);
    actEditJumpDefine = AddAction(
        "actEditJumpDefine", QStringLiteral("定義情報ジャンプ"), 152, &TklEditCommands::actEditJumpDefineExecute);
    actToolEditorOption = new QAction(MainWindowPicture(142), QStringLiteral("エディタオプション(&E)..."), window);
    m_pictures.append({ actToolEditorOption, 142 });
    actToolEditorOption->setObjectName(QStringLiteral("actToolEditorOption"));
    window->addAction(actToolEditorOption);
    connect(actToolEditorOption, &QAction::triggered, this, [this] { actToolEditorOptionExecute(); });

    const QList<QList<QAction*>> groups {
        { actEditUndo, actEditRedo },
        { actEditCut, actEditCopy, actEditPaste, actEditDelete, actEditSelectAll, actEditSelectMode },
        { actEditFind, actEditFindNext, actEditFindPrev, actEditReplace, actEditFindClear, actEditJump },
        { actEditUpperCase, actEditLowerCase, actEditHanToZen, actEditZenToHan },
        { actEditIndentF, actEditIndentR, actEditComment, actEditFormat },
        { actEditMacroRec, actEditMacroExec, actEditMacroSave, actEditMacroLoad },
        { actEditJumpDefine },
    };
    QMenuBar* bar = window->menuBar();
    mnuEdit = new QMenu(QStringLiteral("編集(&E)"), bar);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    popEditor = new QMenu(window);
    popEditor->setObjectName(QStringLiteral("popEditor"));
    for (const QList<QAction*>& group : groups) {
        if (!mnuEdit->isEmpty()) {
            mnuEdit->addSeparator();
            popEditor->addSeparator();
        }
        mnuEdit->addActions(group);
        popEditor->addActions(group);
    }
    // the edit menu follows the file menu, or comes first without one
    const QList<QAction*> barItems = bar->actions();
    const QMenu* files = bar->findChild<QMenu*>(QStringLiteral("mnuFile"));
    const qsizetype editPlace = files ? barItems.indexOf(files->menuAction()) + 1 : 0;
    bar->insertMenu(barItems.value(editPlace, nullptr), mnuEdit);
    QMenu* tools = bar->findChild<QMenu*>(QStringLiteral("mnuTool"));
    if (!tools) {
        tools = new QMenu(QStringLiteral("ツール(&T)"), bar);
        tools->setObjectName(QStringLiteral("mnuTool"));
        QMenu* windows = bar->findChild<QMenu*>(QStringLiteral("mnuWindow"));
        bar->insertMenu(windows ? windows->menuAction() : nullptr, tools);
    }
    tools->addAction(actToolEditorOption);

    connect(mnuEdit, &QMenu::aboutToShow, this, &TklEditCommands::UpdateActions);
    connect(popEditor, &QMenu::aboutToShow, this, &TklEditCommands::UpdateActions);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
    ApplyShortcuts(window);
    window->installEventFilter(this);
    UpdateActions();
}

bool TklEditCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        // once the first picture of the window is on screen
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_windowDrawn = true;
                // paste follows what the clipboard holds, also text copied in another program
                connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TklEditCommands::UpdateActions);
                UpdateActions();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

QAction* TklEditCommands::AddAction(
    const char* name, const QString& caption, int picture, void (TklEditCommands::*handler)())
{
    auto* action = new QAction(MainWindowPicture(picture), caption, m_window);
    m_pictures.append({ action, picture });
    action->setObjectName(QString::fromLatin1(name));
    m_window->addAction(action);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TklEditCommands::SetActionImages()
{
    for (const auto& [action, picture] : std::as_const(m_pictures))
        action->setIcon(MainWindowPicture(picture));
}

void TklEditCommands::FollowFocus(QWidget* now)
{
    if (IsMenu(now)) {
        UpdateActions();
        return;
    }
    g_workControl = now;
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = nullptr;
    if (auto* editor = dynamic_cast<TEditor*>(now)) {
        m_followed = editor;
        connect(editor, &QsciScintilla::selectionChanged, this, &TklEditCommands::UpdateActions);
        connect(editor, &QsciScintilla::textChanged, this, &TklEditCommands::UpdateActions);
    }
    UpdateActions();
}

void TklEditCommands::UpdateActions()
{
    TEditor* editor = FocusedEditor();
    TklMemoServices* memo = FocusedMemo();
    const bool writable = Writable(editor);
    const bool notEditorOrWritable = !editor || writable;
    const bool selected = editor && editor->Selected();
    const bool boxMode = editor && editor->SelectionMode() == smBox;
    actEditUndo->setEnabled(notEditorOrWritable);
    actEditRedo->setEnabled(notEditorOrWritable);
    actEditCut->setEnabled(notEditorOrWritable);
    actEditDelete->setEnabled(notEditorOrWritable);
    const QMimeData* clipboard = m_windowDrawn ? QApplication::clipboard()->mimeData() : nullptr;
    actEditPaste->setEnabled(clipboard && clipboard->hasText() && notEditorOrWritable);
    actEditSelectMode->setEnabled(editor);
    actEditSelectMode->setChecked(boxMode);
    for (QAction* action : { actEditFind, actEditFindNext, actEditFindPrev, actEditFindClear, actEditJump })
        action->setEnabled(memo != nullptr);
    actEditReplace->setEnabled(memo && writable);
    const bool convertible = !editor || (writable && selected);
    for (QAction* action : { actEditUpperCase, actEditLowerCase, actEditHanToZen, actEditZenToHan, actEditJumpDefine })
        action->setEnabled(convertible);
    const bool indentable = writable && (!boxMode || selected);
    for (QAction* action : { actEditIndentF, actEditIndentR, actEditComment })
        action->setEnabled(indentable);
    actEditFormat->setEnabled(writable && !boxMode && HasNonBlankText(*editor));
    TklMacroList* macros = memo ? memo->MacroList() : nullptr;
    const bool recording = macros && macros->Status() == msRecording;
    const bool ready = macros && macros->Status() == msWaiting && macros->Count() > 0;
    actEditMacroRec->setEnabled(writable && macros);
    actEditMacroRec->setIcon(MainWindowPicture(recording ? kRecordingPicture : kRecordPicture));
    actEditMacroRec->setText(recording ? text::MacroRecEnd : text::MacroRecStart);
    actEditMacroRec->setToolTip(recording ? QStringLiteral("キーボードマクロの記録を終了します。")
                                          : QStringLiteral("キーボードマクロの記録を開始します。"));
    actEditMacroExec->setEnabled(writable && ready);
    actEditMacroSave->setEnabled(writable && ready);
    actEditMacroLoad->setEnabled(writable && macros);
}

void TklEditCommands::actEditUndoExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->UndoMessage(0);
    else if (TEditor* editor = FocusedEditor(); Writable(editor))
        editor->Undo();
    else
        SendStandardEdit(Focused(), QKeySequence::Undo);
}

void TklEditCommands::actEditRedoExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->UndoMessage(1);
    else
        actEditUndoExecute();
}

void TklEditCommands::actEditCutExecute()
{
    StandardEdit(QKeySequence::Cut);
}

void TklEditCommands::actEditCopyExecute()
{
    StandardEdit(QKeySequence::Copy);
}

void TklEditCommands::actEditPasteExecute()
{
    StandardEdit(QKeySequence::Paste);
}

void TklEditCommands::actEditDeleteExecute()
{
    // a data grid itself deletes its records by its own key, Ctrl+Delete, which asks first
    if (auto* grid = qobject_cast<QAbstractItemView*>(Focused()); grid && grid->inherits("TklDBGrid"))
        SendKeyToControl(grid, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    else
        StandardEdit(QKeySequence::Delete);
}

void TklEditCommands::actEditSelectAllExecute()
{
    QWidget* focused = Focused();
    if (TEditor* editor = FocusedEditor())
        editor->SelectAll();
    else if (auto* view = qobject_cast<QAbstractItemView*>(focused))
        view->selectAll();
    else if (QAbstractItemView* grid = DataGridOfWholeCellText(focused))
        grid->selectAll();
    else
        SendStandardEdit(focused, QKeySequence::SelectAll);
}

void TklEditCommands::actEditSelectModeExecute()
{
    TEditor* editor = FocusedEditor();
    if (!editor)
        return;
    const bool toBox = editor->SelectionMode() == smLine;
    editor->SetSelectionMode(toBox ? smBox : smLine);
    editor->KeyDownAltKey = toBox;
    UpdateActions();
}

void TklEditCommands::actEditFindExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->ShowSearchDialog();
}

void TklEditCommands::actEditFindNextExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->NextSearch();
}

void TklEditCommands::actEditFindPrevExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->PrevSearch();
}

void TklEditCommands::actEditFindClearExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->ClearSearch(true);
}

void TklEditCommands::actEditReplaceExecute()
{
    if (TklMemoServices* memo = FocusedMemo())
        memo->ShowReplaceDialog();
}

void TklEditCommands::actEditJumpExecute()
{
    TklMemoServices* memo = FocusedMemo();
    TEditor* editor = FocusedEditor();
    if (!memo || !editor)
        return;
    QString typed;
    if (!InputDialog(text::JumpCaption, text::JumpPrompt, typed, true))
        return;
    const QString trimmed = typed.trimmed();
    bool ok = false;
    const int line = trimmed.toInt(&ok);
    const int first = editor->Prop().leftbar.zeroBase ? 0 : 1;
    if (ok && line >= first && line <= editor->GetLineNumberCount())
        memo->Jump(line);
    else
        ShowMessageBox(text::JumpPrompt + u' ' + trimmed + QStringLiteral(" は見つかりませんでした。"), MB_ICONWARNING);
}

void TklEditCommands::ConvertText(QString (*convert)(const QString&))
{
    QWidget* focused = Focused();
    if (TEditor* editor = FocusedEditor()) {
        if (editor->SelectionMode() == smBox && editor->Selected())
            return;
        if (editor->SelLength() > kConvertLimit) {
            ShowMessageBox(text::ConvertTooLong, MB_ICONWARNING);
            return;
        }
        try {
            const int start = editor->SelStart();
            const QString converted = convert(editor->SelText());
            editor->SetSelText(converted);
            // the converted text may be longer or shorter: select what was put in
            editor->SetSelStart(start);
            editor->SetSelLength(int(converted.size()));
        } catch (...) {
            ShowMessageBox(text::ConvertFailed, MB_ICONERROR);
        }
        return;
    }
    QLineEdit* line = qobject_cast<QLineEdit*>(focused);
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        line = combo->lineEdit();
    if (!line || !line->hasSelectedText())
        return;
    const int start = line->selectionStart();
    const QString converted = convert(line->selectedText());
    line->insert(converted);
    line->setSelection(start, int(converted.size()));
}

void TklEditCommands::actEditUpperCaseExecute()
{
    ConvertText([](const QString& text) { return text.toUpper(); });
}

void TklEditCommands::actEditLowerCaseExecute()
{
    ConvertText([](const QString& text) { return text.toLower(); });
}

void TklEditCommands::actEditHanToZenExecute()
{
    ConvertText(ToFullWidth);
}

void TklEditCommands::actEditZenToHanExecute()
{
    ConvertText(ToHalfWidth);
}

void TklEditCommands::actEditIndentFExecute()
{
    if (TEditor* editor = FocusedEditor())
        editor->SelTabIndent();
}

void TklEditCommands::actEditIndentRExecute()
{
    if (TEditor* editor = FocusedEditor())
        editor->SelTabUnIndent();
}

void TklEditCommands::actEditCommentExecute()
{
    if (TEditor* editor = FocusedEditor())
        editor->SelCommentOut();
}

void TklEditCommands::actEditFormatExecute()
{
    TEditor* editor = FocusedEditor();
    const auto& format = shellHooks().formatSQL;
    if (!editor || !format)
        return;
    for (int row = 0; row < editor->LineCount(); ++row) {
        if (editor->Line(row).size() > kFormatLineLimit) {
            ShowMessageBox(text::FormatTooLong, MB_ICONWARNING);
            return;
        }
    }
    if (editor->Selected()) {
        const long start = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        const long end = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
        const long row = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
        editor->SendScintilla(
            QsciScintillaBase::SCI_SETSEL, editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row), end);
    } else {
        editor->SelectAll();
    }
    editor->SetSelText(format(editor->SelText()));
    // The formatted text is shown from the left edge, however far a long line had scrolled the view.
    editor->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0L);
    editor->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void TklEditCommands::actEditMacroRecExecute()
{
    TklMemoServices* memo = FocusedMemo();
    if (!memo || !memo->MacroList())
        return;
    if (memo->MacroList()->Status() == msRecording)
        memo->EndMacroRec();
    else
        memo->BeginMacroRec();
    UpdateActions();
}

void TklEditCommands::actEditMacroExecExecute()
{
    TklMemoServices* memo = FocusedMemo();
    if (memo && memo->MacroList() && memo->MacroList()->Status() == msWaiting)
        memo->ExecMacro();
}

void TklEditCommands::actEditMacroSaveExecute()
{
    TklMemoServices* memo = FocusedMemo();
    if (!memo || !memo->MacroList())
        return;
    if (memo->MacroList()->Status() == msRecording
        && ShowMessageBox(text::MacroSaveWhileRecording, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    TFileDialogOptions options;
    options.title = filedialogtexts::SaveTitle;
    options.fileName = QStringLiteral("KLマクロ.klmcr");
    options.filter = text::MacroFilter;
    options.overwritePrompt = true;
    const QString file = SaveFileName(options, { QStringLiteral(".klmcr"), QStringLiteral(".txt") });
    if (file.isEmpty())
        return;
    memo->SaveMacroFile(file);
    ShowMessageBox(QStringLiteral("ファイルを出力しました。"), MB_ICONINFORMATION);
    UpdateActions();
}

void TklEditCommands::actEditMacroLoadExecute()
{
    TklMemoServices* memo = FocusedMemo();
    if (!memo || !memo->MacroList())
        return;
    if (memo->MacroList()->Status() == msRecording
        && ShowMessageBox(text::MacroLoadWhileRecording, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    TFileDialogOptions options;
    options.title = QStringLiteral("マクロを開く");
    options.filter = text::MacroFilter;
    const TFileChoice choice = OpenFileDialog(options);
    if (!choice.accepted())
        return;
    if (!memo->LoadMacroFile(choice.file()))
        ShowMessageBox(text::MacroLoadFailed, MB_ICONWARNING);
    UpdateActions();
}

void TklEditCommands::actEditJumpDefineExecute()
{
    TEditor* editor = FocusedEditor();
    const auto& open = shellHooks().openDefinition;
    TMainWindowAccess* window = MainWindow();
    if (!editor || !open || !window || !window->CurrentForm())
        return;
    open(window->CurrentForm(), editor->SelText());
}

void TklEditCommands::actToolEditorOptionExecute(QObject* Sender)
{
    const auto& hooks = shellHooks();
    if (!hooks.editorOptionDialog || !hooks.editorOptionDialog())
        return;
    if (TMainWindowAccess* window = MainWindow()) {
        for (QWidget* child : window->MDIChildren()) {
            ApplyEditorOptions(child, TEditorControlKind::SqlEditor);
            for (QWidget* widget : child->findChildren<QWidget*>())
                ApplyEditorOptions(widget, TEditorControlKind::SqlEditor);
        }
    }
    if (hooks.editorOptionsApplied)
        hooks.editorOptionsApplied(Sender);
}
