#include "schemafixture.h"

#include "sqleditor/memo/klmemo.h"
#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "tableeditors/indexspace/ftbs.h"
#include "tableeditors/table/ftable.h"

#include <QBuffer>
#include <QTabWidget>

// A table, a materialized view and a tablespace default with In-Memory settings keep them through their script: the
// script output and the editor's source page write the INMEMORY clause, and the script run on a fresh schema (a
// tablespace: after it was dropped) gives the same dictionary settings.
class InMemoryScriptTest : public SchemaEditorTest
{
protected:
    void SetUp() override
    {
        SchemaEditorTest::SetUp();
        RegisterTableScriptGenerators(connectionsHooks());
        connectionsHooks().editors[45] = { TfrmTable::Create, {} };
        connectionsHooks().editors[69] = { TfrmTBS::Create, {} };
        GlobalOption.ShowStorageSource = true;
        GlobalScriptOption.Owner = 3;
        GlobalScriptOption.TBS = true;
        GlobalScriptOption.Storage = true;
        GlobalScriptOption.Pct = true;
    }

    static QStringList output(TfrmObject& window, int kind, const QString& owner, const QString& name)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        window.OutputScript(kind, owner, name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2).split("\r\n");
    }

    // Runs a script's statements, each ended by a line "/".
    static void run(platform::db::Connection& session, const QStringList& lines)
    {
        QStringList statement;
        for (const QString& line : lines) {
            if (line.trimmed() != "/") {
                statement.append(line);
                continue;
            }
            exec(session, statement.join('\n'));
            statement.clear();
        }
    }
};

TEST_F(InMemoryScriptTest, TheScriptAndTheSourcePageKeepTheInMemorySettings)
{
    struct Case
    {
        int kind;
        QString create;
        QString owner;
        QString name;
        QString clause;
        QString settings;
    };
    const QString tableSettings = "SELECT INMEMORY, INMEMORY_PRIORITY, INMEMORY_COMPRESSION, INMEMORY_DISTRIBUTE, "
                                  "INMEMORY_DUPLICATE FROM DBA_TABLES WHERE OWNER = :1 AND TABLE_NAME = :2";
    const QList<Case> cases {
        { 45,
            "CREATE TABLE SCOTT.IM_T (ID NUMBER, NOTE VARCHAR2(20)) INMEMORY MEMCOMPRESS FOR CAPACITY HIGH "
            "PRIORITY HIGH NO INMEMORY (NOTE)",
            "SCOTT", "IM_T", "PRIORITY HIGH", tableSettings },
        { 61,
            "CREATE MATERIALIZED VIEW SCOTT.IM_MV INMEMORY PRIORITY CRITICAL REFRESH COMPLETE ON DEMAND AS SELECT "
            "DEPTNO, DNAME FROM SCOTT.DEPT",
            "SCOTT", "IM_MV", "PRIORITY CRITICAL", tableSettings },
        { 69, "CREATE TABLESPACE IM_TS DATAFILE 'im_ts01.dbf' SIZE 10M DEFAULT INMEMORY PRIORITY MEDIUM", QString(),
            "IM_TS", "PRIORITY MEDIUM",
            "SELECT DEF_INMEMORY, DEF_INMEMORY_PRIORITY, DEF_INMEMORY_COMPRESSION, DEF_INMEMORY_DISTRIBUTE, "
            "DEF_INMEMORY_DUPLICATE FROM DBA_TABLESPACES WHERE :1 IS NULL AND TABLESPACE_NAME = :2" },
    };
    const auto admin = logon("KLADMIN", "kladmin");
    for (const char* statement : { "CREATE USER FRESH IDENTIFIED BY fresh", "GRANT CONNECT, RESOURCE TO FRESH",
             "GRANT CREATE MATERIALIZED VIEW, UNLIMITED TABLESPACE TO FRESH", "GRANT SELECT ON SCOTT.DEPT TO FRESH" })
        exec(*admin, statement);
    const auto fresh = logon("FRESH", "fresh");
    TfrmObject* window = kladmin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        exec(*admin, c.create);
        const QStringList stored = rows(*admin, c.settings, { c.owner, c.name }).value(0);
        ASSERT_EQ(stored.value(0), "ENABLED");

        const QStringList script = output(*window, c.kind, c.owner, c.name);
        EXPECT_TRUE(script.contains(c.clause)) << script.join('\n').toStdString();

        auto* editor = dynamic_cast<TObjectEditor*>(window->OpenObject(c.kind, c.owner, c.name, omDefine, false, 0));
        ASSERT_NE(editor, nullptr);
        editor->pagObject->setCurrentWidget(editor->tabSource);
        EXPECT_TRUE(editor->txtSQL->Lines().contains(c.clause)) << editor->txtSQL->Lines().join('\n').toStdString();
        editor->close();

        if (c.owner.isEmpty()) {
            exec(*admin, "DROP TABLESPACE " + c.name + " INCLUDING CONTENTS AND DATAFILES");
            run(*admin, script);
            EXPECT_EQ(rows(*admin, c.settings, { c.owner, c.name }).value(0), stored);
        } else {
            run(*fresh, script);
            EXPECT_EQ(rows(*admin, c.settings, { "FRESH", c.name }).value(0), stored);
        }
    }
    const QString columns = "SELECT COLUMN_NAME, INMEMORY_COMPRESSION FROM V$IM_COLUMN_LEVEL WHERE OWNER = :1 AND "
                            "TABLE_NAME = 'IM_T' ORDER BY COLUMN_NAME";
    EXPECT_EQ(rows(*admin, columns, { "FRESH" }), rows(*admin, columns, { "SCOTT" }));
    EXPECT_EQ(rows(*admin, columns, { "FRESH" }).value(1), QStringList({ "NOTE", "NO INMEMORY" }));
}
