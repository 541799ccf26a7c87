#include "tools/sqlldr/datafields.h"

#include "tools/sqlldr/controlfile.h"

QStringList SplitLoaderRecord(QStringView record, const LoaderControl& control)
{
    QStringList fields;
    const QStringView terminator = control.terminator;
    const QStringView enclosure = control.enclosure;
    qsizetype i = 0;
    const qsizetype size = record.size();
    while (i <= size) {
        if (control.whitespaceTerminated) {
            while (i < size && record[i].isSpace())
                ++i;
            if (i >= size)
                break;
        }
        qsizetype at = i;
        while (at < size && record[at] == u' ')
            ++at;
        if (!enclosure.isEmpty() && record.mid(at, enclosure.size()) == enclosure) {
            // An enclosed field is never null, even when empty.
            QString field;
            const auto take = [&field](QStringView piece) {
                if (field.isNull())
                    field = piece.toString();
                else
                    field += piece;
            };
            at += enclosure.size();
            for (;;) {
                const qsizetype close = record.indexOf(enclosure, at);
                if (close < 0) {
                    take(record.sliced(at));
                    at = size;
                    break;
                }
                take(record.sliced(at, close - at));
                at = close + enclosure.size();
                if (record.mid(at, enclosure.size()) == enclosure) {
                    field += enclosure;
                    at += enclosure.size();
                    continue;
                }
                break;
            }
            // Anything between the closing enclosure and the terminator is dropped.
            const qsizetype end = control.whitespaceTerminated ? at : record.indexOf(terminator, at);
            i = end < 0 ? size + 1 : end + (control.whitespaceTerminated ? 0 : terminator.size());
            fields.append(field);
        } else {
            qsizetype end = i;
            if (control.whitespaceTerminated) {
                while (end < size && !record[end].isSpace())
                    ++end;
            } else {
                end = record.indexOf(terminator, i);
                if (end < 0)
                    end = size;
            }
            const QStringView text = record.sliced(i, end - i).trimmed();
            fields.append(text.isEmpty() ? QString() : text.toString());
            i = end + (control.whitespaceTerminated ? 0 : terminator.size());
            if (end >= size)
                break;
        }
    }
    // A record ending with the terminator has no further field after it.
    if (!control.whitespaceTerminated && !fields.isEmpty() && record.trimmed().endsWith(terminator)
        && fields.last().isNull())
        fields.removeLast();
    return fields;
}
