// The class-file reader behind CREATE JAVA CLASS: any bytes are read or refused, never read past their end.
#include "fuzzsupport.h"

#include "platform/db/embedded/java/javaclassfile.h"

using namespace platform::db::embedded;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = readJavaClassFile(bytes);
    if (!read)
        return 0;
    fuzz::check(size >= 10 && bytes.startsWith("\xCA\xFE\xBA\xBE"), "only a class file with its magic number is read");
    fuzz::check(!read->references.contains(read->name), "a class does not refer to itself", read->name);
    for (const QString& reference : read->references)
        fuzz::check(!reference.startsWith(u'['), "array classes are left out", reference);
    fuzz::check(!readJavaClassFile(bytes.left(bytes.size() - 1)), "a class file cut short is refused");
    return 0;
}
