#include "datamove/import/dumpcontents.h"

#include "datamove/import/markerscan.h"

#include <QIODevice>

namespace {

constexpr qsizetype kDumpHeaderSize = 128;

// The name at the start of a statement's rest: parts in double quotes (inner ones doubled) or plain words,
// joined by "."; it ends at a blank, a parenthesis or the line's end.
QString SqlQualifiedName(const QString& text)
{
    QString name;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] == u'"') {
            for (++at; at < text.size(); ++at) {
                if (text[at] == u'"' && (at + 1 >= text.size() || text[at + 1] != u'"'))
                    break;
                if (text[at] == u'"')
                    ++at;
                name += text[at];
            }
            ++at;
        } else {
            while (at < text.size() && !text[at].isSpace() && text[at] != u'(' && text[at] != u'.')
                name += text[at++];
        }
        if (at >= text.size() || text[at] != u'.')
            break;
        name += u'.';
        ++at;
    }
    return name;
}

} // namespace

void TDumpContents::AddUser(const QString& user)
{
    if (!FKnown.contains(u'\n' + user)) {
        FKnown.insert(u'\n' + user);
        Users.append(user);
    }
}

void TDumpContents::AddTable(const QString& entry)
{
    if (!FKnown.contains(entry)) {
        FKnown.insert(entry);
        Tables.append(entry);
    }
}

TDumpContents ScanExportDump(QIODevice& dump, const std::function<bool()>& stop)
{
    TDumpContents contents;
    QString user;
    const QByteArray header = dump.read(kDumpHeaderSize);
    qsizetype scanFrom = 0;
    if (const qsizetype d = header.indexOf("\nD"); d >= 0) {
        scanFrom = d + 2;
        if (const qsizetype end = header.indexOf('\n', scanFrom); end >= 0) {
            // The exporting user is offered only for tables the dump holds as that user's.
            user = DecodeToolText(QByteArrayView(header).sliced(scanFrom, end - scanFrom)).trimmed();
            scanFrom = end;
        }
    }
    enum { Connect, Table };
    TMarkerScanner scanner({ QByteArrayLiteral("CONNECT "), QByteArrayLiteral("TABLE ") },
        [&contents, &user](int marker, QByteArrayView rest) {
            QString text = DecodeToolText(rest);
            if (marker == Connect) {
                user = text.trimmed();
                contents.AddUser(user);
                return;
            }
            if (text.startsWith(u'"'))
                text.remove(0, 1);
            if (text.endsWith(u'"'))
                text.chop(1);
            contents.AddUser(user);
            contents.AddTable(user + u'.' + text);
        });
    scanner.Feed(QByteArrayView(header).sliced(scanFrom));
    contents.Complete = ScanDevice(dump, scanner, stop);
    if (!contents.Complete)
        scanner.Finish();
    return contents;
}

TDumpContents ScanSqlFile(QIODevice& sqlFile, const std::function<bool()>& stop)
{
    TDumpContents contents;
    TMarkerScanner scanner(
        { QByteArrayLiteral("CREATE TABLE ") },
        [&contents](int, QByteArrayView rest) {
            const QString entry = SqlQualifiedName(DecodeToolText(rest));
            if (entry.isEmpty())
                return;
            contents.AddTable(entry);
            contents.AddUser(entry.section(u'.', 0, 0));
        },
        true);
    contents.Complete = ScanDevice(sqlFile, scanner, stop);
    if (!contents.Complete)
        scanner.Finish();
    contents.Users.sort();
    contents.Tables.sort();
    return contents;
}
