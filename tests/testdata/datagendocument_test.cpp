// Definition documents: what a run writes is what the next opening reads.
#include "shell/settings/kloption.h"
#include "testdata/datagendocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DefinitionDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalOption.DateFormat = QStringLiteral("yyyy/MM/dd");
        GlobalOption.TimeClient = QStringLiteral("HH:mm:ss");
    }

    static QList<TColParams> columns(const QStringList& names, bool notNull = false)
    {
        QList<TColParams> list;
        for (const QString& name : names) {
            TColParams c;
            c.ColumnName = name;
            c.DataType = QStringLiteral("VARCHAR2");
            c.NotNull = notNull;
            list << c;
        }
        return list;
    }

    QString write(const QString& text)
    {
        const QString fileName = dir.filePath(QStringLiteral("doc.prm"));
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return fileName;
    }

    QTemporaryDir dir;
};

TEST_F(DefinitionDocument, RoundTripKeepsSettingsAndEveryRuleField)
{
    QList<TColParams> rules = columns({ "ID", "NAME", "BORN", "NOTE" });
    rules[0].SetType = stSeqNum;
    rules[0].NumFrom = 0.5;
    rules[0].Marume = 1e20;
    rules[0].StrFull = true;
    rules[0].FlgPrefix = true;
    rules[0].StrPrefix = "A-<&\"";
    rules[1].SetType = stRandStr;
    rules[1].StrType = strMail;
    rules[1].StrDigit = "7";
    rules[1].NullPar = 30;
    rules[2].SetType = stRandDate;
    rules[2].DateType = 0;
    rules[2].DateFrom = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    rules[2].DateTo = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    rules[3].SetType = stIn;
    rules[3].Variable = { "A", "", "line\twith tab" };
    rules[3].TemplateName1 = "t1";
    rules[3].TemplateSep = " ";
    rules[3].LinkOwner = "SCOTT";
    const TDataGenSettings settings { 1, 1000, "SCOTT", "DEPT", 2, 5, "SAL > 0\r\nAND JOB = 'X'" };
    const QString fileName = dir.filePath("DATAGEN/EMP.prm");
    WriteDefinitionFile(fileName, settings, rules);

    QList<TColParams> read = columns({ "NOTE", "BORN", "ID", "NAME" });
    TDataGenSettings back;
    ASSERT_TRUE(ReadDefinitionFile(fileName, back, read));
    EXPECT_EQ(back.Mode, 1);
    EXPECT_EQ(back.Count, 1000);
    EXPECT_EQ(back.MastTable, "DEPT");
    EXPECT_EQ(back.CountFrom, 2);
    EXPECT_EQ(back.CountTo, 5);
    EXPECT_EQ(back.UpdWhere, settings.UpdWhere);
    const auto byName = [&read](const QString& name) {
        return *std::find_if(read.begin(), read.end(), [&name](const TColParams& c) { return c.ColumnName == name; });
    };
    const TColParams id = byName("ID");
    EXPECT_EQ(id.SetType, stSeqNum);
    EXPECT_EQ(id.NumFrom, 0.5);
    EXPECT_EQ(id.Marume, 1e20);
    EXPECT_TRUE(id.StrFull);
    EXPECT_TRUE(id.FlgPrefix);
    EXPECT_EQ(id.StrPrefix, rules[0].StrPrefix);
    const TColParams name = byName("NAME");
    EXPECT_EQ(name.StrType, strMail);
    EXPECT_EQ(name.StrDigit, "7");
    EXPECT_EQ(name.NullPar, 30);
    const TColParams born = byName("BORN");
    EXPECT_EQ(born.DateFrom, rules[2].DateFrom);
    EXPECT_EQ(born.DateTo, rules[2].DateTo);
    const TColParams note = byName("NOTE");
    EXPECT_EQ(note.Variable, rules[3].Variable);
    EXPECT_EQ(note.TemplateName1, "t1");
    EXPECT_EQ(note.TemplateSep, " ");
    EXPECT_EQ(note.LinkOwner, "SCOTT");
    EXPECT_FALSE(note.DateFrom.isValid()) << "a rule without dates reads back without dates";
}

TEST_F(DefinitionDocument, RefusedOrBrokenDocumentsLeaveRulesUnset)
{
    const QString column = QStringLiteral("<COL0 NAME=\"ID\" SETTYPE=\"1\" MARUME=\"1\"/>");
    for (const QString& text : { QStringLiteral("<KLDOC KLDOC-VERSION=\"3\"><DATAGEN>%1</DATAGEN></KLDOC>"),
             QStringLiteral("<KLDOC><DATAGEN>%1</DATAGEN></KLDOC>"),
             QStringLiteral("<OTHER KLDOC-VERSION=\"2\"><DATAGEN>%1</DATAGEN></OTHER>"),
             QStringLiteral("<KLDOC KLDOC-VERSION=\"2\"><DATAGEN>%1</DATAGEN>") }) {
        QList<TColParams> rules = columns({ "ID" });
        TDataGenSettings settings;
        EXPECT_FALSE(ReadDefinitionFile(write(text.arg(column)), settings, rules)) << text.toStdString();
        EXPECT_EQ(rules[0].SetType, stNone);
    }
}

TEST_F(DefinitionDocument, OlderAndHandEditedDocuments)
{
    QList<TColParams> rules = columns({ "ID", "CODE", "FIXED", "NEW" }, false);
    TDataGenSettings settings;
    settings.Mode = 2;
    ASSERT_TRUE(ReadDefinitionFile(
        write("<KLDOC KLDOC-VERSION=\"1\"><DATAGEN MODE=\"7\">"
              "<ID SETTYPE=\"1\" FLGPREFIX=\"1\" STRPREFIX=\"P\"/><CODE SETTYPE=\"42\"/>"
              "<FIXED SETTYPE=\"7\" NULLPAR=\"30\" VARIABLE=\"SYSDATE&#13;&#10;\"/><DROPPED SETTYPE=\"1\"/>"
              "</DATAGEN></KLDOC>"),
        settings, rules));
    EXPECT_EQ(settings.Mode, 2) << "an unknown mode changes nothing";
    EXPECT_EQ(rules[0].SetType, stSeqNum) << "version 1 names elements after their columns";
    EXPECT_TRUE(rules[0].FlgPrefix);
    EXPECT_EQ(rules[1].SetType, stNone) << "a kind number outside the kinds";
    EXPECT_EQ(rules[2].SetType, stVar);
    EXPECT_EQ(rules[2].NullPar, 0) << "a fixed value is never NULL";
    EXPECT_EQ(rules[2].Variable, QStringList { "SYSDATE" });
    EXPECT_EQ(rules[3].SetType, stNone) << "a column added since keeps no rule";
}

TEST(DefinitionFileName, ObjectNamesBecomeSafeFileNamesInTheFolder)
{
    for (const QString& name : { QStringLiteral("EMP"), QStringLiteral("../../x"), QStringLiteral("A/B:C*?\"<>|") }) {
        const QString fileName = DefinitionFileName(name);
        EXPECT_TRUE(fileName.startsWith(DataGenFolder())) << fileName.toStdString();
        EXPECT_FALSE(fileName.mid(DataGenFolder().size()).contains(u'/')) << fileName.toStdString();
        EXPECT_TRUE(fileName.endsWith(".prm"));
    }
}

} // namespace
