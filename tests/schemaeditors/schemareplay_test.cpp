#include "schemafixture.h"

#include "connections/commands/objectmenu.h"
#include "connections/script/fscriptoption.h"
#include "objecteditors/fsource.h"
#include "support/dialogscript.h"
#include "tableeditors/editor/scriptgenerators.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>

// The object menu's script output of a whole schema into one file without schema names, replayed by another user
// into an empty schema: every object of the source comes out in that schema, valid, whatever the order of the
// names, and no statement names the source schema.
class SchemaReplayTest : public SchemaEditorTest
{
protected:
    void SetUp() override
    {
        SchemaEditorTest::SetUp();
        RegisterTableScriptGenerators(connectionsHooks());
        RegisterSourceEditor(connectionsHooks());
    }

    // The object menu's script output of the listed objects selected, into the file the options dialog is given.
    static void outputScript(TfrmObject& source, const QString& file)
    {
        source.ObjectMenu()->mnuObjectClick();
        testsupport::DialogScript script;
        script.window("frmScriptOption", [&](QDialog& shown) {
            auto& dialog = static_cast<TfrmScriptOption&>(shown);
            dialog.txtDir->setText(file);
            return dialog.btnOKClick() ? QDialog::Accepted : QDialog::Rejected;
        });
        script.message("スクリプトが出力されました。", IDOK);
        source.ObjectMenu()->actScript->trigger();
        ASSERT_TRUE(script.done());
    }

    // A schema to write the script from and an empty one to replay it into, both with the password and privileges.
    void createSourceAndTarget(const QStringList& users, const QString& password, const QString& privileges)
    {
        TfrmObject* admin = kladmin();
        for (const QString& user : users) {
            admin->ExecuteSQL(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(user, password));
            admin->ExecuteSQL(QStringLiteral("GRANT %1 TO %2").arg(privileges, user));
        }
    }

    static QList<QStringList> objectsOf(const QString& user)
    {
        return adminRows(
            "SELECT OBJECT_TYPE, OBJECT_NAME, STATUS FROM DBA_OBJECTS WHERE OWNER = :1 ORDER BY 1, 2", { user });
    }

    static QList<QStringList> detailsOf(const QString& user)
    {
        return adminRows(
            "SELECT 'C', TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE, R_CONSTRAINT_NAME FROM DBA_CONSTRAINTS WHERE "
            "OWNER = :1 AND GENERATED = 'USER NAME' UNION ALL SELECT 'G', TABLE_NAME, GRANTEE, PRIVILEGE, GRANTABLE "
            "FROM DBA_TAB_PRIVS WHERE OWNER = :1 UNION ALL SELECT 'M', TABLE_NAME, COLUMN_NAME, COMMENTS, NULL FROM "
            "DBA_COL_COMMENTS WHERE OWNER = :1 AND COMMENTS IS NOT NULL UNION ALL SELECT 'N', TABLE_NAME, NULL, "
            "COMMENTS, "
            "NULL FROM DBA_TAB_COMMENTS WHERE OWNER = :1 AND COMMENTS IS NOT NULL UNION ALL SELECT 'T', TABLE_NAME, "
            "TRIGGER_NAME, TRIGGERING_EVENT, STATUS FROM DBA_TRIGGERS WHERE OWNER = :1 ORDER BY 1, 2, 3",
            { user });
    }
};

TEST_F(SchemaReplayTest, OneScriptWithoutSchemaNamesRebuildsTheSchemaInAnother)
{
    createSourceAndTarget({ "RPSRC", "RPDST" }, "rp", "CONNECT, RESOURCE, CREATE VIEW, CREATE SYNONYM");
    TfrmObject* source = open("RPSRC", "rp");
    // Every name sorts before what it needs: a list in name order puts each object ahead of its dependencies.
    for (const char* statement : {
             "CREATE TABLE ZDEPT (ID NUMBER CONSTRAINT PK_ZDEPT PRIMARY KEY, NAME VARCHAR2(10) NOT NULL, BOSS NUMBER)",
             "CREATE TABLE YEMP (ID NUMBER CONSTRAINT PK_YEMP PRIMARY KEY, DEPT_ID NUMBER CONSTRAINT FK_YEMP_DEPT "
             "REFERENCES ZDEPT, SAL NUMBER CONSTRAINT CK_YEMP_SAL CHECK (SAL > 0), NAME VARCHAR2(20))",
             "ALTER TABLE ZDEPT ADD CONSTRAINT FK_ZDEPT_BOSS FOREIGN KEY (BOSS) REFERENCES YEMP",
             "CREATE INDEX AIX_YEMP_NAME ON YEMP (NAME)",
             "COMMENT ON TABLE YEMP IS 'staff'",
             "COMMENT ON COLUMN YEMP.SAL IS 'monthly'",
             "CREATE SEQUENCE XSEQ",
             "CREATE OR REPLACE TRIGGER RPSRC.ATRG_YEMP BEFORE INSERT ON RPSRC.YEMP FOR EACH ROW BEGIN :NEW.ID := "
             "XSEQ.NEXTVAL; "
             "END;",
             "CREATE OR REPLACE VIEW AV_STAFF AS SELECT E.NAME, D.NAME DEPT FROM YEMP E, ZDEPT D WHERE D.ID = "
             "E.DEPT_ID",
             "CREATE OR REPLACE VIEW AAV_COUNT AS SELECT COUNT(*) N FROM AV_STAFF",
             "CREATE OR REPLACE TYPE ZT_NAMES AS TABLE OF VARCHAR2(20)",
             "CREATE OR REPLACE FUNCTION AF_NAMES RETURN ZT_NAMES IS R ZT_NAMES := ZT_NAMES(); BEGIN SELECT NAME "
             "BULK COLLECT INTO R FROM YEMP; RETURN R; END;",
             "CREATE OR REPLACE PACKAGE ZPKG AS FUNCTION N RETURN NUMBER; END;",
             "CREATE OR REPLACE PACKAGE BODY \"RPSRC\".\"ZPKG\" AS FUNCTION N RETURN NUMBER IS BEGIN RETURN "
             "AF_NAMES().COUNT; END; "
             "END;",
             "CREATE OR REPLACE PROCEDURE RPSRC.AP_RAISE IS BEGIN UPDATE YEMP SET SAL = SAL * ZPKG.N; END;",
             "CREATE SYNONYM ASYN_STAFF FOR AV_STAFF",
             "GRANT SELECT ON YEMP TO SCOTT",
             "GRANT EXECUTE ON AP_RAISE TO SCOTT WITH GRANT OPTION",
         })
        source->ExecuteSQL(statement);
    const QList<QStringList> built = objectsOf("RPSRC");
    ASSERT_EQ(built.size(), 15);
    for (const QStringList& object : built)
        ASSERT_EQ(object.value(2), "VALID") << object.join(' ').toStdString();

    GlobalScriptOption = TScriptOption();
    GlobalScriptOption.OneScript = true;
    GlobalScriptOption.Grant = true;
    GlobalScriptOption.Owner = 3;
    QTemporaryDir dir;
    const QString file = dir.filePath("schema.sql");
    QStringList names;
    for (const QStringList& object : built)
        names.append(object.value(1));
    names += { "PK_ZDEPT", "PK_YEMP", "FK_YEMP_DEPT", "FK_ZDEPT_BOSS", "CK_YEMP_SAL" };
    selectListed(*source, {}, names, "RPSRC");
    outputScript(*source, file);

    const QString text = readTextFile(file);
    EXPECT_FALSE(text.contains("RPSRC")) << text.toStdString();
    runScriptFile(*open("RPDST", "rp"), file);
    EXPECT_EQ(objectsOf("RPDST"), built);
    EXPECT_EQ(detailsOf("RPDST"), detailsOf("RPSRC"));
}

// A table's rows in the one script, replayed into an empty schema, keep every byte of their BLOBs: a long one written
// in pieces, a short one, an empty one and NULL.
TEST_F(SchemaReplayTest, OneScriptWithRowsKeepsEveryByteOfTheBlobs)
{
    createSourceAndTarget({ "RBSRC", "RBDST" }, "rb", "CONNECT, RESOURCE");
    TfrmObject* source = open("RBSRC", "rb");
    QString bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += QString::asprintf("%02X", (i * 37 + i / 256) % 256);
    source->ExecuteSQL("CREATE TABLE PICS (ID NUMBER PRIMARY KEY, B BLOB, NOTE VARCHAR2(10))");
    source->ExecuteSQL("DECLARE L BLOB; BEGIN INSERT INTO PICS VALUES (1, EMPTY_BLOB(), 'long') RETURNING B INTO L; "
                       "DBMS_LOB.WRITEAPPEND(L, 2000, HEXTORAW('"
        + bytes.left(4000) + "')); DBMS_LOB.WRITEAPPEND(L, 2000, HEXTORAW('" + bytes.mid(4000, 4000)
        + "')); DBMS_LOB.WRITEAPPEND(L, 1000, HEXTORAW('" + bytes.mid(8000) + "')); END;");
    source->ExecuteSQL("INSERT INTO PICS VALUES (2, HEXTORAW('00FF0D0A2F3B27'), 'short')");
    source->ExecuteSQL("INSERT INTO PICS VALUES (3, EMPTY_BLOB(), 'empty')");
    source->ExecuteSQL("INSERT INTO PICS VALUES (4, NULL, 'null')");
    source->ExecuteSQL("COMMIT");

    GlobalScriptOption = TScriptOption();
    GlobalScriptOption.OneScript = true;
    GlobalScriptOption.Insert = true;
    GlobalScriptOption.Owner = 3;
    QTemporaryDir dir;
    const QString file = dir.filePath("pics.sql");
    selectListed(*source, {}, { "PICS" }, "RBSRC");
    outputScript(*source, file);

    TfrmObject* target = open("RBDST", "rb");
    runScriptFile(*target, file);
    target->ExecuteSQL("COMMIT");
    const auto cells = [](const QString& user) {
        return adminRows(QStringLiteral("SELECT ID, NOTE, NVL2(B, DBMS_LOB.GETLENGTH(B) || ':' || "
                                        "RAWTOHEX(DBMS_LOB.SUBSTR(B, 2000, 1)) || RAWTOHEX(DBMS_LOB.SUBSTR(B, 2000, "
                                        "2001)) || RAWTOHEX(DBMS_LOB.SUBSTR(B, 2000, 4001)), 'null') FROM %1.PICS "
                                        "ORDER BY ID")
                             .arg(user),
            {});
    };
    const QList<QStringList> original = cells("RBSRC");
    ASSERT_EQ(original.size(), 4);
    EXPECT_EQ(original[0][2], "5000:" + bytes);
    EXPECT_EQ(original[2][2], "0:");
    EXPECT_EQ(cells("RBDST"), original) << readTextFile(file).left(3000).toStdString();
}
