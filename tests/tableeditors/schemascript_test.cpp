#include "editorfixture.h"

#include "connections/commands/objectmenu.h"
#include "connections/script/fscriptoption.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

// The object menu's script output of a whole schema, run through its master script into an empty schema, builds
// the same objects and constraints: each constraint once, a system-named NOT NULL as the column's NOT NULL, a
// foreign key's table first.
class SchemaScriptTest : public EditorTest
{
protected:
    // Runs each file the master script names.
    static void runMaster(TfrmObject& window, const QString& master)
    {
        for (const QString& line : readTextFile(master).split("\r\n", Qt::SkipEmptyParts)) {
            ASSERT_TRUE(line.startsWith("@@")) << line.toStdString();
            runScriptFile(window, QFileInfo(master).dir().filePath(line.mid(2)));
        }
    }

    static QList<QStringList> objectsOf(const QString& user)
    {
        return rows(*logon("KLADMIN", "kladmin"),
            "SELECT OBJECT_TYPE, OBJECT_NAME, STATUS FROM DBA_OBJECTS WHERE OWNER = :1 ORDER BY 1, 2", { user });
    }

    // The constraints, a system-made name shown as such.
    static QList<QStringList> constraintsOf(const QString& user)
    {
        return rows(*logon("KLADMIN", "kladmin"),
            "SELECT TABLE_NAME, CONSTRAINT_TYPE, DECODE(GENERATED, 'GENERATED NAME', 'SYS_C', CONSTRAINT_NAME), "
            "SEARCH_CONDITION, R_CONSTRAINT_NAME, STATUS FROM DBA_CONSTRAINTS WHERE OWNER = :1 ORDER BY 1, 2, 3, 4",
            { user });
    }
};

TEST_F(SchemaScriptTest, TheMasterScriptRebuildsTheSchema)
{
    connectionsHooks().scriptGenerators[45] = TfrmTable::GetScript;
    TfrmObject* admin = kladmin();
    for (const char* user : { "RTSRC", "RTDST" }) {
        admin->ExecuteSQL(QStringLiteral("CREATE USER %1 IDENTIFIED BY rt").arg(user));
        admin->ExecuteSQL(QStringLiteral("GRANT CONNECT, RESOURCE TO %1").arg(user));
    }
    TfrmObject* source = open("RTSRC", "rt");
    for (const char* statement : {
             "CREATE TABLE ZDEPT (ID NUMBER CONSTRAINT PK_ZDEPT PRIMARY KEY, NAME VARCHAR2(10) NOT NULL, "
             "CODE VARCHAR2(3) CONSTRAINT UQ_ZDEPT_CODE UNIQUE)",
             "CREATE TABLE AEMP (ID NUMBER CONSTRAINT PK_AEMP PRIMARY KEY, DEPT_ID NUMBER CONSTRAINT FK_AEMP_DEPT "
             "REFERENCES ZDEPT, SAL NUMBER CONSTRAINT CK_AEMP_SAL CHECK (SAL > 0), NAME VARCHAR2(20) CONSTRAINT "
             "NN_AEMP_NAME NOT NULL, HIRED DATE NOT NULL)",
             "CREATE INDEX IX_AEMP_NAME ON AEMP (NAME)",
         })
        source->ExecuteSQL(statement);
    GlobalScriptOption = TScriptOption();
    GlobalScriptOption.Owner = 2;
    GlobalScriptOption.Dir = true;
    QTemporaryDir dir;
    selectListed(*source, {},
        { "AEMP", "ZDEPT", "PK_AEMP", "PK_ZDEPT", "UQ_ZDEPT_CODE", "FK_AEMP_DEPT", "CK_AEMP_SAL", "NN_AEMP_NAME",
            "IX_AEMP_NAME" },
        "RTSRC");
    source->ObjectMenu()->mnuObjectClick();
    testsupport::DialogScript script;
    script.window("frmScriptOption", [&](QDialog& shown) {
        auto& dialog = static_cast<TfrmScriptOption&>(shown);
        dialog.txtDir->setText(dir.path() + "/");
        return dialog.btnOKClick() ? QDialog::Accepted : QDialog::Rejected;
    });
    script.message("スクリプトが出力されました。", IDOK);
    source->ObjectMenu()->actScript->trigger();
    ASSERT_TRUE(script.done());

    TfrmObject* target = open("RTDST", "rt");
    runMaster(*target, dir.filePath("_MASTER.SQL"));
    EXPECT_EQ(objectsOf("RTDST"), objectsOf("RTSRC"));
    EXPECT_EQ(constraintsOf("RTDST"), constraintsOf("RTSRC"));
    EXPECT_EQ(constraintsOf("RTSRC").size(), 8);
}
