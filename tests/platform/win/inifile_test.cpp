#include "platform/win/inifile.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::win::IniFile;
using platform::win::IniFileError;

namespace {

QString testPath(const QString& name)
{
    const QString folder = testsupport::testFolders().home + "/inifile";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(IniFile, ReadsValuesWithoutCaseAndKeepsLinesItDoesNotKnow)
{
    IniFile file = IniFile::fromText("; written by hand\n"
                                     "[where]\r\n"
                                     "00=A = 1\n"
                                     "garbage line\n"
                                     "\n"
                                     "[Other]\n"
                                     "Key=x\n");

    EXPECT_EQ(file.value("WHERE", "00"), "A = 1");
    EXPECT_EQ(file.value("other", "KEY"), "x");
    EXPECT_TRUE(file.value("WHERE", "01").isNull());
    EXPECT_TRUE(file.value("MISSING", "00").isNull());

    file.setValue("Where", "00", "B");
    file.setValue("WHERE", "01", "");
    file.removeKey("OTHER", "key");
    file.removeKey("MISSING", "key");
    file.setValue("NEW", "k", "v");
    EXPECT_EQ(file.toText().toStdString(),
        "; written by hand\r\n"
        "[where]\r\n"
        "00=B\r\n"
        "garbage line\r\n"
        "01=\r\n"
        "\r\n"
        "[Other]\r\n"
        "[NEW]\r\n"
        "k=v\r\n");
    EXPECT_TRUE(IniFile::fromText(file.toText()).value("WHERE", "01").isEmpty());
    EXPECT_FALSE(IniFile::fromText(file.toText()).value("WHERE", "01").isNull());
}

TEST(IniFile, SavesAndLoadsInTheGivenCodePage)
{
    struct Case
    {
        QByteArray encoding;
        QByteArray expectedStart;
    };
    for (const Case& c : { Case { "Shift_JIS", "[S]\r\nk=\x93\xFA\x96\x7B" }, Case { "UTF-8", "\xEF\xBB\xBF[S]" },
             Case { "UTF-16LE", QByteArray("\xFF\xFE[\0S\0", 6) }, Case { "UTF-16BE", QByteArray("\xFE\xFF\0[", 4) },
             Case { "UTF-7", "[S]" } }) {
        const QString path = testPath("codepage.ini");
        IniFile written;
        written.setValue("S", "k", "日本");
        written.save(path, c.encoding);

        EXPECT_TRUE(fileBytes(path).startsWith(c.expectedStart)) << c.encoding.toStdString();
        EXPECT_EQ(IniFile::load(path, c.encoding).value("S", "k"), "日本") << c.encoding.toStdString();
    }
}

TEST(IniFile, ByteOrderMarkOverridesTheCodePage)
{
    const QString path = testPath("marked.ini");
    IniFile written;
    written.setValue("S", "k", "日本");
    written.save(path, "UTF-16LE");
    EXPECT_EQ(IniFile::load(path, "Shift_JIS").value("S", "k"), "日本");
}

TEST(IniFile, MissingFileIsEmptyAndFailuresThrow)
{
    EXPECT_EQ(IniFile::load(testPath("missing.ini"), "UTF-8").toText(), "");

    const QString folderInTheWay = testPath("folder.ini");
    QDir().mkpath(folderInTheWay);
    EXPECT_THROW(IniFile::load(folderInTheWay, "UTF-8"), IniFileError);
    EXPECT_THROW(IniFile().save(testPath("no/such/folder/x.ini"), "UTF-8"), IniFileError);
    EXPECT_THROW(IniFile().save(testPath("x.ini"), "no-such-code-page"), IniFileError);

    writeBytes(testPath("plain.ini"), "[S]\nk=v\n");
    EXPECT_THROW(IniFile::load(testPath("plain.ini"), "no-such-code-page"), IniFileError);
}

} // namespace
