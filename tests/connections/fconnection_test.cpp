// The import of saved connections from earlier versions.
#include "fobjectfixture.h"

#include "connections/fconnection.h"
#include "connections/logonhistory.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

#include <QAction>

namespace {

class ConnectionImportTest : public ConnectionWindowTest
{
protected:
    static void earlierVersions()
    {
        testsupport::setLocalMachineHive(
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
            "Kelvara]\r\n\"DisplayName\"=\"Kelvara\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
            "KELVARA 8]\r\n\"DisplayName\"=\"KELVARA 8\"\r\n\r\n");
        TklRegistry reg;
        const auto entry = [&reg](const QString& key, const QString& user, const QString& database, int mode) {
            ASSERT_TRUE(reg.openKey(key, true));
            reg.writeString("UserID", user);
            reg.writeString("Database", database);
            if (mode >= 0)
                reg.writeInteger("Mode", mode);
            reg.closeKey();
        };
        entry("\\Software\\ZKL\\DATABASE\\DB000", "SYS", "ORCL7", -1);
        entry("\\Software\\Zentravik\\KL8\\DATABASE\\DB000", "SCOTT", "KLDEMO", 0);
        entry("\\Software\\Zentravik\\KL8\\DATABASE\\DB001", "sales", "KLDEMO", 2);
        // a version not installed any more
        entry("\\Software\\Zentravik\\KL9\\DATABASE\\DB000", "OLD", "GONE", 0);
        ASSERT_TRUE(reg.openKey(SavedLogonsKey(), true));
        reg.writeString("Sort", "DB000\r\nDB002\r\n");
        reg.closeKey();
        entry(SavedLogonsKey() + "\\DB000", "SCOTT", "KLDEMO", 0);
        entry(SavedLogonsKey() + "\\DB002", "KLADMIN", "KLDEMO", 0);
    }
};

TEST_F(ConnectionImportTest, ChosenConnectionsOfInstalledVersionsBecomeSavedConnections)
{
    earlierVersions();
    TklListView logons;
    new QTreeWidgetItem(&logons, { "SCOTT", "KLDEMO", "" });
    new QTreeWidgetItem(&logons, { "KLADMIN", "KLDEMO", "" });
    testsupport::DialogScript script;
    script.window("frmConnection", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmConnection&>(shown);
        QStringList rows;
        for (int i = 0; i < dialog.lstUserID->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog.lstUserID->topLevelItem(i);
            rows.append(item->text(0) + "," + item->text(1) + "," + item->text(2) + "," + item->text(5));
        }
        EXPECT_EQ(rows, QStringList({ "KL7,SYS,ORCL7,1", "KL8,SCOTT,KLDEMO,0", "KL8,sales,KLDEMO,2" }));
        EXPECT_FALSE(dialog.actImport->isEnabled());
        dialog.actSelAll->trigger();
        EXPECT_TRUE(dialog.actImport->isEnabled());
        dialog.actImport->trigger();
        return dialog.result();
    });
    script.message("接続情報を取り込みました。", IDOK);
    EXPECT_TRUE(TfrmConnection::ShowWindow(logons));
    EXPECT_TRUE(script.done());
    // SCOTT @ KLDEMO was saved already; the other two take the free numbers
    EXPECT_EQ(logons.topLevelItemCount(), 4);
    QStringList saved;
    for (const TSavedLogon& logon : ReadSavedLogons())
        saved.append(logon.KeyName + ":" + logon.UserID + "@" + logon.Database + ":" + QString::number(logon.Mode));
    EXPECT_EQ(saved,
        QStringList({ "DB000:SCOTT@KLDEMO:0", "DB002:KLADMIN@KLDEMO:0", "DB001:SYS@ORCL7:1", "DB003:sales@KLDEMO:2" }));
}

TEST_F(ConnectionImportTest, NothingToImportLeavesTheLogonListAlone)
{
    TklListView logons;
    testsupport::DialogScript script;
    script.message("取込可能な接続情報が見つかりません。", IDOK);
    EXPECT_THROW(TfrmConnection::ShowWindow(logons), EAbort);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(logons.topLevelItemCount(), 0);
}

} // namespace
