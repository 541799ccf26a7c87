#include "editorfixture.h"

#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/ddl/fddlexec.h"
#include "shell/ddl/fddlpreview.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/realinput.h"

#include <QApplication>
#include <QBuffer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

QStringList linkDdlSent(const platform::db::StatementLog& log)
{
    QStringList ddl;
    for (const QString& text : log.texts()) {
        if (text.startsWith("CREATE ") || text.startsWith("DROP "))
            ddl.append(text);
    }
    return ddl;
}

} // namespace

using DBLinkEditorTest = EditorTest;

TEST_F(DBLinkEditorTest, OpensALinkFromTheConnectionWindowOnceWithItsValuesAndNeverItsPassword)
{
    TfrmObject* window = sales();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "SALES", "HQ_LINK");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - SALES.HQ_LINK @ KLDEMO");
    EXPECT_EQ(editor->cmbUser->currentText(), "SCOTT");
    EXPECT_EQ(editor->txtPassword->text(), QString(10, u' '));
    EXPECT_EQ(editor->txtUsing->text(), "KLDEMO");
    EXPECT_FALSE(editor->chkPublic->isChecked());
    EXPECT_FALSE(editor->chkPublic->isEnabled());
    EXPECT_FALSE(editor->pnlName->isEnabled());
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->actOpen->isEnabled());
    EXPECT_FALSE(editor->actCompile->isEnabled());

    const int children = mdiChildCount();
    EXPECT_EQ(openEditor<TfrmDBLink>(*window, 64, "SALES", "HQ_LINK"), nullptr);
    EXPECT_EQ(mdiChildCount(), children);

    auto* publicLink = openEditor<TfrmDBLink>(*window, 64, "PUBLIC", "KL_REPORTS", omSource);
    ASSERT_NE(publicLink, nullptr);
    EXPECT_TRUE(publicLink->chkPublic->isChecked());
    EXPECT_FALSE(publicLink->cmbSchema->isEnabled());
    EXPECT_EQ(publicLink->pagObject->currentWidget(), publicLink->tabSource);
    EXPECT_EQ(publicLink->txtSQL->Lines(),
        QStringList({ "CREATE PUBLIC DATABASE LINK KL_REPORTS", "CONNECT TO REPORTER",
            "IDENTIFIED BY " + QString(10, u' '), "USING 'REPORTS'", "/" }));
    EXPECT_FALSE(publicLink->Modified());

    testsupport::DialogScript script;
    script.message("定義情報を読み込めませんでした。", IDOK);
    EXPECT_EQ(openEditor<TfrmDBLink>(*window, 64, "SALES", "NO_SUCH_LINK"), nullptr);
    EXPECT_EQ(mdiChildCount(), children + 1);
}

TEST_F(DBLinkEditorTest, ANewLinkIsCreatedAndTheWindowTurnsToTheStoredLink)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "KLADMIN", "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - 新規");
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabSource)));
    EXPECT_TRUE(editor->pnlName->isEnabled());
    EXPECT_FALSE(editor->actOpen->isEnabled());
    EXPECT_FALSE(editor->actDelete->isEnabled());

    editor->txtName->setText("new_link");
    editor->cmbUser->setCurrentText("SCOTT");
    editor->txtPassword->setText("Tiger");
    editor->txtUsing->setText("KLDEMO");
    EXPECT_EQ(editor->txtName->text(), "NEW_LINK");
    EXPECT_TRUE(editor->Modified());
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(linkDdlSent(log),
        QStringList({ "CREATE DATABASE LINK NEW_LINK\nCONNECT TO SCOTT\nIDENTIFIED BY *****\nUSING 'KLDEMO'" }));
    EXPECT_EQ(linkOf("KLADMIN", "NEW_LINK"), QStringList({ "SCOTT", "KLDEMO" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - KLADMIN.NEW_LINK @ KLDEMO");
    EXPECT_EQ(editor->txtPassword->text(), QString(10, u' '));
    EXPECT_TRUE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabSource)));
}

TEST_F(DBLinkEditorTest, ARecreationAsksForThePasswordThenDropsAndCreates)
{
    TfrmObject* window = adminWithLink();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "KLADMIN", "K_LINK");
    ASSERT_NE(editor, nullptr);
    editor->txtUsing->setText("OTHER");
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("パスワードを入力して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_TRUE(linkDdlSent(log).isEmpty());
    EXPECT_TRUE(editor->Modified());

    editor->txtPassword->setText("tiger");
    editor->Compile(nullptr);
    EXPECT_EQ(linkDdlSent(log),
        QStringList({ "DROP DATABASE LINK K_LINK",
            "CREATE DATABASE LINK K_LINK\nCONNECT TO SCOTT\nIDENTIFIED BY *****\nUSING 'OTHER'" }));
    EXPECT_EQ(linkOf("KLADMIN", "K_LINK"), QStringList({ "SCOTT", "OTHER" }));
    EXPECT_EQ(editor->txtUsing->text(), "OTHER");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(DBLinkEditorTest, ThePreviewAndTheExecutionLogNeverShowThePassword)
{
    GlobalOption.ShowDDL = true;
    GlobalOption.CloseDDL = false;
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "KLADMIN", "");
    ASSERT_NE(editor, nullptr);
    editor->txtName->setText("L2");
    editor->cmbUser->setCurrentText("SCOTT");
    editor->txtPassword->setText("Secret-1");
    testsupport::DialogScript script;
    script.window("TfrmDDLPreview", [](QDialog& dialog) {
        const QString shown = static_cast<TfrmDDLPreview&>(dialog).txtLog->toPlainText();
        EXPECT_EQ(shown, "CREATE DATABASE LINK L2\nCONNECT TO SCOTT\nIDENTIFIED BY *****\n/");
        return int(QDialog::Accepted);
    });
    QString logged;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* exec = qobject_cast<TfrmDDLExec*>(widget);
            if (exec && exec->isVisible() && exec->Ended()) {
                logged = exec->txtLog->toPlainText();
                exec->close();
            }
        }
    });
    closer.start(10);
    editor->Compile(nullptr);
    EXPECT_TRUE(logged.contains("IDENTIFIED BY *****"));
    EXPECT_FALSE(logged.contains("Secret-1"));
    EXPECT_EQ(linkOf("KLADMIN", "L2"), QStringList({ "SCOTT", "<null>" }));
}

// A user who may not read the database's parameters still creates a link: the window takes the name the link was
// stored under from the link itself, and shows no error for a success.
TEST_F(DBLinkEditorTest, AUserWhoCannotReadTheDomainStillSeesTheCreatedLink)
{
    TfrmObject* window = sales();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "SALES", "");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(testsupport::focusWidget(*editor->txtName));
    testsupport::typeText("s_link");
    {
        testsupport::DialogScript script;
        testsupport::click(*editor->tolCmd->widgetForAction(editor->actCompile));
        EXPECT_TRUE(script.asked().isEmpty());
    }
    flushDeletes();
    EXPECT_EQ(linkOf("SALES", "S_LINK"), QStringList({ "<null>", "<null>" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - SALES.S_LINK @ KLDEMO");
}

TEST_F(DBLinkEditorTest, AnotherUsersLinkCanBeNeitherChangedNorTestedNorDropped)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "SALES", "HQ_LINK");
    ASSERT_NE(editor, nullptr);
    const QString refused = "他ユーザー所有のデータベースリンクは変更できません。";
    testsupport::DialogScript script;
    script.message(refused, IDOK).message(refused, IDOK).message(refused, IDOK);
    editor->actDeleteExecute();
    editor->actOpenExecute();
    editor->txtPassword->setText("tiger");
    editor->Compile(nullptr);
    EXPECT_EQ(linkOf("SALES", "HQ_LINK"), QStringList({ "SCOTT", "KLDEMO" }));
}

TEST_F(DBLinkEditorTest, DeleteDropsTheLinkAndClosesTheWindow)
{
    TfrmObject* window = sales();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "SALES", "HQ_LINK");
    ASSERT_NE(editor, nullptr);
    const int children = mdiChildCount();
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDNO);
        editor->actDeleteExecute();
    }
    EXPECT_FALSE(linkOf("SALES", "HQ_LINK").isEmpty());
    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES).message("オブジェクトが削除されました。", IDOK);
    editor->actDeleteExecute();
    flushDeletes();
    EXPECT_TRUE(linkOf("SALES", "HQ_LINK").isEmpty());
    EXPECT_EQ(mdiChildCount(), children - 1);
}

TEST_F(DBLinkEditorTest, TheConnectionTestReportsTheServersAnswer)
{
    TfrmObject* window = sales();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "SALES", "HQ_LINK");
    ASSERT_NE(editor, nullptr);
    {
        // the link's user logs on to the embedded database its connect string names
        testsupport::DialogScript script;
        script.message("接続可能です。", IDOK);
        editor->actOpenExecute();
    }
    editor->txtUsing->setText("X");
    EXPECT_FALSE(editor->actOpen->isEnabled());

    auto* elsewhere = openEditor<TfrmDBLink>(*window, 64, "PUBLIC", "KL_REPORTS");
    ASSERT_NE(elsewhere, nullptr);
    testsupport::DialogScript script;
    script.message(
        "下記エラーにより接続できません。\n\nORA-02019: connection description for remote database not found", IDOK);
    elsewhere->actOpenExecute();
}

TEST_F(DBLinkEditorTest, TheSourcePageRefusesABlankPasswordAndReloads)
{
    TfrmObject* window = adminWithLink();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "KLADMIN", "K_LINK", omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->actCompile->isEnabled());
    editor->txtSQL->SetLines(
        { "CREATE DATABASE LINK K_LINK", "CONNECT TO SCOTT", "IDENTIFIED BY  ", "USING 'Y'", "/" });
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("パスワード（IDENTIFIED BY句）を入力してください。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_TRUE(linkDdlSent(log).isEmpty());
    EXPECT_EQ(editor->txtSQL->Lines().value(3), "USING 'KLDEMO'");

    editor->txtSQL->SetLines(
        { "CREATE DATABASE LINK K_LINK", "CONNECT TO SCOTT IDENTIFIED BY tiger", "USING 'Y'", "/" });
    editor->Compile(nullptr);
    EXPECT_EQ(linkDdlSent(log).value(0), "DROP DATABASE LINK K_LINK");
    EXPECT_EQ(linkOf("KLADMIN", "K_LINK"), QStringList({ "SCOTT", "Y" }));
}

TEST_F(DBLinkEditorTest, LeavingAChangedPageAsksAndNoDiscardsTheChange)
{
    TfrmObject* window = sales();
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "SALES", "HQ_LINK");
    ASSERT_NE(editor, nullptr);
    editor->txtUsing->setText("CHANGED");
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。コンパイルしますか？", IDCANCEL);
        editor->pagObject->setCurrentWidget(editor->tabSource);
    }
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabDefine);
    EXPECT_TRUE(editor->Modified());
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。コンパイルしますか？", IDNO);
        editor->pagObject->setCurrentWidget(editor->tabSource);
    }
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->txtSQL->Lines().value(3), "USING 'KLDEMO'");
}

TEST_F(DBLinkEditorTest, ScriptOutputWritesTheCreateWithoutThePassword)
{
    TfrmObject* window = sales();
    const auto script = [&](const QString& schema, const QString& name) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        window->OutputScript(64, schema, name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    };
    EXPECT_EQ(script("SALES", "HQ_LINK"),
        "CREATE DATABASE LINK HQ_LINK\r\nCONNECT TO SCOTT\r\nIDENTIFIED BY " + QString(10, u' ')
            + "\r\nUSING 'KLDEMO'\r\n/\r\n");
    EXPECT_EQ(script("SALES", "NO_SUCH_LINK"), "");
}
