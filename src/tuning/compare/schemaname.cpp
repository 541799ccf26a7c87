#include "tuning/compare/schemaname.h"

#include "shell/sqlquoting.h"

namespace {

bool IsNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

QString RemoveSchemaName(const QString& schema, const QString& script)
{
    if (schema.isEmpty())
        return script;
    const QString plain = schema + u'.';
    const QString quoted = QuoteText(schema, u'"') + u'.';
    QString out;
    out.reserve(script.size());
    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script[i];
        const QChar next = i + 1 < script.size() ? script[i + 1] : QChar();
        // Literals, comments and quoted names pass whole, except a quoted schema that qualifies a name.
        if (c == u'\'' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
            const QString end = c == u'\'' ? QStringLiteral("'")
                : c == u'-'                ? QStringLiteral("\n")
                                           : QStringLiteral("*/");
            const qsizetype close = script.indexOf(end, i + (c == u'\'' ? 1 : 2));
            const qsizetype stop = close < 0 ? script.size() : close + end.size();
            out += QStringView(script).mid(i, stop - i);
            i = stop;
            continue;
        }
        // A schema starts a qualified name: not the middle of a name, nor a part after another name's ".".
        const bool nameStart
            = i == 0 || !(IsNameCharacter(script[i - 1]) || script[i - 1] == u'"' || script[i - 1] == u'.');
        if (c == u'"') {
            if (QStringView(script).mid(i).startsWith(quoted) && nameStart) {
                i += quoted.size();
                continue;
            }
            const qsizetype close = script.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? script.size() : close + 1;
            out += QStringView(script).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (nameStart && QStringView(script).mid(i).startsWith(plain, Qt::CaseInsensitive)) {
            i += plain.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
