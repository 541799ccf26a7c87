#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform::excel {

// The parts of an Office Open XML package (a zip file) held in memory in their order. Parts are only read
// and written as bytes; nothing in them is ever run.
class XlsxPackage
{
public:
    // Throws WorkbookError when the file cannot be read as a package.
    static XlsxPackage read(const QString& fileName);
    // Writes every part into a new file that replaces fileName. Throws WorkbookError.
    void write(const QString& fileName) const;

    bool has(const QString& name) const;
    QByteArray part(const QString& name) const;
    void setPart(const QString& name, const QByteArray& bytes);
    void removePart(const QString& name);
    QStringList names() const;

private:
    std::vector<std::pair<QString, QByteArray>> m_parts;
};

} // namespace platform::excel
