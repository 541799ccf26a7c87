#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A small settings file of "[Section]" headers and "Key=Value" lines, read and written in the script
// encoding. Keys keep their case and may hold any character but "=" and line breaks.
class TklIniFile
{
public:
    explicit TklIniFile(const QString& fileName);

    // Integer values of one section; a missing file or section reads as empty.
    QMap<QString, int> section(const QString& name) const;
    void setValue(const QString& section, const QString& key, int value);
    // Writes the file, creating its folder when missing.
    void save() const;

private:
    QString m_fileName;
    QStringList m_order;
    QMap<QString, QList<QPair<QString, QString>>> m_sections;
};
