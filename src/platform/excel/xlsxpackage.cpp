#include "platform/excel/xlsxpackage.h"

#include "platform/excel/sheetwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace platform::excel {

namespace {

// The largest part read: a worksheet of a template is far smaller.
constexpr zip_uint64_t kMaxPartSize = 512u * 1024u * 1024u;

QString zipText(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

} // namespace

XlsxPackage XlsxPackage::read(const QString& fileName)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw WorkbookError(QStringLiteral("%1 is not a workbook file").arg(fileName));
    XlsxPackage package;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxPartSize) {
            zip_close(archive);
            throw WorkbookError(QStringLiteral("%1 is not a workbook file").arg(fileName));
        }
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(u'/'))
            continue;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, bytes.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        if (read != zip_int64_t(stat.size)) {
            const QString why = zipText(archive);
            zip_close(archive);
            throw WorkbookError(QStringLiteral("%1: %2").arg(fileName, why));
        }
        package.m_parts.emplace_back(name, bytes);
    }
    zip_discard(archive);
    if (!package.has(QStringLiteral("xl/workbook.xml")))
        throw WorkbookError(QStringLiteral("%1 is not a workbook file").arg(fileName));
    return package;
}

void XlsxPackage::write(const QString& fileName) const
{
    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath()))
        throw WorkbookError(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));
    const QString partName = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(partName);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(partName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw WorkbookError(QStringLiteral("Cannot write the file %1").arg(fileName));
    for (const auto& [name, bytes] : m_parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            const QString why = zipText(archive);
            zip_discard(archive);
            throw WorkbookError(QStringLiteral("%1: %2").arg(fileName, why));
        }
    }
    if (zip_close(archive) != 0) {
        const QString why = zipText(archive);
        zip_discard(archive);
        QFile::remove(partName);
        throw WorkbookError(QStringLiteral("%1: %2").arg(fileName, why));
    }
    QFile::remove(fileName);
    if (!QFile::rename(partName, fileName)) {
        QFile::remove(partName);
        throw WorkbookError(QStringLiteral("Cannot write the file %1").arg(fileName));
    }
}

bool XlsxPackage::has(const QString& name) const
{
    for (const auto& part : m_parts) {
        if (part.first == name)
            return true;
    }
    return false;
}

QByteArray XlsxPackage::part(const QString& name) const
{
    for (const auto& part : m_parts) {
        if (part.first == name)
            return part.second;
    }
    return {};
}

void XlsxPackage::setPart(const QString& name, const QByteArray& bytes)
{
    for (auto& part : m_parts) {
        if (part.first == name) {
            part.second = bytes;
            return;
        }
    }
    m_parts.emplace_back(name, bytes);
}

void XlsxPackage::removePart(const QString& name)
{
    std::erase_if(m_parts, [&](const auto& part) { return part.first == name; });
}

QStringList XlsxPackage::names() const
{
    QStringList list;
    for (const auto& part : m_parts)
        list.append(part.first);
    return list;
}

} // namespace platform::excel
