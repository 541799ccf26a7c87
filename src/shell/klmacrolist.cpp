#include "shell/klmacrolist.h"

PKeyMacroData TklMacroList::Add(const TKeyMacroData& event)
{
    if (event.Msg == WM_IME_CHAR) {
        ++FIMECharCount;
    } else if (event.Msg == CN_CHAR && FIMECharCount > 0) {
        --FIMECharCount;
        return nullptr;
    }
    return Append(event);
}

PKeyMacroData TklMacroList::Append(const TKeyMacroData& record)
{
    FItems.push_back(std::make_unique<TKeyMacroData>(record));
    return FItems.back().get();
}

void TklMacroList::Clear()
{
    FItems.clear();
    FIMECharCount = 0;
}
