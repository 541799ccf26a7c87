#pragma once

#include "testdata/rulenumber.h"

#include <QtGlobal>

#include <random>

// The pseudo-random numbers of the test data. The program's generator is seeded once from the clock; a source
// given a seed draws the same numbers every time.
class TRandomSource
{
public:
    explicit TRandomSource(quint64 seed);

    void Seed(quint64 seed);
    // A whole number from 0 to n - 1, uniformly; 0 when n is 0 or less.
    int Random(int n);
    qint64 Random64(qint64 n);
    // The same for a range past 64 bits (a rule's number range at its scale).
    TRuleUnits RandomWide(TRuleUnits n);
    // A real number in [0, 1).
    double Random();

private:
    std::mt19937_64 m_engine;
};

TRandomSource& ProgramRandom();
