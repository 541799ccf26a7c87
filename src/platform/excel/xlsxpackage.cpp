/*
 * Holds a workbook file as an ordered list of named byte parts and moves it between disk and
 * memory. ExcelModule does the zip work on the same list that the part methods search and change.
 * Names are compared exactly, case included, and lookups walk the list from the front.
 */
#include "platform/excel/xlsxpackage.h"

#include "platform/excel/excelmodule.h"
#include "platform/excel/sheetwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::excel {

XlsxPackage XlsxPackage::read(const QString& fileName)
{
    XlsxPackage package;
    const QString error = ExcelModule().readPackage(fileName, package.m_parts);
    if (!error.isEmpty())
        throw WorkbookError(error);
    // A package of another kind can be read without error, so the main workbook part decides
    // whether this is a workbook.
    if (!package.has(QStringLiteral("xl/workbook.xml")))
        throw WorkbookError(QStringLiteral("%1 is not a workbook file").arg(fileName));
    return package;
}

void XlsxPackage::write(const QString& fileName) const
{
    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath()))
        throw WorkbookError(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));
    // The package is built under a hidden name in the target's own folder, so the final rename
    // stays within one file system. For out/a.xlsx that is out/.a.xlsx.part.
    const QString partName = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(partName);
    QString why;
    if (!ExcelModule().writePackage(partName, m_parts, &why)) {
        QFile::remove(partName);
        throw WorkbookError(why.isEmpty() ? QStringLiteral("Cannot write the file %1").arg(fileName)
                                          : QStringLiteral("%1: %2").arg(fileName, why));
    }
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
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
            // A replaced part keeps its place in the package; a new name goes to the end.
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
