#include "schemafixture.h"

#include "sqleditor/memo/klmemo.h"
#include "tableeditors/editor/objecteditor.h"

#include <QTabWidget>

// The cluster, materialized view and log editors write their storage page's clauses into the source only while the
// option to show storage in the statements is on; the script output writes them either way.
TEST_F(SchemaEditorTest, StorageClausesFollowTheShowStorageOption)
{
    struct Case
    {
        int kind;
        QString create;
        QString name;
    };
    const QList<Case> cases {
        { 59, "CREATE CLUSTER SCOTT.C_ST (K NUMBER(2)) SIZE 512 TABLESPACE USERS", "C_ST" },
        { 61, "CREATE MATERIALIZED VIEW SCOTT.MV_ST TABLESPACE USERS AS SELECT DEPTNO FROM SCOTT.DEPT", "MV_ST" },
        { 62, "CREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT TABLESPACE USERS WITH PRIMARY KEY", "DEPT" },
    };
    TfrmObject* window = kladmin();
    GlobalScriptOption.TBS = true;
    const auto sourceOf = [&](const Case& c) {
        auto* editor = dynamic_cast<TObjectEditor*>(window->OpenObject(c.kind, "SCOTT", c.name, omDefine, false, 0));
        if (!editor)
            return QStringList { "no editor" };
        editor->pagObject->setCurrentWidget(editor->tabSource);
        const QStringList lines = editor->txtSQL->Lines();
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        window->ExecuteSQL(c.create);
        GlobalOption.ShowStorageSource = true;
        EXPECT_TRUE(sourceOf(c).contains("TABLESPACE USERS")) << sourceOf(c).join('\n').toStdString();
        GlobalOption.ShowStorageSource = false;
        const QStringList source = sourceOf(c);
        EXPECT_FALSE(source.join('\n').contains("TABLESPACE")) << source.join('\n').toStdString();
        EXPECT_FALSE(source.isEmpty());
        EXPECT_TRUE(connectionsHooks()
                        .scriptGenerators[c.kind](*window, { c.kind, "SCOTT", c.name, {}, {}, false, {} })
                        .contains("TABLESPACE USERS"));
    }
}
