#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "support/dialogscript.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using testsupport::DialogScript;

namespace {

// A window of some kind that publishes its schema and name controls and holds an editor frame.
class EditorWindow : public TklForm
{
public:
    EditorWindow(int kind, const QString& schema, const QString& name)
        : TklForm(nullptr)
    {
        SetObjType(kind);
        auto* layout = new QVBoxLayout(this);
        auto* cmbSchema = new QComboBox(this);
        cmbSchema->setObjectName("cmbSchema");
        cmbSchema->setEditable(true);
        cmbSchema->setEditText(schema);
        auto* txtName = new QLineEdit(name, this);
        txtName->setObjectName("txtName");
        frame = new TfraMemo(this);
        layout->addWidget(cmbSchema);
        layout->addWidget(txtName);
        layout->addWidget(frame);
    }

    TfraMemo* frame;
};

TEST(EditorFrame, DefaultFileNameFollowsTheWindowKind)
{
    struct Case
    {
        int kind;
        QString schema;
        QString name;
        QString file;
    };
    const Case cases[] = {
        { 45, "SCOTT", "EMP", "SCOTT.EMP.sql" },
        { 68, "", "R", "R.sql" },
        { 68, "X", "R", "R.sql" },
        { 45, "SCOTT", "", "Script.sql" },
        { 0, "SCOTT", "EMP", "Script.sql" },
    };
    for (const Case& c : cases) {
        EditorWindow window(c.kind, c.schema, c.name);
        EXPECT_EQ(window.frame->DefaultFileName(), c.file) << c.kind;
    }
}

TEST(EditorFrame, SaveAsAppendsTheFilterExtensionAndWritesNoByteOrderMark)
{
    QTemporaryDir dir;
    EditorWindow window(45, "SCOTT", "EMP");
    TfraMemo& frame = *window.frame;
    EXPECT_FALSE(frame.actSaveAs->isEnabled()) << "an empty editor";
    frame.txtSQL->SetText(QStringLiteral("SELECT 'あ' FROM DUAL;\n"));
    EXPECT_TRUE(frame.actSaveAs->isEnabled());
    GlobalOption.Encoding = 2;
    struct Case
    {
        QString typed;
        int filter;
        QString written;
    };
    const Case cases[] = { { "test", 1, "test.sql" }, { "test.txt", 1, "test.txt" }, { "other", 2, "other.txt" } };
    for (const Case& c : cases) {
        DialogScript script;
        script.saveFile(QStringLiteral("名前を付けて保存"), dir.filePath(c.typed), c.filter)
            .message(QStringLiteral("ファイルに出力しました。"), IDOK);
        frame.actSaveAsExecute();
        QFile file(dir.filePath(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written.toStdString();
        EXPECT_EQ(file.readAll(), QStringLiteral("SELECT 'あ' FROM DUAL;\r\n").toUtf8());
        ASSERT_FALSE(script.asked().isEmpty());
        EXPECT_EQ(script.asked().front().value, "SCOTT.EMP.sql");
    }
    GlobalOption.Encoding = 0;
}

TEST(EditorFrame, SaveAsRefusesTextTheEncodingCannotHold)
{
    QTemporaryDir dir;
    EditorWindow window(0, "", "");
    TfraMemo& frame = *window.frame;
    GlobalOption.Encoding = 0;
    frame.txtSQL->SetText(QStringLiteral("SELECT '😀' FROM DUAL"));
    frame.txtSQL->setModified(true);
    DialogScript script;
    script.saveFile(QStringLiteral("名前を付けて保存"), dir.filePath("x.sql"), 1)
        .message(QStringLiteral("保存できませんでした"), IDOK);
    frame.actSaveAsExecute();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.sql")));
    EXPECT_TRUE(frame.txtSQL->isModified());
}

TEST(EditorFrame, PaletteRemembersItsWidthWithinLimits)
{
    EditorWindow window(0, "", "");
    window.resize(1000, 500);
    window.show();
    QApplication::processEvents();
    TfraMemo& frame = *window.frame;
    frame.actShowPaletteExecute();
    EXPECT_EQ(frame.PaletteWidth(), 300);
    frame.splPalette->setSizes({ 600, 250 });
    frame.actHidePaletteExecute();
    EXPECT_EQ(frame.PaletteWidth(), 0);
    frame.actShowPaletteExecute();
    EXPECT_EQ(frame.PaletteWidth(), 250);
    frame.L_wPaletteWidth = 90;
    frame.actShowPaletteExecute();
    EXPECT_EQ(frame.PaletteWidth(), 300);
}

TEST(EditorFrame, ControlWheelChangesTheFontSizeWithinItsRange)
{
    EditorWindow window(0, "", "");
    TfraMemo& frame = *window.frame;
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame.txtSQL->viewport(), &event);
    };
    frame.spnFontSize->setValue(6);
    wheel(-120);
    EXPECT_EQ(frame.spnFontSize->value(), 6);
    wheel(120);
    EXPECT_EQ(frame.spnFontSize->value(), 7);
    EXPECT_EQ(frame.txtSQL->Prop().font.size, 7);
    frame.spnFontSize->setValue(50);
    wheel(120);
    EXPECT_EQ(frame.spnFontSize->value(), 50);
}

TEST(EditorFrame, ConversionWidensTheSelectionToWholeLines)
{
    EditorWindow window(0, "", "");
    TfraMemo& frame = *window.frame;
    frame.ShowData();
    frame.cmbRule->setCurrentIndex(rtDELPHI_BUILDER);
    frame.cmbRuleChange();
    TklMemo& memo = *frame.txtSQL;
    memo.SetText(QStringLiteral("one\r\nSELECT *\r\nFROM T\r\nWHERE 1 = 1\r\nlast"));
    memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, long(memo.PositionOf(1, 3)), long(memo.PositionOf(3, 2)));
    {
        DialogScript script;
        script.message(QStringLiteral("クリップボード"), IDOK);
        frame.ConvertToSourceClick();
    }
    EXPECT_EQ(QApplication::clipboard()->text(),
        QStringLiteral("sb.Add('SELECT *');\r\nsb.Add('FROM T');\r\nsb.Add('WHERE 1 = 1');"));
    EXPECT_EQ(memo.SelText(), QStringLiteral("SELECT *\r\nFROM T\r\nWHERE 1 = 1"));

    memo.SetText(QStringLiteral("sb.Add('A');\r\nsb.Add('B');\r\n"));
    frame.ConvertToSQLClick();
    EXPECT_EQ(memo.Text(), QStringLiteral("A\r\nB\r\n"));
    EXPECT_EQ(memo.SelText(), memo.Text());
}

} // namespace
