#include "editorfixture.h"

#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "tableeditors/indexspace/ftbs.h"
#include "tableeditors/inmemory/rinmemory.h"
#include "tableeditors/storage/rstorage.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

class InMemoryFrameTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        connectionsHooks().editors[69] = { TfrmTBS::Create, {} };
    }
};

TEST_F(InMemoryFrameTest, TheTablespaceDefaultGoesIntoItsCreateAndAlter)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmTBS>(*window, 69, QString(), "");
    ASSERT_NE(editor, nullptr);
    editor->pagObject->setCurrentWidget(editor->tabInMemory);
    editor->txtName->setText("KL_IM");
    editor->grdFile->setCells(0, 1, m_dir->path() + "/im01.dbf");
    editor->grdFile->setCells(1, 1, "10");
    TfraInMemory& frame = *editor->fraInMemory;
    EXPECT_FALSE(frame.grpSize->isVisibleTo(&frame));
    EXPECT_FALSE(frame.chkCOLUse->isEnabled());
    frame.chkTBLUse->setChecked(true);
    frame.chkTBLUseClick();
    frame.cmbTBLComp->setCurrentText("FOR QUERY HIGH");
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    ASSERT_FALSE(log.texts().isEmpty());
    EXPECT_TRUE(log.texts().join('\n').contains("ONLINE\nDEFAULT INMEMORY\nMEMCOMPRESS FOR QUERY HIGH"))
        << log.texts().join('\n').toStdString();
    EXPECT_EQ(
        rows(*logon("KLADMIN", "kladmin"), "SELECT 1 FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'KL_IM'").size(), 1);

    // Existing: the change is altered; a temporary tablespace has no In-Memory page.
    editor->pagObject->setCurrentWidget(editor->tabInMemory);
    frame.chkTBLUse->setChecked(true);
    frame.chkTBLUseClick();
    frame.cmbTBLPriority->setCurrentText("HIGH");
    platform::db::StatementLog alter;
    editor->Compile(nullptr);
    // The page shows what the database keeps, its defaults included, and the ALTER repeats them.
    EXPECT_EQ(alter.texts().filter("ALTER").value(0),
        "ALTER TABLESPACE KL_IM\nDEFAULT INMEMORY\nMEMCOMPRESS FOR QUERY HIGH\nPRIORITY HIGH\nDISTRIBUTE AUTO\nNO "
        "DUPLICATE");
    EXPECT_EQ(rows(*logon("KLADMIN", "kladmin"),
                  "SELECT DEF_INMEMORY_COMPRESSION, DEF_INMEMORY_PRIORITY FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = "
                  "'KL_IM'"),
        (QList<QStringList> { { "FOR QUERY HIGH", "HIGH" } }));
    editor->cmbType->setCurrentIndex(ttTemporary);
    editor->cmbTypeChange();
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabInMemory)));
}

TEST_F(InMemoryFrameTest, TheEstimateOfATableRefusesABlockWithoutRoom)
{
    TfrmObject* window = scott();
    TfraStorage storage(nullptr);
    storage.txtPctFree->setText("10");
    storage.txtTrnInit->setText("1");
    TfraInMemory frame(nullptr);
    frame.SetConnection(window);
    frame.SetStorage(&storage);
    frame.SetTableColumns([] {
        return QList<QStringList> { { "EMPNO", "NUMBER", "", "1", "", "" }, { "ENAME", "VARCHAR2", "10", "", "", "" },
            {} };
    });
    frame.ShowData(TInMemoryKind::Table, "SCOTT", "EMP", {}, false);
    // Without the column-level view the column level is not offered, and says why.
    EXPECT_TRUE(frame.lblGrant->isVisibleTo(&frame));
    EXPECT_TRUE(frame.grpSize->isVisibleTo(&frame));
    EXPECT_EQ(frame.grdColumn->Cells(1, 2), "ENAME");

    frame.chkTBLUse->setChecked(true);
    frame.chkTBLUseClick();
    frame.btnGetRecCntClick();
    EXPECT_EQ(frame.txtRecCnt->text(), "14");
    frame.txtRecCnt->setText("1000");
    frame.btnCalcSizeClick();
    EXPECT_EQ(frame.lblRefSize->text(), "1.12MB");

    storage.txtPctFree->setText("100");
    frame.lblRefSize->setText(" - MB");
    {
        testsupport::DialogScript script;
        script.message("サイズを見積もることができません", IDOK);
        frame.btnCalcSizeClick();
    }
    EXPECT_EQ(frame.lblRefSize->text(), " - MB");
}
