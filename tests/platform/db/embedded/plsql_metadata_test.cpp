#include "embeddedfixture.h"

using namespace platform::db;

// DBMS_METADATA.GET_DDL: the DDL text the server gives for each kind of object, called from SQL and from PL/SQL.
class PlsqlMetadataTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
    }
    QString ddl(const QString& type, const QString& name)
    {
        return value(*scott, QStringLiteral("SELECT DBMS_METADATA.GET_DDL('%1', '%2') FROM DUAL").arg(type, name));
    }
    std::unique_ptr<Connection> scott;
};

namespace {

const char* const kStorage
    = "\n  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 "
      "FREELISTS 1 FREELIST GROUPS 1\n  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE "
      "DEFAULT)";

} // namespace

TEST_F(PlsqlMetadataTest, TableDdlHasColumnsConstraintsAndSegmentAttributes)
{
    const QString storage = QString::fromLatin1(kStorage);
    const QString expected
        = QStringLiteral("\n  CREATE TABLE \"SCOTT\".\"EMP\" \n   (\t\"EMPNO\" NUMBER(4,0), \n"
                         "\t\"ENAME\" VARCHAR2(10), \n\t\"JOB\" VARCHAR2(9), \n\t\"MGR\" NUMBER(4,0), \n"
                         "\t\"HIREDATE\" DATE, \n\t\"SAL\" NUMBER(7,2), \n\t\"COMM\" NUMBER(7,2), \n"
                         "\t\"DEPTNO\" NUMBER(2,0), \n\t CONSTRAINT \"PK_EMP\" PRIMARY KEY (\"EMPNO\")\n"
                         "  USING INDEX PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS ")
        + storage
        + QStringLiteral("\n  TABLESPACE \"USERS\"  ENABLE, \n\t CONSTRAINT \"CK_EMP_SAL\" CHECK (SAL > 0) ENABLE, \n"
                         "\t CONSTRAINT \"FK_DEPTNO\" FOREIGN KEY (\"DEPTNO\")\n\t  REFERENCES \"SCOTT\".\"DEPT\" "
                         "(\"DEPTNO\") ENABLE\n   ) SEGMENT CREATION IMMEDIATE \n  PCTFREE 10 PCTUSED 40 INITRANS 1 "
                         "MAXTRANS 255 \n NOCOMPRESS LOGGING")
        + storage + QStringLiteral("\n  TABLESPACE \"USERS\" ");
    EXPECT_EQ(ddl("TABLE", "EMP"), expected);

    exec(*scott,
        "CREATE TABLE T_DDL (ID NUMBER(6) NOT NULL, CODE VARCHAR2(5 CHAR) DEFAULT 'x' CONSTRAINT NN_CODE NOT NULL, "
        "AMOUNT NUMBER, CONSTRAINT UK_T_DDL UNIQUE (CODE), FOREIGN KEY (ID) REFERENCES EMP ON DELETE CASCADE) "
        "PCTFREE 20 NOLOGGING");
    exec(*scott, "ALTER TABLE T_DDL DISABLE CONSTRAINT UK_T_DDL");
    const QString t = ddl("TABLE", "T_DDL");
    EXPECT_TRUE(t.contains("(\t\"ID\" NUMBER(6,0) NOT NULL ENABLE, \n"
                           "\t\"CODE\" VARCHAR2(5 CHAR) DEFAULT 'x' CONSTRAINT \"NN_CODE\" NOT NULL ENABLE, \n"
                           "\t\"AMOUNT\" NUMBER, \n\t CONSTRAINT \"UK_T_DDL\" UNIQUE (\"CODE\") DISABLE, \n"))
        << qPrintable(t);
    EXPECT_TRUE(t.contains("\t FOREIGN KEY (\"ID\")\n\t  REFERENCES \"SCOTT\".\"EMP\" (\"EMPNO\") ON "
                           "DELETE CASCADE ENABLE\n   ) "))
        << qPrintable(t);
    EXPECT_TRUE(t.contains("PCTFREE 20 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS NOLOGGING\n")) << qPrintable(t);

    exec(*scott, "CREATE GLOBAL TEMPORARY TABLE T_TMP (A DATE) ON COMMIT PRESERVE ROWS");
    EXPECT_EQ(ddl("TABLE", "T_TMP"),
        "\n  CREATE GLOBAL TEMPORARY TABLE \"SCOTT\".\"T_TMP\" \n   (\t\"A\" DATE\n   ) ON COMMIT PRESERVE ROWS ");
}

TEST_F(PlsqlMetadataTest, IndexViewAndSequenceDdl)
{
    const QString storage = QString::fromLatin1(kStorage);
    EXPECT_EQ(ddl("INDEX", "IX_EMP_DEPTNO"),
        QStringLiteral("\n  CREATE INDEX \"SCOTT\".\"IX_EMP_DEPTNO\" ON \"SCOTT\".\"EMP\" (\"DEPTNO\") \n  PCTFREE 10 "
                       "INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS ")
            + storage + QStringLiteral("\n  TABLESPACE \"USERS\" "));
    exec(*scott, "CREATE UNIQUE INDEX IX_EMP_NAME ON EMP (ENAME, JOB DESC)");
    EXPECT_TRUE(ddl("INDEX", "IX_EMP_NAME")
                    .startsWith("\n  CREATE UNIQUE INDEX \"SCOTT\".\"IX_EMP_NAME\" ON \"SCOTT\".\"EMP\" (\"ENAME\", "
                                "\"JOB\" DESC) \n  PCTFREE 10"));

    exec(*scott, "CREATE VIEW V_DDL AS SELECT EMPNO, ENAME FROM EMP WHERE DEPTNO = 10");
    EXPECT_EQ(ddl("VIEW", "V_DDL"),
        "\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW \"SCOTT\".\"V_DDL\" (\"EMPNO\", \"ENAME\") AS \n  SELECT EMPNO, "
        "ENAME FROM EMP WHERE DEPTNO = 10");

    exec(*scott, "CREATE SEQUENCE S_DDL START WITH 5 INCREMENT BY 2");
    EXPECT_EQ(ddl("SEQUENCE", "S_DDL"),
        "\n   CREATE SEQUENCE  \"SCOTT\".\"S_DDL\"  MINVALUE 1 MAXVALUE 9999999999999999999999999999 INCREMENT BY 2 "
        "START WITH 5 CACHE 20 NOORDER  NOCYCLE  NOKEEP  NOSCALE  GLOBAL ");
    exec(*scott, "CREATE SEQUENCE S_DDL2 MAXVALUE 100 NOCACHE CYCLE ORDER");
    EXPECT_EQ(ddl("SEQUENCE", "S_DDL2"),
        "\n   CREATE SEQUENCE  \"SCOTT\".\"S_DDL2\"  MINVALUE 1 MAXVALUE 100 INCREMENT BY 1 START WITH 1 NOCACHE  "
        "ORDER "
        " CYCLE  NOKEEP  NOSCALE  GLOBAL ");
}

// The DDL the server gives creates the object again: dropped and re-created from it, it gives the same DDL.
TEST_F(PlsqlMetadataTest, GeneratedDdlCreatesTheObjectAgain)
{
    exec(*scott, "CREATE SEQUENCE S_TRIP START WITH 7 INCREMENT BY 3 MAXVALUE 500 CACHE 5 CYCLE");
    exec(*scott, "CREATE SEQUENCE S_TRIP_DOWN INCREMENT BY -1");
    exec(*scott, "CREATE VIEW V_TRIP AS SELECT ENAME, SAL * 2 AS DOUBLE_SAL FROM EMP");
    exec(*scott, "CREATE SYNONYM SYN_TRIP FOR EMP");
    exec(*scott, "CREATE FUNCTION F_TRIP(N NUMBER) RETURN NUMBER IS BEGIN RETURN N + 1; END;");
    const QList<QPair<QString, QString>> objects = { { "SEQUENCE", "S_TRIP" }, { "SEQUENCE", "S_TRIP_DOWN" },
        { "VIEW", "V_TRIP" }, { "SYNONYM", "SYN_TRIP" }, { "FUNCTION", "F_TRIP" } };
    for (const auto& [type, name] : objects) {
        const QString before = ddl(type, name);
        ASSERT_FALSE(before.isEmpty()) << name.toStdString();
        exec(*scott, QStringLiteral("DROP %1 %2").arg(type, name));
        exec(*scott, before);
        EXPECT_EQ(ddl(type, name), before) << name.toStdString();
    }
    EXPECT_EQ(value(*scott, "SELECT S_TRIP.NEXTVAL || ',' || S_TRIP_DOWN.NEXTVAL FROM DUAL"), "7,-1");
    EXPECT_EQ(value(*scott, "SELECT F_TRIP(DOUBLE_SAL) FROM V_TRIP WHERE ENAME = 'KING'"), "10001");
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE SEQUENCE S_SCALED SCALE EXTEND"); }), 3001);
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE EDITIONABLE TABLE T_TRIP (A NUMBER)"); }), 901);
}

TEST_F(PlsqlMetadataTest, StoredUnitDdlNamesTheOwner)
{
    exec(*scott, "CREATE OR REPLACE PROCEDURE scott.p_ddl(n NUMBER) IS\nBEGIN\n  NULL;\nEND;");
    EXPECT_EQ(ddl("PROCEDURE", "P_DDL"),
        "\n  CREATE OR REPLACE EDITIONABLE PROCEDURE \"SCOTT\".\"P_DDL\" (n NUMBER) IS\nBEGIN\n  NULL;\nEND;");
    exec(*scott, "CREATE FUNCTION \"F_DDL\"\n  RETURN NUMBER IS BEGIN RETURN 1; END;");
    EXPECT_EQ(ddl("FUNCTION", "F_DDL"),
        "\n  CREATE OR REPLACE EDITIONABLE FUNCTION \"SCOTT\".\"F_DDL\" \n  RETURN NUMBER IS BEGIN RETURN 1; END;");

    exec(*scott, "CREATE PACKAGE pk_ddl AS\n  x NUMBER;\nEND;");
    exec(*scott, "CREATE PACKAGE BODY pk_ddl AS\nBEGIN\n  x := 1;\nEND;");
    const QString spec = "\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"SCOTT\".\"PK_DDL\" AS\n  x NUMBER;\nEND;";
    const QString body
        = "\n  CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"SCOTT\".\"PK_DDL\" AS\nBEGIN\n  x := 1;\nEND;";
    EXPECT_EQ(ddl("PACKAGE", "PK_DDL"), spec + body);
    EXPECT_EQ(ddl("PACKAGE_SPEC", "PK_DDL"), spec);
    EXPECT_EQ(ddl("PACKAGE_BODY", "PK_DDL"), body);

    exec(*scott, "CREATE TYPE t_ddl AS OBJECT (a NUMBER)");
    EXPECT_EQ(ddl("TYPE", "T_DDL"), "\n  CREATE OR REPLACE EDITIONABLE TYPE \"SCOTT\".\"T_DDL\" AS OBJECT (a NUMBER)");

    exec(*scott, "CREATE TRIGGER tr_ddl BEFORE INSERT ON dept FOR EACH ROW\nBEGIN\n  NULL;\nEND;");
    exec(*scott, "ALTER TRIGGER tr_ddl DISABLE");
    EXPECT_EQ(ddl("TRIGGER", "TR_DDL"),
        "\n  CREATE OR REPLACE EDITIONABLE TRIGGER \"SCOTT\".\"TR_DDL\" BEFORE INSERT ON dept FOR EACH ROW\nBEGIN\n  "
        "NULL;\nEND;\nALTER TRIGGER \"SCOTT\".\"TR_DDL\" DISABLE");

    // From PL/SQL, with the schema named.
    Query q(scott.get());
    q.setSql("BEGIN :r := SYS.DBMS_METADATA.GET_DDL(name => 'P_DDL', object_type => 'PROCEDURE', schema => 'SCOTT'); "
             "END;");
    q.paramByName("r").setDirection(ParamDirection::Output);
    q.execSql();
    EXPECT_TRUE(q.paramByName("r").value().toString().startsWith("\n  CREATE OR REPLACE EDITIONABLE PROCEDURE"));
}

TEST_F(PlsqlMetadataTest, MissingObjectsAndBadInput)
{
    EXPECT_EQ(errorText([&] { ddl("TABLE", "NO_SUCH"); }).section(u'\n', 0, 0),
        "ORA-31603: object \"NO_SUCH\" of type TABLE not found in schema \"SCOTT\"");
    EXPECT_EQ(oraCode([&] { ddl("VIEW", "EMP"); }), 31603); // a table asked for as a view
    EXPECT_EQ(oraCode([&] { ddl("PACKAGE_BODY", "NO_SUCH"); }), 31603);
    EXPECT_EQ(oraCode([&] { ddl("NOTHING", "EMP"); }), 31600);
    // Another schema's objects take SELECT_CATALOG_ROLE, which a grant on the table does not give.
    const QString customers = "SELECT DBMS_METADATA.GET_DDL('TABLE', 'CUSTOMERS', 'SALES') FROM DUAL";
    EXPECT_EQ(oraCode([&] { value(*scott, customers); }), 31603);
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_TRUE(value(*admin, customers).startsWith("\n  CREATE TABLE \"SALES\".\"CUSTOMERS\" \n   (\t"));
}
