#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QRegularExpression>

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

// Oracle's match parameter: i (ignore case), c (case), n (dot matches a line end), m (lines), x (ignore blanks).
QRegularExpression::PatternOptions matchOptions(const QString& parameter)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    for (QChar c : parameter) {
        switch (c.unicode()) {
        case 'i':
            options |= QRegularExpression::CaseInsensitiveOption;
            break;
        case 'c':
            options &= ~QRegularExpression::CaseInsensitiveOption;
            break;
        case 'n':
            options |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            options |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            raise(ora::kIllegalArgumentForFunction);
        }
    }
    return options;
}

// The error of a pattern that does not compile, as the compiler's message tells what is wrong with it.
int invalidPatternError(const QString& message)
{
    if (message.contains(u"parenthes"))
        return ora::kUnmatchedParenthesesInRegularExpression;
    if (message.contains(u"subpattern") || message.contains(u"reference"))
        return ora::kInvalidBackReferenceInRegularExpression;
    if (message.contains(u"range out of order"))
        return ora::kInvalidRangeInRegularExpression;
    if (message.contains(u"POSIX"))
        return ora::kInvalidCharacterClassInRegularExpression;
    if (message.contains(u"quantifier"))
        return ora::kInvalidIntervalInRegularExpression;
    return ora::kUnmatchedBracketInRegularExpression;
}

// The compiled pattern of argument `at`, kept with the statement while the pattern and parameter stay the same.
const QRegularExpression& pattern(sqlite3_context* ctx, sqlite3_value** argv, int at, int parameterAt, int argc)
{
    const QString parameter = parameterAt < argc && !isNull(argv[parameterAt]) ? text(argv[parameterAt]) : QString();
    auto* kept = static_cast<QRegularExpression*>(sqlite3_get_auxdata(ctx, at));
    const QRegularExpression::PatternOptions options = matchOptions(parameter);
    const QString source = text(argv[at]);
    if (kept && kept->pattern() == source && kept->patternOptions() == options)
        return *kept;
    auto* compiled = new QRegularExpression(source, options);
    if (!compiled->isValid()) {
        const QString error = compiled->errorString();
        delete compiled;
        raise(invalidPatternError(error));
    }
    sqlite3_set_auxdata(ctx, at, compiled, [](void* p) { delete static_cast<QRegularExpression*>(p); });
    kept = static_cast<QRegularExpression*>(sqlite3_get_auxdata(ctx, at));
    if (!kept)
        raise(ora::kInternalError, { QStringLiteral("regexp") });
    return *kept;
}

int intArg(sqlite3_value** argv, int argc, int at, int fallback)
{
    return at < argc && !isNull(argv[at]) ? int(number(argv[at])) : fallback;
}

// The match `occurrence` (from 1) at or after the start position (from 1), or no match.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& subject, int position, int occurrence)
{
    if (position < 1 || occurrence < 1)
        raise(position < 1 ? ora::kArgumentOutOfRange : ora::kArgumentOutOfRange,
            { QString::number(position < 1 ? position : occurrence) });
    auto it = re.globalMatch(subject, position - 1);
    QRegularExpressionMatch match;
    for (int n = 0; n < occurrence; ++n) {
        if (!it.hasNext())
            return {};
        match = it.next();
    }
    return match;
}

void regexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_int(ctx, pattern(ctx, argv, 1, 2, argc).match(text(argv[0])).hasMatch());
    });
}

void regexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QRegularExpression& re = pattern(ctx, argv, 1, 4, argc);
        const auto match = nthMatch(re, text(argv[0]), intArg(argv, argc, 2, 1), intArg(argv, argc, 3, 1));
        const int group = intArg(argv, argc, 5, 0);
        if (group < 0 || group > 9)
            raise(ora::kArgumentOutOfRange, { QString::number(group) });
        resultText(ctx, match.hasMatch() ? match.captured(group) : QString());
    });
}

void regexpInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QRegularExpression& re = pattern(ctx, argv, 1, 5, argc);
        const auto match = nthMatch(re, text(argv[0]), intArg(argv, argc, 2, 1), intArg(argv, argc, 3, 1));
        const int after = intArg(argv, argc, 4, 0);
        const int group = intArg(argv, argc, 6, 0);
        if (!match.hasMatch() || match.capturedStart(group) < 0) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        sqlite3_result_int64(ctx, (after ? match.capturedEnd(group) : match.capturedStart(group)) + 1);
    });
}

void regexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            if (isNull(argv[0]))
                sqlite3_result_null(ctx);
            else
                sqlite3_result_value(ctx, argv[0]);
            return;
        }
        const QRegularExpression& re = pattern(ctx, argv, 1, 5, argc);
        const QString subject = text(argv[0]);
        const QString replacement = argc > 2 && !isNull(argv[2]) ? text(argv[2]) : QString();
        const int position = intArg(argv, argc, 3, 1);
        const int occurrence = intArg(argv, argc, 4, 0);
        if (position < 1 || occurrence < 0)
            raise(ora::kArgumentOutOfRange, { QString::number(position < 1 ? position : occurrence) });
        QString out = subject.left(position - 1);
        qsizetype copied = position - 1;
        int n = 0;
        auto it = re.globalMatch(subject, position - 1);
        while (it.hasNext()) {
            const auto match = it.next();
            ++n;
            if (occurrence != 0 && n != occurrence)
                continue;
            out += subject.mid(copied, match.capturedStart() - copied);
            // \1 .. \9 in the replacement stand for the groups of the match.
            for (qsizetype i = 0; i < replacement.size(); ++i) {
                if (replacement[i] == u'\\' && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
                    out += match.captured(replacement[++i].digitValue());
                } else if (replacement[i] == u'\\' && i + 1 < replacement.size() && replacement[i + 1] == u'\\') {
                    out += replacement[++i];
                } else {
                    out += replacement[i];
                }
            }
            copied = match.capturedEnd();
            if (occurrence != 0)
                break;
        }
        out += subject.mid(copied);
        resultText(ctx, out);
    });
}

void regexpCount(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QRegularExpression& re = pattern(ctx, argv, 1, 3, argc);
        const int position = intArg(argv, argc, 2, 1);
        if (position < 1)
            raise(ora::kArgumentOutOfRange, { QString::number(position) });
        qint64 count = 0;
        for (auto it = re.globalMatch(text(argv[0]), position - 1); it.hasNext(); it.next())
            ++count;
        sqlite3_result_int64(ctx, count);
    });
}

} // namespace

void registerPatternFunctions(sqlite3* db)
{
    struct Entry
    {
        const char* name;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    for (const Entry& e : { Entry { "REGEXP_LIKE", regexpLike }, Entry { "REGEXP_SUBSTR", regexpSubstr },
             Entry { "REGEXP_INSTR", regexpInstr }, Entry { "REGEXP_REPLACE", regexpReplace },
             Entry { "REGEXP_COUNT", regexpCount } })
        sqlite3_create_function_v2(
            db, e.name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, e.fn, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
