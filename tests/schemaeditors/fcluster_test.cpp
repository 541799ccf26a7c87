#include "schemafixture.h"

#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "schemaeditors/cluster/fcluster.h"
#include "support/dialogscript.h"

#include <QTabWidget>
#include <QTreeWidget>

TEST(ClusterDdl, CreateAlterDeleteAndTheChecksOfTheKeyColumns)
{
    TClusterDefinition cluster;
    cluster.Columns = { { "ABC", "NUMBER", "2" }, { "", "", "" } };
    cluster.Size = "512";
    EXPECT_EQ(ClusterCreateScript(cluster, "S.C", { "TABLESPACE USERS" }, true),
        QStringList({ "CREATE CLUSTER S.C", "(", "    ABC" + QString(28, u' ') + "NUMBER(2)", ")", "INDEX", "SIZE 512",
            "TABLESPACE USERS", "NOCACHE", "/" }));
    TClusterDefinition hash;
    hash.Columns = { { QString(20, QChar(0x540D)), "DATE", "" }, { "B", "VARCHAR2", "10" } };
    hash.Hash = true;
    hash.SizeUnit = 3;
    hash.Cache = true;
    const QStringList lines = ClusterCreateScript(hash, "C", {}, false);
    EXPECT_EQ(lines.mid(2, 2),
        QStringList(
            { "    \"" + QString(20, QChar(0x540D)) + "\"DATE,", "    B" + QString(30, u' ') + "VARCHAR2(10)" }));
    EXPECT_EQ(lines.mid(5), QStringList({ "HASHKEYS ", "/" }));

    cluster.Size = "1";
    cluster.SizeUnit = 3;
    EXPECT_EQ(ClusterAlterScript(cluster, true, "S", "C", {}), QStringList({ "ALTER CLUSTER S.C", "SIZE 1K", "/" }));
    EXPECT_TRUE(ClusterAlterScript(cluster, false, "S", "C", {}).isEmpty());
    EXPECT_EQ(ClusterDeleteStatement("S", "C", false, true), "DROP CLUSTER S.C");
    EXPECT_EQ(ClusterDeleteStatement("S", "C", true, true), "DROP CLUSTER S.C INCLUDING TABLES CASCADE CONSTRAINTS");

    struct Case
    {
        QList<TClusterColumn> rows;
        std::optional<TClusterColumnFault> fault;
        int row;
    };
    const Case cases[] = {
        { { { "", "NUMBER", "" } }, TClusterColumnFault::NameMissing, 0 },
        { { { "A", "NUMBER", "" }, { "B", "", "" } }, TClusterColumnFault::TypeMissing, 1 },
        { { { "A", "RAW", "" } }, TClusterColumnFault::LengthMissing, 0 },
        { { { "", "", "" } }, TClusterColumnFault::NoColumn, -1 },
        { { { "A", "NUMBER", "" }, { "", "", "" } }, std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        const std::optional<TClusterColumnCheck> check = CheckClusterColumns(c.rows);
        ASSERT_EQ(check.has_value(), c.fault.has_value());
        if (check) {
            EXPECT_EQ(check->Fault, *c.fault);
            EXPECT_EQ(check->Row, c.row);
        }
    }
}

class ClusterEditorTest : public SchemaEditorTest
{
protected:
    static TfrmObject* scottWithCluster()
    {
        TfrmObject* window = scott();
        window->ExecuteSQL("CREATE CLUSTER SCOTT.C1 (DEPTNO NUMBER(2)) SIZE 512");
        return window;
    }
    static QStringList clusterRow(const QString& owner, const QString& name)
    {
        return adminRow("SELECT TO_CHAR(KEY_SIZE), CACHE FROM DBA_CLUSTERS WHERE OWNER = :1 AND CLUSTER_NAME = :2",
            { owner, name });
    }
};

TEST_F(ClusterEditorTest, ASizeIsAlteredAndCachingRecreatesTheCluster)
{
    TfrmObject* window = scottWithCluster();
    auto* editor = openEditor<TfrmCluster>(*window, 59, "SCOTT", "C1");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "CLUSTER - SCOTT.C1 @ KLDEMO");
    EXPECT_EQ(editor->grdColumn->Cells(TfrmCluster::kcName, 1), "DEPTNO");
    EXPECT_EQ(editor->grdColumn->Cells(TfrmCluster::kcType, 1), "NUMBER");
    EXPECT_EQ(editor->grdColumn->Cells(TfrmCluster::kcLength, 1), "2");
    EXPECT_TRUE(editor->rdoIndex->isChecked());
    EXPECT_FALSE(editor->txtHashKey->isEnabled());
    EXPECT_EQ(editor->txtSize->text(), "512");
    EXPECT_EQ(editor->cmbSize->currentText(), "B");
    EXPECT_FALSE(editor->Modified());

    editor->cmbSize->setCurrentText("KB");
    editor->txtSize->setText("1");
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(log), QStringList({ "ALTER CLUSTER SCOTT.C1\nSIZE 1K" }));
    EXPECT_EQ(clusterRow("SCOTT", "C1").value(0), "1024");

    log.clear();
    editor->chkCache->setChecked(true);
    editor->Compile(nullptr);
    const QStringList sent = ddlSent(log);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "DROP CLUSTER SCOTT.C1");
    EXPECT_TRUE(sent[1].endsWith("\nCACHE"));
    EXPECT_EQ(clusterRow("SCOTT", "C1").value(1).trimmed(), "Y");
}

TEST_F(ClusterEditorTest, TheTablePageListsTheTablesOfTheClusterOfThatOwner)
{
    TfrmObject* window = scottWithCluster();
    window->ExecuteSQL("CREATE TABLE SCOTT.C1_EMP (ID NUMBER, DEPTNO NUMBER(2)) CLUSTER SCOTT.C1 (DEPTNO)");
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE CLUSTER KLADMIN.C1 (K NUMBER(2))");
    admin->ExecuteSQL("CREATE TABLE KLADMIN.OTHER_T (K NUMBER(2)) CLUSTER KLADMIN.C1 (K)");

    // the DBA's window reads the tables of SCOTT's cluster, not of its own cluster of that name
    auto* other = openEditor<TfrmCluster>(*admin, 59, "SCOTT", "C1");
    ASSERT_NE(other, nullptr);
    other->pagObject->setCurrentWidget(other->tabTable);
    ASSERT_EQ(other->lstTable->topLevelItemCount(), 1);
    EXPECT_EQ(other->lstTable->topLevelItem(0)->text(0), "C1_EMP");
    other->FormFrame()->close();
    flushDeletes();

    auto* own = openEditor<TfrmCluster>(*window, 59, "SCOTT", "C1");
    ASSERT_NE(own, nullptr);
    own->pagObject->setCurrentWidget(own->tabTable);
    ASSERT_EQ(own->lstTable->topLevelItemCount(), 1);
    EXPECT_EQ(own->lstTable->topLevelItem(0)->text(0), "C1_EMP");

    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES, QList<bool>({ true, false }))
        .message("オブジェクトが削除されました。", IDOK);
    platform::db::StatementLog log;
    own->actDeleteExecute();
    EXPECT_TRUE(log.texts().contains("DROP CLUSTER SCOTT.C1 INCLUDING TABLES"));
    EXPECT_TRUE(clusterRow("SCOTT", "C1").isEmpty());
}
