#include "embeddedfixture.h"

using namespace platform::db;

// Which triggers fire, in what order, and what their bodies may read.
class PlsqlTriggerOrderTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE kl_t (id NUMBER, note VARCHAR2(30), amount NUMBER)");
        exec(*scott, "CREATE TABLE kl_log (seq NUMBER, msg VARCHAR2(60))");
        exec(*scott, "CREATE SEQUENCE kl_seq");
        exec(*scott, "INSERT INTO kl_t VALUES (1, 'one', 10)");
    }
    // A row trigger on kl_t that logs a text.
    void logTrigger(const QString& name, const QString& timing, const QString& clauses, const QString& body)
    {
        exec(*scott,
            QStringLiteral("CREATE OR REPLACE TRIGGER %1 %2 ON kl_t FOR EACH ROW %3\nBEGIN\n%4\nEND;")
                .arg(name, timing, clauses, body));
    }
    static QString logLine(const QString& text)
    {
        return QStringLiteral("INSERT INTO kl_log VALUES (kl_seq.NEXTVAL, %1);").arg(text);
    }
    QStringList log()
    {
        QStringList lines;
        for (const QStringList& row : rows(*scott, "SELECT msg FROM kl_log ORDER BY seq"))
            lines.append(row[0]);
        exec(*scott, "DELETE FROM kl_log");
        return lines;
    }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlTriggerOrderTest, UpdatingTellsTheColumnsTheUpdateSets)
{
    logTrigger("kl_t_bu", "BEFORE UPDATE", {},
        "IF UPDATING('AMOUNT') THEN " + logLine("'amount'") + " END IF;\n" + "IF UPDATING('note') THEN "
            + logLine("'note'") + " END IF;\n" + "IF UPDATING THEN " + logLine("'any'") + " END IF;\n"
            + "IF INSERTING OR DELETING OR UPDATING(NULL) THEN " + logLine("'wrong'") + " END IF;");
    exec(*scott, "UPDATE kl_t SET amount = amount + 1");
    EXPECT_EQ(log(), QStringList({ "amount", "any" }));
    exec(*scott, "UPDATE kl_t SET note = 'x', amount = 0");
    EXPECT_EQ(log(), QStringList({ "amount", "note", "any" }));
    exec(*scott, "UPDATE kl_t SET id = id");
    EXPECT_EQ(log(), QStringList({ "any" }));
}

TEST_F(PlsqlTriggerOrderTest, FollowsAndPrecedesOrderTheTriggersOfOneTiming)
{
    logTrigger("kl_one", "BEFORE INSERT", {}, logLine("'one'"));
    logTrigger("kl_two", "BEFORE INSERT", "PRECEDES kl_one", logLine("'two'"));
    logTrigger("kl_three", "BEFORE INSERT", "FOLLOWS scott.kl_one, kl_two", logLine("'three'"));
    logTrigger("kl_off", "BEFORE INSERT", "FOLLOWS kl_three DISABLE", logLine("'off'"));
    exec(*scott, "INSERT INTO kl_t VALUES (2, 'two', 20)");
    EXPECT_EQ(log(), QStringList({ "two", "one", "three" }));
    EXPECT_EQ(value(*scott, "SELECT status FROM user_triggers WHERE trigger_name = 'KL_OFF'"), "DISABLED");
    EXPECT_EQ(value(*scott, "SELECT status FROM user_triggers WHERE trigger_name = 'KL_THREE'"), "ENABLED");
    EXPECT_EQ(value(*scott, "SELECT trigger_body FROM user_triggers WHERE trigger_name = 'KL_TWO'").trimmed(),
        "BEGIN\n" + logLine("'two'") + "\nEND;");
}

TEST_F(PlsqlTriggerOrderTest, RowTriggersOfMultiRowInsertsAndDynamicSqlMayNotReadTheirTable)
{
    // A single-row INSERT ... VALUES may read its table from a row trigger.
    logTrigger("kl_t_bi", "BEFORE INSERT", {},
        "DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM kl_t; :NEW.amount := n; END;");
    exec(*scott, "INSERT INTO kl_t (id) VALUES (2)");
    EXPECT_EQ(value(*scott, "SELECT amount FROM kl_t WHERE id = 2"), "1");
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO kl_t (id) SELECT 3 FROM DUAL"); }), 4091);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_t"), "2");

    const struct
    {
        const char* body;
        int code;
    } cases[] = {
        { "DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM kl_t' INTO n; END;", 4091 },
        { "BEGIN EXECUTE IMMEDIATE 'UPDATE scott.kl_t SET note = NULL'; END;", 4091 },
        { "DECLARE c SYS_REFCURSOR; BEGIN OPEN c FOR 'SELECT * FROM kl_t'; END;", 4091 },
        { "DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM kl_log' INTO n; END;", 0 },
    };
    for (const auto& c : cases) {
        logTrigger("kl_t_bu", "BEFORE UPDATE", {}, QString::fromUtf8(c.body));
        EXPECT_EQ(oraCode([&] { exec(*scott, "UPDATE kl_t SET amount = 5 WHERE id = 1"); }), c.code) << c.body;
    }
}

TEST_F(PlsqlTriggerOrderTest, InsertSelectInsertsTheRowsItsQueryHadAtTheStart)
{
    exec(*scott, "CREATE TABLE kl_src (n NUMBER)");
    exec(*scott, "INSERT INTO kl_src SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3");
    exec(*scott, "INSERT INTO kl_t SELECT n + 1, 'src', n FROM kl_src WHERE n > 1");
    exec(*scott, "CREATE VIEW kl_t_view AS SELECT * FROM kl_t");
    // Queries of the target itself, through a view, and of a table the row trigger adds to as it fires.
    logTrigger("kl_t_bi", "BEFORE INSERT", {},
        "IF :NEW.id < 200 THEN INSERT INTO kl_src VALUES (:NEW.id); END IF; :NEW.note := 'fired';");
    const struct
    {
        const char* insert;
        const char* inserted; // the rows the trigger fired for so far
    } cases[] = {
        { "INSERT INTO kl_t SELECT id + 10, note, amount FROM kl_t", "3" },
        { "INSERT INTO kl_t SELECT id + 20, note, amount FROM kl_t_view", "9" },
        { "INSERT INTO kl_t (id) SELECT n + 100 FROM kl_src", "21" },
    };
    for (const auto& c : cases) {
        exec(*scott, c.insert);
        EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_t WHERE note = 'fired'"), QString::fromUtf8(c.inserted))
            << c.insert;
    }
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_src"), "24");
    // A trigger's error undoes the rows inserted before it.
    logTrigger(
        "kl_t_bi", "BEFORE INSERT", {}, "IF :NEW.id = 103 THEN RAISE_APPLICATION_ERROR(-20001, 'refused'); END IF;");
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO kl_t (id) SELECT n + 100 FROM kl_src WHERE n < 10"); }), 20001);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_t"), "24");
}

TEST_F(PlsqlTriggerOrderTest, InsteadOfTriggersDoTheDmlOfAView)
{
    exec(*scott, "CREATE VIEW kl_v AS SELECT t.id, t.note, l.msg FROM kl_t t LEFT JOIN kl_log l ON l.seq = t.id");
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO kl_v (id, note) VALUES (5, 'five')"); }), 3001);
    exec(*scott,
        "CREATE TRIGGER kl_v_io INSTEAD OF INSERT OR UPDATE OR DELETE ON kl_v\nBEGIN\n"
        "  IF INSERTING THEN INSERT INTO kl_t (id, note) VALUES (:NEW.id, UPPER(:NEW.note));\n"
        "  ELSIF UPDATING('NOTE') THEN UPDATE kl_t SET note = :NEW.note || '/' || :OLD.note WHERE id = :OLD.id;\n"
        "  ELSE DELETE FROM kl_t WHERE id = :OLD.id;\n  END IF;\nEND;");
    EXPECT_EQ(exec(*scott, "INSERT INTO kl_v (id, note) VALUES (5, 'five')"), 1);
    EXPECT_EQ(value(*scott, "SELECT note FROM kl_t WHERE id = 5"), "FIVE");
    EXPECT_EQ(exec(*scott, "UPDATE kl_v SET note = 'new' WHERE id IN (1, 5)"), 2);
    EXPECT_EQ(rows(*scott, "SELECT id, note FROM kl_t ORDER BY id"),
        QList<QStringList>({ { "1", "new/one" }, { "5", "new/FIVE" } }));
    EXPECT_EQ(exec(*scott, "DELETE FROM kl_v WHERE id = 1"), 1);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_t"), "1");
    EXPECT_EQ(value(*scott,
                  "SELECT trigger_type || '/' || base_object_type FROM user_triggers WHERE trigger_name = 'KL_V_IO'"),
        "INSTEAD OF/VIEW");

    EXPECT_EQ(oraCode([&] { logTrigger("kl_bad", "INSTEAD OF INSERT", {}, "NULL;"); }), 25002);
    EXPECT_EQ(oraCode([&] {
        exec(*scott, "CREATE TRIGGER kl_bad BEFORE INSERT ON kl_v FOR EACH ROW\nBEGIN\n  NULL;\nEND;");
    }),
        25001);
}

TEST_F(PlsqlTriggerOrderTest, CompoundTriggerSectionsShareTheirStateForOneStatement)
{
    exec(*scott,
        "CREATE OR REPLACE TRIGGER kl_compound FOR INSERT OR UPDATE ON kl_t COMPOUND TRIGGER\n"
        "  g_rows NUMBER := 0;\n"
        "  g_ids VARCHAR2(100);\n"
        "  n NUMBER;\n"
        "  BEFORE STATEMENT IS\n"
        "  BEGIN\n"
        "    "
            + logLine("'start ' || g_rows")
            + "\n"
              "  END BEFORE STATEMENT;\n"
              "  BEFORE EACH ROW IS\n"
              "  BEGIN\n"
              "    :NEW.note := UPPER(:NEW.note);\n"
              "    g_rows := g_rows + 1;\n"
              "  END BEFORE EACH ROW;\n"
              "  AFTER EACH ROW IS\n"
              "  BEGIN\n"
              "    g_ids := g_ids || :NEW.id || ';';\n"
              "  END AFTER EACH ROW;\n"
              "  AFTER STATEMENT IS\n"
              "  BEGIN\n"
              "    SELECT SUM(amount) INTO n FROM kl_t;\n"
              "    "
            + logLine("'rows ' || g_rows || ' ids ' || g_ids || ' sum ' || n")
            + "\n"
              "  END AFTER STATEMENT;\n"
              "END kl_compound;");
    EXPECT_EQ(value(*scott, "SELECT trigger_type FROM user_triggers WHERE trigger_name = 'KL_COMPOUND'"), "COMPOUND");
    exec(*scott, "INSERT INTO kl_t SELECT id + 1, 'copy', amount FROM kl_t");
    EXPECT_EQ(log(), QStringList({ "start 0", "rows 1 ids 2; sum 20" }));
    exec(*scott, "UPDATE kl_t SET amount = amount + 1");
    EXPECT_EQ(log(), QStringList({ "start 0", "rows 2 ids 1;2; sum 22" }));
    EXPECT_EQ(rows(*scott, "SELECT note FROM kl_t ORDER BY id"), QList<QStringList>({ { "ONE" }, { "COPY" } }));
    // Its row sections may not read the table an UPDATE changes; a section written twice does not compile.
    exec(*scott,
        "CREATE OR REPLACE TRIGGER kl_compound FOR UPDATE ON kl_t COMPOUND TRIGGER\n"
        "  n NUMBER;\n"
        "  AFTER EACH ROW IS BEGIN SELECT COUNT(*) INTO n FROM kl_t; END AFTER EACH ROW;\n"
        "END;");
    EXPECT_EQ(oraCode([&] { exec(*scott, "UPDATE kl_t SET amount = 0"); }), 4091);
    EXPECT_EQ(oraCode([&] {
        exec(*scott,
            "CREATE OR REPLACE TRIGGER kl_compound FOR UPDATE ON kl_t COMPOUND TRIGGER\n"
            "  AFTER STATEMENT IS BEGIN NULL; END AFTER STATEMENT;\n"
            "  AFTER STATEMENT IS BEGIN NULL; END AFTER STATEMENT;\n"
            "END;");
    }),
        24344);
}
