#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QRandomGenerator>

#include <cmath>
#include <numbers>

// DBMS_RANDOM: random numbers and texts from a generator of the session's own, which SEED makes repeatable.

namespace platform::db::embedded::plsql {

namespace {

constexpr qint64 kLongestString = 4000;

QRandomGenerator& generator(Context& ctx)
{
    std::shared_ptr<void>& state = ctx.runtime.serverPackageState(QStringLiteral("DBMS_RANDOM"));
    if (!state)
        state = std::make_shared<QRandomGenerator>(QRandomGenerator::global()->generate());
    return *static_cast<QRandomGenerator*>(state.get());
}

// VALUE: in [0, 1); VALUE(low, high): in [low, high).
Value value(Context& ctx, std::vector<Value>& a)
{
    const double r = generator(ctx).generateDouble();
    if (a[0].isNull() || a[1].isNull())
        return Value::real(r);
    const double low = a[0].toDouble();
    return Value::real(low + r * (a[1].toDouble() - low));
}

// NORMAL: normally distributed, mean 0 and standard deviation 1 (Box-Muller).
Value normal(Context& ctx, std::vector<Value>&)
{
    QRandomGenerator& g = generator(ctx);
    const double u1 = 1.0 - g.generateDouble();
    const double u2 = g.generateDouble();
    return Value::real(std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2));
}

// RANDOM: a whole number in [-2^31, 2^31).
Value random(Context& ctx, std::vector<Value>&)
{
    return Value::integer(qint64(qint32(generator(ctx).generate())));
}

// STRING(opt, len): 'U' upper-case letters, 'L' lower-case, 'A' both, 'X' upper-case letters and digits, 'P' any
// printable character; any other option gives upper-case letters.
Value string(Context& ctx, std::vector<Value>& a)
{
    const QString option = a[0].isNull() ? QString() : a[0].toText().left(1).toUpper();
    const qint64 length = a[1].isNull() ? 0 : std::clamp<qint64>(a[1].toInteger(), 0, kLongestString);
    QString alphabet;
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (option == u"L")
        alphabet = upper.toLower();
    else if (option == u"A")
        alphabet = upper + upper.toLower();
    else if (option == u"X")
        alphabet = upper + QStringLiteral("0123456789");
    else if (option == u"P") {
        for (char16_t c = u' '; c <= u'~'; ++c)
            alphabet += QChar(c);
    } else
        alphabet = upper;
    QRandomGenerator& g = generator(ctx);
    QString text;
    for (qint64 i = 0; i < length; ++i)
        text += alphabet[qsizetype(g.bounded(quint32(alphabet.size())))];
    return Value::text(text);
}

// SEED(val): a number or a text; the same seed gives the same values again.
Value seed(Context& ctx, std::vector<Value>& a)
{
    const quint32 s = a[0].isNumber() ? quint32(a[0].toInteger()) : quint32(qHash(a[0].toText()));
    generator(ctx).seed(s);
    return {};
}

Value nothing(Context&, std::vector<Value>&)
{
    return {};
}

} // namespace

void registerDbmsRandom()
{
    registerBuiltin(QStringLiteral("DBMS_RANDOM.VALUE"), { { "LOW", "HIGH" }, {}, 0, true, value, {} });
    registerBuiltin(QStringLiteral("DBMS_RANDOM.NORMAL"), { {}, {}, 0, true, normal, {} });
    registerBuiltin(QStringLiteral("DBMS_RANDOM.RANDOM"), { {}, {}, 0, true, random, {} });
    registerBuiltin(QStringLiteral("DBMS_RANDOM.STRING"), { { "OPT", "LEN" }, {}, 2, true, string, {} });
    registerBuiltin(QStringLiteral("DBMS_RANDOM.SEED"), { { "VAL" }, {}, 1, false, seed, {} });
    registerBuiltin(QStringLiteral("DBMS_RANDOM.INITIALIZE"), { { "VAL" }, {}, 1, false, seed, {} });
    registerBuiltin(QStringLiteral("DBMS_RANDOM.TERMINATE"), { {}, {}, 0, false, nothing, {} });
}

} // namespace platform::db::embedded::plsql
