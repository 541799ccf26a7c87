#include "tableeditors/editor/autoquote.h"

#include <QRegularExpression>

bool IsSqlValueExpression(const QString& text)
{
    static const QRegularExpression expression(
        QStringLiteral(
            R"(^(?:)"
            // a bind variable
            R"(:[A-Z0-9_$#]+)"
            // a value of the session or the clock, alone or with arithmetic after it
            R"(|(?:SYSDATE|SYSTIMESTAMP|CURRENT_DATE|CURRENT_TIMESTAMP|LOCALTIMESTAMP|USER|UID)(?:\s*[-+*/].*)?)"
            // a function call, qualified or not
            R"(|(?:"[^"]+"|[A-Z][A-Z0-9_$#]*)(?:\.(?:"[^"]+"|[A-Z][A-Z0-9_$#]*)){0,2}\s*\(.*\))"
            // a sequence call
            R"(|(?:(?:"[^"]+"|[A-Z][A-Z0-9_$#]*)\.)?(?:"[^"]+"|[A-Z][A-Z0-9_$#]*)\.(?:NEXTVAL|CURRVAL))"
            R"()$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return expression.match(text.trimmed()).hasMatch();
}
