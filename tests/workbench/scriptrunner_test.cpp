#include "support/embeddedfixture.h"

#include "platform/db/recorder.h"
#include "workbench/scriptrunner.h"

#include <QDir>
#include <QFile>

namespace {

class ScriptRunnerTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        query = std::make_unique<platform::db::Query>(scott.get());
    }

    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(m_dir->path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    TScriptRunner runner(bool stopOnError = false)
    {
        TScriptRunner r(*query,
            [this](const QString& line, TScriptLogStyle style) {
                log.append({ line, style });
            },
            {});
        r.StopOnError = stopOnError;
        return r;
    }

    QStringList logTexts() const
    {
        QStringList texts;
        for (const auto& [text, style] : log)
            texts.append(text);
        return texts;
    }

    std::unique_ptr<platform::db::Connection> scott;
    std::unique_ptr<platform::db::Query> query;
    QList<QPair<QString, TScriptLogStyle>> log;
};

TEST_F(ScriptRunnerTest, EachBlockGoesAsWrittenAndLogsItsResult)
{
    const QString file = script("two.sql",
        "REM insert\nINSERT INTO DEPT VALUES (50, 'QA', 'OSAKA')\n/\nBEGIN\n  UPDATE DEPT SET LOC = 'KOBE' WHERE "
        "DEPTNO = 50;\n"
        "END;\n/\nREM only remarks\n\n/\n");
    platform::db::StatementLog sent;
    TScriptRunner r = runner();
    bool clean = false;
    EXPECT_TRUE(r.RunFile(file, clean));
    EXPECT_TRUE(clean);
    EXPECT_EQ(r.ErrorCount(), 0);
    EXPECT_EQ(logTexts(), QStringList({ "", "スクリプト実行 [ " + file + " ]", "《正常終了》", "《正常終了》" }));
    EXPECT_EQ(log[1].second, TScriptLogStyle::Header);
    ASSERT_EQ(sent.texts().size(), 2);
    EXPECT_EQ(sent.texts()[1], "BEGIN\n  UPDATE DEPT SET LOC = 'KOBE' WHERE DEPTNO = 50;\nEND;");
    EXPECT_EQ(value(*scott, "SELECT LOC FROM DEPT WHERE DEPTNO = 50"), "KOBE");
}

TEST_F(ScriptRunnerTest, FailuresAreLoggedWithTheBlockOutlineAndCounted)
{
    QByteArray longBlock = "SELECT\n";
    for (int i = 2; i <= 9; ++i)
        longBlock += "  " + QByteArray::number(i) + " C" + QByteArray::number(i) + ",\n";
    longBlock += "  10 C10 FROM NO_SUCH_TABLE\n/\nSELECT * FROM DEPT\n/\n";
    const QString file = script("bad.sql", longBlock);
    TScriptRunner r = runner();
    bool clean = true;
    EXPECT_TRUE(r.RunFile(file, clean));
    EXPECT_FALSE(clean);
    EXPECT_EQ(r.ErrorCount(), 2);
    const QStringList texts = logTexts();
    ASSERT_GE(texts.size(), 12);
    EXPECT_EQ(texts.mid(2, 6),
        QStringList({ "《エラー》", "SELECT", "  2 C2,", "  3 C3,", "  -- (中略) --", "  10 C10 FROM NO_SUCH_TABLE" }));
    EXPECT_TRUE(texts[8].startsWith("ORA-00942"));
    EXPECT_EQ(log[2].second, TScriptLogStyle::Error);
    EXPECT_EQ(texts.mid(texts.size() - 3),
        QStringList({ "《エラー》", "SELECT * FROM DEPT", "SELECT 文は処理対象外です。" }));
}

TEST_F(ScriptRunnerTest, StopOnErrorEndsAtTheFailingBlock)
{
    const QString file
        = script("stop.sql", "DELETE FROM NO_SUCH_TABLE\n/\nINSERT INTO DEPT VALUES (60, 'X', 'Y')\n/\n");
    TScriptRunner r = runner(true);
    bool clean = true;
    EXPECT_FALSE(r.RunFile(file, clean));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 60"), "0");
}

TEST_F(ScriptRunnerTest, EmptyAndUnreadableFilesCountAsErrors)
{
    TScriptRunner r = runner(true);
    bool clean = true;
    EXPECT_TRUE(r.RunFile(script("empty.sql", "  \n"), clean));
    EXPECT_FALSE(clean);
    EXPECT_FALSE(r.RunFile(QDir(m_dir->path()).filePath("missing.sql"), clean));
    EXPECT_EQ(r.ErrorCount(), 2);
    EXPECT_TRUE(logTexts().contains("《ファイル読込エラー》"));

    // A file of remarks and "/" lines runs nothing and is no error.
    TScriptRunner quiet = runner();
    EXPECT_TRUE(quiet.RunFile(script("rem.sql", "REM a\n/\nREMARK b\n/\n"), clean));
    EXPECT_TRUE(clean);
    EXPECT_EQ(quiet.ErrorCount(), 0);
}

TEST_F(ScriptRunnerTest, KeepGoingStopsBetweenLines)
{
    int lines = 0;
    TScriptRunner r(
        *query, [](const QString&, TScriptLogStyle) {}, [&lines] { return ++lines < 3; });
    bool clean = true;
    EXPECT_FALSE(r.RunFile(
        script("esc.sql", "INSERT INTO DEPT VALUES (70, 'A', 'B')\n/\nINSERT INTO DEPT VALUES (71, 'A', 'B')\n/\n"),
        clean));
    EXPECT_TRUE(r.Interrupted());
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (70, 71)"), "1");
}

} // namespace
