#include "shell/settingsfixture.h"

#include "shell/ddl/fddlpreview.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using DDLPreview = SettingsFixture;

TEST_F(DDLPreview, WithoutTheOptionNoDialogIsShown)
{
    GlobalOption.ShowDDL = false;
    testsupport::DialogScript script;
    QStringList ddl { "DROP TABLE T" };
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(ddl, "SCOTT", "T"));
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(DDLPreview, CaptionAndProposedFileName)
{
    struct Case
    {
        QString schema, name, caption, file;
    };
    const Case cases[] = {
        { "SCOTT", "EMP", "SCOTT.EMP のコンパイル", "SCOTT.EMP.sql" },
        { "", "EMP", "EMP のコンパイル", "EMP.sql" },
        { "", "インデックスの断片化解消", "インデックスの断片化解消を実行", "script.sql" },
        { "SCOTT", "インデックスの断片化解消", "インデックスの断片化解消を実行", "SCOTT.script.sql" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TfrmDDLPreview::CaptionFor(c.schema, c.name), c.caption);
        EXPECT_EQ(TfrmDDLPreview::DefaultFileName(c.schema, c.name), c.file);
    }
}

TEST_F(DDLPreview, ShowsTheScriptSavesItAndAnswersWithTheButton)
{
    GlobalOption.ShowDDL = true;
    QTemporaryDir dir;
    const QString target = dir.filePath("emp_change");
    QStringList ddl { "ALTER TABLE EMP ADD (X NUMBER)", "/" };
    for (const int button : { int(QDialog::Accepted), int(QDialog::Rejected) }) {
        testsupport::DialogScript script;
        script.window("TfrmDDLPreview", [&](QDialog& dialog) {
            auto& preview = static_cast<TfrmDDLPreview&>(dialog);
            EXPECT_EQ(preview.windowTitle(), "SCOTT.EMP のコンパイル");
            EXPECT_TRUE(preview.txtLog->isReadOnly());
            EXPECT_EQ(preview.txtLog->toPlainText(), "ALTER TABLE EMP ADD (X NUMBER)\n/");
            if (button == QDialog::Accepted) {
                testsupport::DialogScript save;
                save.saveFile("名前を付けて保存", target).message("SQL文の保存が完了しました。", IDOK);
                preview.btnSaveClick();
                EXPECT_EQ(save.asked().value(0).value, "SCOTT.EMP.sql");
            }
            return button;
        });
        EXPECT_EQ(TfrmDDLPreview::ShowWindow(ddl, "SCOTT", "EMP"), button == QDialog::Accepted);
    }
    QFile saved(target + ".sql");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "ALTER TABLE EMP ADD (X NUMBER)\r\n/\r\n");
}

TEST_F(DDLPreview, PasswordsAreShownAndSavedMaskedButRunAsTyped)
{
    GlobalOption.ShowDDL = true;
    QTemporaryDir dir;
    const QString target = dir.filePath("link");
    const QStringList typed { "CREATE DATABASE LINK L", "CONNECT TO U", "IDENTIFIED BY \"Secret 1\"", "/" };
    QStringList ddl = typed;
    testsupport::DialogScript script;
    script.window("TfrmDDLPreview", [&](QDialog& dialog) {
        auto& preview = static_cast<TfrmDDLPreview&>(dialog);
        EXPECT_EQ(preview.txtLog->toPlainText(), "CREATE DATABASE LINK L\nCONNECT TO U\nIDENTIFIED BY *****\n/");
        testsupport::DialogScript save;
        save.saveFile("名前を付けて保存", target).message("SQL文の保存が完了しました。", IDOK);
        preview.btnSaveClick();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(ddl, "", "L"));
    EXPECT_EQ(ddl, typed);
    QFile saved(target + ".sql");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("Secret"));
}
