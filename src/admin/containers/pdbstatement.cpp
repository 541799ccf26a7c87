/*
 * Turns a definition into the lines of one CREATE PLUGGABLE DATABASE statement, and derives the
 * file name for a clone. The mode picks the clause after the name; the storage limits and the file
 * name conversion follow in that order. Names, literals and the password each go through their own
 * quoting helper.
 */
#include "admin/containers/pdbstatement.h"

#include "admin/database/sizeunits.h"
#include "shell/sqlquoting.h"

namespace {

// The lines of a conversion clause: the head, each pair as its two names (the first followed by ","), a line
// holding only "," between pairs, and ")".
void AddConversion(
    QStringList& lines, const QString& head, const QList<QPair<QString, QString>>& pairs, const QString& indent)
{
    lines.append(indent + head);
    // Tracks whether a pair has been written, not the position in the list, so a skipped pair
    // leaves no stray comma. With (a, b), (empty, x), (c, d) one separator is written, just before
    // c.
    bool first = true;
    for (const auto& [from, to] : pairs) {
        if (from.isEmpty() || to.isEmpty())
            continue;
        if (!first)
            lines.append(indent + indent + u',');
        lines.append(indent + indent + QuoteLiteral(from) + u',');
        lines.append(indent + indent + QuoteLiteral(to));
        first = false;
    }
    lines.append(indent + u')');
}

// Without a limit the size and unit are ignored, whatever they hold.
QString Limit(bool set, const QString& size, const QString& unit)
{
    return set ? size.trimmed() + sizeunits::Letter(unit) : QStringLiteral("UNLIMITED");
}

} // namespace

QStringList BuildPdbStatement(const TPdbDefinition& definition, int indent)
{
    const QString i(indent, u' ');
    QStringList lines = { QStringLiteral("CREATE PLUGGABLE DATABASE ") + QuoteIdentifier(definition.Name) };
    switch (definition.Mode) {
    case ppNomal:
        lines.append(i + QStringLiteral("ADMIN USER ") + QuoteIdentifier(definition.User));
        lines.append(i + QStringLiteral("IDENTIFIED BY ") + QuoteText(definition.Password, u'"'));
        // A name made only of blanks counts as none, and the clause is left out.
        if (!definition.DefaultTablespace.trimmed().isEmpty())
            lines.append(i + QStringLiteral("DEFAULT TABLESPACE ") + QuoteIdentifier(definition.DefaultTablespace));
        break;
    case ppClone:
        // With a link named HQ the line ends in @HQ; without one it stops after the source PDB.
        lines.append(i + QStringLiteral("FROM ") + QuoteIdentifier(definition.SourcePdb)
            + (definition.DbLink.isEmpty() ? QString() : u'@' + definition.DbLink));
        break;
    case ppPlugin:
        lines.append(i + QStringLiteral("USING ") + QuoteLiteral(definition.XmlFile));
        if (definition.ConvertSourcePaths)
            AddConversion(lines, QStringLiteral("SOURCE_FILE_NAME_CONVERT=("), definition.SourcePaths, i);
        break;
    }
    // One limit is enough to write both lines: with only the total set, MAX_SHARED_TEMP_SIZE
    // becomes UNLIMITED. With neither, the whole clause is absent.
    if (definition.LimitTotal || definition.LimitTemp) {
        lines.append(i + QStringLiteral("STORAGE ("));
        lines.append(i + i + QStringLiteral("MAXSIZE ")
            + Limit(definition.LimitTotal, definition.TotalSize, definition.TotalUnit));
        lines.append(i + i + QStringLiteral("MAX_SHARED_TEMP_SIZE ")
            + Limit(definition.LimitTemp, definition.TempSize, definition.TempUnit));
        lines.append(i + u')');
    }
    // A plug-in skips this clause even when the flag is set; its own conversion was written in the
    // switch.
    if (definition.ConvertFileNames && definition.Mode != ppPlugin)
        AddConversion(lines, QStringLiteral("FILE_NAME_CONVERT=("), definition.FileNames, i);
    return lines;
}

QString CloneFileName(const QString& file)
{
    // Without a separator lastIndexOf gives -1, so the name starts at 0. The dot counts only after
    // the name's first character: /u01/users01.dbf becomes /u01/users01_CLONE.dbf, while
    // /u01/app.d/users, whose dot belongs to a folder, becomes /u01/app.d/users_CLONE.
    const qsizetype nameStart = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype at = dot > nameStart ? dot : file.size();
    return file.left(at) + QStringLiteral("_CLONE") + file.mid(at);
}
