// The import windows on the demo database, with stand-in programs that record what they were given.
#include "connections/fobjectfixture.h"

#include "datamove/datamovewindows.h"
#include "datamove/import/fimp.h"
#include "datamove/import/fimpdp.h"
#include "datamove/import/fimplist.h"
#include "datamove/import/importselection.h"
#include "datamove/import/impparameters.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "standintool.h"
#include "support/dialogscript.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ImportWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterDataMoveWindows(shellHooks());
        GlobalOption.TempDir = dir.filePath("temp") + "/";
        GlobalImpOption = {};
        GlobalImpdpOption = {};
    }

    static QStringList lines(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts.append(list.item(i)->text());
        return texts;
    }

    // Chooses the lines of the pick list that are in chosen, then "選択(&S)".
    static std::function<int(QDialog&)> pick(const QStringList& chosen, QStringList* shown = nullptr)
    {
        return [chosen, shown](QDialog& dialog) {
            auto& list = dynamic_cast<TfrmImpList&>(dialog);
            if (shown)
                *shown = lines(*list.lstObject);
            for (int i = 0; i < list.lstObject->count(); ++i)
                list.lstObject->item(i)->setSelected(chosen.contains(list.lstObject->item(i)->text()));
            list.btnSelectClick();
            return list.result();
        };
    }

    void writeDump(const QString& path, const QByteArray& tables)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x03\x01\x1b"
                              "EXPORT:V11.02.00\nDSCOTT\nRUSERS\n2048\n0\n")
            + tables + "EXIT\n");
    }

    QTemporaryDir dir;
};

TEST_F(ImportWindowTest, PickListFillsTheMappingsAndTablesAndTheRunWritesThem)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminImport")(form, {});
    TfrmImp* window = main->findChild<TfrmImp*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Selection->Mode(), TImportSelection::Tables);
    EXPECT_GE(window->Selection->cmbToUser->findText("PUBLIC"), 0);

    const QString dump = dir.filePath("exp.dmp");
    writeDump(dump, "TABLE \"EMP\"\nx\nTABLE \"DEPT\"\nCONNECT SALES\nTABLE \"ORDERS\"\n");
    window->txtImpFile->setText(dump);
    {
        testsupport::DialogScript script;
        script.window("TfrmImpList", pick({ "SCOTT.EMP", "SALES.ORDERS" }));
        window->Selection->btnList->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(lines(*window->Selection->lstUser),
        QStringList({ UserMappingLine("SALES", "SALES"), UserMappingLine("SCOTT", "SCOTT") }));
    EXPECT_EQ(lines(*window->Selection->lstTable), QStringList({ "EMP", "ORDERS" }));

    // the same file is not read again by "一覧", only by "最新(&R)"
    writeDump(dump, "TABLE \"NEWER\"\n");
    QStringList shown;
    {
        testsupport::DialogScript script;
        script.window("TfrmImpList", [&shown](QDialog& dialog) {
            shown = lines(*dynamic_cast<TfrmImpList&>(dialog).lstObject);
            return 0;
        });
        window->Selection->btnList->click();
    }
    EXPECT_TRUE(shown.contains("SCOTT.DEPT"));
    {
        testsupport::DialogScript script;
        script.window("TfrmImpList", [&shown](QDialog& dialog) {
            auto& list = dynamic_cast<TfrmImpList&>(dialog);
            list.btnRefreshClick();
            shown = lines(*list.lstObject);
            return 0;
        });
        window->Selection->btnList->click();
    }
    EXPECT_EQ(shown, QStringList { "SCOTT.NEWER" });
    EXPECT_EQ(lines(*window->Selection->lstTable), QStringList({ "EMP", "ORDERS" })) << "a closed list changes nothing";

    // a user mapped again replaces its line
    window->Selection->txtFromUser->setText("SALES");
    window->Selection->cmbToUser->setCurrentIndex(window->Selection->cmbToUser->findText("SCOTT"));
    window->Selection->btnAddUserClick();
    EXPECT_EQ(lines(*window->Selection->lstUser),
        QStringList({ UserMappingLine("SALES", "SCOTT"), UserMappingLine("SCOTT", "SCOTT") }));

    window->txtPgm->setText(WriteStandInTool(dir.path(), "imp", 0));
    window->rdoUserID->button(1)->click();
    window->txtUserID->setText(" KLADMIN ");
    window->txtPass->setText("kladmin");
    {
        testsupport::DialogScript script;
        script.message("インポートを開始します。よろしいですか？", IDYES);
        script.message("インポートを完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(StandInFile(dir.path(), "args"), "KLADMIN@KLDEMO\nPARFILE=" + window->ParameterFilePath() + "\n");
    EXPECT_EQ(StandInFile(dir.path(), "input"), "kladmin\n");
    EXPECT_EQ(StandInFile(dir.path(), "parameters"),
        "FILE=\"" + dump
            + "\"\r\nGRANTS=N\r\nINDEXES=N\r\nROWS=N\r\nCONSTRAINTS=N\r\nIGNORE=N\r\nCOMMIT=N\r\nDESTROY=N\r\n"
              "FROMUSER=(\r\n\"SALES\",\r\n\"SCOTT\"\r\n)\r\nTOUSER=(\r\n\"SCOTT\",\r\n\"SCOTT\"\r\n)\r\n"
              "TABLES=(\r\n\"EMP\",\r\n\"ORDERS\"\r\n)\r\n");
    EXPECT_EQ(GlobalImpOption.TableList, "EMP\r\nORDERS");
}

TEST_F(ImportWindowTest, ChecksAndAnUnreadableDump)
{
    TfrmObject* form = scott();
    shellHooks().windowOpeners.at("actAdminImport")(form, {});
    TfrmImp* window = main->findChild<TfrmImp*>();
    ASSERT_NE(window, nullptr);
    window->txtPgm->setText(WriteStandInTool(dir.path(), "imp", 0));
    struct Case
    {
        QString file;
        QStringList users;
        QStringList tables;
        QString warning;
    };
    const Case cases[] = {
        { "", {}, {}, "入力ファイル名を入力して下さい。" },
        { "x.dmp", {}, {}, "対象ユーザーを選択して下さい。" },
        { "x.dmp", { "SCOTT" }, {}, "対象テーブルを選択して下さい。" },
    };
    for (const Case& c : cases) {
        window->txtImpFile->setText(c.file);
        window->Selection->ChooseUsers(c.users);
        testsupport::DialogScript script;
        script.message(c.warning, IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done()) << c.warning.toStdString();
    }
    EXPECT_FALSE(QFile::exists(window->ParameterFilePath()));

    window->txtImpFile->setText(dir.filePath("missing.dmp"));
    testsupport::DialogScript script;
    script.expect(TModalKind::Message, "missing.dmp", [](const TModalPrompt&) { return TModalAnswer { IDOK }; });
    window->Selection->btnList->click();
    EXPECT_TRUE(script.done());
}

class DataPumpImportTest : public ImportWindowTest
{
protected:
    TfrmImpdp* openWindow()
    {
        TfrmObject* form = kladmin();
        dumps = dir.filePath("dumps");
        QDir().mkpath(dumps);
        form->ExecuteSQL("CREATE DIRECTORY DUMPS AS '" + dumps + "'");
        GlobalImpdpOption.ImpdpDirObj = "DUMPS";
        GlobalImpdpOption.ImpFile = "scott.dmp";
        shellHooks().windowOpeners.at("actAdminImportdp")(form, {});
        return main->findChild<TfrmImpdp*>();
    }

    // A stand-in impdp that writes the SQL file of the dump when it is asked for one.
    QString impdp(bool writesSqlFile)
    {
        const QString sql = writesSqlFile ? QStringLiteral("case \"$3\" in SQLFILE=*) printf '%s\\n' "
                                                           "'CREATE TABLE \"SCOTT\".\"EMP\" (X NUMBER)' "
                                                           "'CREATE TABLE \"SALES\".\"ORDERS\" (X NUMBER)' "
                                                           "> '%1/SCOTT.SQL';; esac")
                                                .arg(dumps)
                                          : QString();
        return WriteStandInTool(dir.path(), writesSqlFile ? "impdp" : "impdp-nosql", 0, sql);
    }

    QString dumps;
};

TEST_F(DataPumpImportTest, ContentsComeFromTheSqlFileOfAFirstRunAndUsersAreRemapped)
{
    TfrmImpdp* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cmbImpdpDirObj->currentText(), "DUMPS");
    EXPECT_FALSE(window->chkIgnore->isEnabled());
    EXPECT_EQ(window->SqlFileName(), "scott.SQL");
    window->txtImpdpFile->setText("SCOTT.DMP");
    window->txtPgm->setText(impdp(true));
    window->Selection->SetMode(TImportSelection::Users);
    window->Selection->rdoModeClick();
    EXPECT_TRUE(window->chkIgnore->isEnabled());
    QStringList shown;
    {
        testsupport::DialogScript script;
        script.message("一覧表示まで数分～数十分かかる場合があります。", IDYES);
        script.window("TfrmImpdpList", pick({ "SCOTT" }, &shown));
        window->Selection->btnList->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(shown, QStringList({ "SALES", "SCOTT" }));
    EXPECT_EQ(StandInFile(dir.path(), "args"),
        "KLADMIN@KLDEMO\nDUMPFILE=DUMPS:SCOTT.DMP\nSQLFILE=DUMPS:SCOTT.SQL\nNOLOGFILE=YES\n");
    EXPECT_EQ(StandInFile(dir.path(), "input"), "kladmin\n");
    EXPECT_EQ(window->FImpdpBack, dumps + "/SCOTT.DMP");
    {
        // read already: no question, no run
        QFile::remove(dir.filePath("args"));
        testsupport::DialogScript script;
        script.window("TfrmImpdpList", pick({ "SCOTT" }));
        window->Selection->btnList->click();
        EXPECT_TRUE(script.done());
        EXPECT_FALSE(QFile::exists(dir.filePath("args")));
    }
    window->Selection->txtFromUser->setText("SCOTT");
    window->Selection->cmbToUser->setCurrentIndex(window->Selection->cmbToUser->findText("SALES"));
    window->Selection->cmbToUserChange();
    window->chkIgnore->setChecked(true);
    window->rdoIgnore->button(3)->setChecked(true);
    window->chkLog->setChecked(false);
    window->chkLogClick();
    {
        testsupport::DialogScript script;
        script.message("インポートを開始します。よろしいですか？", IDYES);
        script.message("インポートを完了しました。", IDOK);
        RunWindow(*window);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(StandInFile(dir.path(), "parameters"),
        "DUMPFILE=\"DUMPS:SCOTT.DMP\"\r\nEXCLUDE=GRANT\r\nEXCLUDE=INDEX\r\nCONTENT=METADATA_ONLY\r\n"
        "EXCLUDE=CONSTRAINT\r\nTABLE_EXISTS_ACTION=REPLACE\r\nREUSE_DATAFILES=N\r\nREMAP_SCHEMA=SCOTT:SALES\r\n");
    EXPECT_EQ(GlobalImpdpOption.IgnoreItem, 3);
}

TEST_F(DataPumpImportTest, AStaleSqlFileIsNeverReadInPlaceOfTheNewOne)
{
    TfrmImpdp* window = openWindow();
    ASSERT_NE(window, nullptr);
    QFile stale(QDir(dumps).filePath("scott.SQL"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("CREATE TABLE \"OLD\".\"STALE\" (X NUMBER)\n");
    stale.close();
    window->txtPgm->setText(impdp(false));
    testsupport::DialogScript script;
    script.message("一覧表示まで数分～数十分かかる場合があります。", IDYES);
    script.message("は開けません。指定されたファイルが見つかりません。", IDOK);
    window->Selection->btnList->click();
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(stale.exists());
    EXPECT_TRUE(window->Selection->Contents.Tables.isEmpty());
    EXPECT_TRUE(window->FImpdpBack.isEmpty());
}

} // namespace
