#include "embeddedfixture.h"

using namespace platform::db;

using Rows = QList<QStringList>;

TEST_F(EmbeddedTest, KeepAndListaggOverAPartitionGiveEachRowItsPartitionsValue)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE SCORES (G VARCHAR2(1), V NUMBER, K NUMBER)");
    for (const char* row : { "'a', 10, 1", "'a', 20, 2", "'a', 30, 2", "'b', 5, 1", "'b', NULL, 3" })
        exec(*c, QStringLiteral("INSERT INTO SCORES VALUES (%1)").arg(row));
    // The rows that rank last by K in 'a' are 20 and 30; in 'b' only the NULL one. Over () the window is all rows.
    EXPECT_EQ(rows(*c,
                  "SELECT G, V, MAX(V) KEEP (DENSE_RANK LAST ORDER BY K) OVER (PARTITION BY G), MIN(V) KEEP "
                  "(DENSE_RANK LAST ORDER BY K) OVER (PARTITION BY G), LISTAGG(V, ',') WITHIN GROUP (ORDER BY V "
                  "DESC) OVER (PARTITION BY G), COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY K) OVER () FROM SCORES "
                  "ORDER BY G, V NULLS LAST"),
        (Rows { { "a", "10", "30", "20", "30,20,10", "2" }, { "a", "20", "30", "20", "30,20,10", "2" },
            { "a", "30", "30", "20", "30,20,10", "2" }, { "b", "5", "<null>", "<null>", "5", "2" },
            { "b", "<null>", "<null>", "<null>", "5", "2" } }));
    // Over the rows of a grouped query, beside the aggregate forms.
    EXPECT_EQ(rows(*c,
                  "SELECT G, LISTAGG(V, '+') WITHIN GROUP (ORDER BY V), SUM(V) KEEP (DENSE_RANK FIRST ORDER BY K), "
                  "LISTAGG(G, ',') WITHIN GROUP (ORDER BY G DESC) OVER () FROM SCORES GROUP BY G ORDER BY G"),
        (Rows { { "a", "10+20+30", "10", "b,a" }, { "b", "5", "5", "b,a" } }));
    for (const char* sql : {
             "SELECT LISTAGG(V, ',') WITHIN GROUP (ORDER BY V) OVER (ORDER BY K) FROM SCORES",
             "SELECT MAX(V) KEEP (DENSE_RANK FIRST ORDER BY K) OVER (PARTITION BY G ORDER BY K) FROM SCORES",
         })
        EXPECT_EQ(oraCode([&] { rows(*c, sql); }), 30487) << sql;
}
