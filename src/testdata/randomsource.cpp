#include "testdata/randomsource.h"

#include <QDateTime>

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

double TRandomSource::Random()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

TRandomSource& ProgramRandom()
{
    static TRandomSource source { quint64(QDateTime::currentMSecsSinceEpoch()) };
    return source;
}
