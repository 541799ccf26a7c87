#include "fobjectfixture.h"

#include "connections/fobjectsql.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

#include <QLabel>

using namespace platform::db;

namespace {

using ConnectionWindowCreation = ConnectionWindowTest;

TEST_F(ConnectionWindowCreation, ConnectionsGetTheirParameterLines)
{
    TfrmObject* form = kladmin();
    EXPECT_EQ(form->dbsMain.params().lines(),
        QStringList({ "User_Name=KLADMIN", "Password=kladmin", "Database=KLDEMO", "AuthMode=Normal", "OSAuthent=No",
            "CharacterSet=AL32UTF8", "MetadefSchema=KLADMIN", "MonitorBy=Custom", "Instance=KLDEMO" }));
    const QStringList others { "User_Name=KLADMIN", "Password=kladmin", "Database=KLDEMO", "AuthMode=Normal",
        "OSAuthent=No", "CharacterSet=AL32UTF8" };
    EXPECT_EQ(form->dbsBG.params().lines(), others);
    QStringList trace = others;
    trace[3] = "AuthMode=SysDBA";
    EXPECT_EQ(form->dbsTrace.params().lines(), trace);
    EXPECT_TRUE(form->dbsMain.isOpen());
    EXPECT_FALSE(form->dbsTrace.isOpen());
    EXPECT_EQ(form->qryExecTrace->connection(), &form->dbsTrace);
}

TEST_F(ConnectionWindowCreation, WhatTheUserMayNotReadKeepsItsDefault)
{
    // SCOTT may not read the V$ views: no instance, no session id
    TfrmObject* form = scott();
    EXPECT_FALSE(form->dbsMain.params().contains("Instance"));
    EXPECT_EQ(form->MYSID, 0);
    EXPECT_EQ(form->DBVer, 190000);
    EXPECT_FALSE(form->DBAMODE);
}

TEST_F(ConnectionWindowCreation, AuthModeAndCharacterSetFollowTheLogon)
{
    OciVersion = 901999999; // a client too old for the character set
    TfrmObject* form = open("KLADMIN", "kladmin", 1);
    EXPECT_EQ(form->dbsMain.params().value("AuthMode"), "SysDBA");
    EXPECT_EQ(form->dbsBG.params().value("AuthMode"), "SysDBA");
    EXPECT_FALSE(form->dbsMain.params().contains("CharacterSet"));
    EXPECT_FALSE(form->dbsBG.params().contains("CharacterSet"));
    EXPECT_FALSE(form->dbsTrace.params().contains("CharacterSet"));
}

TEST_F(ConnectionWindowCreation, ReadsVersionRoleAndSessionAfterConnecting)
{
    StatementLog log;
    TfrmObject* form = kladmin();
    const auto catalog = logon("KLADMIN", "kladmin");
    const TDBVersion expected = ParseDBVersion(value(*catalog, fobjectsql::SelectVersion)).value();
    EXPECT_EQ(form->DBVer, 190000);
    EXPECT_EQ(form->DBVer, expected.DBVer);
    EXPECT_EQ(form->DBVerEx, expected.DBVerEx);
    EXPECT_TRUE(form->DBAMODE);
    EXPECT_EQ(form->G_wDBType, dbtCDB) << "the demo database is a container database, logged on to in its root";
    EXPECT_EQ(form->G_sCharSet, "AL32UTF8");
    EXPECT_EQ(form->G_nAcsPoint, 0);
    EXPECT_EQ(form->Disp, 0);
    ASSERT_GT(form->MYSID, 0);
    EXPECT_EQ(value(*catalog, "SELECT USERNAME FROM V$SESSION WHERE SID = :1", { form->MYSID }), "KLADMIN");

    QStringList mainTexts;
    QStringList backgroundTexts;
    for (const RecordedStatement& entry : log.entries())
        (entry.connection == &form->dbsMain ? mainTexts : backgroundTexts).append(entry.sql);
    // then the object tree's statements
    EXPECT_EQ(mainTexts.mid(0, 5),
        QStringList({ fobjectsql::SelectInstance, fobjectsql::SelectVersion, fobjectsql::SelectDBARole,
            fobjectsql::SelectMySID, fobjectsql::SelectMyUserName }));
    // version 12 and later: the container type is read on the background connection, which opens for it
    EXPECT_TRUE(backgroundTexts.contains(fobjectsql::SelectDBType));
    EXPECT_TRUE(form->dbsBG.isOpen());
}

TEST_F(ConnectionWindowCreation, DBAModeForALogonWithTheDBARole)
{
    TfrmObject* admin = kladmin();
    TfrmObject* second = kladmin();
    TfrmObject* user = scott();
    EXPECT_TRUE(admin->DBAMODE);
    EXPECT_FALSE(user->DBAMODE);
    EXPECT_NE(admin->MYSID, second->MYSID);
}

TEST_F(ConnectionWindowCreation, CommandLineVersionReplacesTheDatabasesVersion)
{
    CmdLineDBVersion = 110200;
    StatementLog log;
    TfrmObject* form = scott();
    EXPECT_EQ(form->DBVer, 110200);
    EXPECT_EQ(form->DBVerEx, 110200);
    EXPECT_FALSE(log.texts().contains(fobjectsql::SelectVersion));
    // below version 12 no container type is read and the background connection stays closed
    EXPECT_FALSE(log.texts().contains(fobjectsql::SelectDBType));
    EXPECT_FALSE(form->dbsBG.isOpen());
}

TEST_F(ConnectionWindowCreation, CharacterLobsComeAsWideTextUnlessTheClientSpeaksUTF8)
{
    const struct
    {
        QString characterSet;
        FieldType type;
    } cases[] = { { "JA16SJIS", FieldType::WideLongString }, { "UTF8", FieldType::Clob } };
    for (const auto& c : cases) {
        TfrmObject* form = open("SALES", "sales", 0, c.characterSet);
        Query& query = form->OpenSQL("SELECT NOTE FROM ORDERS");
        EXPECT_EQ(query.field(0).type(), c.type) << c.characterSet.toStdString();
        // the background connection keeps the server's types
        Query background(&form->dbsBG);
        form->dbsBG.open();
        background.setSql("SELECT NOTE FROM ORDERS");
        background.open();
        EXPECT_EQ(background.field(0).type(), FieldType::Clob);
    }
}

TEST_F(ConnectionWindowCreation, ReconnectNoticeOnlyForAmazonRDSWithoutAutoCommit)
{
    TfrmObject* rds = open("SCOTT", "tiger", 0, "AL32UTF8", 1);
    EXPECT_EQ(rds->G_nAcsPoint, 1);
    GlobalOption.UpdateToCommit = false;
    {
        testsupport::DialogScript script;
        script.message("Amazon RDS", IDOK);
        rds->dbsMainRestored();
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.asked()[0].text,
            "Amazon RDSへの接続が切断され再接続されました。\r\n"
            "[オプション]-[データ]-[データ編集時に自動的に COMMIT する]を\r\n"
            "有効にするのを推奨します。");
        EXPECT_EQ(script.asked()[0].flags, MB_OK);
    }
    TfrmObject* plain = scott();
    GlobalOption.UpdateToCommit = true;
    testsupport::DialogScript script;
    rds->dbsMainRestored();
    GlobalOption.UpdateToCommit = false;
    plain->dbsMainRestored();
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(ConnectionWindowCreation, AmazonRDSConnectionsLogOnAgainWhenTheSessionIsGone)
{
    GlobalOption.UpdateToCommit = false;
    TfrmObject* rds = open("SCOTT", "tiger", 0, "AL32UTF8", 1);
    EXPECT_TRUE(rds->dbsBG.autoReconnect());
    EXPECT_TRUE(rds->dbsTrace.autoReconnect());
    rds->dbsMain.dropSession();
    {
        testsupport::DialogScript script;
        script.message("Amazon RDS", IDOK);
        EXPECT_EQ(rds->GetMyUserName(), "SCOTT");
        EXPECT_EQ(script.asked().size(), 1) << "the reconnect notice";
    }

    TfrmObject* plain = scott();
    EXPECT_FALSE(plain->dbsMain.autoReconnect());
    EXPECT_FALSE(plain->dbsBG.autoReconnect());
    EXPECT_FALSE(plain->dbsTrace.autoReconnect());
    plain->dbsMain.dropSession();
    testsupport::DialogScript script;
    try {
        plain->GetMyUserName();
        ADD_FAILURE() << "an ordinary connection does not reconnect";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), 3114);
    }
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(ConnectionWindowCreation, ActivationSelectsItsConnectionAndPressesItsButton)
{
    QList<QWidget*> shownFor;
    shellHooks().objectFrontShow = [&](TfrmMain&, QWidget* form) { shownFor.append(form); };
    TfrmObject* first = scott();
    TfrmObject* second = kladmin();
    shownFor.clear();
    frmMain->ShowChildWindow(first);
    EXPECT_EQ(frmMain->cmbDBName->currentIndex(), 0);
    EXPECT_TRUE(first->TaskButton()->isChecked());
    EXPECT_FALSE(second->TaskButton()->isChecked());
    EXPECT_EQ(shownFor, QList<QWidget*> { first });

    second->TaskButton()->click();
    EXPECT_EQ(frmMain->mdiArea->activeSubWindow(), second->SubWindow());
    EXPECT_EQ(frmMain->CurrentForm(), second);
}

TEST_F(ConnectionWindowCreation, CaptionChangeReachesTheTaskButton)
{
    TfrmObject* form = scott();
    form->setWindowTitle("renamed");
    EXPECT_EQ(form->TaskButton()->Caption(), "renamed");
}

TEST_F(ConnectionWindowCreation, SessionDateFormatByTheOption)
{
    GlobalOption.DateFormat = "YYYY/MM/DD";
    GlobalOption.TimeOracle = "HH24:MI:SS";
    const struct
    {
        int option;
        QString statement;
    } cases[] = {
        { 1, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'" },
        { 2, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD'" },
        { 0, QString() },
    };
    for (const auto& c : cases) {
        GlobalOption.NLSDateFormat = c.option;
        StatementLog log;
        TfrmObject* form = scott();
        const QStringList alters = log.texts().filter("NLS_DATE_FORMAT");
        EXPECT_EQ(alters, c.statement.isEmpty() ? QStringList() : QStringList { c.statement }) << c.option;
        if (!c.statement.isEmpty()) {
            platform::db::Query& query = form->OpenSQL("SELECT TO_CHAR(TO_DATE('2024-03-05', 'YYYY-MM-DD')) FROM DUAL");
            EXPECT_TRUE(query.field(0).asString().startsWith("2024/03/05")) << c.option;
            query.close();
        }
        closeWindow(form);
    }
}

TEST_F(ConnectionWindowCreation, RegistersInTheSelectorAndTellsEveryWindow)
{
    auto* tool = TklForm::Create<CountingForm>(frmMain);
    TfrmObject* form = scott();
    EXPECT_EQ(form->windowTitle(), "オブジェクトリスト - SCOTT @ KLDEMO");
    EXPECT_EQ(selectorTexts(), QStringList { "SCOTT @ KLDEMO" });
    EXPECT_EQ(frmMain->cmbDBName->currentIndex(), 0);
    EXPECT_EQ(frmMain->CurrentForm(), form);
    EXPECT_EQ(tool->changes, 1);
    EXPECT_EQ(form->SubWindow()->mdiArea(), frmMain->mdiArea);
    ASSERT_NE(form->TaskButton(), nullptr);
    EXPECT_EQ(form->TaskButton()->Caption(), "SCOTT@KLDEMO");
    EXPECT_EQ(form->TaskButton()->toolTip(), form->windowTitle());
    EXPECT_TRUE(form->TaskButton()->isChecked());

    TfrmObject* second = open("kladmin", "kladmin");
    EXPECT_EQ(selectorTexts(), QStringList({ "SCOTT @ KLDEMO", "KLADMIN @ KLDEMO" }));
    EXPECT_EQ(second->windowTitle(), "オブジェクトリスト - KLADMIN @ KLDEMO") << "the user as the database spells it";
    EXPECT_EQ(frmMain->CurrentForm(), second);
    EXPECT_EQ(tool->changes, 2);
    EXPECT_EQ(second->TaskButton()->Caption(), QStringLiteral("KLADMIN@KL…"));
}

TEST_F(ConnectionWindowCreation, EveryConnectionWindowOpensInsideTheMdiArea)
{
    frmMain->resize(900, 600);
    QCoreApplication::processEvents();
    const QRect area = frmMain->mdiArea->rect();
    for (TfrmObject* form : { scott(), scott(), kladmin() })
        EXPECT_TRUE(area.contains(form->SubWindow()->geometry())) << form->SubWindow()->geometry().x();
}

TEST_F(ConnectionWindowCreation, WrongPasswordRaisesTheServersErrorAndLeavesNothing)
{
    auto* tool = TklForm::Create<CountingForm>(frmMain);
    int code = 0;
    try {
        open("SCOTT", "wrong");
    } catch (const DatabaseError& error) {
        code = error.code();
        EXPECT_TRUE(error.message().startsWith("ORA-01017")) << error.message().toStdString();
    }
    flushDeletes();
    EXPECT_EQ(code, 1017);
    EXPECT_EQ(frmMain->cmbDBName->count(), 0);
    EXPECT_EQ(frmMain->MDIChildren(), QWidgetList { tool });
    EXPECT_EQ(tool->changes, 0);
    EXPECT_NE(frmMain->StatusPanel(2)->text(), "データベースに接続中です．．．");
}

// The second logon of a user is told apart in the selector, and activating a window selects its own item.
TEST_F(ConnectionWindowCreation, SameLogonTwiceGivesTwoItemsAndActivationSelectsItsOwn)
{
    TfrmObject* first = scott();
    TfrmObject* second = scott();
    EXPECT_EQ(selectorTexts(), QStringList({ "SCOTT @ KLDEMO", "SCOTT @ KLDEMO (2)" }));
    EXPECT_EQ(frmMain->cmbDBName->currentIndex(), 1);
    first->FormActivate();
    EXPECT_EQ(frmMain->cmbDBName->currentIndex(), 0);
    second->FormActivate();
    EXPECT_EQ(frmMain->cmbDBName->currentIndex(), 1);
    EXPECT_NE(first, second);
}

} // namespace
