/*
 * Checks that EXPLAIN PLAN reports the embedded engine's query plans as Oracle row sources. The
 * tests that go through the engine log on, explain a statement under its own STATEMENT_ID and read
 * the stored steps back as text lines with planOf, so the explain has to run before the read. The
 * ids differ within a test because the plans of one session pile up in the same PLAN_TABLE. The
 * PlanBuilder test skips the database and feeds hand-written SQLite plan rows to buildPlan, which
 * also lets it check the cost arithmetic. One further test compares session counters before and
 * after a query, read from a second session.
 */
#include "embeddedfixture.h"

#include "platform/db/embedded/sql/planbuilder.h"

using namespace platform::db;
using platform::db::embedded::buildPlan;
using platform::db::embedded::planLines;
using platform::db::embedded::PlanLookup;
using platform::db::embedded::PlanObject;
using platform::db::embedded::SqlitePlanRow;

class ExplainPlanTest : public EmbeddedTest
{
protected:
    // The plan of a statement id as "depth operation options object" lines, in plan order.
    static QStringList planOf(Connection& c, const QString& statementId);
};

// Rebuilds the tree from the ID and PARENT_ID links instead of trusting a stored depth. LEVEL
// starts at 1, so LEVEL - 1 gives the statement's own row depth 0. The id is tested in CONNECT BY
// as well as in START WITH: step numbers begin at 0 in each plan, and without the second test a
// step would also pick up children from other plans in the table.
QStringList ExplainPlanTest::planOf(Connection& c, const QString& statementId)
{
    QStringList lines;
    for (const QStringList& row : rows(c,
             "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_NAME FROM PLAN_TABLE START WITH ID = 0 AND STATEMENT_ID = "
             ":1 CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = :1 ORDER BY ID",
             { statementId })) {
        QString line = row[0] + " " + row[1];
        // A null column arrives as the text "<null>", so a step without options or object adds
        // nothing: a sort reads "1 SORT ORDER BY", with no trailing object name.
        if (row[2] != "<null>")
            line += " " + row[2];
        if (row[3] != "<null>")
            line += " " + row[3];
        lines << line;
    }
    return lines;
}

TEST_F(ExplainPlanTest, ExplainPlanWritesOracleOperationsIntoThePlanTable)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'FULL' FOR SELECT * FROM EMP ORDER BY SAL");
    EXPECT_EQ(
        planOf(*scott, "FULL"), QStringList({ "0 SELECT STATEMENT", "1 SORT ORDER BY", "2 TABLE ACCESS FULL EMP" }));
    // Real figures: the table's rows.
    EXPECT_EQ(
        value(*scott, "SELECT CARDINALITY FROM PLAN_TABLE WHERE STATEMENT_ID = 'FULL' AND OPTIONS = 'FULL'"), "14");
    // ID 0 is the statement's own row and ID 2 the table access, as in the three lines compared
    // above.
    EXPECT_EQ(value(*scott, "SELECT OPTIMIZER FROM PLAN_TABLE WHERE STATEMENT_ID = 'FULL' AND ID = 0"), "ALL_ROWS");
    EXPECT_EQ(value(*scott, "SELECT OBJECT_OWNER FROM PLAN_TABLE WHERE STATEMENT_ID = 'FULL' AND ID = 2"), "SCOTT");

    // No value is supplied for :X, since explaining must work without binds.
    exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'PK' FOR SELECT ENAME FROM EMP WHERE EMPNO = :X");
    const QStringList byKey = planOf(*scott, "PK");
    ASSERT_EQ(byKey.size(), 3) << byKey.join(" | ").toStdString();
    EXPECT_EQ(byKey[1], "1 TABLE ACCESS BY INDEX ROWID EMP");
    EXPECT_EQ(byKey[2], "2 INDEX UNIQUE SCAN PK_EMP");

    exec(*scott,
        "EXPLAIN PLAN SET STATEMENT_ID = 'JOIN' FOR SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D "
        "WHERE E.DEPTNO = D.DEPTNO");
    const QStringList join = planOf(*scott, "JOIN");
    // The statement, the join and one access per table make at least four lines. The join method
    // is left to the planner, so either kind passes.
    ASSERT_GE(join.size(), 4) << join.join(" | ").toStdString();
    EXPECT_TRUE(join[1] == "1 NESTED LOOPS" || join[1] == "1 HASH JOIN") << join[1].toStdString();
    EXPECT_TRUE(join.join(" ").contains("EMP"));
    EXPECT_TRUE(join.join(" ").contains("DEPT"));

    // Grouping by two columns gives a sort step here. Grouping EMP by DEPTNO alone reads
    // IX_EMP_DEPTNO in order, as a case in PlansNameOraclesRowSourcesOnly expects.
    exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'GROUP' FOR SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY JOB, DEPTNO");
    EXPECT_TRUE(planOf(*scott, "GROUP").contains("1 SORT GROUP BY"))
        << planOf(*scott, "GROUP").join(" | ").toStdString();
}

TEST_F(ExplainPlanTest, ExplainPlanOfDmlChangesNothingAndRefusesWhatItCannotExplain)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'DEL' FOR DELETE FROM EMP WHERE ENAME = 'KING'");
    EXPECT_EQ(planOf(*scott, "DEL"),
        QStringList({ "0 DELETE STATEMENT", "1 DELETE EMP", "2 INDEX RANGE SCAN IX_EMP_ENAME" }));
    // EMP still holds its 14 rows, so the DELETE was planned but not run.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM EMP"), "14");

    // The false condition copies the columns of PLAN_TABLE and none of its rows, which leaves
    // MY_PLAN empty for the next statement.
    exec(*scott, "CREATE TABLE MY_PLAN AS SELECT * FROM PLAN_TABLE WHERE 1 = 0");
    exec(*scott, "EXPLAIN PLAN INTO MY_PLAN FOR SELECT * FROM BONUS");
    // No STATEMENT_ID was set, so the column is null and the rows must be found with IS NULL.
    EXPECT_EQ(rows(*scott, "SELECT OPERATION, OPTIONS FROM MY_PLAN WHERE STATEMENT_ID IS NULL ORDER BY ID"),
        QList<QStringList>({ { "SELECT STATEMENT", "<null>" }, { "TABLE ACCESS", "FULL" } }));

    // A missing plan table and a missing queried table both give ORA-00942. DDL has no plan and is
    // refused with ORA-00900.
    EXPECT_EQ(oraCode([&] { exec(*scott, "EXPLAIN PLAN INTO NO_SUCH_TABLE FOR SELECT * FROM DUAL"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*scott, "EXPLAIN PLAN FOR SELECT * FROM NO_SUCH_TABLE"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*scott, "EXPLAIN PLAN FOR DROP TABLE EMP"); }), 900);
}

TEST(PlanBuilder, LoopsJoinSortsAndCompoundsBecomeOracleSteps)
{
    // Stands in for the catalogue: "e" has 14 rows and any other name 4. The names come straight
    // from the plan rows in lower case, and the upper-cased object name is what the steps show.
    const PlanLookup lookup { [](const QString& name) {
                                 PlanObject o;
                                 o.owner = "SCOTT";
                                 o.name = name.toUpper();
                                 o.type = "TABLE";
                                 o.rows = name == "e" ? 14 : 4;
                                 o.rowBytes = 40;
                                 return std::optional<PlanObject>(o);
                             },
        {} };
    struct Case
    {
        // Each row holds its id, its parent's id and SQLite's text, with parent 0 for the top
        // level.
        QList<SqlitePlanRow> rows;
        QStringList steps;
    };
    // In the first case the automatic index on d marks a hash join, and the GROUP BY row, a
    // sibling in SQLite's output, becomes the parent of the join, pushing the tables to depth 3.
    // In the second, a search by rowid gives nested loops. In the third, a UNION through a
    // temporary B-tree splits into SORT UNIQUE above UNION-ALL.
    const Case cases[] = {
        { { { 2, 0, "SCAN e" }, { 4, 0, "SEARCH d USING AUTOMATIC COVERING INDEX (y=?)" },
              { 6, 0, "USE TEMP B-TREE FOR GROUP BY" } },
            { "0 SELECT STATEMENT", "1 SORT GROUP BY", "2 HASH JOIN", "3 TABLE ACCESS FULL E",
                "3 TABLE ACCESS FULL D" } },
        { { { 2, 0, "SCAN e" }, { 3, 0, "SEARCH d USING INTEGER PRIMARY KEY (rowid=?)" } },
            { "0 SELECT STATEMENT", "1 NESTED LOOPS", "2 TABLE ACCESS FULL E", "2 TABLE ACCESS BY USER ROWID D" } },
        { { { 1, 0, "COMPOUND QUERY" }, { 2, 1, "LEFT-MOST SUBQUERY" }, { 3, 2, "SCAN e" },
              { 4, 1, "UNION USING TEMP B-TREE" }, { 5, 4, "SCAN CONSTANT ROW" } },
            { "0 SELECT STATEMENT", "1 SORT UNIQUE", "2 UNION-ALL", "3 TABLE ACCESS FULL E", "3 FAST DUAL" } },
    };
    for (const Case& c : cases) {
        const auto plan = buildPlan(c.rows, "SELECT STATEMENT", {}, std::nullopt, lookup);
        QStringList steps;
        for (const auto& line : planLines(plan)) {
            QString text = QString::number(line.depth) + " " + line.step->operation;
            if (!line.step->options.isEmpty())
                text += " " + line.step->options;
            if (line.step->object)
                text += " " + line.step->object->name;
            steps << text;
        }
        EXPECT_EQ(steps, c.steps);
    }
    // A nested loop costs the outer side once and the inner side per outer row.
    const auto plan = buildPlan(cases[1].rows, "SELECT STATEMENT", {}, std::nullopt, lookup);
    const auto& loops = plan.children.first();
    // The key search finds at most one d row per e row, so the estimate stays at 14 rather than 14
    // * 4 = 56. With an outer cost of 3 and an inner cost of 1, the loop would cost 3 + 14 * 1 =
    // 17, and the statement above it adds nothing.
    EXPECT_EQ(loops.cardinality, 14);
    EXPECT_EQ(loops.cost, loops.children[0].cost + 14 * loops.children[1].cost);
    EXPECT_EQ(plan.cost, loops.cost);
}

TEST_F(EmbeddedTest, SessionStatisticsCountWhatASessionDoes)
{
    auto worker = logon("KLADMIN", "kladmin");
    // Reading the counters is work too. A second session does it, so that the worker's figures
    // grow only through the worker's own query.
    auto watcher = logon("KLADMIN", "kladmin");
    const QString sid = value(*worker, "SELECT MAX(SID) FROM V$MYSTAT");
    const auto statistic = [&](const QString& name) {
        return value(*watcher,
            "SELECT A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = :1 AND A.STATISTIC# = B.STATISTIC# "
            "AND B.NAME = :2",
            { sid, name })
            .toLongLong();
    };
    const QStringList names = { "consistent gets", "bytes sent via SQL*Net to client",
        "bytes received via SQL*Net from client", "SQL*Net roundtrips to/from client", "sorts (memory)" };
    // The starting values must be taken before the query runs, because the counters already
    // include the worker's logon and its SID lookup.
    QList<qint64> before;
    for (const QString& name : names)
        before << statistic(name);
    // This one statement reads blocks, makes a round trip with data both ways and sorts in memory,
    // so each of the five counters has to rise.
    EXPECT_EQ(rows(*worker, "SELECT ENAME FROM SCOTT.EMP ORDER BY SAL").size(), 14);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_GT(statistic(names[i]), before[i]) << names[i].toStdString();
    EXPECT_EQ(statistic("sorts (disk)"), 0);
    EXPECT_EQ(value(*watcher, "SELECT COUNT(*) FROM V$STATNAME"), "16");
}

// The load shows the plan its query has on its own: none of the engine's own steps (its row source for
// aggregates, the lookups of its constraint checks) appear.
TEST_F(ExplainPlanTest, InsertOfAQueryShowsTheQuerysPlanBelowTheLoad)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE EMP_COPY AS SELECT * FROM EMP WHERE 1 = 0");
    const char* queries[] = { "SELECT * FROM EMP WHERE SAL > 10", "SELECT MAX(EMPNO) FROM EMP",
        "SELECT E.EMPNO FROM EMP E JOIN DEPT D ON D.DEPTNO = E.DEPTNO",
        "SELECT EMPNO FROM EMP UNION ALL SELECT DEPTNO FROM DEPT", "SELECT EMP_SEQ.NEXTVAL FROM DEPT" };
    int n = 0;
    for (const char* query : queries) {
        const QString id = QString::number(++n);
        exec(*scott, QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'Q%1' FOR %2").arg(id, query));
        QStringList expected = { "0 INSERT STATEMENT", "1 LOAD TABLE CONVENTIONAL EMP_COPY" };
        // Drops the query's own statement line and moves the rest one level down, below the load:
        // "1 TABLE ACCESS FULL EMP" becomes "2 TABLE ACCESS FULL EMP".
        for (const QString& line : planOf(*scott, "Q" + id).mid(1))
            expected.append(QString::number(line.section(u' ', 0, 0).toInt() + 1) + u' ' + line.section(u' ', 1));
        // SELECT * fills all columns of EMP_COPY. The other queries return a single column and
        // need the column list.
        const QString insert = QString::fromUtf8(query).startsWith("SELECT *")
            ? QStringLiteral("INSERT INTO EMP_COPY %1")
            : QStringLiteral("INSERT INTO EMP_COPY (EMPNO) %1");
        exec(*scott, QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'I%1' FOR ").arg(id) + insert.arg(query));
        EXPECT_EQ(planOf(*scott, "I" + id), expected) << query;
        // Guards against an empty query plan, with which the comparison would cover only the two
        // fixed lines.
        EXPECT_GT(expected.size(), 2) << query;
    }
    // Into a table others refer to: the references are not looked up in the plan.
    exec(*scott,
        "EXPLAIN PLAN SET STATEMENT_ID = 'DEPT' FOR INSERT INTO DEPT (DEPTNO, DNAME) SELECT DEPTNO + 100, "
        "DNAME FROM DEPT");
    EXPECT_EQ(planOf(*scott, "DEPT"),
        QStringList({ "0 INSERT STATEMENT", "1 LOAD TABLE CONVENTIONAL DEPT", "2 TABLE ACCESS FULL DEPT" }));
    exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'VALUES' FOR INSERT INTO EMP_COPY (EMPNO) VALUES (1)");
    // VALUES has no query, so nothing stands below the load.
    EXPECT_EQ(planOf(*scott, "VALUES"), QStringList({ "0 INSERT STATEMENT", "1 LOAD TABLE CONVENTIONAL EMP_COPY" }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM EMP_COPY"), "0") << "explaining inserts nothing";
}

TEST_F(ExplainPlanTest, AViewsPlanNamesTheTablesBehindTheAliasesOfItsText)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'VIEW' FOR SELECT * FROM EMP_DEPT_V");
    const QStringList plan = planOf(*scott, "VIEW");
    QStringList tables;
    for (const QString& line : plan) {
        // The object name is the last word of the line, whatever options precede it. Sorting the
        // names afterwards keeps the test independent of the join order.
        if (line.contains("TABLE ACCESS"))
            tables << line.section(u' ', -1);
    }
    tables.sort();
    EXPECT_EQ(tables, QStringList({ "DEPT", "EMP" })) << plan.join(" | ").toStdString();
}

// The plans of queries over the dictionary, fixed views, inline views and WITH queries name Oracle's row sources,
// never the storage's own names: a subquery is the VIEW its scan reads, the sessions come from a fixed table, the
// dictionary's tables and their key indexes have Oracle's base-table names.
TEST_F(ExplainPlanTest, PlansNameOraclesRowSourcesOnly)
{
    auto system = logon("SYSTEM", "kldemo");
    struct Case
    {
        const char* statement;
        QStringList expected; // lines the plan holds, in this order
    };
    const Case cases[] = {
        { "SELECT SID, USERNAME FROM V$SESSION", { "2 FIXED TABLE FULL X$JSONEACH" } },
        { "SELECT * FROM (SELECT DEPTNO, COUNT(*) C FROM SCOTT.EMP GROUP BY DEPTNO) WHERE C > 1",
            { "0 SELECT STATEMENT", "1 VIEW", "2 INDEX FULL SCAN IX_EMP_DEPTNO" } },
        { "WITH D AS (SELECT DEPTNO FROM SCOTT.DEPT) SELECT * FROM D, D D2 WHERE D.DEPTNO = D2.DEPTNO",
            { "2 VIEW D", "3 INDEX FULL SCAN PK_DEPT" } },
        { "SELECT TABLE_NAME FROM USER_TABLES", { "1 VIEW ALL_TABLES", "2 UNION-ALL" } },
        { "SELECT OWNER, OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'",
            { "1 TABLE ACCESS BY INDEX ROWID OBJ$", "2 INDEX RANGE SCAN I_OBJECTS_TYPE" } },
        { "SELECT NAME, VALUE FROM V$PARAMETER WHERE NAME = 'open_cursors'", { "1 NESTED LOOPS" } },
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("S%1").arg(++n);
        exec(*system, QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = '%1' FOR %2").arg(id, c.statement));
        const QStringList plan = planOf(*system, id);
        const QString text = plan.join(" | ");
        for (const char* internal : { "json_each", "sqlite_", "(subquery", "KL$" })
            EXPECT_FALSE(text.contains(internal)) << c.statement << ": " << text.toStdString();
        // Looks for whole lines, each after the previous match, with other lines allowed between.
        // If "1 VIEW" is found at index 1, the next search starts at 2. A missing line gives -1,
        // which fails the check and leaves the start where it was, so the remaining lines are
        // still tested.
        qsizetype from = 0;
        for (const QString& line : c.expected) {
            const qsizetype at = plan.indexOf(line, from);
            EXPECT_GE(at, from) << c.statement << ": no " << line.toStdString() << " in " << text.toStdString();
            from = at < 0 ? from : at + 1;
        }
    }
    exec(*system, "EXPLAIN PLAN SET STATEMENT_ID = 'NLS' FOR SELECT * FROM NLS_SESSION_PARAMETERS");
    const QStringList nls = planOf(*system, "NLS");
    EXPECT_TRUE(nls.contains("1 FIXED TABLE FULL X$NLS_PARAMETERS")) << nls.join(" | ").toStdString();
    // These words are checked for this plan alone, since the V$SESSION case rightly contains
    // X$JSONEACH.
    for (const char* internal : { "JSON", "VIRTUAL" })
        EXPECT_FALSE(nls.join(" | ").toUpper().contains(internal)) << nls.join(" | ").toStdString();
    // The owner of a dictionary table's step is SYS.
    EXPECT_EQ(value(*system,
                  "SELECT DISTINCT OBJECT_OWNER FROM PLAN_TABLE WHERE STATEMENT_ID = 'S5' AND OBJECT_NAME = 'OBJ$'"),
        "SYS");
}
