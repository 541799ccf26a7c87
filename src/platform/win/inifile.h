#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace platform::win {

class IniFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A Windows ".ini" file held in memory: sections of "key=value" lines, section and key names compared without
// case. Other lines (comments, blank lines) stay where they were, so a file keeps what this program does not
// know of.
class IniFile
{
public:
    static IniFile fromText(const QString& text);
    QString toText() const;

    // Reads the file in the given code page; a byte order mark at its start overrides it. A missing file is an
    // empty one; a file that exists but cannot be read throws IniFileError.
    static IniFile load(const QString& path, const QByteArray& encoding);
    // Replaces the file as a whole (written aside, then renamed over it), with a byte order mark for the
    // Unicode code pages; throws IniFileError when it cannot.
    void save(const QString& path, const QByteArray& encoding) const;

    // The value of the key, or null when the section or key is missing.
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);

private:
    struct Line
    {
        QString key; // null for lines that hold no value
        QString text; // the value, or the whole line
    };
    struct Section
    {
        QString name; // null for the lines before the first section
        QList<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section& section(const QString& name);
    static qsizetype endOfValues(const Section& section);
    static qsizetype findKey(const Section& section, const QString& key);

    QList<Section> m_sections;
};

} // namespace platform::win
