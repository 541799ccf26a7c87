#include "editorfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "tableeditors/indexspace/ftbs.h"

#include <QFileInfo>
#include <QTabWidget>

class TablespaceEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        connectionsHooks().editors[69] = { TfrmTBS::Create, {} };
    }

    static TfrmTBS* openTablespace(TfrmObject& window, const QString& name)
    {
        return openEditor<TfrmTBS>(window, 69, QString(), name);
    }

    // The statements a run sent to change tablespaces and files.
    static QStringList ddlSent(const platform::db::StatementLog& log)
    {
        QStringList ddl;
        for (const QString& text : log.texts()) {
            if (text.startsWith("CREATE ") || text.startsWith("DROP ") || text.startsWith("ALTER "))
                ddl.append(text);
        }
        return ddl;
    }

    // The stored files of a tablespace: name, bytes, AUTOEXTENSIBLE, maximum bytes.
    static QList<QStringList> filesOf(const QString& tablespace)
    {
        return rows(*logon("KLADMIN", "kladmin"),
            "SELECT FILE_NAME, BYTES, AUTOEXTENSIBLE, MAXBYTES FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = :1 "
            "ORDER BY FILE_ID",
            { tablespace });
    }
    static QStringList tablespaceRow(const QString& tablespace)
    {
        return rows(*logon("KLADMIN", "kladmin"),
            "SELECT STATUS, LOGGING, SEGMENT_SPACE_MANAGEMENT, CONTENTS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = "
            ":1",
            { tablespace })
            .value(0);
    }
    static void type(TklStringGrid& grid, int row, const QStringList& cells)
    {
        for (int col = 0; col < cells.size(); ++col)
            grid.setCells(col, row, cells[col]);
    }
};

TEST_F(TablespaceEditorTest, OpensATablespaceWithItsFiles)
{
    TfrmObject* window = kladmin();
    TfrmTBS* editor = openTablespace(*window, "KLDATA");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TABLESPACE - KLDATA @ KLDEMO");
    EXPECT_EQ(editor->cmbType->currentIndex(), ttPermanent);
    EXPECT_TRUE(editor->chkOnline->isChecked());
    EXPECT_EQ(editor->cmbExtManagement->currentIndex(), emLocal);
    EXPECT_EQ(editor->txtBlockSize->text() + editor->cmbBlockSize->currentText(), "8KB");
    // The file and the empty row for a new one.
    ASSERT_EQ(editor->grdFile->RowCount(), 3);
    EXPECT_EQ(editor->grdFile->Cells(0, 1), m_dir->path() + "/kldata01.dbf");
    EXPECT_EQ(editor->grdFile->Cells(1, 1), "50");
    EXPECT_EQ(editor->grdFile->Cells(2, 1), "10");
    EXPECT_EQ(editor->grdFile->Cells(3, 1), "1024");
    EXPECT_TRUE(editor->grdFile->Cells(0, 2).isEmpty());
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->actCoalesce->isEnabled());

    // The source page shows the CREATE; its own file is taken over when it is created again.
    editor->pagObject->setCurrentWidget(editor->tabSource);
    EXPECT_EQ(editor->txtSQL->Lines().value(1),
        "DATAFILE '" + m_dir->path() + "/kldata01.dbf' SIZE 50M REUSE AUTOEXTEND ON NEXT 10M MAXSIZE 1024M ");

    // The script output writes no REUSE.
    const QStringList script = TfrmTBS::GetScript(*window, "KLDATA");
    EXPECT_EQ(script.value(0), "CREATE TABLESPACE KLDATA");
    EXPECT_FALSE(script.join('\n').contains("REUSE"));
    EXPECT_TRUE(TfrmTBS::GetScript(*window, "NO_SUCH_TS").isEmpty());
}

// Older servers keep the status and block size per file and the growth in SYS.FILEXT$ only; the grid shows each
// file as the server's own views give it.
TEST_F(TablespaceEditorTest, TheFileGridReadsTheViewsOfTheServersVersion)
{
    TfrmObject* window = kladmin();
    window->ExecuteSQL("CREATE TEMPORARY TABLESPACE TEMP_V TEMPFILE 'temp_v01.dbf' SIZE 20M AUTOEXTEND ON NEXT 5M "
                       "MAXSIZE 200M");
    // SYSTEM keeps its segments in the database's own file, as large as that file is now.
    const QString system = demoFile();
    const QString systemMegabytes = value(*logon("KLADMIN", "kladmin"),
        "SELECT ROUND(BYTES / 1048576) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'SYSTEM'");
    struct Case
    {
        int version;
        QString tablespace;
        QStringList files; // name, size, increment, maximum and status of each file, then the entry row
    };
    const QList<Case> cases = {
        { 190000, "SYSTEM", { system, systemMegabytes, "10", "UNLIMITED", "ONLINE", "" } },
        { 90200, "SYSTEM", { system, systemMegabytes, "10", "UNLIMITED", "SYSTEM", "" } },
        { 190000, "TEMP_V", { m_dir->path() + "/temp_v01.dbf", "20", "5", "200", "ONLINE", "" } },
        { 90200, "TEMP_V", { m_dir->path() + "/temp_v01.dbf", "20", "5", "200", "ONLINE", "" } },
        { 80000, "TEMP_V", { "" } },
        { 80000, "KLDATA", { m_dir->path() + "/kldata01.dbf", "50", "10", "1024", "ONLINE", "" } },
        { 70300, "KLDATA", { m_dir->path() + "/kldata01.dbf", "50", "0", "0", "ONLINE", "" } },
        { 70100, "KLDATA", { m_dir->path() + "/kldata01.dbf", "50", "0", "0", "ONLINE", "" } },
    };
    for (const Case& c : cases) {
        window->DBVer = c.version;
        TfrmTBS* editor = openTablespace(*window, c.tablespace);
        ASSERT_NE(editor, nullptr);
        QStringList files;
        for (int row = 1; row < editor->grdFile->RowCount(); ++row) {
            files.append(editor->grdFile->Cells(0, row));
            if (!files.last().isEmpty())
                files << editor->grdFile->Cells(1, row) << editor->grdFile->Cells(2, row)
                      << editor->grdFile->Cells(3, row) << editor->grdFile->Cells(7, row);
        }
        EXPECT_EQ(files, c.files) << c.version << ' ' << c.tablespace.toStdString();
        editor->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(TablespaceEditorTest, ANewTablespaceIsCheckedCreatedAndReadBack)
{
    TfrmObject* window = kladmin();
    TfrmTBS* editor = openTablespace(*window, "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TABLESPACE - 新規");
    editor->txtName->setText("KL_NEW");
    type(*editor->grdFile, 1, { m_dir->path() + "/new01.dbf", "20", "5", "unlimited" });
    EXPECT_EQ(editor->grdFile->RowCount(), 3) << "typing into the last row adds an empty one";
    type(*editor->grdFile, 2, { "", "10" });
    {
        testsupport::DialogScript script;
        script.message("データファイル名を指定して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    type(*editor->grdFile, 2, { m_dir->path() + "/new02.dbf", "10.5" });
    {
        testsupport::DialogScript script;
        script.message("整数を指定して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_EQ(editor->grdFile->Row(), 2);
    EXPECT_EQ(editor->grdFile->Col(), 1);
    type(*editor->grdFile, 2, { m_dir->path() + "/new02.dbf", "10" });
    editor->cmbSegManagement->setCurrentIndex(smManual);

    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log),
        QStringList({ "CREATE TABLESPACE KL_NEW\n"
                      "DATAFILE '"
            + m_dir->path()
            + "/new01.dbf' SIZE 20M AUTOEXTEND ON NEXT 5M MAXSIZE UNLIMITED,\n"
              "         '"
            + m_dir->path()
            + "/new02.dbf' SIZE 10M \n"
              "LOGGING\nONLINE\nSEGMENT SPACE MANAGEMENT MANUAL" }));
    EXPECT_EQ(editor->windowTitle(), "TABLESPACE - KL_NEW @ KLDEMO");
    EXPECT_EQ(tablespaceRow("KL_NEW").value(2), "MANUAL");
    const QList<QStringList> files = filesOf("KL_NEW");
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].value(1), "20971520");
    EXPECT_EQ(files[0].value(2), "YES");
    EXPECT_EQ(files[1].value(2), "NO");
    EXPECT_EQ(editor->cmbSegManagement->currentIndex(), smManual);
}

TEST_F(TablespaceEditorTest, ChangesAreAlteredWithTheTablespaceTakenOfflineLast)
{
    TfrmObject* window = kladmin();
    TfrmTBS* editor = openTablespace(*window, "KLDATA");
    ASSERT_NE(editor, nullptr);
    // A name typed over a loaded file is not offered: the cell cannot be edited.
    editor->grdFile->setCurrentCell(0, 1);
    EXPECT_EQ(editor->grdFile->editTriggers(), QAbstractItemView::NoEditTriggers);
    editor->grdFile->setCurrentCell(0, 2);
    EXPECT_NE(editor->grdFile->editTriggers(), QAbstractItemView::NoEditTriggers);

    type(*editor->grdFile, 1, { m_dir->path() + "/kldata01.dbf", "80", "0", "" });
    type(*editor->grdFile, 2, { m_dir->path() + "/kldata02.dbf", "30" });
    editor->chkOnline->setChecked(false);
    editor->chkLogging->setChecked(false);
    ASSERT_TRUE(editor->Modified());

    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log),
        QStringList({ "ALTER TABLESPACE KLDATA ADD DATAFILE '" + m_dir->path() + "/kldata02.dbf' SIZE 30M ",
            "ALTER TABLESPACE KLDATA NOLOGGING",
            "ALTER DATABASE DATAFILE '" + m_dir->path() + "/kldata01.dbf' RESIZE 80M",
            "ALTER DATABASE DATAFILE '" + m_dir->path() + "/kldata01.dbf' AUTOEXTEND OFF",
            "ALTER TABLESPACE KLDATA OFFLINE" }));
    EXPECT_EQ(tablespaceRow("KLDATA").mid(0, 2), QStringList({ "OFFLINE", "NOLOGGING" }));
    const QList<QStringList> files = filesOf("KLDATA");
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], QStringList({ m_dir->path() + "/kldata01.dbf", "83886080", "NO", "0" }));
    // The figures are the files' own.
    EXPECT_EQ(QFileInfo(m_dir->path() + "/kldata01.dbf").size(), 83886080);
    EXPECT_EQ(QFileInfo(m_dir->path() + "/kldata02.dbf").size(), 31457280);
    EXPECT_FALSE(editor->chkOnline->isChecked());
    EXPECT_EQ(editor->grdFile->RowCount(), 4);
}

TEST_F(TablespaceEditorTest, ATablespaceIsCreatedAgainOnlyWhenNothingIsStoredInIt)
{
    TfrmObject* window = kladmin();
    TfrmTBS* users = openTablespace(*window, "USERS");
    ASSERT_NE(users, nullptr);
    users->cmbSegManagement->setCurrentIndex(smManual);
    {
        platform::db::StatementLog log;
        testsupport::DialogScript script;
        script.message("オブジェクトが格納されている表領域は再作成できません。", IDOK);
        users->Compile(nullptr);
        EXPECT_TRUE(ddlSent(log).isEmpty());
    }
    EXPECT_EQ(tablespaceRow("USERS").value(0), "ONLINE");

    TfrmTBS* editor = openTablespace(*window, "KLDATA");
    ASSERT_NE(editor, nullptr);
    editor->cmbSegManagement->setCurrentIndex(smManual);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    const QStringList sent = ddlSent(log);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "DROP TABLESPACE KLDATA");
    EXPECT_TRUE(sent[1].contains("'" + m_dir->path() + "/kldata01.dbf' SIZE 50M REUSE ")) << sent[1].toStdString();
    EXPECT_EQ(tablespaceRow("KLDATA").value(2), "MANUAL");
    EXPECT_EQ(filesOf("KLDATA").size(), 1);
}

TEST_F(TablespaceEditorTest, DeleteWithCascadeDropsTheContents)
{
    TfrmObject* window = kladmin();
    window->ExecuteSQL("CREATE TABLE SCOTT.KL_IN_TS (ID NUMBER) TABLESPACE KLDATA");
    TfrmTBS* editor = openTablespace(*window, "KLDATA");
    ASSERT_NE(editor, nullptr);
    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES, QList<bool> { true });
    script.message("オブジェクトが削除されました。", IDOK);
    editor->actDeleteExecute();
    EXPECT_EQ(ddlSent(log), QStringList({ "DROP TABLESPACE KLDATA INCLUDING CONTENTS CASCADE CONSTRAINTS" }));
    EXPECT_TRUE(tablespaceRow("KLDATA").isEmpty());
    EXPECT_TRUE(rows(*logon("KLADMIN", "kladmin"), "SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'KL_IN_TS'").isEmpty());
}

TEST_F(TablespaceEditorTest, StoredObjectsAreListedOpenedAndDroppedPassAfterPass)
{
    TfrmObject* window = kladmin();
    for (const char* statement : { "CREATE TABLE SCOTT.KL_A (ID NUMBER PRIMARY KEY) TABLESPACE KLDATA",
             "CREATE TABLE SCOTT.KL_B (ID NUMBER REFERENCES SCOTT.KL_A, NOTE CLOB) TABLESPACE KLDATA",
             "CREATE INDEX SCOTT.KL_B_IX ON SCOTT.KL_B (ID) TABLESPACE KLDATA" })
        window->ExecuteSQL(statement);
    TfrmTBS* editor = openTablespace(*window, "KLDATA");
    ASSERT_NE(editor, nullptr);
    editor->pagObject->setCurrentWidget(editor->tabContents);
    QMap<QString, QTreeWidgetItem*> items;
    for (int i = 0; i < editor->lstObject->topLevelItemCount(); ++i)
        items[editor->lstObject->topLevelItem(i)->text(0)] = editor->lstObject->topLevelItem(i);
    ASSERT_TRUE(items.contains("KL_A") && items.contains("KL_B") && items.contains("KL_B_IX"));
    EXPECT_EQ(items["KL_B_IX"]->text(2), "INDEX");
    EXPECT_EQ(items["KL_A"]->text(1), "SCOTT");
    QTreeWidgetItem* lob = nullptr;
    for (QTreeWidgetItem* item : std::as_const(items)) {
        if (item->text(2) == "LOBSEGMENT")
            lob = item;
    }
    ASSERT_NE(lob, nullptr);

    // The index opens in its editor; the LOB segment has none and opens nothing.
    items["KL_B_IX"]->setSelected(true);
    lob->setSelected(true);
    const int before = mdiChildCount();
    editor->popOpenClick();
    EXPECT_EQ(mdiChildCount(), before + 1);
    EXPECT_TRUE(editor->lstObject->selectedItems().isEmpty());

    // A LOB segment is not dropped from here: it stays listed and nothing is reported dropped.
    lob->setSelected(true);
    {
        platform::db::StatementLog log;
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES);
        editor->popDelClick();
        EXPECT_TRUE(ddlSent(log).isEmpty());
    }
    EXPECT_NE(editor->lstObject->indexOfTopLevelItem(lob), -1);

    // KL_A fails while KL_B refers to it; with errors ignored KL_B goes first and KL_A in the second pass.
    items["KL_A"]->setSelected(true);
    items["KL_B"]->setSelected(true);
    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES, QList<bool> { true, false, false });
    script.message("オブジェクトが削除されました。", IDOK);
    editor->popDelClick();
    EXPECT_EQ(ddlSent(log), QStringList({ "DROP TABLE SCOTT.KL_A", "DROP TABLE SCOTT.KL_B", "DROP TABLE SCOTT.KL_A" }));
    EXPECT_TRUE(
        rows(*logon("KLADMIN", "kladmin"), "SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME IN ('KL_A', 'KL_B')").isEmpty());
    for (int i = 0; i < editor->lstObject->topLevelItemCount(); ++i) {
        const QString name = editor->lstObject->topLevelItem(i)->text(0);
        EXPECT_TRUE(name != "KL_A" && name != "KL_B") << "dropped items leave the list";
    }
}

TEST_F(TablespaceEditorTest, FreeSpaceListsTheFreeExtentsOfTheFiles)
{
    TfrmObject* window = kladmin();
    TfrmTBS* editor = openTablespace(*window, "KLDATA");
    ASSERT_NE(editor, nullptr);
    editor->pagObject->setCurrentWidget(editor->tabFreeSpace);
    ASSERT_GE(editor->lstFreeSpace->topLevelItemCount(), 1);
    const QTreeWidgetItem* item = editor->lstFreeSpace->topLevelItem(0);
    EXPECT_EQ(item->text(0), m_dir->path() + "/kldata01.dbf");
    EXPECT_EQ(item->text(1).size(), 12);
    EXPECT_TRUE(item->text(1).trimmed().contains(',')) << item->text(1).toStdString();
}
