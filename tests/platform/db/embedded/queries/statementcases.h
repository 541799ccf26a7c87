#pragma once

#include "embeddedfixture.h"

#include <vector>

// Tables of statements and what Oracle answers to them, run on a copy of the demo database.
class StatementCasesTest : public EmbeddedTest
{
protected:
    // A statement and what it gives: the ORA code it fails with, or a query's rows as "a|b" lines. A statement with
    // a bind binds 1000.
    struct Case
    {
        const char* sql;
        int code;
        QStringList rows = {};
    };

    static void expectCases(platform::db::Connection& c, const std::vector<Case>& cases);
};
