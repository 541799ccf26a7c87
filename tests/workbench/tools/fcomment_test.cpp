// The comment check: the scan of source lines, the drawing pieces and the window on stored programs.
#include "connections/fobjectfixture.h"

#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "workbench/tools/commentscan.h"
#include "workbench/tools/fcomment.h"

#include <QApplication>
#include <QClipboard>
#include <QTableWidget>
#include <QTest>

namespace {

QStringList listedLines(const QStringList& lines)
{
    QStringList listed;
    int state = csCode;
    for (int i = 0; i < lines.size(); ++i) {
        if (state == csLineComment)
            state = csCode;
        if (ScanCommentLine(lines[i], state))
            listed.append(QString::number(i + 1));
    }
    return listed;
}

QString drawn(const QString& line, int startState)
{
    QString text;
    for (const TCommentPiece& piece : CommentPieces(line, startState, 4))
        text += piece.Comment ? u'[' + piece.Text + u']' : piece.Text;
    return text;
}

TEST(CommentScanTest, LinesThatOpenCloseOrLieInACommentAreListedButNotSignsInStrings)
{
    EXPECT_EQ(listedLines({ "X := 1; -- one", "/* start", "inside", "end */ Y := 2;", "Z := '--' || '/*';",
                  "W := \"a--b\";", "V := 2;" }),
        QStringList({ "1", "2", "3", "4" }));
    // a string left open carries over to the next line
    EXPECT_EQ(listedLines({ "S := 'open", "-- still in the string'", "T := 1; --" }), QStringList({ "3" }));
}

TEST(CommentScanTest, PiecesColourCommentsFromTheirSignAndExpandTabs)
{
    EXPECT_EQ(drawn("  X := 1; -- note", csCode), "  X := 1; [-- note]");
    EXPECT_EQ(drawn("inside the block", csBlockComment), "[inside the block]");
    EXPECT_EQ(drawn("end */ Y := '/*'; /* c */ Z", csBlockComment), "[end */] Y := '/*'; [/* c */] Z");
    EXPECT_EQ(drawn("\tA\t-- x\r\n", csCode), "    A   [-- x]");
}

class CommentCheckTest : public ConnectionWindowTest
{
protected:
    static QStringList rows(const TfrmComment& window)
    {
        QStringList texts;
        for (const QStringList& row : window.GridTexts())
            texts.append(row.join(u'|'));
        return texts;
    }
};

TEST_F(CommentCheckTest, EachProgramListsItsCommentLinesOrSaysItHasNone)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE PROCEDURE A_PLAIN IS BEGIN NULL; END;");
    form->ExecuteSQL("CREATE PROCEDURE B_NOTED IS\n  X NUMBER; -- a counter\nBEGIN\n  /* two\n  lines */\n"
                     "  X := 1;\n  DBMS_OUTPUT.PUT_LINE('-- not a comment');\nEND;");
    selectListed(*form, "PROCEDURE", { "A_PLAIN", "B_NOTED" });
    auto* window = TklForm::Create<TfrmComment>(form);
    EXPECT_EQ(window->windowTitle(), "コメントチェック - SCOTT @ KLDEMO");
    EXPECT_EQ(rows(*window),
        QStringList({ "プログラム名|タイプ|行番号|コメント", "A_PLAIN|PROCEDURE|-|（コメントはありません）",
            "B_NOTED|PROCEDURE|2|  X NUMBER; -- a counter", "||4|  /* two", "||5|  lines */" }));

    GlobalOption.PasteDialog = false;
    GlobalOption.PasteColumn = 1;
    {
        testsupport::DialogScript script;
        script.message("クリップボードに出力しました。", IDOK);
        window->ClipboardOutput();
    }
    EXPECT_EQ(QApplication::clipboard()->text(),
        "A_PLAIN,PROCEDURE,-,（コメントはありません）\r\nB_NOTED,PROCEDURE,2,  X NUMBER; -- a counter\r\n"
        ",,4,  /* two\r\n,,5,  lines */\r\n");
}

} // namespace
