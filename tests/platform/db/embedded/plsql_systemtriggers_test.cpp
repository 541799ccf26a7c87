#include "embeddedfixture.h"

using namespace platform::db;

// Triggers on a schema's and the database's events: which fire, what the event attribute functions give, and what
// their failure does.
class PlsqlSystemTriggersTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        admin = logon("KLADMIN", "kladmin");
        exec(*scott, "CREATE TABLE kl_log (seq NUMBER, msg VARCHAR2(400))");
        exec(*scott, "CREATE SEQUENCE kl_seq");
        exec(*scott, "GRANT INSERT ON kl_log TO PUBLIC");
        exec(*scott, "GRANT SELECT ON kl_seq TO PUBLIC");
    }
    // A trigger of SCOTT that logs a text the event gives.
    void logTrigger(const QString& name, const QString& heading, const QString& text)
    {
        exec(*scott,
            QStringLiteral("CREATE OR REPLACE TRIGGER %1 %2\nBEGIN\n  %3\nEND;").arg(name, heading, logLine(text)));
    }
    static QString logLine(const QString& text)
    {
        return QStringLiteral("INSERT INTO scott.kl_log VALUES (scott.kl_seq.NEXTVAL, %1);").arg(text);
    }
    QStringList log()
    {
        QStringList lines;
        for (const QStringList& row : rows(*scott, "SELECT msg FROM kl_log ORDER BY seq"))
            lines.append(row[0]);
        exec(*scott, "DELETE FROM kl_log");
        exec(*scott, "COMMIT");
        return lines;
    }
    std::unique_ptr<Connection> scott;
    std::unique_ptr<Connection> admin;
};

TEST_F(PlsqlSystemTriggersTest, DdlTriggersFireAroundTheStatementWithTheObjectItNames)
{
    const QString attributes = "'%1 ' || ora_sysevent || ' ' || ora_dict_obj_type || ' ' || ora_dict_obj_owner || "
                               "'.' || ora_dict_obj_name";
    logTrigger("kl_before_ddl", "BEFORE DDL ON SCHEMA", attributes.arg("before"));
    logTrigger("kl_after_create", "AFTER CREATE OR DROP ON SCHEMA", attributes.arg("after"));
    log();
    const struct
    {
        const char* statement;
        QStringList fired;
    } cases[] = {
        { "CREATE TABLE kl_a (x NUMBER, y NUMBER)",
            { "before CREATE TABLE SCOTT.KL_A", "after CREATE TABLE SCOTT.KL_A" } },
        { "ALTER TABLE kl_a ADD (z NUMBER)", { "before ALTER TABLE SCOTT.KL_A" } },
        { "COMMENT ON COLUMN scott.kl_a.x IS 'x'", { "before COMMENT TABLE SCOTT.KL_A" } },
        { "TRUNCATE TABLE kl_a", { "before TRUNCATE TABLE SCOTT.KL_A" } },
        { "GRANT SELECT ON kl_a TO PUBLIC", { "before GRANT TABLE SCOTT.KL_A" } },
        { "CREATE OR REPLACE VIEW kl_v AS SELECT x FROM kl_a",
            { "before CREATE VIEW SCOTT.KL_V", "after CREATE VIEW SCOTT.KL_V" } },
        { "CREATE OR REPLACE PACKAGE kl_p AS n NUMBER; END;",
            { "before CREATE PACKAGE SCOTT.KL_P", "after CREATE PACKAGE SCOTT.KL_P" } },
        { "DROP VIEW kl_v", { "before DROP VIEW SCOTT.KL_V", "after DROP VIEW SCOTT.KL_V" } },
        { "RENAME kl_a TO kl_b", { "before RENAME TABLE SCOTT.KL_A" } },
    };
    for (const auto& c : cases) {
        exec(*scott, c.statement);
        EXPECT_EQ(log(), c.fired) << c.statement;
    }
    // A schema's triggers fire for what its own user does, not for another user's work on it.
    exec(*admin, "CREATE TABLE scott.kl_c (x NUMBER)");
    EXPECT_EQ(log(), QStringList());
    // A disabled trigger fires no more, and dropping the trigger fires the others.
    exec(*scott, "ALTER TRIGGER kl_before_ddl DISABLE");
    exec(*scott, "DROP TRIGGER kl_after_create");
    EXPECT_EQ(log(), QStringList({ "before ALTER TRIGGER SCOTT.KL_BEFORE_DDL" }));
}

TEST_F(PlsqlSystemTriggersTest, ACommentWithoutItsColumnNameIsRefusedAsAStatement)
{
    logTrigger("kl_before_ddl", "BEFORE DDL ON SCHEMA", "ora_sysevent");
    EXPECT_TRUE(errorText([&] { exec(*scott, "COMMENT ON COLUMN 'x' IS 'y'"); }).startsWith("ORA-"));
    EXPECT_EQ(value(*scott, "SELECT 1 FROM DUAL"), "1");
}

TEST_F(PlsqlSystemTriggersTest, AnErrorInABeforeDdlTriggerCancelsTheStatement)
{
    exec(*scott, "CREATE TABLE kl_keep (x NUMBER)");
    exec(*scott,
        "CREATE TRIGGER kl_no_drop BEFORE DROP ON SCHEMA\nBEGIN\n  " + logLine("'tried'")
            + "\n  IF ora_dict_obj_name = 'KL_KEEP' THEN\n    raise_application_error(-20001, 'keep it');\n  END "
              "IF;\nEND;");
    EXPECT_EQ(errorText([&] { exec(*scott, "DROP TABLE kl_keep"); }),
        "ORA-00604: error occurred at recursive SQL level 1\nORA-20001: keep it\nORA-06512: at line 4");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_keep"), "0");
    EXPECT_EQ(log(), QStringList()); // the trigger's own work went with the statement
    exec(*scott, "CREATE TABLE kl_other (x NUMBER)");
    exec(*scott, "DROP TABLE kl_other");
    EXPECT_EQ(log(), QStringList({ "tried" }));
    EXPECT_EQ(oraCode([&] { exec(*scott, "SELECT * FROM kl_other"); }), 942);
}

TEST_F(PlsqlSystemTriggersTest, TheDictionaryShowsTheEventsAndWhatTheTriggerIsOn)
{
    logTrigger("kl_ddl", "BEFORE DDL ON SCHEMA", "'x'");
    logTrigger("kl_two", "AFTER CREATE OR ALTER ON scott.SCHEMA", "'x'");
    exec(*admin, "CREATE TRIGGER kl_logon AFTER LOGON ON DATABASE\nBEGIN\n  NULL;\nEND;");
    EXPECT_EQ(rows(*admin,
                  "SELECT trigger_name, trigger_type, triggering_event, base_object_type, table_owner, "
                  "NVL(table_name, '-'), status FROM dba_triggers WHERE trigger_name LIKE 'KL%' ORDER BY 1"),
        QList<QStringList>({ { "KL_DDL", "BEFORE EVENT", "DDL ", "SCHEMA", "SCOTT", "-", "ENABLED" },
            { "KL_LOGON", "AFTER EVENT", "LOGON ", "DATABASE", "SYS", "-", "ENABLED" },
            { "KL_TWO", "AFTER EVENT", "CREATE OR ALTER ", "SCHEMA", "SCOTT", "-", "ENABLED" } }));
    EXPECT_EQ(value(*scott, "SELECT status FROM user_objects WHERE object_name = 'KL_DDL'"), "VALID");
    // A trigger on the database's events needs ADMINISTER DATABASE TRIGGER.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE TRIGGER kl_db BEFORE DDL ON DATABASE BEGIN NULL; END;"); }), 1031);
}

TEST_F(PlsqlSystemTriggersTest, LogonTriggersRunAtLogonAndRefuseItWhenTheyFail)
{
    exec(*admin,
        "CREATE TRIGGER kl_logon AFTER LOGON ON DATABASE\nBEGIN\n  " + logLine("ora_sysevent || ' ' || ora_login_user")
            + "\n  IF ora_login_user = 'SCOTT' AND ora_database_name = 'KLDEMO' THEN\n    "
              "raise_application_error(-20002, 'closed');\n  END IF;\nEND;");
    auto other = logon("KLADMIN", "kladmin"); // a failed logon trigger keeps no DBA out
    EXPECT_EQ(errorText([&] { logon("SCOTT", "tiger"); }),
        "ORA-00604: error occurred at recursive SQL level 1\nORA-20002: closed\nORA-06512: at line 4");
    EXPECT_EQ(log(), QStringList({ "LOGON KLADMIN" }));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM v$session WHERE username = 'SCOTT'"), "1");
    auto dba = logon("SYSTEM", "kldemo");
    EXPECT_EQ(log(), QStringList({ "LOGON SYSTEM" }));
}

TEST_F(PlsqlSystemTriggersTest, LogoffTriggersRunWhenTheSessionEnds)
{
    logTrigger("kl_logoff", "BEFORE LOGOFF ON SCHEMA", "ora_sysevent || ' ' || ora_login_user");
    auto second = logon("SCOTT", "tiger");
    auto other = logon("KLADMIN", "kladmin");
    second.reset();
    other.reset();
    EXPECT_EQ(log(), QStringList({ "LOGOFF SCOTT" }));
}

TEST_F(PlsqlSystemTriggersTest, AlterTriggersSeeTheModifiedColumnsAndTheStatementText)
{
    exec(*scott, "CREATE TABLE kl_a (x NUMBER, y NUMBER, z NUMBER)");
    exec(*scott,
        "CREATE TRIGGER kl_alter AFTER ALTER ON SCHEMA\nDECLARE\n  pieces ora_name_list_t;\n  n PLS_INTEGER;\n  "
        "text VARCHAR2(4000);\n  altered VARCHAR2(10);\nBEGIN\n  n := ora_sql_txt(pieces);\n  FOR i IN 1 .. n "
        "LOOP\n    text := text || pieces(i);\n  END LOOP;\n  IF ora_is_alter_column('X') THEN altered := 'X'; END "
        "IF;\n  IF ora_is_alter_column('y') THEN altered := altered || 'Y'; END IF;\n  "
            + logLine("altered || ':' || n || ':' || text") + "\nEND;");
    const struct
    {
        const char* statement;
        const char* columns;
        int pieces;
    } cases[] = {
        { "ALTER TABLE kl_a MODIFY (x NUMBER(10, 2) DEFAULT 0, y NUMBER(5) DEFAULT 1 NOT NULL)", "XY", 2 },
        { "ALTER TABLE kl_a MODIFY y NUMBER(6)", "Y", 1 },
        { "ALTER TABLE kl_a ADD (w VARCHAR2(10))", "", 1 },
    };
    for (const auto& c : cases) {
        exec(*scott, c.statement);
        EXPECT_EQ(log(), QStringList({ QStringLiteral("%1:%2:%3").arg(c.columns).arg(c.pieces).arg(c.statement) }))
            << c.statement;
    }
}

TEST_F(PlsqlSystemTriggersTest, ServerErrorTriggersSeeTheErrorStack)
{
    exec(*scott,
        "CREATE TRIGGER kl_errors AFTER SERVERERROR ON SCHEMA\nDECLARE\n  PRAGMA AUTONOMOUS_TRANSACTION;\n  top "
        "NUMBER := ora_server_error(1);\n  missing VARCHAR2(10);\nBEGIN\n  IF ora_is_servererror(942) THEN missing "
        ":= 'missing'; END IF;\n  "
            + logLine("top || ' ' || ora_server_error_depth || ' ' || missing") + "\n  COMMIT;\nEND;");
    EXPECT_EQ(oraCode([&] { exec(*scott, "SELECT * FROM kl_nothing"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN raise_application_error(-20005, 'x'); END;"); }), 20005);
    // No data found is part of normal work.
    EXPECT_EQ(
        oraCode([&] { exec(*scott, "DECLARE n NUMBER; BEGIN SELECT 1 INTO n FROM dual WHERE 1 = 0; END;"); }), 1403);
    EXPECT_EQ(log(), QStringList({ "942 1 missing", "20005 2 " }));
}
