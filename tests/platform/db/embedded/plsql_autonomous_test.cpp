/*
 * Runs PL/SQL with autonomous transactions against a calling session that has work of its own, and
 * checks what is left of each side. The fixture provides kl_t for the caller's rows and kl_log for
 * the messages written independently, so the two tables show whose work was kept. A rollback or
 * commit by the caller usually comes between the call and the check, since only then do the two
 * transactions differ. Where work must be visible outside the session, a second connection reads
 * it.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// Autonomous transactions: what they commit stays whatever their caller does, and what they leave uncommitted
// is refused.
class PlsqlAutonomousTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE kl_t (id NUMBER PRIMARY KEY, note VARCHAR2(30))");
        exec(*scott, "CREATE TABLE kl_log (msg VARCHAR2(60))");
        // The basic autonomous procedure: it writes one message and commits it, whatever state its
        // caller is in.
        exec(*scott,
            "CREATE OR REPLACE PROCEDURE kl_note(p_msg VARCHAR2) IS\n"
            "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
            "BEGIN\n"
            "  INSERT INTO kl_log VALUES (p_msg);\n"
            "  COMMIT;\n"
            "END;");
    }
    // The first column of each row, in the query's order; an empty result gives an empty list.
    QStringList column(Connection& c, const QString& sql)
    {
        QStringList values;
        for (const QStringList& row : rows(c, sql))
            values.append(row[0]);
        return values;
    }
    // Sorted by text, so the expected lists are alphabetical and say nothing about the order of
    // writing.
    QStringList log(Connection& c) { return column(c, "SELECT msg FROM kl_log ORDER BY msg"); }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlAutonomousTest, CommittedWorkStaysWhenTheCallerRollsBack)
{
    // A second session sees committed rows only, which makes it the witness that the procedure's
    // commit was real.
    auto other = logon("SCOTT", "tiger");
    // Called with no transaction open, it commits for real: another session sees the row at once.
    exec(*scott, "BEGIN kl_note('alone'); END;");
    EXPECT_EQ(log(*other), QStringList({ "alone" }));

    // Called inside the caller's transaction: the caller's rollback, whole or to a savepoint, keeps its row.
    exec(*scott, "INSERT INTO kl_t VALUES (1, 'caller')");
    // The savepoint comes after the INSERT and before the UPDATE, so rolling back to it restores
    // the note 'caller' and keeps the row. The message written in between has to survive that.
    exec(*scott, "SAVEPOINT sp");
    exec(*scott, "UPDATE kl_t SET note = 'changed' WHERE id = 1");
    exec(*scott, "BEGIN kl_note('after savepoint'); END;");
    exec(*scott, "ROLLBACK TO SAVEPOINT sp");
    EXPECT_EQ(column(*scott, "SELECT note FROM kl_t"), QStringList({ "caller" }));
    exec(*scott, "BEGIN kl_note('in caller'); END;");
    // Ends the whole transaction of the caller, so its row goes while the three messages stay.
    scott->rollback();
    EXPECT_TRUE(rows(*scott, "SELECT * FROM kl_t").isEmpty());
    EXPECT_EQ(log(*scott), QStringList({ "after savepoint", "alone", "in caller" }));
    EXPECT_EQ(log(*other), QStringList({ "after savepoint", "alone", "in caller" }));

    // A block that fails after the call undoes its own work and keeps the note.
    EXPECT_EQ(oraCode([&] {
        // The second INSERT repeats key 2 and fails with ORA-00001. The failed block is undone as
        // one statement, its first INSERT included.
        exec(*scott,
            "BEGIN INSERT INTO kl_t VALUES (2, 'x'); kl_note('failed block'); "
            "INSERT INTO kl_t VALUES (2, 'again'); END;");
    }),
        1);
    // Commits instead of rolling back, so an empty kl_t proves that the failed block had already
    // been undone.
    scott->commit();
    EXPECT_TRUE(rows(*other, "SELECT * FROM kl_t").isEmpty());
    EXPECT_TRUE(log(*other).contains("failed block"));
}

TEST_F(PlsqlAutonomousTest, TriggersCommitOnlyInTheirOwnTransaction)
{
    // An ordinary row trigger that reads its own table can fail with ORA-04091, as the table is
    // changing; in a transaction of its own the trigger may count the rows.
    exec(*scott,
        "CREATE OR REPLACE TRIGGER kl_audit BEFORE INSERT ON kl_t FOR EACH ROW\n"
        "DECLARE\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "  n NUMBER;\n"
        "BEGIN\n"
        "  SELECT COUNT(*) INTO n FROM kl_t;\n"
        "  INSERT INTO kl_log VALUES ('insert ' || :NEW.id || ' of ' || n);\n"
        "  COMMIT;\n"
        "END;");
    exec(*scott, "INSERT INTO kl_t VALUES (1, 'one')");
    // The statement that fails after the trigger ran keeps the trigger's row; reading its own table is allowed.
    EXPECT_EQ(oraCode([&] {
        // The query delivers key 2 first and then key 1, which exists. The trigger has written for
        // both rows by the time the duplicate is found, so with the earlier INSERT there are three
        // messages.
        exec(*scott, "INSERT INTO kl_t SELECT 2, 'two' FROM dual UNION ALL SELECT 1, 'dup' FROM dual");
    }),
        1);
    scott->rollback();
    EXPECT_TRUE(rows(*scott, "SELECT * FROM kl_t").isEmpty());
    EXPECT_EQ(log(*scott).size(), 3);
    // The count is 1 when key 2 arrives: the row inserted before is included although the caller
    // has not committed it.
    EXPECT_TRUE(log(*scott).contains("insert 2 of 1"));

    exec(*scott, "CREATE OR REPLACE TRIGGER kl_audit BEFORE INSERT ON kl_t FOR EACH ROW BEGIN COMMIT; END;");
    EXPECT_EQ(errorText([&] { exec(*scott, "INSERT INTO kl_t VALUES (3, 'three')"); }).section(u'\n', 0, 0),
        "ORA-04092: cannot COMMIT in a trigger");
}

TEST_F(PlsqlAutonomousTest, UncommittedWorkAtTheEndIsRolledBackWithAnError)
{
    // Commits one message and leaves a second one open when it ends, so each call keeps 'kept' and
    // loses 'forgotten'.
    exec(*scott,
        "CREATE OR REPLACE PROCEDURE kl_forgets IS\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n"
        "  INSERT INTO kl_log VALUES ('kept');\n"
        "  COMMIT;\n"
        "  INSERT INTO kl_log VALUES ('forgotten');\n"
        "END;");
    const struct
    {
        const char* block;
        // Whether the caller has an open row of its own, which the error must leave in place.
        bool callerHasWork;
    } cases[] = {
        { "BEGIN kl_forgets; END;", false },
        { "BEGIN kl_forgets; END;", true },
        { "DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO kl_log VALUES ('forgotten'); END;", false },
    };
    for (const auto& c : cases) {
        if (c.callerHasWork)
            exec(*scott, "INSERT INTO kl_t VALUES (1, 'caller')");
        EXPECT_EQ(errorText([&] { exec(*scott, c.block); }).section(u'\n', 0, 0),
            "ORA-06519: active autonomous transaction detected and rolled back")
            << c.block;
        // The caller's row is still there after the error and is rolled back only afterwards, so
        // the cases do not influence each other.
        EXPECT_EQ(column(*scott, "SELECT COUNT(*) FROM kl_t"), QStringList({ c.callerHasWork ? "1" : "0" }));
        scott->rollback();
    }
    // Two of the three cases call kl_forgets, which gives 'kept' twice; the anonymous block
    // commits nothing.
    EXPECT_EQ(log(*scott), QStringList({ "kept", "kept" }));

    // ROLLBACK inside undoes only its own work, and only its own savepoints can be rolled back to.
    exec(*scott,
        "CREATE OR REPLACE PROCEDURE kl_undo IS\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n"
        "  INSERT INTO kl_log VALUES ('undone');\n"
        "  ROLLBACK;\n"
        "  INSERT INTO kl_log VALUES ('own');\n"
        "  SAVEPOINT mine;\n"
        "  INSERT INTO kl_log VALUES ('undone too');\n"
        "  ROLLBACK TO mine;\n"
        "  COMMIT;\n"
        "  ROLLBACK TO caller_sp;\n"
        "END;");
    // The caller's row and savepoint exist before the call, so the failure below comes from the
    // savepoint belonging to another transaction and not from its absence.
    exec(*scott, "INSERT INTO kl_t VALUES (5, 'caller')");
    exec(*scott, "SAVEPOINT caller_sp");
    // kl_undo has committed 'own' before it tries the caller's savepoint, so that message survives
    // the ORA-01086 and the caller can still commit its row.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN kl_undo; END;"); }), 1086);
    scott->commit();
    EXPECT_EQ(column(*scott, "SELECT id FROM kl_t"), QStringList({ "5" }));
    EXPECT_EQ(log(*scott), QStringList({ "kept", "kept", "own" }));
}

TEST_F(PlsqlAutonomousTest, FunctionsCalledFromQueriesMayChangeRows)
{
    // It writes one message for each call, so the log shows for which rows the query called it.
    exec(*scott,
        "CREATE OR REPLACE FUNCTION kl_counted(p NUMBER) RETURN NUMBER IS\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n"
        "  INSERT INTO kl_log VALUES ('read ' || p);\n"
        "  COMMIT;\n"
        "  RETURN p * 2;\n"
        "END;");
    exec(*scott,
        "CREATE OR REPLACE FUNCTION kl_plain(p NUMBER) RETURN NUMBER IS\n"
        "BEGIN\n"
        "  INSERT INTO kl_log VALUES ('plain');\n"
        "  RETURN p;\n"
        "END;");
    // Departments 10 and 20 give 20 and 40, and each leaves its own message.
    EXPECT_EQ(column(*scott, "SELECT kl_counted(deptno) FROM dept WHERE deptno <= 20 ORDER BY 1"),
        QStringList({ "20", "40" }));
    EXPECT_EQ(log(*scott), QStringList({ "read 10", "read 20" }));
    EXPECT_EQ(oraCode([&] { rows(*scott, "SELECT kl_plain(1) FROM dual"); }), 14551);
}

TEST_F(PlsqlAutonomousTest, PragmaOnlyWhereATransactionCanBegin)
{
    for (const char* block : {
             "BEGIN DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END; END;",
             "DECLARE PROCEDURE p IS BEGIN DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END; END; BEGIN p; END;",
         }) {
        EXPECT_TRUE(errorText([&] { exec(*scott, block); }).contains("PLS-00710")) << block;
    }
    // ORA-24344 reports that the package was created with compilation errors.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE OR REPLACE PACKAGE kl_pkg IS PRAGMA AUTONOMOUS_TRANSACTION; END;"); }),
        24344);
    exec(*scott,
        "DECLARE\n"
        "  PROCEDURE p IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO kl_log VALUES ('local'); COMMIT; END;\n"
        "BEGIN\n"
        "  INSERT INTO kl_t VALUES (1, 'x');\n"
        "  p;\n"
        "  ROLLBACK;\n"
        "END;");
    EXPECT_EQ(log(*scott), QStringList({ "local" }));
}

// A function with its own transaction called for the rows of a statement that writes (CREATE TABLE ... AS SELECT, an
// INSERT of a query) is refused; the statement is undone and the session goes on, DDL included.
TEST_F(PlsqlAutonomousTest, FunctionsCalledForTheRowsOfAWriteAreRefusedCleanly)
{
    exec(*scott,
        "CREATE OR REPLACE FUNCTION kl_counted(p NUMBER) RETURN NUMBER IS\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n"
        "  INSERT INTO kl_log VALUES ('copied ' || p);\n"
        "  COMMIT;\n"
        "  RETURN p;\n"
        "END;");
    // Tries to create a table from inside the function, so the refusal is checked for DDL as well
    // as for inserted rows.
    exec(*scott,
        "CREATE OR REPLACE FUNCTION kl_makes_table RETURN NUMBER IS\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n"
        "  EXECUTE IMMEDIATE 'CREATE TABLE kl_made (a NUMBER)';\n"
        "  RETURN 1;\n"
        "END;");
    // Work done before the refused statements, to show at the end that they did not take it with
    // them.
    exec(*scott, "INSERT INTO kl_t VALUES (1, 'kept')");
    const QString statements[] = {
        "CREATE TABLE kl_copy AS SELECT kl_makes_table() a FROM dual",
        "CREATE TABLE kl_copy AS SELECT kl_counted(deptno) d FROM dept",
        "INSERT INTO kl_t SELECT kl_counted(deptno), 'copy' FROM dept",
    };
    for (const QString& sql : statements) {
        const QString error = errorText([&] { exec(*scott, sql); });
        EXPECT_TRUE(error.startsWith("ORA-03001: unimplemented feature: an autonomous transaction"))
            << sql.toStdString() << ": " << error.toStdString();
    }
    // Neither the table being filled nor the one the function would create may remain, and the
    // empty log shows that no message was committed either.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM user_tables WHERE table_name IN ('KL_COPY', 'KL_MADE')"), "0");
    EXPECT_EQ(log(*scott), QStringList());
    // A new table can still be created, so the refused statements left no transaction or half-made
    // table in the way.
    exec(*scott, "CREATE TABLE kl_after (a NUMBER)");
    EXPECT_EQ(column(*scott, "SELECT note FROM kl_t"), QStringList({ "kept" }));
    EXPECT_EQ(column(*scott, "SELECT COUNT(*) FROM kl_after"), QStringList({ "0" }));
}
