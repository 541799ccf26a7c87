#include "sourcefixture.h"

#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "controls/klprinter.h"
#include "controls/klstdctl.h"
#include "objecteditors/fsample.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/printtextcapture.h"
#include "support/realinput.h"
#include "workbench/fexecprc.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

QStringList SourceEditorTest::errorItems(const TfrmSource& editor)
{
    QStringList items;
    for (int i = 0; i < editor.lstError->count(); ++i)
        items.append(editor.lstError->item(i)->text());
    return items;
}

namespace {

const QStringList kRaiseSalary {
    "CREATE OR REPLACE PROCEDURE SCOTT.RAISE_SALARY(P_EMPNO IN NUMBER, P_RATE IN NUMBER) IS", "BEGIN",
    "  UPDATE EMP SET SAL = SAL * (1 + P_RATE / 100) WHERE EMPNO = P_EMPNO;", "END;", "/"
};

QStringList sentDDL(const platform::db::StatementLog& log)
{
    return log.texts().filter(QRegularExpression("^(CREATE|DROP) "));
}

} // namespace

TEST_F(SourceEditorTest, OpensAStoredProcedureOnceAsItsCreateOrReplaceScript)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 51, "SCOTT", "RAISE_SALARY");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "PROCEDURE - SCOTT.RAISE_SALARY @ KLDEMO");
    EXPECT_EQ(editor->txtSQL->Lines(), kRaiseSalary);
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    EXPECT_EQ(editor->pagObject->indexOf(editor->tabGrant), 1);
    EXPECT_EQ(editor->pagObject->indexOf(editor->tabCross), 2);
    EXPECT_EQ(editor->tabDefine, nullptr);
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->pnlName->isEnabled());
    EXPECT_EQ(editor->lstError->count(), 0);
    EXPECT_TRUE(editor->actCompile->isEnabled());
    EXPECT_TRUE(editor->actSave->isEnabled());
    EXPECT_TRUE(editor->actSample->isVisible());
    ASSERT_TRUE(editor->actExec->isEnabled());
    editor->actExec->trigger();
    auto* runner = dynamic_cast<TfrmExecProc*>(frmMain->MDIChildren().value(0));
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->windowTitle(), "ストアドプログラム実行 - SCOTT.RAISE_SALARY @ KLDEMO");

    EXPECT_EQ(openSource(*window, 51, "SCOTT", "RAISE_SALARY"), nullptr);
    TfrmSource* function = openSource(*window, 52, "SCOTT", "ANNUAL_SALARY", omGrant);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->pagObject->currentWidget(), function->tabGrant);
    EXPECT_EQ(function->txtSQL->Lines().first(),
        "CREATE OR REPLACE FUNCTION SCOTT.ANNUAL_SALARY(P_EMPNO IN NUMBER) RETURN NUMBER IS");

    testsupport::DialogScript script;
    script.message("定義情報を読み込めませんでした。", IDOK);
    EXPECT_EQ(openSource(*window, 51, "SCOTT", "NO_SUCH_PROCEDURE"), nullptr);
}

TEST_F(SourceEditorTest, CompileListsTheErrorsAtTheirLineJumpsThereAndCompilesValidOnceFixed)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 51, "SCOTT", "RAISE_SALARY");
    ASSERT_NE(editor, nullptr);
    QStringList lines = kRaiseSalary;
    lines.insert(2, "  V_MISSING := 1;");
    editor->txtSQL->SetLines(lines);
    EXPECT_TRUE(editor->Modified());
    {
        testsupport::DialogScript script;
        script.message("コンパイルエラーが発生しました。", IDOK);
        editor->Compile(nullptr);
    }
    const QStringList errors = errorItems(*editor);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("3,3:PLS-00201:")) << errors.first().toStdString();
    EXPECT_GT(editor->spl1->sizes().value(1), 0);
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->txtSQL->Lines(), lines);
    EXPECT_FALSE(editor->actSave->isEnabled());
    EXPECT_FALSE(editor->actExec->isEnabled());
    EXPECT_EQ(statusOf("SCOTT", "RAISE_SALARY", "PROCEDURE"), "INVALID");

    editor->lstError->setCurrentRow(0);
    editor->lstErrorDblClick();
    EXPECT_EQ(editor->txtSQL->Row(), 2);
    EXPECT_EQ(editor->txtSQL->CaretCharIndex(), 2);

    lines.removeAt(2);
    editor->txtSQL->SetLines(lines);
    {
        testsupport::DialogScript script;
        script.message("コンパイルは正常に終了しました。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_EQ(editor->lstError->count(), 0);
    EXPECT_EQ(editor->spl1->sizes().value(1), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(statusOf("SCOTT", "RAISE_SALARY", "PROCEDURE"), "VALID");
}

// A double click on an error far below the visible lines scrolls to it, so that the next key edits a line the user
// sees.
TEST_F(SourceEditorTest, DoubleClickingAnErrorScrollsItsLineIntoView)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 51, "SCOTT", "RAISE_SALARY");
    ASSERT_NE(editor, nullptr);
    QStringList lines = kRaiseSalary;
    for (int i = 0; i < 200; ++i)
        lines.insert(2, "  NULL;");
    lines.insert(lines.size() - 2, "  V_MISSING := 1;");
    const int errorRow = int(lines.size()) - 3;
    editor->txtSQL->SetLines(lines);
    editor->txtSQL->SetCaretCharIndex(0, 0);
    {
        testsupport::DialogScript script;
        script.message("コンパイルエラーが発生しました。", IDOK);
        testsupport::click(*editor->tolCmd->widgetForAction(editor->actCompile));
    }
    ASSERT_EQ(editor->lstError->count(), 1);
    const auto firstVisible
        = [&] { return int(editor->txtSQL->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)); };
    ASSERT_EQ(firstVisible(), 0);
    QListWidgetItem* error = editor->lstError->item(0);
    testsupport::doubleClick(*editor->lstError->viewport(), editor->lstError->visualItemRect(error).center());
    ASSERT_EQ(editor->txtSQL->Row(), errorRow);
    const int shown = int(editor->txtSQL->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    EXPECT_GT(shown, 0);
    EXPECT_LE(firstVisible(), errorRow);
    EXPECT_LT(errorRow, firstVisible() + shown);
}

TEST_F(SourceEditorTest, ShowsOnlyTheErrorsOfItsOwnUnitType)
{
    TfrmObject* window = open("SALES", "sales");
    window->ExecuteSQL(QStringList { "CREATE OR REPLACE PACKAGE BODY ORDER_PKG IS",
                           "  FUNCTION ORDER_TOTAL(P_ORDER_ID IN NUMBER) RETURN NUMBER IS", "  BEGIN",
                           "    RETURN V_UNKNOWN;", "  END ORDER_TOTAL;", "END ORDER_PKG;" },
        false);
    TfrmSource* body = openSource(*window, 54, "SALES", "ORDER_PKG");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->txtSQL->Lines().first(), "CREATE OR REPLACE PACKAGE BODY SALES.ORDER_PKG IS");
    ASSERT_EQ(body->lstError->count(), 1);
    EXPECT_TRUE(body->lstError->item(0)->text().startsWith("4,12:PLS-00201:"))
        << body->lstError->item(0)->text().toStdString();
    EXPECT_FALSE(body->actSave->isEnabled() && body->lstError->count() == 0);

    TfrmSource* spec = openSource(*window, 53, "SALES", "ORDER_PKG");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->lstError->count(), 0);
    EXPECT_EQ(spec->spl1->sizes().value(1), 0);
}

TEST_F(SourceEditorTest, APackageTextsBodyErrorsAreListedAtTheirEditorLine)
{
    TfrmObject* window = open("SALES", "sales");
    TfrmSource* editor = openSource(*window, 53, "SALES", "ORDER_PKG");
    ASSERT_NE(editor, nullptr);
    editor->txtSQL->SetLines(
        { "CREATE OR REPLACE PACKAGE SALES.ORDER_PKG IS", "  FUNCTION ORDER_TOTAL(P_ORDER_ID IN NUMBER) RETURN NUMBER;",
            "END ORDER_PKG;", "/", "CREATE OR REPLACE PACKAGE BODY SALES.ORDER_PKG IS",
            "  FUNCTION ORDER_TOTAL(P_ORDER_ID IN NUMBER) RETURN NUMBER IS", "  BEGIN", "    RETURN 1 +;",
            "  END ORDER_TOTAL;", "END ORDER_PKG;", "/" });
    QWidget* compile = editor->tolCmd->widgetForAction(editor->actCompile);
    ASSERT_NE(compile, nullptr);
    ASSERT_TRUE(testsupport::activateWindow(*editor));
    {
        testsupport::DialogScript script;
        script.message("コンパイルエラーが発生しました。", IDOK);
        testsupport::click(*compile);
    }
    EXPECT_EQ(statusOf("SALES", "ORDER_PKG", "PACKAGE"), "VALID");
    EXPECT_EQ(statusOf("SALES", "ORDER_PKG", "PACKAGE BODY"), "INVALID");
    const QStringList errors = errorItems(*editor);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().startsWith("8,")) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains("PLS-00103")) << errors.first().toStdString();
    EXPECT_TRUE(editor->Modified());

    editor->lstError->setCurrentRow(0);
    editor->lstErrorDblClick();
    EXPECT_EQ(editor->txtSQL->Row(), 7);
}

TEST_F(SourceEditorTest, ANewProcedureStartsFromTheTemplateAndTurnsIntoTheStoredOne)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 51, "SCOTT", "", omDefine);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "PROCEDURE - 新規");
    EXPECT_TRUE(editor->pnlName->isEnabled());
    EXPECT_FALSE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabGrant)));
    EXPECT_FALSE(editor->actDelete->isEnabled());
    EXPECT_FALSE(editor->actSave->isEnabled());

    editor->txtName->setText("foo");
    editor->txtNameExit(editor->txtName);
    EXPECT_EQ(editor->txtSQL->Lines(),
        QStringList({ "CREATE PROCEDURE SCOTT.FOO /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;", "END FOO;" }));
    editor->txtName->SetSaveValue("FOO");
    editor->txtName->setText("BAR");
    editor->txtNameExit(editor->txtName);
    EXPECT_EQ(editor->txtSQL->Lines(),
        QStringList({ "CREATE PROCEDURE SCOTT.BAR /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;", "END BAR;" }));

    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("コンパイルは正常に終了しました。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_EQ(sentDDL(log),
        QStringList({ "CREATE PROCEDURE SCOTT.BAR /* (引数, 引数...) */\nIS\nBEGIN\n  NULL;\nEND BAR;" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->windowTitle(), "PROCEDURE - SCOTT.BAR @ KLDEMO");
    EXPECT_EQ(editor->txtSQL->Lines(),
        QStringList({ "CREATE OR REPLACE PROCEDURE SCOTT.BAR /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;",
            "END BAR;", "/" }));
    EXPECT_TRUE(editor->pagObject->isTabVisible(editor->pagObject->indexOf(editor->tabGrant)));
    EXPECT_EQ(statusOf("SCOTT", "BAR", "PROCEDURE"), "VALID");
}

TEST_F(SourceEditorTest, ANewUnitNeedsItsNameAndSchema)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 52, "SCOTT", "");
    ASSERT_NE(editor, nullptr);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("名前を入力して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    editor->txtName->setText("F");
    editor->cmbSchema->setCurrentText("");
    {
        testsupport::DialogScript script;
        script.message("スキーマ名を入力して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_TRUE(sentDDL(log).isEmpty());
    EXPECT_TRUE(editor->IsNew());
}

TEST_F(SourceEditorTest, DeletingATypeOffersForceAndDropsIt)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TYPE POINT_T AS OBJECT (X NUMBER, Y NUMBER)");
    TfrmSource* editor = openSource(*window, 55, "SCOTT", "POINT_T");
    ASSERT_NE(editor, nullptr);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDNO, QList<bool> { true });
        editor->actDelete->trigger();
        EXPECT_EQ(script.asked().first().checkBoxes, QStringList({ "FORCE オプション" }));
        EXPECT_EQ(script.asked().first().checkStates, QList<bool>({ false }));
    }
    EXPECT_TRUE(sentDDL(log).isEmpty());
    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES);
    script.message("オブジェクトが削除されました。", IDOK);
    editor->actDelete->trigger();
    EXPECT_EQ(sentDDL(log), QStringList({ "DROP TYPE SCOTT.POINT_T" }));
    EXPECT_EQ(statusOf("SCOTT", "POINT_T", "TYPE"), "");
}

TEST_F(SourceEditorTest, ScriptOutputNamesTheSchemaByTheOwnerOption)
{
    TfrmObject* window = open("SALES", "sales");
    window->ExecuteSQL(QStringList { "CREATE OR REPLACE PACKAGE BODY ORDER_PKG IS", "END;" }, false);
    testsupport::ScopedOverride owner(GlobalScriptOption.Owner, 1);
    EXPECT_EQ(TfrmSource::GetScript(*window, "SALES", "ORDER_PKG", 54),
        QStringList({ "CREATE OR REPLACE PACKAGE BODY ORDER_PKG IS", "END;", "/" }));
    GlobalScriptOption.Owner = 0;
    EXPECT_EQ(TfrmSource::GetScript(*window, "SALES", "ORDER_PKG", 54),
        QStringList({ "CREATE OR REPLACE PACKAGE BODY SALES.ORDER_PKG IS", "END;", "/" }));
    EXPECT_TRUE(TfrmSource::GetScript(*window, "SALES", "NO_SUCH_PKG", 54).isEmpty());
}

TEST_F(SourceEditorTest, SavesTheSourceToAFileInTheScriptEncoding)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 51, "SCOTT", "RAISE_SALARY");
    ASSERT_NE(editor, nullptr);
    const QString file = m_dir->filePath("raise");
    testsupport::DialogScript script;
    script.saveFile("名前を付けて保存", file);
    script.message("スクリプトが出力されました。", IDOK);
    editor->actSave->trigger();
    QFile saved(file + ".sql");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(saved.readAll()), kRaiseSalary.join("\r\n") + "\r\n");
    EXPECT_EQ(GlobalOption.FileDir, m_dir->path() + "/");
    EXPECT_EQ(script.asked().first().value, "SCOTT.RAISE_SALARY.sql");
}

TEST_F(SourceEditorTest, PrintsTheSourceTitledWithItsName)
{
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 51, "SCOTT", "RAISE_SALARY");
    ASSERT_NE(editor, nullptr);
    testsupport::DialogScript script;
    script.window("TfrmPrint", [](QDialog& dialog) {
        static_cast<TfrmPrint&>(dialog).btnPreviewClick();
        return int(QDialog::Accepted);
    });
    QString printed;
    script.window("TfrmPreview", [&](QDialog&) {
        printed = testsupport::TextOfPage(prtData().GetPage(0));
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(editor->actPrint->isEnabled());
    editor->actPrint->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(prtData().PageCount(), 1);
    // Long lines wrap on the page, so the text is compared without its blanks and line breaks.
    const QRegularExpression blanks("\\s");
    const QString expected = "SCOTT.RAISE_SALARY1" + kRaiseSalary.join(QString());
    EXPECT_EQ(printed.remove(blanks), QString(expected).remove(blanks));

    editor->OnChange();
    EXPECT_FALSE(editor->actPrint->isEnabled());
}

TEST_F(SourceEditorTest, TheSampleViewerShowsTheKindsSampleAndIsReusedWhileOpen)
{
    InstallSampleFiles(DataDir());
    TfrmObject* window = scott();
    TfrmSource* editor = openSource(*window, 52, "SCOTT", "ANNUAL_SALARY");
    ASSERT_NE(editor, nullptr);
    editor->actSample->trigger();
    ASSERT_TRUE(editor->SampleWindow);
    TfrmSample* viewer = editor->SampleWindow;
    EXPECT_EQ(viewer->windowTitle(), "FUNCTION - サンプル");
    EXPECT_TRUE(viewer->txtSample->text().contains("CREATE OR REPLACE FUNCTION"));
    EXPECT_TRUE(viewer->txtSample->isReadOnly());
    editor->actSample->trigger();
    EXPECT_EQ(editor->SampleWindow, viewer);

    viewer->close();
    flushDeletes();
    EXPECT_FALSE(editor->SampleWindow);
    ASSERT_TRUE(QFile::remove(TfrmSample::SampleFolder() + "function.sql"));
    testsupport::DialogScript script;
    script.message("ファイルが見つかりません。", IDOK);
    editor->actSample->trigger();
    flushDeletes();
    EXPECT_FALSE(editor->SampleWindow);
}
