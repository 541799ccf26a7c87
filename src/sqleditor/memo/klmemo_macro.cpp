/*
 * Records the editor's keys into the macro list, plays them back, and passes the list to and from
 * macro files. The list's status steers this: BeginMacroRec sets msRecording, EndMacroRec sets
 * msWaiting, and only a waiting list with entries can run. During playback the status is
 * msRunning, so RecordKey ignores the keys that ExecMacro sends. Without a list the methods do
 * nothing.
 */
#include "sqleditor/memo/klmacrofile.h"
#include "sqleditor/memo/klmemo.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

// Key macros: every key event of the editor is recorded as the pair of editor messages it stands for, a
// key-down with the key's virtual-key code and, for a key that types, the character.

namespace {

constexpr quint8 kKeyHeld = 0x80;

struct KeyCodePair
{
    int qtKey;
    quint16 virtualKey;
};

// Searched from the top in both directions. Where two Qt keys share a code, the first one wins on
// the way back: 0xBA becomes Key_Semicolon, not Key_Colon. New pairs must keep that order.
constexpr KeyCodePair kKeyCodes[] = {
    { Qt::Key_Backspace, 0x08 },
    { Qt::Key_Tab, 0x09 },
    { Qt::Key_Backtab, 0x09 },
    { Qt::Key_Return, 0x0D },
    { Qt::Key_Enter, 0x0D },
    { Qt::Key_Shift, 0x10 },
    { Qt::Key_Control, 0x11 },
    { Qt::Key_Alt, 0x12 },
    { Qt::Key_Pause, 0x13 },
    { Qt::Key_CapsLock, 0x14 },
    { Qt::Key_Escape, 0x1B },
    { Qt::Key_Space, 0x20 },
    { Qt::Key_PageUp, 0x21 },
    { Qt::Key_PageDown, 0x22 },
    { Qt::Key_End, 0x23 },
    { Qt::Key_Home, 0x24 },
    { Qt::Key_Left, 0x25 },
    { Qt::Key_Up, 0x26 },
    { Qt::Key_Right, 0x27 },
    { Qt::Key_Down, 0x28 },
    { Qt::Key_Insert, 0x2D },
    { Qt::Key_Delete, 0x2E },
    { Qt::Key_Semicolon, 0xBA },
    { Qt::Key_Colon, 0xBA },
    { Qt::Key_Plus, 0xBB },
    { Qt::Key_Equal, 0xBB },
    { Qt::Key_Comma, 0xBC },
    { Qt::Key_Less, 0xBC },
    { Qt::Key_Minus, 0xBD },
    { Qt::Key_Underscore, 0xBD },
    { Qt::Key_Period, 0xBE },
    { Qt::Key_Greater, 0xBE },
    { Qt::Key_Slash, 0xBF },
    { Qt::Key_Question, 0xBF },
    { Qt::Key_QuoteLeft, 0xC0 },
    { Qt::Key_At, 0xC0 },
    { Qt::Key_BracketLeft, 0xDB },
    { Qt::Key_Backslash, 0xDC },
    { Qt::Key_BracketRight, 0xDD },
    { Qt::Key_Apostrophe, 0xDE },
};

// Digits and letters have equal values on both sides, and the function keys run on from 0x70, so
// F5 gives 0x74. A key without a code gives 0, which QtKeyOf turns into Key_unknown.
quint16 VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint16(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint16(0x70 + (key - Qt::Key_F1));
    for (const KeyCodePair& pair : kKeyCodes) {
        if (pair.qtKey == key)
            return pair.virtualKey;
    }
    return 0;
}

int QtKeyOf(quint16 virtualKey)
{
    if ((virtualKey >= 0x30 && virtualKey <= 0x39) || (virtualKey >= 0x41 && virtualKey <= 0x5A))
        return virtualKey;
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    for (const KeyCodePair& pair : kKeyCodes) {
        if (pair.virtualKey == virtualKey)
            return pair.qtKey;
    }
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers ModifiersOf(const TKeyMacroData& event)
{
    Qt::KeyboardModifiers modifiers;
    if (event.Shift & kKeyHeld)
        modifiers |= Qt::ShiftModifier;
    if (event.Ctrl & kKeyHeld)
        modifiers |= Qt::ControlModifier;
    if (event.Alt & kKeyHeld)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

} // namespace

// Each key gives a key-down entry, and one with exactly one character of text adds a character
// entry with the same modifiers. A plain "a" is stored as 0x41 and then 0x61.
void TklMemo::RecordKey(QKeyEvent* event)
{
    if (!FMacroList || FMacroList->Status() != msRecording)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    TKeyMacroData data;
    data.CharCode = VirtualKeyOf(event->key());
    // Laid out like the Windows key message parameter: repeat count 1 in the low bits, the scan
    // code in bits 16 to 23.
    data.KeyData = qint32(1 | ((event->nativeScanCode() & 0xFF) << 16));
    data.Shift = modifiers & Qt::ShiftModifier ? kKeyHeld : 0;
    data.Ctrl = modifiers & Qt::ControlModifier ? kKeyHeld : 0;
    data.Alt = modifiers & Qt::AltModifier ? kKeyHeld : 0;
    data.Msg = CN_KEYDOWN;
    FMacroList->Add(data);
    const QString text = event->text();
    if (text.size() == 1) {
        data.Msg = CN_CHAR;
        data.CharCode = text[0].unicode();
        FMacroList->Add(data);
    }
}

void TklMemo::BeginMacroRec()
{
    // A running macro is left alone, because Clear would take away the entries ExecMacro is
    // stepping through.
    if (!FMacroList || FMacroList->Status() == msRecording || FMacroList->Status() == msRunning)
        return;
    FMacroList->Clear();
    FMacroList->SetStatus(msRecording);
}

void TklMemo::EndMacroRec()
{
    if (FMacroList && FMacroList->Status() == msRecording)
        FMacroList->SetStatus(msWaiting);
}

void TklMemo::CancelMacroRec()
{
    if (!FMacroList || FMacroList->Status() != msRecording)
        return;
    // EndMacroRec leaves msWaiting behind, so msNone has to be set after it.
    EndMacroRec();
    FMacroList->Clear();
    FMacroList->SetStatus(msNone);
}

void TklMemo::CancelMacroExec()
{
    // Only the status changes; the loop in ExecMacro tests it before the next entry and stops
    // there.
    if (FMacroList && FMacroList->Status() == msRunning)
        FMacroList->SetStatus(msWaiting);
}

void TklMemo::ExecMacro()
{
    if (!FMacroList || FMacroList->Status() != msWaiting || FMacroList->Count() == 0)
        return;
    BeginUpdate();
    FMacroList->SetStatus(msRunning);
    try {
        for (int i = 0; i < FMacroList->Count() && FMacroList->Status() == msRunning; ++i) {
            const TKeyMacroData event = *FMacroList->Items(i);
            const QChar character(event.CharCode);
            if (event.Msg == WM_IME_CHAR) {
                QInputMethodEvent input;
                input.setCommitString(QString(character));
                QCoreApplication::sendEvent(this, &input);
            } else if (event.Msg == CN_KEYDOWN) {
                // This event carries no text, so a letter is not typed twice: its character
                // follows from the CN_CHAR entry, sent with Key_unknown so that only the text
                // counts.
                QKeyEvent key(QEvent::KeyPress, QtKeyOf(event.CharCode), ModifiersOf(event));
                QCoreApplication::sendEvent(this, &key);
            } else if (event.Msg == CN_CHAR && character.unicode() >= u' ' && !(event.Ctrl & kKeyHeld)) {
                // control characters came with their key-down already
                QKeyEvent key(
                    QEvent::KeyPress, Qt::Key_unknown, ModifiersOf(event) & Qt::ShiftModifier, QString(character));
                QCoreApplication::sendEvent(this, &key);
            }
        }
    } catch (...) {
        // Status and update block are reset on the error path too; otherwise the list would stay
        // msRunning and refuse both recording and playback.
        FMacroList->SetStatus(msWaiting);
        EndUpdate();
        throw;
    }
    FMacroList->SetStatus(msWaiting);
    EndUpdate();
}

void TklMemo::SaveMacroFile(const QString& i_sFilePath)
{
    if (!FMacroList || FMacroList->Count() == 0)
        return;
    // A recording still in progress ends here, so the list no longer grows while it is written.
    EndMacroRec();
    WriteMacroFile(i_sFilePath, *FMacroList);
}

bool TklMemo::LoadMacroFile(const QString& i_sFilePath)
{
    if (!FMacroList)
        return false;
    // Reading borrows the recording state: BeginMacroRec empties the old macro, and EndMacroRec
    // makes the loaded one ready to run. A failed read clears the list, so no half macro remains.
    BeginMacroRec();
    bool loaded = false;
    try {
        loaded = ReadMacroFile(i_sFilePath, *FMacroList);
    } catch (...) {
        FMacroList->Clear();
        EndMacroRec();
        throw;
    }
    if (!loaded)
        FMacroList->Clear();
    EndMacroRec();
    return FMacroList->Count() > 0;
}
