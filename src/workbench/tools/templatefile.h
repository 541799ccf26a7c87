#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The lines of an SQL template file. A line starting with "%%%" heads a category (its name follows); a line
// starting with "【 " heads a template (its title runs up to the first " 】"); every other line belongs to the
// body of the template whose header is the nearest above it. A body names another template by its title
// between "<" and ">"; that template, and what it names in turn, is shown after it.
class TTemplateFile
{
public:
    // One header line of the file.
    struct THeader
    {
        bool Category = false;
        QString Title;
        int Line = 0;
    };

    explicit TTemplateFile(QStringList lines = {});

    // Reads a file: a byte order mark chooses UTF-8 or UTF-16, else the ANSI code page. Raises
    // std::runtime_error naming the file when it cannot be read.
    static TTemplateFile Load(const QString& fileName);

    const QStringList& Lines() const { return FLines; }
    // Every category and template header in file order.
    const QList<THeader>& Headers() const { return FHeaders; }
    // The line of the first template of that title (compared without regard to case); -1 for none.
    int TemplateLine(const QString& title) const;
    // The templates shown for a template, each once: itself first, then the templates its body names, depth
    // first in the order they are named. Each as the line of its header.
    QList<int> CollectTemplateRefs(const QString& title) const;
    // The text shown for a template: the header and body lines of each collected template.
    QStringList GetTemplateBody(const QString& title) const;

private:
    QStringList Body(int headerLine) const;
    void Collect(int headerLine, QList<int>& found, QStringList& titles) const;

    QStringList FLines;
    QList<THeader> FHeaders;
};

// The title of a template header line, or none (an empty text) for another line.
QString TemplateTitle(const QString& line);
// The names a body line refers to: each text after a "<" up to the next ">" (up to the line's end without one).
QStringList TemplateReferences(const QString& line);
