// The tnsnames.ora reader with its includes: the input holds up to four files, separated by lines "#@", that
// include each other by the names t0.ora .. t3.ora; t0.ora is read.
#include "fuzzsupport.h"

#include "platform/db/tnsnames.h"

#include <QDir>
#include <QFile>

using namespace platform::db;

namespace {

constexpr int kFiles = 4;

void writeFile(const QString& name, const QString& text)
{
    QFile file(QDir(fuzz::scratchFolder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::fail("cannot write a file of the input", file.fileName());
    file.write(text.toUtf8());
}

void checkListing(const TnsNames& names)
{
    for (const TnsEntry& entry : names.entries) {
        fuzz::check(!entry.names.isEmpty(), "an entry has a name");
        for (const QString& name : entry.names)
            fuzz::check(!name.isEmpty(), "a name is not empty");
    }
    if (!names.entries.isEmpty()) {
        const TnsEntry& first = names.entries.front();
        fuzz::check(names.descriptorFor(first.names.front()) == first.descriptor,
            "the first entry answers for its name", first.names.front());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = fuzz::text(data, size);
    const QStringList files = input.split(QStringLiteral("\n#@\n"));
    for (int i = 0; i < kFiles; ++i)
        writeFile(QStringLiteral("t%1.ora").arg(i), files.value(i));

    checkListing(TnsNamesParser::parseFile(QDir(fuzz::scratchFolder()).filePath(QStringLiteral("t0.ora"))));
    checkListing(TnsNamesParser::parseText(input, fuzz::scratchFolder()));
    return 0;
}
