#include "editorfixture.h"

#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/ddl/fddlexec.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "tableeditors/storage/rstorage.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

QStringList indexDdlSent(const platform::db::StatementLog& log)
{
    QStringList ddl;
    for (const QString& text : log.texts()) {
        if (text.startsWith("CREATE ") || text.startsWith("DROP ") || text.startsWith("ALTER "))
            ddl.append(text);
    }
    return ddl;
}

void selectColumns(QListWidget& list, const QStringList& names)
{
    list.clearSelection();
    for (const QString& name : names)
        list.findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
}

} // namespace

class IndexEditorTest : public EditorTest
{
protected:
    QStringList indexRow(const QString& name)
    {
        return rows(*logon("KLADMIN", "kladmin"),
            "SELECT UNIQUENESS, VISIBILITY, TABLE_NAME FROM DBA_INDEXES WHERE OWNER = 'SCOTT' AND INDEX_NAME = :1",
            { name })
            .value(0);
    }
    QStringList indexColumns(const QString& name)
    {
        QStringList columns;
        for (const QStringList& row : rows(*logon("KLADMIN", "kladmin"),
                 "SELECT COLUMN_NAME FROM DBA_IND_COLUMNS WHERE INDEX_OWNER = 'SCOTT' AND INDEX_NAME = :1 ORDER BY "
                 "COLUMN_POSITION",
                 { name }))
            columns.append(row.value(0));
        return columns;
    }
};

TEST_F(IndexEditorTest, OpensAnIndexWithItsValuesAndChangesItsVisibilityInPlace)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_EMP_ENAME");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "INDEX - SCOTT.IX_EMP_ENAME @ KLDEMO");
    EXPECT_EQ(editor->GetIndexKind(), ikTable);
    EXPECT_EQ(editor->cmbTableName->currentText(), "EMP");
    EXPECT_EQ(editor->State().Columns, QStringList({ "ENAME" }));
    EXPECT_GT(editor->lstTabCol->count(), 5);
    EXPECT_FALSE(editor->Modified());

    editor->chkVisibility->setChecked(false);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(indexDdlSent(log), QStringList({ "ALTER INDEX SCOTT.IX_EMP_ENAME\nINVISIBLE" }));
    EXPECT_EQ(indexRow("IX_EMP_ENAME").value(1), "INVISIBLE");
    EXPECT_FALSE(editor->chkVisibility->isChecked());
    EXPECT_FALSE(editor->Modified());

    // Nothing changed: the visibility is not written again (the window shows the stored state).
    editor->OnChange();
    testsupport::DialogScript script;
    script.message("変更箇所が見つかりませんでした。", IDOK);
    editor->Compile(nullptr);
}

TEST_F(IndexEditorTest, AColumnChangeDropsAndCreatesTheIndexAgain)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_EMP_ENAME");
    ASSERT_NE(editor, nullptr);
    selectColumns(*editor->lstTabCol, { "JOB", "ENAME" });
    editor->btnInsClick();
    EXPECT_EQ(editor->State().Columns, QStringList({ "ENAME", "JOB" }));
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    const QStringList sent = indexDdlSent(log);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "DROP INDEX SCOTT.IX_EMP_ENAME");
    EXPECT_TRUE(sent[1].startsWith("CREATE INDEX SCOTT.IX_EMP_ENAME\nON SCOTT.EMP\n(ENAME, JOB)\nPCTFREE 10\n"))
        << sent[1].toStdString();
    EXPECT_EQ(indexColumns("IX_EMP_ENAME"), QStringList({ "ENAME", "JOB" }));
}

TEST_F(IndexEditorTest, ANewIndexIsCheckedCreatedAndReadBack)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "INDEX - 新規");
    editor->txtName->setText("IX_DEPT_LOC");
    editor->cmbTableName->setCurrentText("DEPT");
    editor->TableNameExit();
    {
        testsupport::DialogScript script;
        script.message("インデックス列を指定して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    selectColumns(*editor->lstTabCol, { "LOC" });
    editor->btnInsClick();
    editor->chkUnique->click();
    editor->Compile(nullptr);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "INDEX - SCOTT.IX_DEPT_LOC @ KLDEMO");
    EXPECT_EQ(indexRow("IX_DEPT_LOC").value(0), "UNIQUE");
    EXPECT_EQ(indexColumns("IX_DEPT_LOC"), QStringList({ "LOC" }));
}

TEST_F(IndexEditorTest, AFailedRebuildOffersToCreateTheIndexAsItWas)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_EMP_DEPTNO");
    ASSERT_NE(editor, nullptr);
    editor->chkUnique->click(); // DEPTNO repeats: the CREATE fails after the DROP
    QTimer stopper;
    closeExecutionWindowAtError(stopper);
    testsupport::DialogScript script;
    script.message("処理を中断しますか？", IDYES)
        .message("エラー", IDOK)
        .message("インデックスの再作成に失敗しました。", IDYES);
    editor->Compile(nullptr);
    EXPECT_EQ(indexRow("IX_EMP_DEPTNO").value(0), "NONUNIQUE");
    EXPECT_EQ(indexColumns("IX_EMP_DEPTNO"), QStringList({ "DEPTNO" }));
    EXPECT_FALSE(editor->chkUnique->isChecked());
}

TEST_F(IndexEditorTest, ScriptOutputWritesTheCreateByTheScriptOptions)
{
    TfrmObject* window = scott();
    GlobalScriptOption.Owner = 0;
    GlobalScriptOption.Pct = false;
    GlobalScriptOption.Trn = false;
    GlobalScriptOption.TBS = true;
    GlobalScriptOption.Storage = false;
    GlobalScriptOption.CacheLog = false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    window->OutputScript(46, "SCOTT", "IX_EMP_ENAME", buffer);
    const QByteArray bytes = buffer.data();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.startsWith("CREATE INDEX SCOTT.IX_EMP_ENAME\r\nON SCOTT.EMP\r\n(ENAME)\r\nTABLESPACE "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("VISIBLE\r\n/\r\n")) << text.toStdString();
}

TEST_F(IndexEditorTest, AnIndexWrittenForATableRebuildKeepsItsSchemaAndStorageWhateverTheScriptOptionsSay)
{
    TfrmObject* window = scott();
    GlobalScriptOption.Owner = 3;
    GlobalScriptOption.TBS = false;
    GlobalScriptOption.Storage = false;
    EXPECT_EQ(TfrmIndex::GetScript(*window, "SCOTT", "IX_EMP_ENAME").first(), "CREATE INDEX IX_EMP_ENAME");
    EXPECT_TRUE(TfrmIndex::GetScript(*window, "SCOTT", "IX_EMP_ENAME").filter("TABLESPACE").isEmpty());
    GlobalOption.flgCallFromTbl = true;
    const QStringList rebuilt = TfrmIndex::GetScript(*window, "SCOTT", "IX_EMP_ENAME");
    GlobalOption.flgCallFromTbl = false;
    EXPECT_EQ(rebuilt.first(), "CREATE INDEX SCOTT.IX_EMP_ENAME");
    EXPECT_EQ(rebuilt.value(1), "ON SCOTT.EMP");
    EXPECT_FALSE(rebuilt.filter("TABLESPACE").isEmpty());
}

TEST_F(IndexEditorTest, SavesTheCreateScriptOfTheStoredIndex)
{
    TfrmObject* window = scott();
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_EMP_ENAME");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->actSave->isEnabled());
    const QString file = m_dir->filePath("ix");
    testsupport::DialogScript script;
    script.saveFile("名前を付けて保存", file);
    script.message("スクリプトが出力されました。", IDOK);
    editor->actSave->trigger();
    QFile saved(file + ".sql");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains("CREATE INDEX SCOTT.IX_EMP_ENAME")) << text.toStdString();
}

TEST_F(IndexEditorTest, ALocalIndexOnAPartitionedTableIsCreatedReadBackAndMovedByPartition)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE ORDERS_P (ID NUMBER, REGION VARCHAR2(10)) PARTITION BY RANGE (ID) "
                       "(PARTITION P_LOW VALUES LESS THAN (100), PARTITION P_HIGH VALUES LESS THAN (MAXVALUE))");
    auto* editor = TObjectEditor::Open<TfrmIndex>(*window, TOpenArgs { 46, "SCOTT", "" }, QString("ORDERS_P"));
    ASSERT_NE(editor, nullptr);
    TfraStorage& storage = *editor->fraStorage;
    ASSERT_GE(storage.cmbStorageType->findText(StorageTypeCaption(ptLocal)), 0);
    editor->txtName->setText("IX_ORDERS_P");
    selectColumns(*editor->lstTabCol, { "REGION" });
    editor->btnInsClick();
    storage.cmbStorageType->setCurrentIndex(storage.cmbStorageType->findText(StorageTypeCaption(ptLocal)));
    emit storage.cmbStorageType->activated(storage.cmbStorageType->currentIndex());
    ASSERT_EQ(storage.GetStorageType(), ptLocal);
    ASSERT_EQ(storage.State().Partitions.value(1).Cell(pcName), "P_HIGH");
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    ASSERT_FALSE(editor->IsNew());
    EXPECT_EQ(indexDdlSent(log).value(0),
        "CREATE INDEX SCOTT.IX_ORDERS_P\nON SCOTT.ORDERS_P\n(REGION)\nLOCAL (\n    PARTITION P_LOW,\n"
        "    PARTITION P_HIGH\n)\nVISIBLE");
    const auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*admin, "SELECT LOCALITY FROM DBA_PART_INDEXES WHERE OWNER = 'SCOTT' AND INDEX_NAME = 'IX_ORDERS_P'")
                  .value(0)
                  .value(0),
        "LOCAL");

    // Reloaded from the dictionary: the local partitions with their positions, so a tablespace change rebuilds one.
    ASSERT_EQ(storage.GetStorageType(), ptLocal);
    TStorageState moved = storage.State();
    ASSERT_EQ(moved.Partitions.value(0).Position, 1);
    moved.Partitions[1].Cells[pcTablespace] = "KLDATA";
    storage.ShowState(moved);
    editor->OnChange();
    platform::db::StatementLog alter;
    editor->Compile(nullptr);
    EXPECT_EQ(indexDdlSent(alter),
        QStringList({ "ALTER INDEX SCOTT.IX_ORDERS_P REBUILD PARTITION P_HIGH TABLESPACE KLDATA" }));
    EXPECT_EQ(rows(*admin,
                  "SELECT TABLESPACE_NAME FROM DBA_IND_PARTITIONS WHERE INDEX_OWNER = 'SCOTT' AND INDEX_NAME = "
                  "'IX_ORDERS_P' ORDER BY PARTITION_POSITION")
                  .value(1)
                  .value(0),
        "KLDATA");
}

TEST_F(IndexEditorTest, AGlobalPartitionedIndexIsCreatedAndReadBackWithItsPartitions)
{
    struct Case
    {
        TStorageType type;
        QString name;
        QList<QStringList> partitions; // name, bound, tablespace
        QString clause;
        QStringList readBack; // name:bound:tablespace
    };
    const Case cases[] = {
        { ptRange, "IX_ORDERS_GR", { { "P_A", "'M'", "USERS" }, { "P_MAX", "MAXVALUE", "KLDATA" } },
            "GLOBAL PARTITION BY RANGE(REGION)\n(\n    PARTITION P_A VALUES LESS THAN ('M')",
            { "P_A:'M':USERS", "P_MAX:MAXVALUE:KLDATA" } },
        { ptHash, "IX_ORDERS_GH", { { "H1", "", "KLDATA" }, { "H2", "", "USERS" } },
            "GLOBAL PARTITION BY HASH(REGION)\n(\n    PARTITION H1\n", { "H1::KLDATA", "H2::USERS" } },
    };
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE ORDERS_G (ID NUMBER, REGION VARCHAR2(10))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto* editor = TObjectEditor::Open<TfrmIndex>(*window, TOpenArgs { 46, "SCOTT", "" }, QString("ORDERS_G"));
        ASSERT_NE(editor, nullptr);
        TfraStorage& storage = *editor->fraStorage;
        editor->txtName->setText(c.name);
        selectColumns(*editor->lstTabCol, { "REGION" });
        editor->btnInsClick();
        const int typeIndex = storage.cmbStorageType->findText(StorageTypeCaption(c.type));
        ASSERT_GE(typeIndex, 0);
        storage.cmbStorageType->setCurrentIndex(typeIndex);
        emit storage.cmbStorageType->activated(typeIndex);
        TStorageState state = storage.State();
        state.PartItem = "REGION";
        state.Partitions.clear();
        for (const QStringList& p : c.partitions) {
            TPartitionRow row;
            row.Cells = QStringList(kPartitionColumns, QString());
            row.Cells[pcName] = p[0];
            row.Cells[pcBound] = p[1];
            row.Cells[pcTablespace] = p[2];
            state.Partitions.append(row);
        }
        storage.ShowState(state);
        platform::db::StatementLog log;
        editor->Compile(nullptr);
        ASSERT_FALSE(editor->IsNew());
        EXPECT_TRUE(indexDdlSent(log).value(0).contains(c.clause)) << indexDdlSent(log).value(0).toStdString();

        const auto admin = logon("KLADMIN", "kladmin");
        EXPECT_EQ(
            rows(*admin, "SELECT LOCALITY FROM DBA_PART_INDEXES WHERE OWNER = 'SCOTT' AND INDEX_NAME = :1", { c.name }),
            (QList<QStringList> { { "GLOBAL" } }));
        ASSERT_EQ(storage.GetStorageType(), c.type);
        EXPECT_EQ(storage.State().PartItem, "REGION");
        QStringList readBack;
        for (const TPartitionRow& row : storage.State().Partitions) {
            if (!row.IsEmpty())
                readBack.append(row.Cell(pcName) + ':' + row.Cell(pcBound) + ':' + row.Cell(pcTablespace));
        }
        EXPECT_EQ(readBack, c.readBack);
    }
}

TEST_F(IndexEditorTest, ADomainIndexOpensWithItsColumnAndIsNotRewritten)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE NOTES (ID NUMBER PRIMARY KEY, BODY CLOB)");
    window->ExecuteSQL("CREATE INDEX IX_NOTES_BODY ON NOTES (BODY) INDEXTYPE IS CTXSYS.CONTEXT");
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_NOTES_BODY");
    ASSERT_NE(editor, nullptr);
    const TIndexDefinition index = editor->State();
    EXPECT_TRUE(index.Domain);
    EXPECT_EQ(index.TableName, "NOTES");
    EXPECT_EQ(index.Expressions, QStringList({ "\"BODY\"" }));

    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.message("ドメインインデックスのDDLは作成できません。", IDOK);
    editor->Compile(nullptr);
    EXPECT_TRUE(indexDdlSent(log).isEmpty());
}

TEST_F(IndexEditorTest, TheSubpartitionsALocalIndexNamesAreReadBack)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE ORDERS_C (ID NUMBER, REGION VARCHAR2(10)) PARTITION BY RANGE (ID) SUBPARTITION "
                       "BY HASH (REGION) SUBPARTITION TEMPLATE (SUBPARTITION A, SUBPARTITION B) (PARTITION P_LOW "
                       "VALUES LESS THAN (100), PARTITION P_HIGH VALUES LESS THAN (MAXVALUE))");
    window->ExecuteSQL("CREATE INDEX IX_ORDERS_C ON ORDERS_C (REGION) LOCAL (PARTITION I_LOW (SUBPARTITION I_LOW_A "
                       "TABLESPACE KLDATA, SUBPARTITION I_LOW_B), PARTITION I_HIGH)");
    auto* editor = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_ORDERS_C");
    ASSERT_NE(editor, nullptr);
    const TStorageState state = editor->fraStorage->State();
    EXPECT_EQ(state.Type, ptLocal);
    QList<QStringList> subpartitions;
    for (const TPartitionRow& row : state.SubPartitions) {
        if (!row.Cell(scName).isEmpty())
            subpartitions.append({ row.Cell(scPartition), row.Cell(scName), row.Cell(scTablespace) });
    }
    EXPECT_EQ(subpartitions,
        QList<QStringList>({ { "I_LOW", "I_LOW_A", "KLDATA" }, { "I_LOW", "I_LOW_B", "USERS" },
            { "I_HIGH", "P_HIGH_A", "USERS" }, { "I_HIGH", "P_HIGH_B", "USERS" } }));
}
