#include "platform/db/paramscanner.h"

#include "platform/db/oracletext.h"

#include <QSet>

namespace platform::db {

QList<ParamMarker> scanParamMarkers(const QString& sql)
{
    using namespace oracletext;
    QList<ParamMarker> markers;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            const bool alternative = i > 0 && (sql[i - 1] == u'q' || sql[i - 1] == u'Q')
                && (i < 2 || !isBindNameChar(sql[i - 2]) || sql[i - 2] == u'n' || sql[i - 2] == u'N');
            i = (alternative ? alternativeQuotedEnd(sql, i) : quotedEnd(sql, i)).end;
        } else if (c == u'"') {
            i = quotedEnd(sql, i).end;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            i = lineCommentEnd(sql, i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i = blockCommentEnd(sql, i).end;
        } else if (c == u':' && i + 1 < n && isBindNameChar(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && isBindNameChar(sql[j]))
                ++j;
            markers.append({ sql.mid(i + 1, j - i - 1).toUpper(), i, j - i });
            i = j;
        } else {
            ++i;
        }
    }
    return markers;
}

QStringList scanParamNames(const QString& sql)
{
    QStringList names;
    QSet<QString> seen;
    for (const ParamMarker& m : scanParamMarkers(sql)) {
        if (!seen.contains(m.name)) {
            seen.insert(m.name);
            names.append(m.name);
        }
    }
    return names;
}

} // namespace platform::db
