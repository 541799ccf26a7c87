// The PL/SQL compiler on its own, without a database behind it: blocks and stored units (a package head and
// its body when the input holds two units split by a "/" line). Every compile error must come back in the unit's
// error list at a place inside the text; only the server errors of text that cannot even be read into tokens
// (an open quote, an invalid character) may escape, as Oracle raises them before compiling.
#include "fuzzsupport.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/plsql/compiler.h"

#include <QRegularExpression>

using namespace platform::db::embedded::plsql;

namespace {

void checkErrors(const CompiledUnit& unit, const QString& text)
{
    const int lines = int(text.count(u'\n')) + 1;
    for (const CompileError& e : unit.errors) {
        fuzz::check(e.line >= 1 && e.line <= lines && e.column >= 1, "an error lies inside the text",
            QStringLiteral("%1:%2 %3").arg(e.line).arg(e.column).arg(e.text));
        // A follow-up line such as "PL/SQL: Statement ignored" has no number.
        const QString head = e.number == 0 ? QStringLiteral("PL/SQL: ")
                                           : QStringLiteral("PLS-%1: ").arg(e.number, 5, 10, QLatin1Char('0'));
        fuzz::check(e.text.startsWith(head), "an error's text starts with its number", e.text);
    }
}

std::shared_ptr<CompiledUnit> compile(const QString& text, const CompiledUnit* head = nullptr)
{
    try {
        auto unit = compileUnit(text, QStringLiteral("SCOTT"), nullptr, head);
        fuzz::check(unit != nullptr, "the compiler gives a unit", text);
        checkErrors(*unit, text);
        return unit;
    } catch (const platform::db::DatabaseError& e) {
        fuzz::check(e.code() > 0, "only server errors escape the compiler", e.message() + u'\n' + text);
        return {};
    } catch (const std::exception& e) {
        fuzz::fail("nothing escapes the compiler", QString::fromUtf8(e.what()) + u'\n' + text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::text(data, size);
    static const QRegularExpression unitEnd(QStringLiteral("\\n/[ \\t]*(\\n|$)"));
    const qsizetype split = text.indexOf(unitEnd);
    if (split < 0) {
        compile(text);
        return 0;
    }
    const auto head = compile(text.left(split));
    const QString body = text.mid(split).section(u'\n', 2);
    compile(body, head && head->type == u"PACKAGE" ? head.get() : nullptr);
    return 0;
}
