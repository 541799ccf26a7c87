#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// One recorded key event of a key macro: the editor message, its parameters and the low bytes of the
// Shift, Ctrl and Alt key states at the time it was recorded.
struct TKeyMacroData
{
    quint32 Msg = 0;
    quint16 CharCode = 0;
    qint32 KeyData = 0;
    quint8 Shift = 0;
    quint8 Ctrl = 0;
    quint8 Alt = 0;
};
using PKeyMacroData = TKeyMacroData*;

// The editor messages a macro records.
constexpr quint32 WM_IME_CHAR = 0x0286;
constexpr quint32 CN_KEYDOWN = 0xBD00;
constexpr quint32 CN_CHAR = 0xBD02;

enum TklMacroStatus : qint32 { msNone = 0, msRecording = 1, msWaiting = 2, msRunning = 3 };

// The key-macro list shared by every editor control: the recorded events in recording order and the
// recording status. The list owns its records.
class TklMacroList
{
public:
    TklMacroList() = default;
    virtual ~TklMacroList() = default;
    TklMacroList(const TklMacroList&) = delete;
    TklMacroList& operator=(const TklMacroList&) = delete;

    TklMacroStatus Status() const { return FStatus; }
    void SetStatus(TklMacroStatus status) { FStatus = status; }

    int Count() const { return int(FItems.size()); }
    PKeyMacroData Items(int index) const { return FItems.at(std::size_t(index)).get(); }

    // Records one live editor event. An input-method character counts as pending until the character
    // message the system makes of it arrives; that echo is dropped and the result is null.
    virtual PKeyMacroData Add(const TKeyMacroData& event);
    // Appends a copy of a record as it is (a macro read from a file).
    PKeyMacroData Append(const TKeyMacroData& record);
    virtual void Clear();

private:
    std::vector<std::unique_ptr<TKeyMacroData>> FItems;
    qint32 FIMECharCount = 0;
    TklMacroStatus FStatus = msNone;
};
