#include "embeddedfixture.h"

using namespace platform::db;

namespace {
using Rows = QList<QStringList>;
} // namespace

class DomainIndexTest : public EmbeddedTest
{
protected:
    static void createDocuments(Connection& c)
    {
        exec(c,
            "CREATE TABLE DOCS (ID NUMBER PRIMARY KEY, TITLE VARCHAR2(100), BODY CLOB, PAGES NUMBER, "
            "CONSTRAINT DOCS_TITLE_UK UNIQUE (TITLE))");
        exec(c, "INSERT INTO DOCS VALUES (1, 'Tuning Guide', 'How the Optimizer picks a plan', 10)");
        exec(c, "INSERT INTO DOCS VALUES (2, 'Concepts', 'Tables, indexes and the optimizer.', 20)");
        exec(c, "INSERT INTO DOCS VALUES (3, 'Reference', 'Initialization parameters', 30)");
    }
};

TEST_F(DomainIndexTest, TextIndexesAreDomainIndexesOfTheirIndextype)
{
    auto scott = logon("SCOTT", "tiger");
    createDocuments(*scott);
    exec(*scott, "CREATE INDEX DOCS_BODY ON DOCS (BODY) INDEXTYPE IS CTXSYS.CONTEXT PARAMETERS ('sync (on commit)')");
    exec(*scott, "CREATE INDEX DOCS_TITLE ON DOCS (TITLE) INDEXTYPE IS ctxcat");
    const QString domainIndexes
        = "SELECT INDEX_NAME, INDEX_TYPE, ITYP_OWNER, ITYP_NAME, PARAMETERS, DOMIDX_STATUS, DOMIDX_OPSTATUS, STATUS "
          "FROM USER_INDEXES WHERE TABLE_NAME = 'DOCS' AND INDEX_TYPE = 'DOMAIN' ORDER BY 1";
    EXPECT_EQ(rows(*scott, domainIndexes),
        Rows({ { "DOCS_BODY", "DOMAIN", "CTXSYS", "CONTEXT", "sync (on commit)", "VALID", "VALID", "VALID" },
            { "DOCS_TITLE", "DOMAIN", "CTXSYS", "CTXCAT", "<null>", "VALID", "VALID", "VALID" } }));
    EXPECT_EQ(
        rows(*scott, "SELECT COLUMN_NAME FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'DOCS_BODY'"), Rows({ { "BODY" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT INDEXTYPE_NAME, IMPLEMENTATION_NAME, PARTITIONING FROM ALL_INDEXTYPES WHERE OWNER = "
                  "'CTXSYS' ORDER BY 1"),
        Rows({ { "CONTEXT", "TEXTINDEXMETHODS", "LOCAL RANGE" }, { "CTXCAT", "CATINDEXMETHODS", "NONE" } }));
    EXPECT_EQ(value(*scott,
                  "SELECT COUNT(DISTINCT OPERATOR_NAME) FROM ALL_INDEXTYPE_OPERATORS WHERE INDEXTYPE_NAME = 'CONTEXT'"),
        "1");

    // REBUILD takes new parameters; the index writes itself back with them.
    exec(*scott, "ALTER INDEX DOCS_BODY REBUILD PARAMETERS ('replace lexer doc_lexer')");
    EXPECT_EQ(
        value(*scott, "SELECT PARAMETERS FROM USER_INDEXES WHERE INDEX_NAME = 'DOCS_BODY'"), "replace lexer doc_lexer");
    EXPECT_EQ(value(*scott, "SELECT DBMS_METADATA.GET_DDL('INDEX', 'DOCS_BODY') FROM DUAL"),
        "\n  CREATE INDEX \"SCOTT\".\"DOCS_BODY\" ON \"SCOTT\".\"DOCS\" (\"BODY\") \n   INDEXTYPE IS "
        "\"CTXSYS\".\"CONTEXT\"  PARAMETERS ('replace lexer doc_lexer')");
    exec(*scott, "DROP INDEX DOCS_TITLE");
    EXPECT_EQ(
        rows(*scott, "SELECT INDEX_NAME FROM USER_INDEXES WHERE INDEX_TYPE = 'DOMAIN'"), Rows({ { "DOCS_BODY" } }));

    const QList<QPair<QString, int>> refused = {
        { "CREATE INDEX X1 ON DOCS (PAGES) INDEXTYPE IS CTXSYS.CONTEXT", 29855 },
        { "CREATE INDEX X1 ON DOCS (BODY) INDEXTYPE IS CTXSYS.CTXCAT", 29855 },
        { "CREATE INDEX X1 ON DOCS (TITLE, BODY) INDEXTYPE IS CTXSYS.CONTEXT", 29851 },
        { "CREATE UNIQUE INDEX X1 ON DOCS (TITLE) INDEXTYPE IS CTXSYS.CONTEXT", 29850 },
        { "CREATE BITMAP INDEX X1 ON DOCS (TITLE) INDEXTYPE IS CTXSYS.CONTEXT", 29850 },
        { "CREATE INDEX X1 ON DOCS (UPPER(TITLE)) INDEXTYPE IS CTXSYS.CONTEXT", 29850 },
        { "CREATE INDEX X1 ON DOCS (TITLE DESC) INDEXTYPE IS CTXSYS.CONTEXT", 29850 },
        { "CREATE INDEX X1 ON DOCS (TITLE) INDEXTYPE IS NO_SUCH_TYPE", 29833 },
        { "CREATE INDEX X1 ON DOCS (TITLE) INDEXTYPE IS SYS.CONTEXT", 29833 },
        { "CREATE INDEX X1 ON DOCS (TITLE) PARAMETERS ('sync')", 2158 },
        { "CREATE INDEX X1 ON DOCS (TITLE) INDEXTYPE IS CTXSYS.CONTEXT PARAMETERS 'sync'", 906 },
        { "ALTER INDEX DOCS_TITLE_UK REBUILD PARAMETERS ('sync')", 2243 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*scott, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'X1'"), "0");

    // The table takes its domain indexes with it.
    exec(*scott, "DROP TABLE DOCS");
    auto dba = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*dba, "SELECT COUNT(*) FROM DBA_INDEXES WHERE ITYP_NAME IS NOT NULL AND OWNER = 'SCOTT'"), "0");
}

TEST_F(DomainIndexTest, UserIndextypesServeDomainIndexesUntilDropped)
{
    auto scott = logon("SCOTT", "tiger");
    createDocuments(*scott);
    exec(*scott, "CREATE TYPE PAGE_METHODS AS OBJECT (DUMMY NUMBER)");
    EXPECT_EQ(
        oraCode([&] { exec(*scott, "CREATE INDEXTYPE PAGE_TYPE FOR PAGE_EQ(NUMBER, NUMBER) USING NO_SUCH"); }), 29829);
    exec(*scott,
        "CREATE INDEXTYPE PAGE_TYPE FOR PAGE_EQ(NUMBER, NUMBER), PAGE_EQ(VARCHAR2, VARCHAR2), SCOTT.PAGE_LT(NUMBER, "
        "NUMBER) USING PAGE_METHODS WITH LOCAL RANGE PARTITION WITH SYSTEM MANAGED STORAGE TABLES");
    EXPECT_EQ(rows(*scott,
                  "SELECT INDEXTYPE_NAME, IMPLEMENTATION_SCHEMA, IMPLEMENTATION_NAME, NUMBER_OF_OPERATORS, "
                  "PARTITIONING, ARRAY_DML, MAINTENANCE_TYPE FROM USER_INDEXTYPES"),
        Rows({ { "PAGE_TYPE", "SCOTT", "PAGE_METHODS", "3", "LOCAL RANGE", "NO", "SYSTEM_MANAGED" } }));
    EXPECT_EQ(
        rows(*scott, "SELECT OPERATOR_SCHEMA, OPERATOR_NAME, BINDING# FROM USER_INDEXTYPE_OPERATORS ORDER BY 2, 3"),
        Rows({ { "SCOTT", "PAGE_EQ", "1" }, { "SCOTT", "PAGE_EQ", "2" }, { "SCOTT", "PAGE_LT", "1" } }));
    EXPECT_EQ(value(*scott, "SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'PAGE_TYPE'"), "INDEXTYPE");

    // An indextype of the user's own is found without its schema, and it is not one of the text indextypes: any
    // column type will do.
    exec(*scott, "CREATE INDEX DOCS_PAGES ON DOCS (PAGES) INDEXTYPE IS PAGE_TYPE PARAMETERS ('step 10')");
    EXPECT_EQ(rows(*scott,
                  "SELECT ITYP_OWNER, ITYP_NAME, PARAMETERS, DOMIDX_STATUS FROM USER_INDEXES WHERE INDEX_NAME = "
                  "'DOCS_PAGES'"),
        Rows({ { "SCOTT", "PAGE_TYPE", "step 10", "VALID" } }));

    const QList<QPair<QString, int>> refused = {
        { "CREATE INDEXTYPE PAGE_TYPE FOR PAGE_EQ(NUMBER, NUMBER) USING PAGE_METHODS", 955 },
        { "CREATE OR REPLACE INDEXTYPE PAGE_TYPE FOR PAGE_EQ(NUMBER, NUMBER) USING PAGE_METHODS", 29832 },
        { "DROP INDEXTYPE PAGE_TYPE", 29832 },
        { "DROP INDEXTYPE NO_SUCH_TYPE", 29833 },
        { "ALTER INDEXTYPE PAGE_TYPE COMPILE", 3001 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*scott, sql); }), code) << sql.toStdString();

    // FORCE drops it from under its index, which is left marked and can no longer be rebuilt.
    exec(*scott, "DROP INDEXTYPE PAGE_TYPE FORCE");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_INDEXTYPES"), "0");
    EXPECT_EQ(value(*scott, "SELECT DOMIDX_STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'DOCS_PAGES'"), "IDXTYP_INVLD");
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER INDEX DOCS_PAGES REBUILD"); }), 29833);
    exec(*scott, "DROP INDEX DOCS_PAGES");
    exec(*scott, "CREATE OR REPLACE INDEXTYPE PAGE_TYPE FOR PAGE_EQ(NUMBER, NUMBER) USING PAGE_METHODS");
    EXPECT_EQ(
        value(*scott, "SELECT MAINTENANCE_TYPE || ' ' || PARTITIONING FROM USER_INDEXTYPES"), "USER_MANAGED NONE");
}

TEST_F(DomainIndexTest, ContainsScoresWordsAndPhrasesOfAText)
{
    auto scott = logon("SCOTT", "tiger");
    struct Case
    {
        const char* text;
        const char* query;
        const char* score;
    };
    const Case cases[] = {
        { "The quick brown fox", "QUICK", "10" },
        { "The quick brown fox", "brown fox", "10" },
        { "The quick brown fox", "quick fox", "0" },
        { "The quick brown fox", "qui", "0" },
        { "The quick brown fox", "qui%", "10" },
        { "The quick brown fox", "f_x", "10" },
        { "fox, Fox and FOX", "fox", "30" },
        { "The quick brown fox", "quick AND dog", "0" },
        { "The quick brown fox", "quick & fox", "10" },
        { "The quick brown fox", "dog OR fox", "10" },
        { "The quick brown fox", "dog | cat", "0" },
        { "The quick brown fox", "quick NOT fox", "0" },
        { "The quick brown fox", "quick ~ dog", "10" },
        { "The quick brown fox", "(dog | brown) & quick", "10" },
        { "The quick brown fox", "dog | brown & cat", "0" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(*scott, "SELECT CONTAINS(:T, :Q) FROM DUAL", { c.text, c.query }), c.score)
            << c.text << " / " << c.query;
    }
    EXPECT_EQ(value(*scott, "SELECT CONTAINS(NULL, 'fox') FROM DUAL"), "0");
    for (const char* query : { "quick NEAR fox", "fox, dog", "$run", "ABOUT(animals)", "(fox" })
        EXPECT_EQ(oraCode([&] { value(*scott, "SELECT CONTAINS('fox', :Q) FROM DUAL", { query }); }), 3001) << query;

    createDocuments(*scott);
    exec(*scott, "CREATE INDEX DOCS_BODY ON DOCS (BODY) INDEXTYPE IS CTXSYS.CONTEXT");
    EXPECT_EQ(rows(*scott, "SELECT ID FROM DOCS WHERE CONTAINS(BODY, 'optimizer', 1) > 0 ORDER BY ID"),
        Rows({ { "1" }, { "2" } }));
}
