#include "testdata/randomsource.h"

#include <QDateTime>

#include <limits>

TRandomSource::TRandomSource(quint64 seed)
    : m_engine(seed)
{
}

void TRandomSource::Seed(quint64 seed)
{
    m_engine.seed(seed);
}

int TRandomSource::Random(int n)
{
    return int(Random64(n));
}

qint64 TRandomSource::Random64(qint64 n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
}

TRuleUnits TRandomSource::RandomWide(TRuleUnits n)
{
    if (n <= std::numeric_limits<qint64>::max())
        return Random64(qint64(n));
    __extension__ typedef unsigned __int128 Wide;
    const auto range = Wide(n);
    // Draws outside the last whole multiple of the range are drawn again, so that every remainder is as likely.
    const Wide limit = ~Wide(0) - (~Wide(0) % range);
    Wide draw = 0;
    do
        draw = (Wide(m_engine()) << 64) | Wide(m_engine());
    while (draw >= limit);
    return TRuleUnits(draw % range);
}

double TRandomSource::Random()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

TRandomSource& ProgramRandom()
{
    static TRandomSource source { quint64(QDateTime::currentMSecsSinceEpoch()) };
    return source;
}
