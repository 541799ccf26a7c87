/*
 * Indexes the header lines of an SQL template file once, on construction, and answers later
 * lookups from that index and the stored lines. Load turns a file into lines for the constructor;
 * a title is then resolved to a header line, and Collect follows the names in its body from
 * template to template. Header line numbers are positions in the stored lines, so the two lists
 * must stay in step.
 */
#include "workbench/tools/templatefile.h"

#include "shell/files.h"

#include <QFile>

#include <stdexcept>

namespace {
const QString kCategoryMark = QStringLiteral("%%%");
const QString kTemplateMark = QStringLiteral("【 ");
const QString kTitleEnd = QStringLiteral(" 】");
const QString kCannotRead = QStringLiteral("ファイルを読み込めません: %1");

bool IsHeader(const QString& line)
{
    return line.startsWith(kCategoryMark) || line.startsWith(kTemplateMark);
}
} // namespace

QString TemplateTitle(const QString& line)
{
    if (!line.startsWith(kTemplateMark))
        return {};
    // The search starts behind the opening mark, so the length taken is never negative: in "【 A 】"
    // the end is found at 3, and the one character from 2 on is the title.
    const qsizetype end = line.indexOf(kTitleEnd, kTemplateMark.size());
    return end < 0 ? line.mid(kTemplateMark.size()) : line.mid(kTemplateMark.size(), end - kTemplateMark.size());
}

QStringList TemplateReferences(const QString& line)
{
    QStringList names;
    QString rest = line;
    for (qsizetype open = rest.indexOf(u'<'); open >= 0; open = rest.indexOf(u'<')) {
        rest = rest.mid(open + 1);
        const qsizetype close = rest.indexOf(u'>');
        names.append(close < 0 ? QString() : rest.left(close));
    }
    return names;
}

TTemplateFile::TTemplateFile(QStringList lines)
    : FLines(std::move(lines))
{
    for (int i = 0; i < FLines.size(); ++i) {
        if (FLines[i].startsWith(kCategoryMark))
            FHeaders.append({ true, FLines[i].mid(kCategoryMark.size()), i });
        else if (FLines[i].startsWith(kTemplateMark))
            FHeaders.append({ false, TemplateTitle(FLines[i]), i });
    }
}

TTemplateFile TTemplateFile::Load(const QString& fileName)
{
    const std::optional<QString> text = QFile::exists(fileName) ? ReadScriptFile(fileName) : std::nullopt;
    if (!text)
        throw std::runtime_error(kCannotRead.arg(fileName).toStdString());
    QString body = *text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Text ending in a line break splits into one empty string too many: two lines, each with its
    // break, give three parts, of which two are kept.
    QStringList lines = body.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return TTemplateFile(lines);
}

int TTemplateFile::TemplateLine(const QString& title) const
{
    for (const THeader& header : FHeaders) {
        if (!header.Category && header.Title.compare(title, Qt::CaseInsensitive) == 0)
            return header.Line;
    }
    return -1;
}

QStringList TTemplateFile::Body(int headerLine) const
{
    QStringList body;
    for (int i = headerLine + 1; i < FLines.size() && !IsHeader(FLines[i]); ++i)
        body.append(FLines[i]);
    return body;
}

void TTemplateFile::Collect(int headerLine, QList<int>& found, QStringList& titles) const
{
    found.append(headerLine);
    // The title is noted before the body is followed, which ends the recursion when two templates
    // name each other or one names itself.
    titles.append(TemplateTitle(FLines[headerLine]));
    for (const QString& line : Body(headerLine)) {
        for (const QString& name : TemplateReferences(line)) {
            if (titles.contains(name, Qt::CaseInsensitive))
                continue;
            const int referenced = TemplateLine(name);
            // Text between a comparison's "<" and a later ">" arrives here as a name too and is
            // dropped unless a template has that title.
            if (referenced >= 0)
                Collect(referenced, found, titles);
        }
    }
}

QList<int> TTemplateFile::CollectTemplateRefs(const QString& title) const
{
    QList<int> found;
    QStringList titles;
    const int line = TemplateLine(title);
    if (line >= 0)
        Collect(line, found, titles);
    return found;
}

QStringList TTemplateFile::GetTemplateBody(const QString& title) const
{
    QStringList text;
    for (const int line : CollectTemplateRefs(title)) {
        text.append(FLines[line]);
        text.append(Body(line));
    }
    return text;
}
