#include "support/embeddedfixture.h"

#include "tableeditors/indexddl.h"

namespace {

TIndexDefinition empIndex()
{
    TIndexDefinition index;
    index.Schema = "SCOTT";
    index.Name = "IX_EMP_ENAME";
    index.TableOwner = "SCOTT";
    index.TableName = "EMP";
    index.Columns = { "ENAME" };
    return index;
}

} // namespace

TEST(IndexDDL, CreateStatementsByKind)
{
    struct Case
    {
        QString what;
        std::function<void(TIndexDefinition&, TIndexScriptContext&)> change;
        QStringList script;
    };
    const Case cases[] = {
        { "plain", [](TIndexDefinition&, TIndexScriptContext&) {},
            { "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "LOGGING", "VISIBLE", "/" } },
        { "unique, reverse, invisible, qualified",
            [](TIndexDefinition& i, TIndexScriptContext& c) {
                i.Unique = true;
                i.Reverse = true;
                i.Visible = false;
                i.Columns = { "ENAME", "job title" };
                c.SchemaPrefix = "SCOTT.";
                c.TablePrefix = "SCOTT.";
            },
            { "CREATE UNIQUE INDEX SCOTT.IX_EMP_ENAME", "ON SCOTT.EMP", "(ENAME, \"job title\") REVERSE", "LOGGING",
                "INVISIBLE", "/" } },
        { "cluster: no columns, neither unique nor bitmap",
            [](TIndexDefinition& i, TIndexScriptContext&) {
                i.Kind = ikCluster;
                i.Unique = true;
                i.Bitmap = true;
                i.TableName = "EMP_DEPT";
            },
            { "CREATE INDEX IX_EMP_ENAME", "ON CLUSTER EMP_DEPT", "LOGGING", "VISIBLE", "/" } },
        { "function-based, before 11.1",
            [](TIndexDefinition& i, TIndexScriptContext& c) {
                i.Kind = ikFunction;
                i.Bitmap = true;
                i.Expressions = { "A,", "", "  UPPER(B) DESC ", "C" };
                c.Visibility = false;
            },
            { "CREATE BITMAP INDEX IX_EMP_ENAME", "ON EMP", "(A,UPPER(B) DESC, C)", "LOGGING", "/" } },
        { "storage",
            [](TIndexDefinition& i, TIndexScriptContext&) {
                i.Storage.PctFree = "10";
                i.Storage.IniTrans = "2";
                i.Storage.Tablespace = "KLDATA";
                i.Storage.Next = "1";
                i.Storage.NextUnit = 2;
                i.Storage.BufferPool = "KEEP";
                i.Storage.Logging = false;
            },
            { "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "PCTFREE 10", "INITRANS 2", "TABLESPACE KLDATA",
                "STORAGE( NEXT 1M BUFFER_POOL KEEP)", "NOLOGGING", "VISIBLE", "/" } },
        { "storage left out by the script options",
            [](TIndexDefinition& i, TIndexScriptContext& c) {
                i.Storage.PctFree = "10";
                i.Storage.Initial = "64";
                i.Storage.InitialUnit = 3;
                i.Storage.Tablespace = "USERS";
                c.Groups = { false, true, false, true, false };
            },
            { "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "STORAGE(INITIAL 64K)", "VISIBLE", "/" } },
    };
    for (const Case& c : cases) {
        TIndexDefinition index = empIndex();
        TIndexScriptContext context;
        c.change(index, context);
        EXPECT_EQ(IndexCreateScript(index, context), c.script) << c.what.toStdString();
    }
}

TEST(IndexDDL, ChangesInPlaceOrByRebuild)
{
    struct Case
    {
        QString what;
        std::function<void(TIndexDefinition&)> change;
        bool rebuild;
        QStringList alter;
    };
    const Case cases[] = {
        { "nothing", [](TIndexDefinition&) {}, false, {} },
        { "visibility alone", [](TIndexDefinition& i) { i.Visible = false; }, false,
            { "ALTER INDEX SCOTT.IX_EMP_ENAME", "INVISIBLE", "/" } },
        { "storage and visibility, each in its own statement",
            [](TIndexDefinition& i) {
                i.Visible = false;
                i.Storage.PctFree = "20";
                i.Storage.Next = "2";
                i.Storage.NextUnit = 1;
                i.Storage.Logging = false;
            },
            false,
            { "ALTER INDEX SCOTT.IX_EMP_ENAME", "PCTFREE 20", "STORAGE( NEXT 2G)", "NOLOGGING", "/",
                "ALTER INDEX SCOTT.IX_EMP_ENAME", "INVISIBLE", "/" } },
        { "columns", [](TIndexDefinition& i) { i.Columns.append("JOB"); }, true, {} },
        { "unique", [](TIndexDefinition& i) { i.Unique = true; }, true, {} },
        { "table", [](TIndexDefinition& i) { i.TableName = "EMP2"; }, true, {} },
        { "tablespace", [](TIndexDefinition& i) { i.Storage.Tablespace = "KLDATA"; }, true, {} },
        { "unit of INITIAL alone", [](TIndexDefinition& i) { i.Storage.InitialUnit = 2; }, true, {} },
        { "free lists", [](TIndexDefinition& i) { i.Storage.FreeLists = "2"; }, true, {} },
    };
    const TIndexDefinition loaded = [] {
        TIndexDefinition index = empIndex();
        index.Storage.Initial = "64";
        index.Storage.InitialUnit = 3;
        return index;
    }();
    for (const Case& c : cases) {
        TIndexDefinition index = loaded;
        c.change(index);
        EXPECT_EQ(IndexNeedsRebuild(index, loaded), c.rebuild) << c.what.toStdString();
        if (!c.rebuild) {
            EXPECT_EQ(IndexAlterScript(index, loaded, true), c.alter) << c.what.toStdString();
        }
    }
    TIndexDefinition invisible = loaded;
    invisible.Visible = false;
    EXPECT_TRUE(IndexAlterScript(invisible, loaded, false).isEmpty());
    EXPECT_EQ(IndexDropScript("SCOTT", "ix"), QStringList({ "DROP INDEX SCOTT.\"ix\"", "/" }));
}
