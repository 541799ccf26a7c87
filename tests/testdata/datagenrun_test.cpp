// The runs on the embedded database: batches, commits, errors, Esc, parent rows and updates by key.
#include "support/embeddedfixture.h"

#include "platform/db/recorder.h"
#include "shell/forms/klabort.h"
#include "testdata/datagendictionary.h"
#include "testdata/datagenrun.h"
#include "testdata/randomsource.h"

namespace {

// Records what a run logs and asks; answers the error questions from a list (Yes when it runs out) and presses
// Esc at a given poll.
class ScriptedFeedback : public TRunFeedback
{
public:
    void Log(const QString& text) override { log << text; }
    bool AskContinue(const QString& question) override
    {
        questions << question;
        return answers.isEmpty() || answers.takeFirst();
    }
    void ShowError(const QString& message) override { errors << message; }
    bool EscapePressed() override { return ++polls == escapeAt; }

    QStringList commitLines() const
    {
        QStringList lines;
        for (const QString& line : log)
            if (line.contains(QStringLiteral("件のデータを確定")))
                lines << line.section(u' ', 0, 1);
        return lines;
    }

    QStringList log;
    QStringList questions;
    QStringList errors;
    QList<bool> answers;
    int polls = 0;
    int escapeAt = -1;
};

class DataGenRunTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE GEN (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10), AMOUNT NUMBER(5,2), MADE DATE)");
    }

    QList<TColParams> genRules()
    {
        QList<TColParams> rules;
        for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "GEN"))
            rules << entry.Rule;
        rules[0].SetType = stSeqNum;
        rules[0].NumFrom = 1;
        rules[0].Marume = 1;
        rules[1].SetType = stRandStr;
        rules[2].SetType = stRandNum;
        rules[2].NumFrom = 10;
        rules[2].NumTo = 20;
        rules[3].SetType = stRandDate;
        rules[3].DateFrom = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        rules[3].DateTo = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        return rules;
    }

    TDataGenRun run(const QList<TColParams>& rules, const QString& table = "GEN")
    {
        return TDataGenRun(
            *scott, feedback, random, rules, { "SCOTT", table, "\"SCOTT\".\"" + table + "\"", { "ID" }, false });
    }

    // The COMMIT and ROLLBACK statements sent.
    static QStringList transactionEnds(const platform::db::StatementLog& sent)
    {
        QStringList ends;
        for (const QString& text : sent.texts())
            if (text.startsWith("COMMIT") || text.startsWith("ROLLBACK"))
                ends << text;
        return ends;
    }

    // Rows another session sees: only committed ones.
    QString committedCount(const QString& table = "GEN")
    {
        auto other = logon("SCOTT", "tiger");
        return value(*other, "SELECT COUNT(*) FROM " + table);
    }

    std::unique_ptr<platform::db::Connection> scott;
    ScriptedFeedback feedback;
    TRandomSource random { 11 };
};

TEST_F(DataGenRunTest, InsertCommitsEachBatchAndValuesFitTheColumns)
{
    run(genRules()).RunInsert(1200, 500);
    EXPECT_EQ(feedback.commitLines(),
        (QStringList { "500 件のデータを確定", "1000 件のデータを確定", "1200 件のデータを確定" }));
    EXPECT_EQ(feedback.log.first(), "SQL 文の生成中...");
    EXPECT_EQ(feedback.log.last(), "データ作成処理が終了しました。");
    EXPECT_EQ(committedCount(), "1200");
    EXPECT_EQ(rows(*scott,
                  "SELECT MIN(ID), MAX(ID), COUNT(DISTINCT ID), MIN(AMOUNT) >= 10, MAX(AMOUNT) < 20, MIN(MADE), "
                  "MAX(MADE) < TO_DATE('2026-02-01', 'YYYY-MM-DD'), MAX(LENGTH(NAME)) <= 10 FROM GEN")
                  .first()
                  .mid(0, 5),
        (QStringList { "1", "1200", "1200", "1", "1" }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM GEN WHERE AMOUNT <> ROUND(AMOUNT, 2) OR NAME IS NULL"), "0");
    EXPECT_FALSE(scott->inTransaction());
}

TEST_F(DataGenRunTest, BatchesCommitWithoutWaitingForTheLogAndTheRunEndsWithACommitThatWaits)
{
    const QString batch = "COMMIT WRITE BATCH NOWAIT";
    {
        platform::db::StatementLog sent;
        run(genRules()).RunInsert(1000, 500);
        EXPECT_EQ(transactionEnds(sent), (QStringList { batch, "COMMIT" }));
        EXPECT_EQ(feedback.commitLines(), (QStringList { "500 件のデータを確定", "1000 件のデータを確定" }));
    }
    {
        exec(*scott, "DELETE FROM GEN");
        scott->commit();
        feedback = {};
        feedback.escapeAt = 700;
        platform::db::StatementLog sent;
        run(genRules()).RunInsert(1200, 500);
        EXPECT_EQ(transactionEnds(sent), (QStringList { batch, "ROLLBACK", "COMMIT" }))
            << "Esc keeps the batches committed before it, on disk";
        EXPECT_EQ(committedCount(), "500");
    }
    {
        // The last batch fails as a whole: the batches before it are made durable all the same.
        exec(*scott, "DELETE FROM GEN WHERE ID > 500");
        exec(*scott, "INSERT INTO GEN (ID) VALUES (1001)");
        scott->commit();
        feedback = {};
        platform::db::StatementLog sent;
        QList<TColParams> rules = genRules();
        rules[0].NumFrom = 501;
        run(rules).RunInsert(501, 500);
        EXPECT_EQ(transactionEnds(sent), (QStringList { batch, "COMMIT" }));
        EXPECT_EQ(feedback.commitLines(), QStringList { "500 件のデータを確定" });
        EXPECT_EQ(committedCount(), "1001");
    }
}

TEST_F(DataGenRunTest, WithoutCommitSizeEverythingIsOneTransactionThatEscRollsBack)
{
    run(genRules()).RunInsert(7, 0);
    EXPECT_EQ(feedback.commitLines(), QStringList { "7 件のデータを確定" });
    feedback = {};
    feedback.escapeAt = 5;
    run(genRules()).RunInsert(20, 0);
    EXPECT_TRUE(feedback.log.contains("処理を中断しました。"));
    EXPECT_EQ(feedback.commitLines(), QStringList {});
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM GEN"), "7") << "the aborted rows were rolled back";
}

TEST_F(DataGenRunTest, FailedBatchesAskAndCountTheRowsThatWentIn)
{
    exec(*scott, "INSERT INTO GEN (ID) VALUES (600)");
    scott->commit();
    feedback.answers = { true };
    run(genRules()).RunInsert(1200, 500);
    EXPECT_EQ(feedback.questions, QStringList { "データ生成中にエラーが発生しました。\r\n処理を継続しますか？" });
    EXPECT_TRUE(feedback.log.filter("ORA-00001").size() == 1);
    EXPECT_EQ(feedback.commitLines(),
        (QStringList { "500 件のデータを確定", "999 件のデータを確定", "1199 件のデータを確定" }));
    EXPECT_EQ(committedCount(), "1200");

    exec(*scott, "DELETE FROM GEN WHERE ID <> 600");
    scott->commit();
    feedback = {};
    feedback.answers = { false };
    run(genRules()).RunInsert(1200, 500);
    EXPECT_EQ(feedback.commitLines(), (QStringList { "500 件のデータを確定", "999 件のデータを確定" }))
        << "No ends the run; the rows inserted so far are committed";
    EXPECT_EQ(committedCount(), "1000");
}

TEST_F(DataGenRunTest, AnErrorWhileReadingValuesRollsBackAndReachesTheCaller)
{
    exec(*scott, "INSERT INTO GEN (ID) VALUES (9999)");
    QList<TColParams> rules = genRules();
    rules[1].SetType = stLink;
    rules[1].LinkTable = "NO_SUCH_TABLE";
    rules[1].LinkColumn = "X";
    EXPECT_EQ(oraCode([&] { run(rules).RunInsert(10, 500); }), 942);
    EXPECT_FALSE(scott->inTransaction());
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM GEN"), "0");
}

TEST_F(DataGenRunTest, ParentRowsGiveTheirChildrenValues)
{
    exec(*scott, "CREATE TABLE KID (PNO NUMBER(2) REFERENCES DEPT, SEQ NUMBER(3))");
    exec(*scott, "CREATE TABLE NOBODY (DEPTNO NUMBER(2))");
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "KID"))
        rules << entry.Rule;
    rules[0].SetType = stMaster;
    rules[0].LinkColumn = "DEPTNO";
    rules[1].SetType = stSeqNum;
    rules[1].NumFrom = 1;
    rules[1].Marume = 1;
    const int parents = value(*scott, "SELECT COUNT(*) FROM DEPT").toInt();
    run(rules, "KID").RunMasterInsert("SCOTT", "DEPT", 2, 5, 500);
    const int children = value(*scott, "SELECT COUNT(*) FROM KID").toInt();
    EXPECT_GE(children, 2 * parents);
    EXPECT_LE(children, 5 * parents);
    EXPECT_EQ(value(*scott, "SELECT COUNT(DISTINCT PNO) FROM KID"), QString::number(parents));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM KID WHERE SEQ = 1"), QString::number(parents))
        << "sequences start again for each parent";
    EXPECT_LE(value(*scott, "SELECT MAX(SEQ) FROM KID").toInt(), 5);

    exec(*scott, "DELETE FROM KID");
    feedback = {};
    run(rules, "KID").RunMasterInsert("SCOTT", "NOBODY", 2, 5, 500);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM KID"), "0");
    EXPECT_EQ(feedback.commitLines(), QStringList {});
}

// A sequence that is by itself the key numbers the rows of the whole run: restarting it at each parent would
// repeat the key at the second parent.
TEST_F(DataGenRunTest, ASequenceThatIsTheWholeKeyGoesOnOverTheParents)
{
    exec(*scott, "CREATE TABLE ITEM (ID NUMBER(4) PRIMARY KEY, PNO NUMBER(2) REFERENCES DEPT)");
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "ITEM"))
        rules << entry.Rule;
    rules[0].SetType = stSeqNum;
    rules[0].NumFrom = 1;
    rules[0].Marume = 1;
    rules[1].SetType = stMaster;
    rules[1].LinkColumn = "DEPTNO";
    run(rules, "ITEM").RunMasterInsert("SCOTT", "DEPT", 2, 3, 500);
    EXPECT_TRUE(feedback.questions.isEmpty()) << feedback.log.join('\n').toStdString();
    const QString rows = value(*scott, "SELECT COUNT(*) FROM ITEM");
    EXPECT_GE(rows.toInt(), 2 * value(*scott, "SELECT COUNT(*) FROM DEPT").toInt());
    EXPECT_EQ(value(*scott, "SELECT MAX(ID) FROM ITEM"), rows);
}

// Rows that all fail leave no open transaction behind: the next run has no uncommitted work to ask about.
TEST_F(DataGenRunTest, ARunWhoseRowsAllFailEndsItsTransaction)
{
    exec(*scott, "CREATE TABLE NEEDS (ID NUMBER(6) PRIMARY KEY, NEED VARCHAR2(5) NOT NULL)");
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "NEEDS"))
        rules << entry.Rule;
    rules[0].SetType = stSeqNum;
    rules[0].NumFrom = 1;
    rules[0].Marume = 1;
    for (const int commitEvery : { 5, 0 }) {
        feedback = {};
        feedback.answers = { false };
        run(rules, "NEEDS").RunInsert(10, commitEvery);
        EXPECT_EQ(feedback.log.filter("ORA-01400").size(), 1) << commitEvery;
        EXPECT_FALSE(scott->inTransaction()) << commitEvery;
    }
    EXPECT_EQ(committedCount("NEEDS"), "0");
}

TEST_F(DataGenRunTest, UpdateFindsRowsByBoundKeysAndCommitsEveryNRows)
{
    exec(*scott, "CREATE TABLE KEYED (K VARCHAR2(10) PRIMARY KEY, D DATE, V VARCHAR2(10))");
    for (const QString& key : { "O'Hara", "A", "B", "C", "D" })
        exec(*scott, "INSERT INTO KEYED (K, D) VALUES (:K, SYSDATE)", { key });
    scott->commit();
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "KEYED"))
        rules << entry.Rule;
    rules[0].SetType = stSeqNum; // a key column: never set by an update
    rules[2].SetType = stVar;
    rules[2].Variable = { "'masked'" };
    TDataGenRun update(*scott, feedback, random, rules, { "SCOTT", "KEYED", "\"SCOTT\".\"KEYED\"", { "K" }, false });
    platform::db::StatementLog sent;
    update.RunUpdate("K <> 'D'", 2);
    EXPECT_EQ(feedback.commitLines(), (QStringList { "2 件のデータを確定", "4 件のデータを確定" }));
    EXPECT_EQ(
        transactionEnds(sent), (QStringList { "COMMIT WRITE BATCH NOWAIT", "COMMIT WRITE BATCH NOWAIT", "COMMIT" }))
        << "the last commit waits for the log";
    EXPECT_EQ(rows(*scott, "SELECT K, V FROM KEYED ORDER BY K"),
        (QList<QStringList> {
            { "A", "masked" }, { "B", "masked" }, { "C", "masked" }, { "D", "<null>" }, { "O'Hara", "masked" } }));
    EXPECT_EQ(feedback.log.last(), "データ更新処理が終了しました。");
}

TEST_F(DataGenRunTest, UpdateTestChangesOnlyTheCopy)
{
    exec(*scott, "CREATE TABLE KEYED (K NUMBER PRIMARY KEY, V VARCHAR2(10))");
    for (int key = 1; key <= 120; ++key)
        exec(*scott, "INSERT INTO KEYED (K, V) VALUES (:K, 'old')", { key });
    scott->commit();
    exec(
        *scott, "CREATE GLOBAL TEMPORARY TABLE \"KEYED_T\" ON COMMIT DELETE ROWS AS SELECT * FROM \"SCOTT\".\"KEYED\"");
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "KEYED"))
        rules << entry.Rule;
    rules[1].SetType = stVar;
    rules[1].Variable = { "'new'" };
    TDataGenRun test(*scott, feedback, random, rules, { "SCOTT", "KEYED", "\"KEYED_T\"", { "K" }, false });
    EXPECT_TRUE(test.TestUpdate("K > 10"));
    EXPECT_EQ(rows(*scott, "SELECT V, COUNT(*) FROM KEYED_T GROUP BY V ORDER BY V"),
        (QList<QStringList> { { "new", "90" }, { "old", "10" } }))
        << "the first 100 rows are copied, those of the condition changed";
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM KEYED WHERE V = 'old'"), "120");
    EXPECT_TRUE(feedback.errors.isEmpty());
}

TEST_F(DataGenRunTest, AWrongConditionStopsTheUpdateWithItsMessage)
{
    exec(*scott, "CREATE TABLE KEYED (K NUMBER PRIMARY KEY, V VARCHAR2(10))");
    QList<TColParams> rules;
    for (const TColumnEntry& entry : TDataGenDictionary(*scott).Columns("SCOTT", "KEYED"))
        rules << entry.Rule;
    rules[1].SetType = stRandStr;
    TDataGenRun update(*scott, feedback, random, rules, { "SCOTT", "KEYED", "\"SCOTT\".\"KEYED\"", { "K" }, false });
    EXPECT_THROW(update.RunUpdate("K = = 1", 0), EAbort);
    EXPECT_EQ(feedback.errors, QStringList { "エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。" });
    EXPECT_FALSE(feedback.log.filter("ORA-").isEmpty()) << "the database's message is logged";
}

TEST_F(DataGenRunTest, FixedValuesAreCheckedInsideASavepoint)
{
    exec(*scott, "INSERT INTO GEN (ID) VALUES (1)");
    TDataGenDictionary dictionary(*scott);
    platform::db::StatementLog log;
    EXPECT_TRUE(dictionary.FixedValueValid("SYSDATE"));
    EXPECT_TRUE(dictionary.FixedValueValid("'it''s'"));
    EXPECT_FALSE(dictionary.FixedValueValid("(SELECT MAX(SAL) FROM EMP"));
    EXPECT_TRUE(log.texts().contains("SELECT :V FROM DUAL")) << "a plain value is tested as a bind value";
    EXPECT_TRUE(scott->inTransaction());
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM GEN"), "1") << "the session's own work is kept";
}

TEST_F(DataGenRunTest, DictionaryReadsColumnsKeysAndTheParentTable)
{
    TDataGenDictionary dictionary(*scott);
    const QList<TColumnEntry> columns = dictionary.Columns("SCOTT", "EMP");
    ASSERT_EQ(columns.size(), 8);
    EXPECT_EQ(columns[0].TypeText, "NUMBER(4,0)");
    EXPECT_TRUE(columns[0].Rule.NotNull);
    EXPECT_EQ(columns[1].TypeText, "VARCHAR2(10)");
    EXPECT_EQ(columns[1].Rule.Length, 10);
    EXPECT_EQ(columns[5].Rule.Length, 7);
    EXPECT_EQ(columns[5].Rule.Scale, 2);
    const TTableKeys keys = dictionary.Keys("SCOTT", "EMP", true);
    EXPECT_EQ(keys.Primary, QStringList { "EMPNO" });
    EXPECT_EQ(keys.Foreign1, QStringList { "DEPTNO" });
    EXPECT_EQ(keys.Foreign2, QStringList { "DEPTNO" });
    EXPECT_EQ(keys.MasterTable, "DEPT");
    EXPECT_TRUE(dictionary.Keys("SCOTT", "EMP", false).Foreign1.isEmpty());
    EXPECT_FALSE(dictionary.IsSJIS());
}

} // namespace
