#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::db {

// One entry of a tnsnames.ora file: "NAME[, ALIAS ...] = (DESCRIPTION = ...)".
struct TnsEntry
{
    QStringList names; // as written in the file
    QString descriptor; // the value, comments removed and blanks collapsed; empty when the entry has none
};

// What a tnsnames.ora file (with the files it includes) lists.
struct TnsNames
{
    QList<TnsEntry> entries;
    // A ")" without its "(" outside comments and quotes: the scan stopped there.
    bool unbalanced = false;
    int unbalancedLine = 0;
    QString unbalancedFile;

    // Every name of every entry, in file order; a name listed twice comes twice.
    QStringList names() const;
    // The connect descriptor of a name (compared without case), or an empty text.
    QString descriptorFor(const QString& name) const;
};

// Reads tnsnames.ora files the way the Oracle client accepts them: "#" comments, values running over
// indented lines, nested parentheses, quoted values, several names for one entry and IFILE includes.
// Only top-level names are listed; names inside a description never are.
class TnsNamesParser
{
public:
    // Include files nested deeper than this are ignored, as is a file that includes itself.
    static constexpr int kMaxIncludeDepth = 8;

    // A missing or unreadable file lists nothing and is no error.
    static TnsNames parseFile(const QString& path);
    // A text as read from a file of the given folder (relative IFILE paths start from that folder).
    static TnsNames parseText(const QString& text, const QString& folder);
};

} // namespace platform::db
