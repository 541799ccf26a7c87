// The SQL history and favourites index files: any file reads as lines, and the lines written back read back
// the same, in the file's own encoding and in UTF-8.
#include "fuzzsupport.h"

#include "shell/mainwindow/sqllogindex.h"

#include <QDir>
#include <QFile>

namespace {

const QString kFileName = QStringLiteral("SQLLOG.IDX");

void roundTrip(const QString& folder, const QByteArray& bytes, TSqlLogIndexFile::TextEncoding encoding)
{
    QFile file(QDir(folder).filePath(kFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail("cannot write the input file");
    file.close();

    TSqlLogIndexFile index(kFileName, encoding);
    QStringList read;
    fuzz::check(index.load(folder, read), "an index file reads");
    fuzz::check(index.save(folder, read), "the lines read are written back");
    QStringList again;
    TSqlLogIndexFile(kFileName, encoding).load(folder, again);
    // bytes that are no character of the encoding cannot come back as they were
    const QString all = read.join(QString());
    if (!all.contains(QChar::ReplacementCharacter) && all.isValidUtf16())
        fuzz::check(again == read, "the lines written read back the same", read.join(QLatin1Char('\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip(fuzz::scratchFolder(), bytes, TSqlLogIndexFile::TextEncoding::Detected);
    roundTrip(fuzz::scratchFolder(), bytes, TSqlLogIndexFile::TextEncoding::Utf8);
    return 0;
}
