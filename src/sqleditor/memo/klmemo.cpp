/*
 * Puts the program's behaviour on top of the text editor: word selection, the completion token and
 * popup, shortcuts, macro recording, search and replace. A key is first checked against the
 * window's commands, and only if none claims it is it recorded and handed to the base editor.
 * Searches in both directions run through one routine, which tests a wrap-around on a scratch copy
 * before moving the caret. The search text and options are shared state: the dialogs set them, and
 * later next and previous searches reuse them. The completion popup belongs to one caret place, so
 * clicks, scrolling and resizing close it.
 */
#include "sqleditor/memo/klmemo.h"
#include "shell/forms/sqlwaitcursor.h"

#include "shell/forms/klmessage.h"
#include "shell/forms/klwindowmsg.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/search/hreplfm.h"
#include "sqleditor/search/hschfm.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

#include <algorithm>

using namespace platform::editorkit;

namespace {

constexpr int kFound = 6;
constexpr int kNotFound = 7;

} // namespace

TklMemo::TklMemo(QWidget* parent)
    : TEditor(parent)
{
}

TklMemo::~TklMemo()
{
    // A macro still recording or running must not go on without its editor. The list is read but
    // not deleted here, so it has to live at least as long as the memo. Inside the destructor
    // these virtual calls reach this class's versions, not those of a derived class.
    if (FMacroList) {
        if (FMacroList->Status() == msRecording)
            EndMacroRec();
        else if (FMacroList->Status() == msRunning)
            CancelMacroExec();
    }
    CloseCodeAssist();
}

bool TklMemo::IsWordDelimiter(QChar c)
{
    return IsNameDelimiter(c);
}

void TklMemo::SetSelIndex(int StartRow, int SelIndex)
{
    // The index is added to a character offset and only then turned into a Scintilla position,
    // because positions count bytes and a character outside ASCII can take several. An index
    // beyond the row's end runs on into the following rows.
    const int rowOffset = OffsetOfPosition(PositionOf(std::max(StartRow, 0), 0));
    SendScintilla(SCI_SETEMPTYSELECTION, long(PositionOfOffset(rowOffset + SelIndex)));
    SendScintilla(SCI_SCROLLCARET);
}

void TklMemo::MultiLineSelect(int SP, int EP)
{
    CleanSelection();
    const int last = lines() - 1;
    SP = std::clamp(SP, 0, last);
    EP = std::clamp(EP, SP, last);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, long(SP));
    // Ending at the start of the next line takes in the last line's break; the final line has no
    // next one, so the text length is used. With 10 lines, a call for 3 to 20 is clamped to 3 to 9
    // and selects up to the end of the text.
    const long end = EP < last ? SendScintilla(SCI_POSITIONFROMLINE, long(EP + 1)) : long(length());
    SendScintilla(SCI_SETSEL, start, end);
}

void TklMemo::Jump(int Line)
{
    setFocus();
    int row = Prop().leftbar.zeroBase ? Line : Line - 1;
    const int count = GetLineNumberCount();
    row = std::clamp(row, 0, count - 1);
    SetRowCol(row + 10, 0);
    SetRowCol(std::max(row - 10, 0), 0);
    AnchorSelectionMode();
    SetRowCol(row, 0);
}

void TklMemo::UndoMessage(int wParam)
{
    if (isReadOnly())
        return;
    if (wParam == 1)
        Redo();
    else
        Undo();
}

void TklMemo::ScrollCaret()
{
    if (!LockScrollCaret)
        TEditor::ScrollCaret();
}

void TklMemo::CleanSelection()
{
    TEditor::CleanSelection();
}

// ---- word rule

void TklMemo::SelectWordAt(int row, int charIndex)
{
    if (row < 0 || LineCount() == 0)
        return;
    const QString line = Line(row);
    if (charIndex < 1 || line.isEmpty() || charIndex > line.size())
        return;
    // charIndex counts from 1, so the character tested is the one before that index. In "a.emp x"
    // index 4 is the "m": the start moves back to 2, the end forward to 5, and "emp" is selected.
    // On a delimiter the selection stays as it was.
    if (IsWordDelimiter(line[charIndex - 1]))
        return;
    int start = charIndex - 1;
    while (start > 0 && !IsWordDelimiter(line[start - 1]))
        --start;
    int end = charIndex;
    while (end < line.size() && !IsWordDelimiter(line[end]))
        ++end;
    SetSelIndex(row, start);
    SetSelLength(end - start);
}

// Being empty, this override keeps the base class's handler from running.
void TklMemo::DblClick() { }

// ---- completion

QString TklMemo::GetCodeAssistToken() const
{
    const int charIndex = CaretCharIndex();
    const QString line = Line(Row());
    if (line.isEmpty() || charIndex < 1 || charIndex > line.size())
        return {};
    const int l = charIndex - 1;
    const QChar L = line[l];
    // At the start of the line this is a null character, which counts as blank below, so a leading
    // "." gives the token ".".
    const QChar LL = l > 0 ? line[l - 1] : QChar();
    const auto isBlankOrControl = [](QChar c) { return c.isNull() || c.unicode() <= u' '; };
    if (L == u'.' && isBlankOrControl(LL))
        return QStringLiteral(".");
    // Has to come before the backward walk, which would run through the quote or dot and return
    // the text before it as well.
    if (L == u'.' && line.toLower().contains(u"csv") && (LL == u'"' || LL == u'\'' || LL == u'.'))
        return QStringLiteral(".");
    // Just after a delimiter there is no token, and a closing double quote counts as one. The walk
    // below does pass quotes and dots, so "Emp".na comes back whole, quotes included.
    if (IsWordDelimiter(L) && L != u'.')
        return {};
    int start = l;
    while (start > 0) {
        const QChar c = line[start - 1];
        if (IsWordDelimiter(c) && c != u'.' && c != u'"')
            break;
        --start;
    }
    return line.mid(start, l - start + 1);
}

void TklMemo::CloseCodeAssist()
{
    if (!CodeAssist)
        return;
    TklCodeAssist* popup = CodeAssist;
    // Cleared before the popup is hidden and the focus moves, as those steps can raise events that
    // call this method again; such a call then returns at once.
    CodeAssist = nullptr;
    // Kept so that the next popup can open with the size and column widths the user left.
    CASize.Width = popup->width();
    CASize.Height = popup->height();
    CASize.ColumnWidth = { popup->columnWidth(0), popup->columnWidth(1) };
    popup->setEnabled(false);
    popup->hide();
    // The call may come from one of the popup's own handlers, so the object must survive until
    // control is back in the event loop.
    popup->deleteLater();
    setFocus();
}

void TklMemo::DoCodeAssist(const QPoint& caret)
{
    // The editor only reports the caret point; filling the popup is left to the window that
    // receives the message.
    SendWindowMessage(Owner(), WM_CODEASSIST, caret.x(), caret.y());
}

// ---- events

namespace klmemoevents {

// Whether a command's shortcut applies while the editor has the focus, as the shortcut map decides it from the
// widgets the command is added to; a command in a menu applies where the menu's own entry does.
bool ShortcutReaches(const QAction& command, const QWidget& editor, int depth = 0)
{
    for (QObject* object : command.associatedObjects()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (!widget)
            continue;
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            // Follows nested menus upwards, each menu entry judged by its own shortcut context
            // rather than the command's. The depth limit ends the recursion even if menus contain
            // each other.
            if (depth < 8 && ShortcutReaches(*menu->menuAction(), editor, depth + 1))
                return true;
            continue;
        }
        switch (command.shortcutContext()) {
        case Qt::ApplicationShortcut:
            return true;
        case Qt::WindowShortcut:
            if (widget->window() == editor.window())
                return true;
            break;
        case Qt::WidgetWithChildrenShortcut:
            if (widget == &editor || widget->isAncestorOf(&editor))
                return true;
            break;
        case Qt::WidgetShortcut:
            if (widget == &editor)
                return true;
            break;
        }
    }
    return false;
}

// The program's command that a key with Ctrl or Alt is the shortcut of where the editor is, an enabled one
// before a disabled one; none for other keys. The program's commands come before the editor control's own key
// bindings: a key of a command that is disabled at the moment does nothing in the editor.
const QAction* ProgramCommandOfKey(const QWidget& editor, const QKeyEvent& key)
{
    if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    const QAction* found = nullptr;
    // Only actions below the editor's top-level window are considered.
    for (const QAction* command : editor.window()->findChildren<QAction*>()) {
        if (!command->shortcuts().contains(pressed) || !ShortcutReaches(*command, editor))
            continue;
        if (command->isEnabled())
            return command;
        found = command;
    }
    return found;
}

} // namespace klmemoevents

bool TklMemo::event(QEvent* event)
{
    // the shortcut map runs the command rather than the editor taking the key
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt asks with this event before it delivers the key. Left ignored, the key goes to the
        // shortcut map; accepted, it would come back as an ordinary key press.
        const QAction* command = klmemoevents::ProgramCommandOfKey(*this, *static_cast<QKeyEvent*>(event));
        if (command && command->isEnabled()) {
            event->ignore();
            return false;
        }
    }
    return TEditor::event(event);
}

void TklMemo::keyPressEvent(QKeyEvent* event)
{
    // Counts disabled commands too. The shortcut map runs nothing for those, so their key can
    // arrive here, and ignoring it keeps it from the editor's own bindings and out of the macro.
    if (klmemoevents::ProgramCommandOfKey(*this, *event)) {
        event->ignore();
        return;
    }
    RecordKey(event);
    TEditor::keyPressEvent(event);
}

void TklMemo::contextMenuEvent(QContextMenuEvent* event)
{
    // The pointer turns null by itself when the menu is deleted, and the base class's menu then
    // appears again.
    if (!PopupMenu) {
        TEditor::contextMenuEvent(event);
        return;
    }
    PopupMenu->popup(event->globalPos());
    event->accept();
}

void TklMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (FMacroList && FMacroList->Status() == msRecording) {
        for (const QChar c : event->commitString()) {
            // Each committed character is recorded as two events, so a commit of two characters
            // adds four to the list.
            FMacroList->Add(TKeyMacroData { WM_IME_CHAR, c.unicode(), 1, 0, 0, 0 });
            // the character message the system makes of an input-method character
            FMacroList->Add(TKeyMacroData { CN_CHAR, c.unicode(), 1, 0, 0, 0 });
        }
    }
    TEditor::inputMethodEvent(event);
}

void TklMemo::mousePressEvent(QMouseEvent* event)
{
    CloseCodeAssist();
    TEditor::mousePressEvent(event);
}

void TklMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        CloseCodeAssist();
    TEditor::mouseReleaseEvent(event);
}

void TklMemo::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Leaves the event to the parent widget; the base editor does not see it and so cannot
        // zoom.
        event->ignore();
        return;
    }
    // A wheel notch is 120 units and moves one row: with top row 10 and a delta of -240 the new
    // top row is 12. Smaller steps give 0 and are left to the base class.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        TEditor::wheelEvent(event);
        return;
    }
    CloseCodeAssist();
    SetTopRow(TopRow() - notches);
    event->accept();
}

void TklMemo::focusOutEvent(QFocusEvent* event)
{
    // Focus that went to the popup itself must not close it.
    if (CodeAssist && !CodeAssist->hasFocus())
        CloseCodeAssist();
    TEditor::focusOutEvent(event);
}

void TklMemo::resizeEvent(QResizeEvent* event)
{
    CloseCodeAssist();
    TEditor::resizeEvent(event);
}

void TklMemo::scrollContentsBy(int dx, int dy)
{
    // Any scroll moves the text away from under the popup, whatever caused it. Without an open
    // popup the call returns at once.
    CloseCodeAssist();
    TEditor::scrollContentsBy(dx, dy);
}

// ---- search

void TklMemo::ShowNotFound() const
{
    if (!NotFindMsg)
        return;
    ShowMessageBox(
        QStringLiteral("検索文字列  「") + SearchValue + QStringLiteral("」\r\nは見つかりませんでした。"), MB_OK);
}

bool TklMemo::WrapProbe(bool forward) const
{
    // Searches a copy of the text from its start or end, so that this editor keeps its caret and
    // selection when wrapping would find nothing. Each probe copies the whole text.
    TklMemo probe;
    probe.SetText(Text());
    probe.SetHitText(QString());
    probe.SendScintilla(SCI_SETEMPTYSELECTION, forward ? 0L : long(probe.length()));
    const TSearchOptions options = forward ? (SearchOptions | sfrDown) : (SearchOptions & ~sfrDown);
    return probe.Search(SearchValue, options);
}

int TklMemo::SearchOn(bool forward)
{
    // The direction is stored, not just used, so it also holds for later searches that read
    // SearchOptions.
    if (forward)
        SearchOptions |= sfrDown;
    else
        SearchOptions &= ~sfrDown;
    if (Search(SearchValue, SearchOptions))
        return kFound;
    if (SearchValue.isEmpty())
        return kNotFound;
    // Recurses once at most: the probe has just found the text from the same end, so the repeated
    // search succeeds.
    if (Research && WrapProbe(forward)) {
        SendScintilla(SCI_SETEMPTYSELECTION, forward ? 0L : long(length()));
        return SearchOn(forward);
    }
    ShowNotFound();
    return kNotFound;
}

int TklMemo::NextSearch()
{
    return SearchOn(true);
}

int TklMemo::PrevSearch()
{
    return SearchOn(false);
}

void TklMemo::ClearSearch(bool i_bSearchValCrear)
{
    SetHitText(QString());
    SetHitSelLength(0);
    CleanSelection();
    if (i_bSearchValCrear)
        SearchValue.clear();
}

void TklMemo::ShowSearchDialog()
{
    const bool fromSelection = Selected();
    const QString remembered = SearchValue;
    const QString selection = fromSelection ? SelText() : QString();
    // The selection is offered as search text; cancelling the dialog brings the earlier text back.
    if (fromSelection)
        SearchValue = selection;
    TSearchOptions options = 0;
    if (!TfrmEditSearch::Execute(this, SearchValue, options, NotFindMsg, Research)) {
        if (fromSelection)
            SearchValue = remembered;
        return;
    }
    ClearSearch(false);
    // The marking gets only the text and no options, so with match case or whole word it could
    // mark places the search does not accept; it is then switched off. It must follow ClearSearch,
    // which empties it.
    SetHitText((options & (sfrMatchCase | sfrWholeWord)) ? QString() : SearchValue);
    bool found = Search(SearchValue, options);
    // A selection equal to the last search text is usually an earlier hit, so a second forward
    // search steps on past the first one found.
    if (fromSelection && (options & sfrDown) && selection == remembered)
        found = Search(SearchValue, options);
    SearchOptions = options;
    if (found)
        return;
    const bool forward = options & sfrDown;
    if (Research && WrapProbe(forward)) {
        SendScintilla(SCI_SETEMPTYSELECTION, forward ? 0L : long(length()));
        Search(SearchValue, SearchOptions);
        return;
    }
    ShowNotFound();
}

void TklMemo::ReplaceOne()
{
    // Replaces the current selection, so the caller must have a hit selected. Afterwards the
    // inserted text is selected: with three characters inserted and the caret at offset 13, the
    // selection runs from 10 to 13.
    SetSelText(ReplaceValue);
    const long end = SendScintilla(SCI_GETCURRENTPOS);
    const int insertedLength = ReplaceValue.size();
    const int endOffset = OffsetOfPosition(int(end));
    SendScintilla(SCI_SETSEL, long(PositionOfOffset(endOffset - insertedLength)), end);
}

void TklMemo::ShowReplaceDialog()
{
    SearchOptions = sfrDown;
    ReplaceValue.clear();
    bool done = false;
    const bool fromSelection = Selected();
    const QString remembered = SearchValue;
    if (fromSelection)
        SearchValue = SelText();
    // A single replace that wraps around stops after one full pass from its first replacement, so that a
    // replacement holding the search text is not replaced again and again.
    int passStart = -1;
    bool wrapped = false;
    bool askAgain = true;
    while (true) {
        if (askAgain
            && !TfrmEditReplace::Execute(this, SearchValue, ReplaceValue, SearchOptions, NotFindMsg, Research)) {
            // Cancelling restores the old search text only if no hit or replacement has come of
            // this dialog yet.
            if (!done && fromSelection)
                SearchValue = remembered;
            break;
        }
        askAgain = true;
        SetHitText((SearchOptions & (sfrMatchCase | sfrWholeWord)) ? QString() : SearchValue);
        if (SearchOptions & sfrReplaceAll) {
            BeginUpdate();
            // Starts at the top and goes forward whichever direction was chosen, in a single pass
            // without wrapping.
            SendScintilla(SCI_SETEMPTYSELECTION, 0L);
            int replaced = 0;
            {
                // The inner block ends the wait cursor before a message can appear.
                const TSqlWaitCursor cursor;
                while (Search(SearchValue, SearchOptions | sfrDown)) {
                    ReplaceOne();
                    ++replaced;
                }
            }
            if (replaced == 0)
                ShowNotFound();
            ClearSearch(false);
            EndUpdate();
            break;
        }
        if (SearchOptions & sfrReplace) {
            // The first replacement takes an existing selection as its hit and searches only
            // without one; later rounds find their hit already selected by the search below.
            if (!done && !Selected() && NextSearch() == kNotFound)
                break;
            const bool forward = SearchOptions & sfrDown;
            const int hitStart = SelStart();
            if (passStart < 0)
                passStart = hitStart;
            else if (wrapped && forward && hitStart < passStart)
                passStart += int(ReplaceValue.size()) - SelLength();
            ReplaceOne();
            done = true;
            if (!Search(SearchValue, SearchOptions)) {
                if (!Research || !WrapProbe(forward)) {
                    ShowNotFound();
                    break;
                }
                wrapped = true;
                SendScintilla(SCI_SETEMPTYSELECTION, forward ? 0L : long(length()));
                if (!Search(SearchValue, SearchOptions))
                    break;
            }
            const int next = SelStart();
            // After the wrap, a forward hit at or beyond the starting point means the pass is
            // complete. The hit is left unreplaced and its selection removed.
            if (wrapped && (forward ? next >= passStart : next < passStart + int(ReplaceValue.size()))) {
                CleanSelection();
                break;
            }
            // With confirmation the dialog returns before each replacement; without it the loop
            // goes on replacing until the search ends.
            askAgain = SearchOptions & sfrReplaceConfirm;
            continue;
        }
        if (((SearchOptions & sfrDown) ? NextSearch() : PrevSearch()) == kFound)
            done = true;
    }
}
