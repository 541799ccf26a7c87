#include "connections/fobjectfixture.h"

#include "admin/jobs/fjob.h"
#include "admin/jobs/fjoblist.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"

class JobWindowTest : public ConnectionWindowTest
{
protected:
    static QString value(TfrmObject& connection, const QString& sql)
    {
        platform::db::Query& query = connection.OpenSQL(sql);
        const QString text = query.eof() ? QString() : query.field(0).asString();
        query.close();
        return text;
    }

    static QStringList blocks(const platform::db::StatementLog& log)
    {
        QStringList found;
        for (const QString& text : log.texts()) {
            if (text.contains("DBMS_JOB."))
                found.append(text);
        }
        return found;
    }

    static QTreeWidgetItem* selectJob(TfrmJobList& list, qint64 job)
    {
        const auto found = list.lstJob->findItems(QString::asprintf("%8lld", job), Qt::MatchExactly, 0);
        if (found.isEmpty())
            return nullptr;
        found.front()->setSelected(true);
        return found.front();
    }
};

TEST_F(JobWindowTest, NewJobIsSubmittedWithBindsAndTakesItsNumberFromTheOutBind)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE TABLE JOB_LOG (NOTE VARCHAR2(20))");
    TfrmJob* editor = TfrmJob::Create(*admin, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "JOB - 新規");
    EXPECT_FALSE(editor->actRun->isEnabled());
    EXPECT_FALSE(editor->actDelete->isEnabled());
    EXPECT_FALSE(editor->chkBroken->isEnabled());
    editor->txtWhat->setText("INSERT INTO JOB_LOG VALUES ('it''s run')  \n\n");
    editor->cmbInterval->setCurrentText("SYSDATE + 1 /* 翌日 */");
    editor->chkNoparse->setChecked(true);
    EXPECT_TRUE(editor->actCompile->isEnabled());
    EXPECT_EQ(editor->WhatText(), "INSERT INTO JOB_LOG VALUES ('it''s run');");

    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("コンパイルが終了しました。", IDOK);
        editor->Compile(editor->actCompile);
    }
    ASSERT_EQ(blocks(log).size(), 1);
    EXPECT_EQ(blocks(log)[0], "BEGIN DBMS_JOB.SUBMIT(:JOB, :WHAT, NULL, :INTERVAL, FALSE); END;")
        << "the code is to be parsed: no_parse is FALSE";
    EXPECT_TRUE(log.texts().contains("COMMIT"));
    const QString job = editor->txtJob->text();
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(editor->windowTitle(), "JOB - " + job + " @ KLDEMO");
    EXPECT_TRUE(editor->actRun->isEnabled());
    EXPECT_TRUE(editor->actDelete->isEnabled());
    TfrmObject* other = kladmin();
    EXPECT_EQ(
        value(*other, "SELECT WHAT FROM DBA_JOBS WHERE JOB = " + job), "INSERT INTO JOB_LOG VALUES ('it''s run');")
        << "committed: another session sees it";

    // Only the interval changed: one block.
    editor->cmbInterval->setCurrentText("SYSDATE + 7");
    log.clear();
    {
        testsupport::DialogScript script;
        script.message("コンパイルが終了しました。", IDOK);
        editor->Compile(editor->actCompile);
    }
    EXPECT_EQ(blocks(log), QStringList({ "BEGIN DBMS_JOB.INTERVAL(:JOB, :INTERVAL); END;" }));
    EXPECT_EQ(value(*other, "SELECT INTERVAL FROM DBA_JOBS WHERE JOB = " + job), "SYSDATE + 7");

    // A next start in the editor's format.
    editor->txtNextDate->setText("2031/02/03 04:05:06");
    {
        testsupport::DialogScript script;
        script.message("コンパイルが終了しました。", IDOK);
        editor->Compile(editor->actCompile);
    }
    EXPECT_EQ(value(*other, "SELECT TO_CHAR(NEXT_DATE, 'YYYYMMDDHH24MISS') FROM DBA_JOBS WHERE JOB = " + job),
        "20310203040506");
    EXPECT_EQ(editor->txtNextDate->text(), "2031/02/03 04:05:06");

    // The job runs now, really.
    {
        testsupport::DialogScript script;
        script.message("実行しますか？", IDYES);
        editor->actRunExecute();
    }
    EXPECT_EQ(value(*other, "SELECT NOTE FROM KLADMIN.JOB_LOG"), "it's run");

    // A second open of the same job brings the first window to the front.
    EXPECT_THROW(TfrmJob::Create(*admin, "  " + job), EAbort);
    {
        testsupport::DialogScript script;
        script.message("ジョブを削除しますか？", IDYES);
        script.message("ジョブが削除されました。", IDOK);
        editor->actDeleteExecute();
    }
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM DBA_JOBS WHERE JOB = " + job), "0");
}

TEST_F(JobWindowTest, CodeToBeParsedIsCheckedAtSubmission)
{
    TfrmObject* admin = kladmin();
    TfrmJob* editor = TfrmJob::Create(*admin, QString());
    editor->txtWhat->setText("NO_SUCH_PROCEDURE;");
    editor->chkNoparse->setChecked(true);
    testsupport::DialogScript script;
    EXPECT_THROW(editor->Compile(editor->actCompile), platform::db::DatabaseError);
    EXPECT_TRUE(editor->IsNew());
    EXPECT_TRUE(editor->Modified());
    editor->chkNoparse->setChecked(false);
    script.message("コンパイルが終了しました。", IDOK);
    editor->Compile(editor->actCompile);
    EXPECT_FALSE(editor->IsNew());
}

TEST_F(JobWindowTest, ListRunsBreaksAndRemovesTheSelectedJob)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE TABLE JOB_RUNS (N NUMBER)");
    admin->ExecuteSQL("DECLARE J BINARY_INTEGER; BEGIN DBMS_JOB.SUBMIT(J, 'INSERT INTO JOB_RUNS VALUES (1);', "
                      "SYSDATE + 1, 'SYSDATE + 1'); END;");
    admin->ExecuteSQL("COMMIT");
    const qint64 job = value(*admin, "SELECT MAX(JOB) FROM USER_JOBS").toLongLong();
    TfrmJobList* list = TfrmToolWindow::Open<TfrmJobList>(*admin);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "ジョブ情報 - KLADMIN @ KLDEMO");
    QTreeWidgetItem* row = selectJob(*list, job);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1), "INSERT INTO JOB_RUNS VALUES (1);");
    EXPECT_EQ(row->text(8), "N");

    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("ジョブを即時実行しますか？", IDYES);
        list->mnuRunClick();
    }
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM JOB_RUNS"), "1");
    ASSERT_NE(selectJob(*list, job), nullptr);
    {
        testsupport::DialogScript script;
        script.message("ジョブをBROKEN状態にしますか？", IDYES);
        list->mnuBrokenClick();
    }
    EXPECT_TRUE(blocks(log).contains("BEGIN DBMS_JOB.BROKEN(:JOB, TRUE); END;"));
    row = selectJob(*list, job);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(8), "Y");
    const int rowsBefore = list->lstJob->topLevelItemCount();
    {
        testsupport::DialogScript script;
        script.message("ジョブを削除しますか？", IDYES, QList<bool> { false });
        script.message("ジョブが削除されました。", IDOK);
        list->mnuDelClick();
    }
    EXPECT_EQ(list->lstJob->topLevelItemCount(), rowsBefore - 1) << "the row goes without a reload";
    EXPECT_EQ(value(*kladmin(), QStringLiteral("SELECT COUNT(*) FROM DBA_JOBS WHERE JOB = %1").arg(job)), "0");
    for (const platform::db::RecordedStatement& s : log.entries()) {
        if (s.sql.contains("DBMS_JOB."))
            EXPECT_EQ(s.params.value(0).second.typeId(), QMetaType::LongLong) << s.sql.toStdString();
    }
}
