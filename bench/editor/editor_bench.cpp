// Figures of the SQL editor: opening a 50 MB script with colouring against a bare editor with the same
// colouring, a keystroke in that script, a repaint beside the caret in a row of 200,000 characters, and the
// completion popup after an alias over a schema of 10,000 tables. Building that schema takes minutes; with
// KL_BENCH_DB_FOLDER set, it is built once in that folder and reused by later runs (a folder of its own, not the
// one of the data-access benchmark).
#include "benchdatabase.h"
#include "platform/db/query.h"
#include "platform/editorkit/syntaxlexer.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/klreserve.h"
#include "sqleditor/memo/klmemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace platform::db;
using platform::editorkit::EditorProp;
using platform::editorkit::SyntaxLexer;

namespace {

constexpr qsizetype kScriptBytes = 50 * 1024 * 1024;
constexpr int kTables = 10000;

EditorProp ColouringProp()
{
    EditorProp prop;
    prop.font = { QStringLiteral("Monospace"), 10, 0, true };
    prop.view.commenter = QStringLiteral("--");
    prop.view.quotation = QStringLiteral("'");
    prop.view.doubleQuotation = QStringLiteral("'");
    prop.view.brackets = { { QStringLiteral("/*"), QStringLiteral("*/") } };
    LoadReservedWords(prop.reserveWordList);
    prop.leftbar.visible = true;
    prop.leftbar.column = 4;
    return prop;
}

// About 50 MB of statements, comments and literals with Japanese text, CR LF line breaks.
const QString& Script()
{
    static const QString script = [] {
        const QString block
            = QStringLiteral("/* 月次集計 */\r\nSELECT E.EMPNO, E.ENAME, D.DNAME, 'テスト値' AS NOTE, 12.5 * E.SAL\r\n "
                             " FROM EMP E, DEPT D "
                             "-- 部門と結合\r\n WHERE E.DEPTNO = D.DEPTNO AND E.HIREDATE > SYSDATE - 365;\r\n");
        QString text;
        text.reserve(kScriptBytes / 2);
        while (text.toUtf8().size() < kScriptBytes)
            text += block.repeated(4096);
        return text;
    }();
    return script;
}

// The editor shown with its first screen coloured and drawn.
void ShowFirstScreen(QsciScintilla& editor)
{
    editor.resize(1000, 700);
    editor.show();
    editor.SendScintilla(
        QsciScintillaBase::SCI_COLOURISE, 0L, editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 60L));
    editor.viewport()->repaint();
}

// A bare QScintilla editor with the same colouring and a line-number margin, holding the script.
struct BareEditor
{
    BareEditor()
    {
        editor.setUtf8(true);
        editor.setEolMode(QsciScintilla::EolWindows);
        const EditorProp prop = ColouringProp();
        lexer.SetView(prop.view, prop.font, prop.color);
        lexer.SetReserveWords(prop.reserveWordList);
        editor.setLexer(&lexer);
        editor.setMarginType(0, QsciScintilla::NumberMargin);
        editor.setMarginWidth(0, 50);
        editor.setText(Script());
        ShowFirstScreen(editor);
    }
    ~BareEditor() { editor.setLexer(nullptr); }

    QsciScintilla editor;
    SyntaxLexer lexer;
};

void openScriptBareEditor(benchmark::State& state)
{
    Script();
    for (auto _ : state)
        BareEditor bare;
}

// Types one character in the middle of the script, draws the result and handles what the key press posted.
void TypeInTheMiddle(benchmark::State& state, QsciScintilla& editor)
{
    editor.setCursorPosition(editor.lines() / 2, 10);
    editor.setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(&editor, Qt::Key_X);
        editor.viewport()->repaint();
        QApplication::processEvents();
    }
}

void keystrokeBareEditor(benchmark::State& state)
{
    BareEditor bare;
    TypeInTheMiddle(state, bare.editor);
}

void openScriptSqlEditor(benchmark::State& state)
{
    const QString& script = Script();
    const EditorProp prop = ColouringProp();
    for (auto _ : state) {
        TklMemo memo;
        memo.ApplyProp(prop);
        memo.SetText(script);
        ShowFirstScreen(memo);
    }
}

void keystrokeInScript(benchmark::State& state)
{
    TklMemo memo;
    memo.ApplyProp(ColouringProp());
    memo.SetText(Script());
    ShowFirstScreen(memo);
    TypeInTheMiddle(state, memo);
}

// One repaint of a window whose caret stands in the middle of a row of 200,000 characters, as each blink of the
// caret draws it.
void repaintLongRow(benchmark::State& state)
{
    TklMemo memo;
    memo.ApplyProp(ColouringProp());
    memo.SetText(QString(200000, u'x') + QStringLiteral("\r\nSELECT 1 FROM DUAL"));
    ShowFirstScreen(memo);
    memo.SetCaretCharIndex(0, 100000);
    QApplication::processEvents();
    for (auto _ : state)
        memo.viewport()->repaint();
}

void PrepareDatabase()
{
    bench::PrepareDatabase(bench::DatabaseFolder(), "editor-built", [] {
        QStringList statements = { "CREATE USER WIDE IDENTIFIED BY wide", "GRANT CONNECT, RESOURCE TO WIDE" };
        for (int i = 0; i < kTables; ++i) {
            statements.append(QStringLiteral("CREATE TABLE WIDE.T%1 (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30), "
                                             "AMOUNT NUMBER(12,2), CREATED DATE)")
                                  .arg(i));
        }
        bench::ExecAll(*bench::Logon("KLADMIN", "kladmin"), statements);
    });
}

void completionAfterAlias(benchmark::State& state)
{
    PrepareDatabase();
    GlobalOption.CodeAssist = true;
    const auto wide = bench::Logon("WIDE", "wide");
    QWidget window;
    window.resize(800, 400);
    TklMemo memo(&window);
    memo.resize(780, 380);
    window.show();
    const QString text = QStringLiteral("SELECT A. FROM T5000 A WHERE A.ID = 1");
    for (auto _ : state) {
        memo.SetText(text);
        memo.SetCaretCharIndex(0, 9);
        Query query(wide.get());
        RunCodeAssist(&memo, &window, query, QStringLiteral("WIDE"), 190000, false, 10, 10);
        if (!memo.CodeAssist)
            state.SkipWithError("no popup");
        memo.CloseCodeAssist();
    }
}

} // namespace

BENCHMARK(openScriptBareEditor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(openScriptSqlEditor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(keystrokeBareEditor)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(keystrokeInScript)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(repaintLongRow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(completionAfterAlias)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
