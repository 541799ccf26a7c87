// The SQL template files and the template browser.
#include "connections/fobjectfixture.h"

#include "controls/klstdctl.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/tools/ftmplate.h"
#include "workbench/tools/templatefile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QStringList headersOf(const QStringList& lines)
{
    QStringList headers;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("【 ")))
            headers.append(TemplateTitle(line));
    return headers;
}

TEST(TemplateFileTest, ReferencedTemplatesFollowOnceDepthFirst)
{
    const TTemplateFile file({
        "leading line of no template",
        "【 TOP 】",
        "%%%CAT",
        "【 A 】",
        "a body <b> and <self>",
        "【 B 】",
        "b body <A> <c>",
        "【 SELF 】 with a note",
        "self <SELF>",
        "%%%OTHER",
        "【 C 】",
        "WHERE X < 10 AND Y > 5",
        "【 A 】",
        "second A",
    });
    EXPECT_EQ(headersOf(file.GetTemplateBody("A")), QStringList({ "A", "B", "C", "SELF" }));
    EXPECT_EQ(file.GetTemplateBody("A").mid(0, 2), QStringList({ "【 A 】", "a body <b> and <self>" }));
    EXPECT_EQ(headersOf(file.GetTemplateBody("b")), QStringList({ "B", "A", "SELF", "C" }));
    EXPECT_EQ(file.GetTemplateBody("SELF"), QStringList({ "【 SELF 】 with a note", "self <SELF>" }));
    // a category header ends the body before it
    EXPECT_EQ(file.GetTemplateBody("TOP"), QStringList({ "【 TOP 】" }));
    EXPECT_EQ(file.GetTemplateBody("C"), QStringList({ "【 C 】", "WHERE X < 10 AND Y > 5" }));
    EXPECT_EQ(TemplateReferences("WHERE X < 10 AND Y > 5"), QStringList({ " 10 AND Y " }));
    EXPECT_TRUE(file.GetTemplateBody("NONE").isEmpty());
}

TEST(TemplateFileTest, EveryShippedFileHoldsItsVersionsFormsAndResolvesItsReferences)
{
    const QString folder = QStringLiteral(KL_TEMPLATE_DIR);
    const QStringList versions = { "ORACLE09I", "ORACLE10G", "ORACLE11G", "ORACLE12C", "ORACLE19C" };
    EXPECT_EQ(QDir(folder).entryList({ "*.tpl" }, QDir::Files, QDir::Name).size(), versions.size());
    for (const QString& version : versions) {
        const TTemplateFile file = TTemplateFile::Load(folder + version + ".tpl");
        int categories = 0;
        for (const TTemplateFile::THeader& header : file.Headers())
            categories += header.Category ? 1 : 0;
        EXPECT_EQ(categories, 6) << version.toStdString();
        EXPECT_TRUE(file.Lines().value(1).startsWith("%%%")) << version.toStdString();
        EXPECT_EQ(headersOf(file.GetTemplateBody("無名ブロック")), QStringList({ "無名ブロック", "例外処理" }));
        EXPECT_GE(file.TemplateLine("MERGE"), 0);
        EXPECT_EQ(file.TemplateLine("SELECT 行制限") >= 0, version >= "ORACLE12C") << version.toStdString();
        EXPECT_EQ(file.TemplateLine("SELECT PIVOT") >= 0, version >= "ORACLE11G") << version.toStdString();
    }
}

class TemplateBrowserTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        writeFile("old.tpl", { "%%%OLD", "【 ONLY 】", "SELECT 1 FROM DUAL" });
        writeFile("new.tpl",
            { "%%%QUERY", "【 PICK 】", "SELECT <COLS> FROM T", "【 COLS 】", "A, B", "%%%CHANGE", "【 WIPE 】",
                "DELETE FROM T" });
    }

    void writeFile(const QString& name, const QStringList& lines)
    {
        QFile file(folder.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF" + lines.join("\r\n").toUtf8());
    }

    static QStringList tree(const TfrmTemplate& window)
    {
        QStringList nodes;
        for (QTreeWidgetItemIterator it(window.lstTemplate); *it; ++it)
            nodes.append((*it)->text(0));
        return nodes;
    }

    QTemporaryDir folder;
};

TEST_F(TemplateBrowserTest, TheNewestVersionOpensAndAnEmptyFilterShowsNothingUntilATemplateIsChosen)
{
    TfrmTemplate window(folder.path() + u'/', QString(), nullptr);
    EXPECT_EQ(window.cmbVersion->count(), 2);
    EXPECT_EQ(window.cmbVersion->currentText(), "OLD");
    window.LoadTemplateFile();
    EXPECT_EQ(tree(window), QStringList({ "OLD", "ONLY" }));
    EXPECT_EQ(window.lstTemplate->currentItem()->text(0), "OLD");
    EXPECT_TRUE(window.txtSQL->Text().isEmpty());
    window.lstTemplate->setCurrentItem(window.lstTemplate->topLevelItem(0)->child(0));
    window.ShowSelected();
    EXPECT_EQ(window.txtSQL->Lines(), QStringList({ "【 ONLY 】", "SELECT 1 FROM DUAL" }));
}

TEST_F(TemplateBrowserTest, TheSelectedWordFiltersByTheShownTextAndShowsTheFirstMatchingTitle)
{
    QFile::remove(folder.path() + "/old.tpl");
    TfrmTemplate window(folder.path() + u'/', "  select ", nullptr);
    EXPECT_EQ(window.txtFind->text(), "SELECT");
    window.LoadTemplateFile();
    // COLS stays out: its own text holds no SELECT; the empty category stays
    EXPECT_EQ(tree(window), QStringList({ "QUERY", "PICK", "CHANGE" }));
    EXPECT_EQ(window.lstTemplate->currentItem()->text(0), "QUERY");

    window.txtFind->setText("COLS");
    window.BuildTemplateTree();
    EXPECT_EQ(tree(window), QStringList({ "QUERY", "PICK", "COLS", "CHANGE" }));
    EXPECT_EQ(window.lstTemplate->currentItem()->text(0), "COLS");
    EXPECT_EQ(window.txtSQL->Lines(), QStringList({ "【 COLS 】", "A, B" }));
}

} // namespace
