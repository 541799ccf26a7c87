/*
 * Runs the logon dialog as a user would and checks its fields, its saved entries and what stays in
 * the registry afterwards. A test first writes saved logons or a last logon under SavedLogonsKey,
 * then queues an answer in a DialogScript, and only then opens the dialog. The queued function
 * runs while the dialog is open, makes its checks there and returns the dialog's result. Two
 * openings in one test need two queued answers, and what the second one shows is what the first
 * left in the registry.
 */
#include "logonfixture.h"

#include "connections/connectionshooks.h"
#include "connections/flogon.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "support/scopedoverride.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace {

// The first form of the dialog opened without presets, as the main window's
// logon command opens it.
bool openEmpty()
{
    // Each caller's script rejects the dialog, so false is the expected result throughout.
    return TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0);
}

// Reads column 0 from top to bottom, so one comparison checks both which entries are listed and
// their order.
QStringList listedUsers(const TfrmLogon& dialog)
{
    QStringList users;
    for (int row = 0; row < dialog.lstUserID->topLevelItemCount(); ++row)
        users << dialog.lstUserID->topLevelItem(row)->text(0);
    return users;
}

// Rows count from zero in the order shown, so after a move or a deletion the same number can mean
// another entry.
void selectRow(TfrmLogon& dialog, int row)
{
    dialog.lstUserID->setCurrentItem(dialog.lstUserID->topLevelItem(row));
}

// The list gets the focus first, so that key handling which depends on the focused widget, such as
// a shortcut, meets the list and not an edit field.
void pressInList(TfrmLogon& dialog, Qt::Key key)
{
    dialog.lstUserID->setFocus();
    QTest::keyClick(dialog.lstUserID, key);
}

// Adds to the logon fixture a way to script the dialog through its real type and helpers that fill
// the registry before it opens.
class LogonDialogTest : public LogonFixture
{
protected:
    // Answers the next opening of the dialog with drive, which gets the dialog
    // and returns its result.
    static void expectDialog(testsupport::DialogScript& script, std::function<int(TfrmLogon&)> drive)
    {
        // The script calls this closure only when the dialog opens, after expectDialog has
        // returned, so the closure has to own drive.
        script.window("TfrmLogon", [drive = std::move(drive)](QDialog& dialog) {
            auto* logon = qobject_cast<TfrmLogon*>(&dialog);
            if (!logon) {
                // ADD_FAILURE is used because a fatal assertion would need a function returning
                // void; returning Rejected still gives the script its result.
                ADD_FAILURE() << "not the logon dialog";
                return int(QDialog::Rejected);
            }
            return drive(*logon);
        });
    }

    // The last logon as the key "DATABASE" holds it.
    static void writeLastLogon(
        const QString& user, const QString& database, const QString& os, const QString& charSet, int accessPoint)
    {
        platform::registry::Registry reg;
        // A failed ASSERT leaves only this helper, so the calling test goes on without the last
        // logon.
        ASSERT_TRUE(reg.openKey(SavedLogonsKey(), true));
        reg.writeString("UserID", user);
        reg.writeString("Database", database);
        reg.writeString("OS", os);
        reg.writeString("CharSet", charSet);
        // These values sit directly in the key whose subkeys, such as DB001, hold the saved
        // entries; the two sets can therefore differ for the same user.
        reg.writeInteger("AccessPoint", accessPoint);
        reg.closeKey();
    }

    // Both entries name the same database, so only the user tells them apart when the dialog looks
    // for a match.
    void writeTwoEntries()
    {
        writeOldEntry("DB000", "SCOTT", "KLDEMO", "tiger");
        writeOldEntry("DB001", "SALES", "KLDEMO", "sales");
    }
};

TEST_F(LogonDialogTest, FirstStartShowsEmptyFieldsAndDefaults)
{
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "ログオン");
        EXPECT_EQ(dialog.txtUserID->text(), "");
        EXPECT_EQ(dialog.txtPassword->text(), "");
        EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "");
        // findText gives -1 for a text that is not in the list, so any index from 0 up means it is
        // offered.
        EXPECT_GE(dialog.cmbDatabase->findText("KLDEMO"), 0) << "the embedded databases are offered";
        EXPECT_EQ(dialog.cmbMode->currentText(), "NORMAL");
        EXPECT_EQ(dialog.cmbMode->count(), 3);
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "UTF8");
        EXPECT_EQ(dialog.cmbCharacterSet->count(), 30);
        // With 30 items the last index is 29, so this pins the end of the list as well as its
        // length.
        EXPECT_EQ(dialog.cmbCharacterSet->itemText(29), "ZHT32EUC");
        EXPECT_EQ(dialog.cmbAccessPoint->currentText(), "通常接続");
        EXPECT_EQ(dialog.lstUserID->topLevelItemCount(), 0);
        EXPECT_FALSE(dialog.chkSave->isChecked());
        EXPECT_FALSE(dialog.chkOS->isChecked());
        // With no user and no database there is nothing to log on with, and with no entry selected
        // there is nothing to delete.
        EXPECT_FALSE(dialog.actOk->isEnabled());
        EXPECT_FALSE(dialog.actDel->isEnabled());
        EXPECT_TRUE(dialog.actImport->isEnabled());
        EXPECT_GE(dialog.minimumHeight(), 420);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
    EXPECT_FALSE(ReadLastLogon().has_value()) << "a cancelled dialog stores no last logon";
}

TEST_F(LogonDialogTest, FieldLimitsAndTheDatabaseDropDown)
{
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        // The controls have their own classes, so the casts give the braced list the one element
        // type it needs.
        for (const QLineEdit* edit :
            { static_cast<QLineEdit*>(dialog.txtUserID), static_cast<QLineEdit*>(dialog.txtPassword),
                static_cast<QLineEdit*>(dialog.txtComment), dialog.cmbDatabase->lineEdit() })
            EXPECT_EQ(edit->maxLength(), 255);
        EXPECT_EQ(dialog.cmbDatabase->maxVisibleItems(), 20);
        EXPECT_EQ(dialog.lstUserID->columnWidth(0), 85);
        EXPECT_EQ(dialog.lstUserID->columnWidth(1), 100);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
}

TEST_F(LogonDialogTest, LastLogonFillsTheFieldsAndAMatchingEntryItsSavedPasswordAndComment)
{
    writeTwoEntries();
    // The user and database are in lower case while entry DB001 holds SALES and KLDEMO. Character
    // set and access point also differ from the entry, which shows below which source each field
    // takes its value from.
    writeLastLogon("sales", "kldemo", "0", "JA16EUC", 1);
    {
        platform::registry::Registry reg;
        // The key is opened without creating it, so the assertion fails if writeTwoEntries did not
        // make the entry.
        ASSERT_TRUE(reg.openKey(SavedLogonsKey() + "\\DB001", false));
        reg.writeString("Comment", "shop");
        reg.writeInteger("Mode", 2);
        reg.closeKey();
    }
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.txtUserID->text(), "sales");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMO") << "the database is kept in upper case";
        // The edit field stays empty while Values() delivers the stored password, so code that
        // needs the password has to ask Values() and not the control.
        EXPECT_TRUE(dialog.txtPassword->text().isEmpty()) << "the saved password stands in, unread";
        EXPECT_EQ(dialog.Values().Password, "sales") << "user and database match ignoring case";
        EXPECT_EQ(dialog.txtComment->text(), "shop");
        EXPECT_EQ(dialog.cmbMode->currentIndex(), 2);
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "JA16EUC") << "the entry's \"UTF-8\" matches no item";
        EXPECT_EQ(dialog.cmbAccessPoint->currentIndex(), 0) << "the entry's access point wins over the last one";
        EXPECT_EQ(listedUsers(dialog), (QStringList { "SCOTT", "SALES" }));
        EXPECT_TRUE(dialog.actOk->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
}

TEST_F(LogonDialogTest, LastLogonWithOSAuthenticationEmptiesAndDisablesUserAndPassword)
{
    // A user is stored together with the OS flag, so the empty user field below comes from the
    // flag and not from missing data.
    writeLastLogon("SCOTT", "KLDEMO", "1", "UTF-8", 1);
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        EXPECT_TRUE(dialog.chkOS->isChecked()) << "any text but \"0\" counts as set";
        EXPECT_EQ(dialog.txtUserID->text(), "");
        EXPECT_FALSE(dialog.txtUserID->isEnabled());
        EXPECT_FALSE(dialog.txtPassword->isEnabled());
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMO");
        EXPECT_EQ(dialog.cmbAccessPoint->currentIndex(), 1);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
}

TEST_F(LogonDialogTest, UnknownCharacterSetKeepsTheSelection)
{
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.cmbCharacterSet->currentText(), "UTF8");
        return int(QDialog::Rejected);
    });
    // The argument "utf8" differs from the item "UTF8" only in case and still counts as unknown;
    // the item selected by default stays.
    EXPECT_FALSE(TfrmLogon::ShowWindow("KLDEMO", "SCOTT", "x", 0, "utf8", false, false, 0));
}

TEST_F(LogonDialogTest, SelectingAnEntryFillsTheFieldsAndAnOSEntryEmptiesUserAndPassword)
{
    writeTwoEntries();
    // This entry has OS authentication set, with "-1" in place of "1", and a user name that must
    // not reach the field.
    writeOldEntry("DB002", "OPS$ME", "KLDEMO", "", 0, "-1");
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        selectRow(dialog, 1);
        EXPECT_EQ(dialog.txtUserID->text(), "SALES");
        EXPECT_EQ(dialog.Values().Password, "sales");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMO");
        EXPECT_TRUE(dialog.txtUserID->isEnabled());

        selectRow(dialog, 2);
        EXPECT_TRUE(dialog.chkOS->isChecked());
        EXPECT_EQ(dialog.txtUserID->text(), "");
        EXPECT_EQ(dialog.txtPassword->text(), "");
        EXPECT_FALSE(dialog.txtUserID->isEnabled());
        EXPECT_FALSE(dialog.txtPassword->isEnabled());
        EXPECT_TRUE(dialog.actOk->isEnabled()) << "OS authentication needs no user";

        // click() also emits clicked, which setChecked() would not. The user was emptied when the
        // entry was selected, so without OS authentication OK has to go off again.
        dialog.chkOS->click();
        EXPECT_TRUE(dialog.txtUserID->isEnabled());
        EXPECT_FALSE(dialog.actOk->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
}

TEST_F(LogonDialogTest, SavedPasswordStandsInOnlyWhenTheStoreHoldsItAndThePresetUserFocusesThePassword)
{
    writeTwoEntries();
    {
        platform::registry::Registry reg; // an entry whose password the secret store refused to keep
        ASSERT_TRUE(reg.openKey(SavedLogonsKey() + "\\DB002", true));
        // No password is written, so the entry matches the preset user but has nothing to stand in
        // for the field.
        reg.writeString("UserID", "HR");
        reg.writeString("Database", "KLDEMO");
        reg.closeKey();
    }
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        // A dialog's focusWidget() also names the child that would get the focus, so the check
        // holds even if the test window is not active.
        EXPECT_EQ(dialog.focusWidget(), dialog.txtPassword) << "typing goes into the password";
        EXPECT_TRUE(dialog.txtPassword->placeholderText().isEmpty()) << "no password is kept for HR";
        EXPECT_FALSE(dialog.actOk->isEnabled());
        selectRow(dialog, 0);
        // The placeholder is the visible sign of a stored password, and it is enough to enable OK
        // with the field itself empty.
        EXPECT_FALSE(dialog.txtPassword->placeholderText().isEmpty()) << "SCOTT's password is kept";
        EXPECT_TRUE(dialog.actOk->isEnabled());
        pressInList(dialog, Qt::Key_Delete);
        // Which entry the fields show after the deletion is left open. If they show SALES, the
        // placeholder must be there; for any other user it must be empty. Comparing the two
        // conditions covers both cases.
        EXPECT_EQ(dialog.txtPassword->placeholderText().isEmpty(), dialog.txtUserID->text() != "SALES")
            << "SCOTT's goes with its entry; it stands in only for another entry whose password is kept: "
            << dialog.txtUserID->text().toStdString();
        // With SCOTT gone the list is SALES, HR, so row 1 is now HR.
        selectRow(dialog, 1);
        EXPECT_TRUE(dialog.txtPassword->placeholderText().isEmpty());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow("KLDEMO", "HR", {}, 0, {}, false, false, 0));
}

TEST_F(LogonDialogTest, MovedOrderIsForgottenOnCancelButADeletionStands)
{
    writeTwoEntries();
    writeOldEntry("DB002", "SYSTEM", "KLDEMO", "kldemo");
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        selectRow(dialog, 0);
        EXPECT_FALSE(dialog.actUp->isEnabled());
        EXPECT_TRUE(dialog.actDown->isEnabled());
        // SCOTT and SALES change places, and the selection moves along to row 1.
        dialog.actDown->trigger();
        EXPECT_EQ(listedUsers(dialog), (QStringList { "SALES", "SCOTT", "SYSTEM" }));
        EXPECT_EQ(dialog.lstUserID->currentItem()->text(0), "SCOTT") << "the moved entry stays selected";
        // Row 2 is SYSTEM, the last one, so it cannot go further down but can be deleted.
        selectRow(dialog, 2);
        EXPECT_FALSE(dialog.actDown->isEnabled());
        pressInList(dialog, Qt::Key_Delete);
        EXPECT_EQ(listedUsers(dialog), (QStringList { "SALES", "SCOTT" }));
        return int(QDialog::Rejected);
    });
    // Answers the second opening: SCOTT is first again because the move was dropped, and SYSTEM is
    // absent because the deletion was not.
    expectDialog(script, [](TfrmLogon& dialog) {
        EXPECT_EQ(listedUsers(dialog), (QStringList { "SCOTT", "SALES" }));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
    // Read between the two openings, this shows that the entry left the registry although the
    // dialog was cancelled.
    EXPECT_FALSE(storedValue(SavedLogonsKey() + "\\DB002", "UserID").has_value());
    EXPECT_FALSE(openEmpty());
}

TEST_F(LogonDialogTest, OkAsksForAMissingUserOrDatabase)
{
    testsupport::DialogScript script;
    // The script is captured because the messages are queued while the dialog is open, each before
    // the step that raises it.
    expectDialog(script, [&script](TfrmLogon& dialog) {
        dialog.txtUserID->setText("   ");
        dialog.txtPassword->setText(" tiger ");
        script.message("ユーザー名を入力して下さい。", IDOK);
        // Called directly, so the checks run whether or not the action is enabled at this moment.
        dialog.actOkExecute();
        EXPECT_EQ(dialog.txtPassword->text(), "tiger") << "the texts are trimmed in their controls";
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

        dialog.txtUserID->setText("SCOTT");
        dialog.cmbDatabase->setEditText(" ");
        script.message("データベースを入力して下さい。", IDOK);
        // Return in the list takes the same path as OK and meets the same check.
        pressInList(dialog, Qt::Key_Return);

        // With OS authentication the user is no longer asked for, but the database still is.
        dialog.chkOS->setChecked(true);
        script.message("データベースを入力して下さい。", IDOK);
        dialog.actOk->trigger();
        return dialog.result();
    });
    EXPECT_FALSE(openEmpty());
    EXPECT_TRUE(script.done());
    // The script records the dialog itself as well as the messages, and only messages carry an
    // icon in their flags.
    for (const TModalPrompt& prompt : script.asked()) {
        if (prompt.kind == TModalKind::Message) {
            EXPECT_EQ(prompt.flags & MB_ICONMASK, MB_ICONWARNING);
        }
    }
}

TEST_F(LogonDialogTest, ImportStoresTheOrderAndTheMatchingEntryThenRunsTheImporter)
{
    writeTwoEntries();
    // Declared before the override so that it outlives it; the importer holds a reference to this
    // counter.
    int imports = 0;
    testsupport::ScopedOverride<ConnectionsHooks> hooks(connectionsHooks(), {});
    connectionsHooks().savedLogonImporter = [&imports](TklListView& list) {
        ++imports;
        EXPECT_EQ(list.topLevelItemCount(), 2);
        // Writes straight to the registry and not to the list, so the row can appear only if the
        // dialog reads its entries again after the import.
        writeOldEntry("DB007", "IMPORTED", "KLDEMO", "old");
        return true;
    };
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        selectRow(dialog, 1);
        // SALES, entry DB001, moves above SCOTT, entry DB000, and stays selected; the comment
        // typed next therefore belongs to DB001.
        dialog.actUp->trigger();
        dialog.txtComment->setText("typed");
        dialog.actImport->trigger();
        EXPECT_FALSE(dialog.chkSave->isChecked()) << "the save box gets its state back";
        EXPECT_EQ(listedUsers(dialog), (QStringList { "SALES", "SCOTT", "IMPORTED" }));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
    EXPECT_EQ(imports, 1);
    // One key per line, each ended by CR LF. DB007 is missing because the order is stored before
    // the importer adds it.
    EXPECT_EQ(storedText(SavedLogonsKey(), "Sort"), "DB001\r\nDB000\r\n");
    EXPECT_EQ(storedText(SavedLogonsKey() + "\\DB001", "Comment"), "typed");
    EXPECT_FALSE(storedValue(SavedLogonsKey(), "UserID").has_value()) << "no last logon is written";
}

TEST_F(LogonDialogTest, SizeIsKeptUnderGuiLogon)
{
    testsupport::DialogScript script;
    expectDialog(script, [](TfrmLogon& dialog) {
        // The height of 470 lies above the dialog's minimum, so the size is taken as given and can
        // be compared exactly later.
        dialog.resize(530, 470);
        dialog.SaveFormSettings();
        return int(QDialog::Rejected);
    });
    expectDialog(script, [](TfrmLogon& dialog) {
        EXPECT_EQ(dialog.size(), QSize(530, 470));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(openEmpty());
    EXPECT_FALSE(openEmpty());
}

} // namespace
