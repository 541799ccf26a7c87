/*
 * Checks how report definitions, the XML files that lay out a report sheet, are written, read,
 * listed and refused. The fixture clears the definition folder around every test; tests then put
 * files there, as raw text through writeFile or through WriteReportDefinition, and compare what
 * the readers return. Bad input ends differently by path: a truncated file brings a message and
 * EAbort, an unknown item name falls back to rtObject, and the menu tag of an unusable file is 0.
 */
#include "controls/reports/klxls.h"
#include "controls/reports/reportmenu.h"
#include "controls/reports/xlsdef.h"
#include "dialogscript.h"
#include "shell/documents/kldoc.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class ReportDefinitionTest : public ::testing::Test
{
protected:
    // The menu test counts every definition in the folder, so files left by another test would
    // make its total wrong. writeFile creates the folder again when needed.
    void SetUp() override { QDir(ReportDefinitionFolder()).removeRecursively(); }
    void TearDown() override { QDir(ReportDefinitionFolder()).removeRecursively(); }

    static void writeFile(const QString& name, const QByteArray& text)
    {
        QDir().mkpath(ReportDefinitionFolder());
        QFile file(ReportDefinitionFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The version goes straight after the root's name, so it has to bring its own leading blank;
    // an empty one gives a root with no version at all.
    static QByteArray definitionText(const QByteArray& version, const QByteArray& type, const QByteArray& output)
    {
        return "<KLDOC" + version + "><XLSDEF XLSFILE=\"\" BODYTOP=\"2\" BODYCOUNT=\"1\" OUTPUTTYPE=\"" + output
            + "\" TYPE=\"" + type + "\"><BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/></XLSDEF></KLDOC>";
    }
};

TEST_F(ReportDefinitionTest, VocabularyLooksUpCaptionsAndKeywordsExactly)
{
    EXPECT_EQ(FindRepData(QStringLiteral("テーブル定義"), 0), rtTable);
    EXPECT_EQ(FindRepData(QStringLiteral("TABLE"), 1), rtTable);
    // Second argument 0 searches the captions and 1 the keywords. Case counts, and a miss gives
    // rtObject instead of an error.
    EXPECT_EQ(FindRepData(QStringLiteral("table"), 1), rtObject);
    EXPECT_EQ(FindRepData(QStringLiteral("IM列ストア（列）"), 0), rtIMCOLUse);
    EXPECT_EQ(FindRepData(QStringLiteral("IMCOLCOMP"), 1), rtIMCOLComp);
    QSet<QString> captions;
    QSet<QString> keywords;
    // Sets drop duplicates, so their sizes reach RepDataCount only if no caption and no keyword
    // occurs twice; a repeated one would leave a lookup with two possible answers.
    for (const TRepDataEntry& entry : RepDataTable) {
        captions.insert(entry.Caption);
        keywords.insert(entry.Keyword);
    }
    EXPECT_EQ(captions.size(), RepDataCount);
    EXPECT_EQ(keywords.size(), RepDataCount);
    EXPECT_TRUE(AllowedRepData(rtObject, TReportPart::Body2).isEmpty());
    EXPECT_TRUE(AllowedRepData(rtView, TReportPart::Body2).isEmpty());
    EXPECT_EQ(AllowedRepData(rtTable, TReportPart::Body2).front(), rtSeq);
    EXPECT_TRUE(AllowedRepData(rtView, TReportPart::Header).contains(rtDDL));
    EXPECT_FALSE(AllowedRepData(rtTable, TReportPart::Header).contains(rtDDL));
}

TEST_F(ReportDefinitionTest, EnvelopeAcceptsVersionsUpToTwoAndRefusesTheRest)
{
    struct Case
    {
        QByteArray root;
        bool accepted;
    };
    // 2.5 is refused, so the version isn't cut down to 2 before the comparison. The lower-case
    // root is well-formed XML and parses; it is KlDocRoot that refuses it.
    const Case cases[] = {
        { "<KLDOC KLDOC-VERSION=\"1\"/>", true },
        { "<KLDOC KLDOC-VERSION=\"2\"/>", true },
        { "<KLDOC KLDOC-VERSION=\"2.5\"/>", false },
        { "<KLDOC KLDOC-VERSION=\"3\"/>", false },
        { "<KLDOC KLDOC-VERSION=\"abc\"/>", false },
        { "<KLDOC/>", false },
        { "<kldoc KLDOC-VERSION=\"2\"/>", false },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KLDOC KLDOC-VERSION=\"2\"/>", true },
    };
    for (const Case& c : cases) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(c.root));
        if (c.accepted) {
            EXPECT_NO_THROW(KlDocRoot(document)) << c.root.constData();
        } else {
            try {
                KlDocRoot(document);
                // Reached only when KlDocRoot returns instead of throwing; the loop still goes on
                // to the remaining roots.
                ADD_FAILURE() << "accepted " << c.root.constData();
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), kldocmsg::NotSupported);
            }
        }
    }
    // the user-command menu counts a missing version as 0
    QDomDocument unversioned;
    ASSERT_TRUE(unversioned.setContent(QByteArray("<KLDOC/>")));
    EXPECT_NO_THROW(KlDocRoot(unversioned, 0));
}

TEST_F(ReportDefinitionTest, TruncatedFileTellsItsFormatIsUnknownAndEndsSilently)
{
    writeFile("broken", "<KLDOC KLDOC-VERSION=\"2\"><XLSDEF TYPE=\"TAB");
    // The answer has to be scripted before the read, because the message comes up during it.
    testsupport::DialogScript script;
    script.message(kldocmsg::Unrecognised, IDOK);
    EXPECT_THROW(ReadReportDefinition("broken"), EAbort);
    EXPECT_EQ(script.asked().front().flags & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(ReportDefinitionTest, SavedDefinitionReadsBackInTheSameOrder)
{
    TReportDefinition definition;
    definition.XlsFile = QStringLiteral("form.xlsx");
    definition.BodyTop = 5;
    definition.BodyCount = 10;
    definition.OutputType = 1;
    definition.Type = rtTable;
    // The rows are out of order, 2 before 1, so a reader or writer that sorted the cells would
    // fail the comparison.
    definition.Header = { { 2, 3, rtTableName }, { 1, 1, rtSchema } };
    definition.Body = { { 1, 2, rtColumnName }, { 2, 2, rtComment }, { 1, 1, rtSeq } };
    definition.Body2 = { { 1, 2, rtConstName } };
    WriteReportDefinition(QStringLiteral("表定義"), definition);
    EXPECT_EQ(ReadReportDefinition(QStringLiteral("表定義")), definition);

    QFile file(ReportDefinitionFile(QStringLiteral("表定義")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("KLDOC-VERSION=\"2\""))) << text.toStdString();
    const QStringList attributes { "XLSFILE", "BODYTOP", "BODYCOUNT", "OUTPUTTYPE", "TYPE=" };
    for (int i = 1; i < attributes.size(); ++i)
        EXPECT_LT(text.indexOf(attributes[i - 1]), text.indexOf(attributes[i])) << text.toStdString();
    // The blank after BODY keeps this search from matching the BODY2 element.
    EXPECT_LT(text.indexOf("<HEADER"), text.indexOf("<BODY "));
    EXPECT_LT(text.indexOf("<BODY "), text.indexOf("<BODY2"));
}

TEST_F(ReportDefinitionTest, UnknownItemReadsAsTheObjectListItem)
{
    writeFile("odd",
        "<KLDOC KLDOC-VERSION=\"2\"><XLSDEF TYPE=\"NOSUCH\" BODYTOP=\"x\"><HEADER NAME=\"NOSUCH\" "
        "ROW=\"3\"/></XLSDEF></KLDOC>");
    // The unreadable BODYTOP and the absent COL both become 0, and both unknown names become
    // rtObject. TColRec takes row, column and item, hence 3, 0, rtObject.
    const TReportDefinition definition = ReadReportDefinition("odd");
    EXPECT_EQ(definition.Type, rtObject);
    EXPECT_EQ(definition.BodyTop, 0);
    ASSERT_EQ(definition.Header.size(), 1);
    EXPECT_EQ(definition.Header[0], (TColRec { 3, 0, rtObject }));
}

TEST_F(ReportDefinitionTest, MenuTagsFollowKindAndOutputType)
{
    writeFile("a_object", definitionText(" KLDOC-VERSION=\"2\"", "OBJECT", "1"));
    writeFile("b_table", definitionText(" KLDOC-VERSION=\"2\"", "TABLE", "1"));
    writeFile("c_view", definitionText(" KLDOC-VERSION=\"1\"", "VIEW", "0"));
    writeFile("d_index", definitionText(" KLDOC-VERSION=\"2\"", "INDEX", "0"));
    writeFile("e_unversioned", definitionText("", "TABLE", "1"));
    writeFile("f_unknown", definitionText(" KLDOC-VERSION=\"2\"", "OTHER", "1"));
    writeFile("g_broken", "<KLDOC");
    // Tag 0 covers the object kind and unusable files; for the other kinds here it is the output
    // type plus 1, so TABLE with 1 gives 2 and VIEW with 0 gives 1. OTHER reads as rtObject and so
    // gets 0.
    const QList<std::pair<QString, int>> expected { { "a_object", 0 }, { "b_table", 2 }, { "c_view", 1 },
        { "d_index", 1 }, { "e_unversioned", 0 }, { "f_unknown", 0 }, { "g_broken", 0 } };
    for (const auto& [name, tag] : expected)
        EXPECT_EQ(ReportMenuTag(ReportDefinitionFile(name)), tag) << name.toStdString();
    // Names are listed whatever the content: the broken and the unversioned file count too.
    EXPECT_EQ(ReportDefinitionNames().size(), expected.size());
}

TEST_F(ReportDefinitionTest, DefinitionNamesThatCannotBeFileNamesAreRefused)
{
    for (const char* name : { "テーブル定義", "my report", "a.b" })
        EXPECT_TRUE(IsValidReportDefinitionName(QString::fromUtf8(name))) << name;
    for (const char* name :
        { "", "  ", "../x", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a|b", "..", "a\tb" })
        EXPECT_FALSE(IsValidReportDefinitionName(QString::fromUtf8(name))) << name;
}

} // namespace
