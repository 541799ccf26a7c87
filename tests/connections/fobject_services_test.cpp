#include "fobjectfixture.h"

#include "connections/fobjectsql.h"
#include "platform/db/recorder.h"
#include "shell/settings/klcompanionoptions.h"

#include <QFileInfo>
#include <QTimer>

using namespace platform::db;

namespace {

using ConnectionWindowServices = ConnectionWindowTest;

TEST_F(ConnectionWindowServices, ScriptRunsEachStatementBetweenSlashLines)
{
    TfrmObject* form = scott();
    const QStringList script { "CREATE TABLE T1 (N NUMBER)", "/", "INSERT INTO NO_SUCH_TABLE VALUES (1)", " / ", "",
        "/", "INSERT INTO T1", "VALUES (3)" };

    form->ExecuteSQL(script, true);
    EXPECT_EQ(rows(form->dbsMain, "SELECT N FROM T1"), QList<QStringList> { { "3" } });

    form->ExecuteSQL(QStringList { "DROP TABLE T1" }, false);
    StatementLog log;
    EXPECT_EQ(oraCode([&] { form->ExecuteSQL(script, false); }), 942);
    // the first ran, the failing one ended the script
    EXPECT_EQ(log.texts(), QStringList({ "CREATE TABLE T1 (N NUMBER)", "INSERT INTO NO_SUCH_TABLE VALUES (1)" }));
    EXPECT_EQ(value(form->dbsMain, "SELECT COUNT(*) FROM T1"), "0");
}

TEST_F(ConnectionWindowServices, StatementFormsBindOrRunAsWritten)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE T2 (A VARCHAR2(10), B VARCHAR2(10))");
    form->ExecuteSQL("INSERT INTO T2 VALUES (:X, :Y)", { "one", "two" });
    // without parameters a colon is no parameter marker
    form->ExecuteSQL("INSERT INTO T2 VALUES (':X', 'x')");
    form->ExecuteSQL("SELECT * FROM T2");
    EXPECT_FALSE(form->qryExec->isOpen());
    EXPECT_EQ(
        rows(form->dbsMain, "SELECT A, B FROM T2 ORDER BY 1"), QList<QStringList>({ { ":X", "x" }, { "one", "two" } }));

    Query& query = form->OpenSQL("SELECT B FROM T2 WHERE A = :A", { "one" });
    EXPECT_EQ(&query, form->qryExec);
    EXPECT_EQ(query.field(0).asString(), "two");
    EXPECT_EQ(query.params()[0].dataType(), FieldType::String);
    EXPECT_EQ(oraCode([&] { form->ExecuteSQL("SELECT * FROM NO_SUCH_TABLE"); }), 942);
    EXPECT_FALSE(form->qryExec->isOpen());
}

TEST_F(ConnectionWindowServices, OldClientsBindEightBitText)
{
    TfrmObject* form = scott();
    StatementLog log;
    OciVersion = 817000000;
    form->OpenSQL("SELECT 1 FROM DUAL WHERE :A = 'x'", { "x" }).close();
    EXPECT_EQ(form->qryExec->bindMode(), BindMode::Ansi);
    OciVersion = 900000000;
    form->OpenSQL("SELECT 1 FROM DUAL WHERE :A = 'x'", { "x" }).close();
    EXPECT_EQ(form->qryExec->bindMode(), BindMode::Wide);
}

TEST_F(ConnectionWindowServices, LobFormLeavesLargeValuesOutOnlyWhenAsked)
{
    TfrmObject* form = scott();
    EXPECT_FALSE(form->OpenSQL("SELECT 1 FROM DUAL", true).lobFetching());
    EXPECT_TRUE(form->OpenSQL("SELECT 1 FROM DUAL", false).lobFetching());
    form->OpenSQL("SELECT 1 FROM DUAL", true);
    // every other service fetches them again
    EXPECT_TRUE(form->OpenSQL("SELECT 1 FROM DUAL").lobFetching());
}

TEST_F(ConnectionWindowServices, NextServiceCallEndsTheOpenResult)
{
    TfrmObject* form = scott();
    Query& query = form->OpenSQL("SELECT ENAME FROM EMP");
    ASSERT_TRUE(query.isOpen());
    QStringList users;
    form->GetUser(users, false);
    EXPECT_FALSE(query.isOpen());
}

TEST_F(ConnectionWindowServices, ListsSendTheirStatementsForTheRole)
{
    struct Case
    {
        std::function<void(TfrmObject&, QStringList&)> call;
        QString dba;
        QString other;
    };
    const Case cases[] = {
        { [](TfrmObject& f, QStringList& l) { f.GetUser(l, false); }, fobjectsql::SelectUsers,
            fobjectsql::SelectUsers },
        { [](TfrmObject& f, QStringList& l) { f.GetDBLink(l); }, fobjectsql::SelectDBALinks,
            fobjectsql::SelectAllLinks },
        { [](TfrmObject& f, QStringList& l) { f.GetTBS(l); }, fobjectsql::SelectDBATablespaces,
            fobjectsql::SelectUserTablespaces },
        { [](TfrmObject& f, QStringList& l) { f.GetRBS(l); }, fobjectsql::SelectRollbackSegments, QString() },
        { [](TfrmObject& f, QStringList& l) { f.GetProfile(l); }, fobjectsql::SelectProfiles, QString() },
        { [](TfrmObject& f, QStringList& l) { f.GetDirectory(l); }, fobjectsql::SelectDirectories,
            fobjectsql::SelectDirectories },
        { [](TfrmObject& f, QStringList& l) { f.GetRole(l); }, fobjectsql::SelectRoles, QString() },
    };
    TfrmObject* admin = kladmin();
    TfrmObject* user = scott();
    for (const Case& c : cases) {
        for (TfrmObject* form : { admin, user }) {
            const QString expected = form->DBAMODE ? c.dba : c.other;
            QStringList list { "stale" };
            StatementLog log;
            c.call(*form, list);
            EXPECT_EQ(log.texts(), expected.isEmpty() ? QStringList() : QStringList { expected })
                << expected.toStdString();
            if (expected.isEmpty()) {
                EXPECT_TRUE(list.isEmpty());
                continue;
            }
            // the rows of the statement's first column, in its order
            QStringList direct;
            for (const QStringList& row : rows(form->dbsMain, expected))
                direct.append(row.value(0));
            EXPECT_EQ(list, direct) << expected.toStdString();
        }
    }
}

TEST_F(ConnectionWindowServices, UserListWithPublic)
{
    TfrmObject* form = scott();
    QStringList users;
    form->GetUser(users, true);
    ASSERT_GE(users.size(), 4);
    EXPECT_EQ(users.last(), "PUBLIC");
    for (const char* name : { "SCOTT", "SALES", "KLADMIN" })
        EXPECT_TRUE(users.contains(name)) << name;
}

TEST_F(ConnectionWindowServices, ObjectListMatchesOwnerAndKindAsNames)
{
    TfrmObject* admin = kladmin();
    TfrmObject* user = scott();
    {
        StatementLog log;
        QStringList tables;
        user->GetObject(tables, "SCOTT", "TABLE");
        EXPECT_EQ(tables, QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
        ASSERT_EQ(log.entries().size(), 1);
        EXPECT_EQ(log.entries()[0].sql,
            fobjectsql::SelectObjects + fobjectsql::NotInUserRecycleBin + fobjectsql::OrderByFirst);
        EXPECT_EQ(log.entries()[0].params.value(0).second.toString(), "SCOTT");
        EXPECT_EQ(log.entries()[0].params.value(1).second.toString(), "TABLE");
    }
    {
        StatementLog log;
        QStringList tables;
        admin->GetObject(tables, " SCOTT ", "TABLE");
        EXPECT_EQ(tables, QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
        EXPECT_EQ(log.texts(),
            QStringList { fobjectsql::SelectObjects + fobjectsql::NotInDBARecycleBin + fobjectsql::OrderByFirst });
    }
    // "_" in a name is no wildcard: SC_TT is not SCOTT
    QStringList none { "stale" };
    user->GetObject(none, "SC_TT", "TABLE");
    EXPECT_TRUE(none.isEmpty());
    QStringList percent;
    user->GetObject(percent, "SCOTT", "TAB%");
    EXPECT_TRUE(percent.isEmpty());

    // empty owner and kind: every object name the user may see
    QStringList all;
    user->GetObject(all, "", " ");
    QStringList direct;
    for (const QStringList& row : rows(user->dbsMain,
             "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM "
             "USER_RECYCLEBIN) ORDER BY 1"))
        direct.append(row.value(0));
    EXPECT_EQ(all, direct);
    EXPECT_TRUE(all.contains("EMP"));
}

TEST_F(ConnectionWindowServices, ObjectListOfAnOwnerWithAnUnderscore)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE USER A_B IDENTIFIED BY secret");
    admin->ExecuteSQL("CREATE USER AXB IDENTIFIED BY secret");
    admin->ExecuteSQL("CREATE TABLE A_B.ONE (N NUMBER)");
    admin->ExecuteSQL("CREATE TABLE AXB.OTHER (N NUMBER)");
    QStringList tables;
    admin->GetObject(tables, "A_B", "TABLE");
    EXPECT_EQ(tables, QStringList { "ONE" });
}

TEST_F(ConnectionWindowServices, DirectoryGrantIsFalseOnARefusal)
{
    EXPECT_FALSE(scott()->chkDirObjGrant());
    TfrmObject* admin = kladmin();
    const bool anyDirectory = value(admin->dbsMain, "SELECT COUNT(*) FROM DBA_DIRECTORIES") != "0";
    EXPECT_EQ(admin->chkDirObjGrant(), anyDirectory);
}

TEST_F(ConnectionWindowServices, DataTypesByKindAndVersion)
{
    TfrmObject* form = kladmin();
    const QStringList basic { "CHAR", "VARCHAR2", "NUMBER", "DATE", "FLOAT", "MLSLABEL", "RAW" };
    const QStringList large { "CLOB", "NCLOB", "BLOB", "BFILE", "ROWID" };
    const QStringList times { "TIMESTAMP(6)", "TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP(6) WITH LOCAL TIME ZONE",
        "INTERVAL YEAR(2) TO MONTH", "INTERVAL DAY(2) TO SECOND(6)" };
    QStringList userTypes;
    for (const QStringList& row : rows(form->dbsMain, fobjectsql::SelectUserTypes))
        userTypes.append(row[0].isEmpty() ? row[1] : row[0] + "." + row[1]);
    EXPECT_FALSE(userTypes.isEmpty());

    const QStringList national { "NCHAR", "NVARCHAR2" };
    const QStringList longs { "LONG", "LONG RAW" };
    const QStringList virtualColumn { "VIRTUAL" };
    const QStringList binary { "BINARY_FLOAT", "BINARY_DOUBLE" };

    QStringList list;
    form->GetDataType(list, 45);
    EXPECT_EQ(list, basic + national + longs + virtualColumn + large + times + binary + userTypes);
    form->GetDataType(list, 55);
    EXPECT_EQ(list, basic + national + large + times + binary + userTypes);
    form->GetDataType(list, 47);
    EXPECT_EQ(list, basic + national);

    form->DBVer = 90200;
    form->GetDataType(list, 45);
    EXPECT_EQ(list, basic + national + longs + large + times + userTypes);
    form->DBVer = 70300;
    StatementLog log;
    form->GetDataType(list, 45);
    EXPECT_EQ(list, basic + longs + large);
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST_F(ConnectionWindowServices, VersionSwitchComparesWithTheVersionOfItsWidth)
{
    TfrmObject* form = scott();
    form->DBVer = 90200;
    form->DBVerEx = 9020003;
    EXPECT_EQ(form->VerStr(100000, "a", "b"), "b");
    EXPECT_EQ(form->VerStr(90200, "a", "b"), "a");
    EXPECT_EQ(form->VerStr(9020003, "a", "b"), "a");
    EXPECT_EQ(form->VerStr(9020004, "a", "b"), "b");
    form->DBVer = 120100;
    form->DBVerEx = 12010001;
    EXPECT_EQ(form->VerStr(12010002, "a", "b"), "b");
    EXPECT_EQ(form->VerStr(120100, "a", "b"), "a");
}

TEST_F(ConnectionWindowServices, TraceFileOfASession)
{
    TfrmObject* form = kladmin();
    GlobalTrcOption.Path = QStringList { "OTHER=/srv/other/", "KLDEMO=/srv/trace/" };
    const QStringList process = rows(form->dbsMain,
        "SELECT A.SPID, B.SERIAL# FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND B.SID = :1", { form->MYSID })
                                    .value(0);
    ASSERT_EQ(process.size(), 2);
    const QString dbName = value(form->dbsMain, fobjectsql::SelectDBName);
    StatementLog log;
    EXPECT_EQ(form->GetTraceFileName(form->MYSID, process[1].toInt()),
        "/srv/trace/" + dbName + "_ora_" + process[0].trimmed() + ".trc");
    EXPECT_EQ(log.texts(), QStringList({ fobjectsql::SelectDBName, fobjectsql::SelectServerProcess }));
    // no such session: no name
    EXPECT_EQ(form->GetTraceFileName(form->MYSID, process[1].toInt() + 1), "/srv/trace/.trc");

    // No folder set for the database: its own trace folder, which this machine sees.
    GlobalTrcOption.Path = QStringList { "OTHER=/srv/other/" };
    const QString serverFolder = value(form->dbsMain, fobjectsql::SelectTraceFolder);
    ASSERT_TRUE(QFileInfo(serverFolder).isDir()) << serverFolder.toStdString();
    const QString traceFile = form->GetTraceFileName(form->MYSID, process[1].toInt());
    EXPECT_EQ(QFileInfo(traceFile).absolutePath(), QFileInfo(serverFolder).absoluteFilePath());
    EXPECT_TRUE(traceFile.endsWith("/" + dbName + "_ora_" + process[0].trimmed() + ".trc"));
    EXPECT_EQ(scott()->ServerTraceFolderSeenHere(), QString()) << "SCOTT may not read the parameters";
}

TEST_F(ConnectionWindowServices, MyUserNameIsTheSessionUser)
{
    EXPECT_EQ(scott()->GetMyUserName(), "SCOTT");
}

TEST_F(ConnectionWindowServices, KeepAliveTimersFollowTheOptionInEveryWindow)
{
    shellHooks().applyKeepAliveOption = ApplyKeepAliveToConnectionWindows;
    GlobalOption.KeepAliveEnabled = false;
    TfrmObject* first = scott();
    TfrmObject* second = kladmin();
    EXPECT_FALSE(first->tmrConnect->isActive());
    GlobalOption.KeepAliveEnabled = true;
    GlobalOption.KeepAliveInterval = 60;
    ApplyKeepAliveOption();
    for (TfrmObject* form : { first, second }) {
        EXPECT_TRUE(form->tmrConnect->isActive());
        EXPECT_EQ(form->tmrConnect->interval(), 60000);
    }
    GlobalOption.KeepAliveEnabled = false;
    ApplyKeepAliveOption();
    EXPECT_FALSE(first->tmrConnect->isActive());
    EXPECT_FALSE(second->tmrConnect->isActive());
}

} // namespace
