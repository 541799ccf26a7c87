// The key-macro file reader: any file either reads as a list of events or is refused, nothing else. A list
// read is written back and reads back the same events; each line the writer makes parses to its event.
#include "fuzzsupport.h"

#include "sqleditor/memo/klmacrofile.h"

#include <QDir>
#include <QFile>

namespace {

bool sameEvent(const TKeyMacroData& a, const TKeyMacroData& b)
{
    return a.Msg == b.Msg && a.CharCode == b.CharCode && a.KeyData == b.KeyData && a.Shift == b.Shift
        && a.Ctrl == b.Ctrl && a.Alt == b.Alt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QDir(fuzz::scratchFolder()).filePath(QStringLiteral("input.kmc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        fuzz::fail("cannot write the input file");
    file.close();

    TklMacroList list;
    bool read = false;
    try {
        read = ReadMacroFile(path, list);
    } catch (const EMacroFileError&) {
        return 0;
    }
    if (!read)
        return 0;

    const QString copy = QDir(fuzz::scratchFolder()).filePath(QStringLiteral("copy.kmc"));
    WriteMacroFile(copy, list);
    TklMacroList again;
    fuzz::check(ReadMacroFile(copy, again), "a written macro file reads back");
    fuzz::check(again.Count() == list.Count(), "the copy holds every event");
    for (int i = 0; i < list.Count(); ++i) {
        const TKeyMacroData& event = *list.Items(i);
        fuzz::check(sameEvent(event, *again.Items(i)), "an event reads back the same", MacroFileLine(event));
        TKeyMacroData parsed;
        fuzz::check(ParseMacroFileLine(MacroFileLine(event), parsed) && sameEvent(parsed, event),
            "a written line parses to its event", MacroFileLine(event));
    }
    return 0;
}
