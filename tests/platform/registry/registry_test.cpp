/*
 * Exercises the Registry class, the hive file behind it and the text format in regfile. Loaded
 * hives are shared by the whole process: a write changes the tree in memory, closing the key saves
 * it, and dropHives() makes the next access load the file again. Most round trips therefore write,
 * close, drop and read. Problems with the file are not thrown at the caller but queued as notices,
 * which takeHiveNotices() hands over and clears. The HiveText tests skip the files and run the
 * parser and writer directly on KeyNode trees.
 */
#include "platform/registry/registry.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::registry;

namespace {

// The reset before each test is needed because loaded hives and files would otherwise carry over
// from the test before. The helpers all work on the hive file of the current user.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::resetRegistry(); }

    // Gives an empty string when the file cannot be opened, so a hive that was never saved fails
    // the text checks of the caller.
    static QString hiveText()
    {
        QFile file(testsupport::testFolders().currentUserHive);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void writeHiveFile(const QByteArray& bytes)
    {
        const QString path = testsupport::testFolders().currentUserHive;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Without this the next access would be answered from the tree in memory and never see the
        // bytes just written.
        dropHives();
    }

    // Finds the copies of unreadable hives, which lie beside the hive under its own name with
    // ".corrupt-" and a suffix added.
    static QStringList asideFiles()
    {
        const QFileInfo info(testsupport::testFolders().currentUserHive);
        return QDir(info.absolutePath()).entryList({ info.fileName() + ".corrupt-*" }, QDir::Files);
    }
};

TEST_F(RegistryTest, TypedValuesSurviveARestart)
{
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey("\\Software\\Zentravik\\KL13", true));
        reg.writeString("Text", "a \"quoted\" \\ path ＭＳ ゴシック");
        reg.writeString("Lines", "C:\\one\r\nC:\\two");
        reg.writeInteger("Negative", -5);
        reg.writeBool("Flag", true);
        reg.writeBinary("Rect", QByteArray::fromHex("0a000000f4ffffff6400000020030000"));
        reg.writeString("Empty", "");
        reg.closeKey();
    }
    // Stands in for a restart: what is read from here on can come only from the file.
    dropHives();
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\Software\\Zentravik\\KL13", false));
    EXPECT_EQ(reg.value("Text")->text, "a \"quoted\" \\ path ＭＳ ゴシック");
    EXPECT_EQ(reg.value("Lines")->text, "C:\\one\r\nC:\\two");
    // Numbers are held unsigned. -5 is stored as 2^32 - 5 = 4294967291, in the file fffffffb, and
    // the cast brings the sign back.
    EXPECT_EQ(qint32(reg.value("Negative")->number), -5);
    // There is no stored type for a truth value; it becomes a Dword.
    EXPECT_EQ(reg.value("Flag")->type, int(ValueType::Dword));
    EXPECT_EQ(reg.value("Rect")->bytes, QByteArray::fromHex("0a000000f4ffffff6400000020030000"));
    // An empty text is a value with a type of its own and must not turn into a missing one.
    EXPECT_EQ(reg.value("Empty")->type, int(ValueType::Sz));
    EXPECT_TRUE(reg.value("Empty")->text.isEmpty());
    EXPECT_TRUE(hiveText().startsWith("Windows Registry Editor Version 5.00\r\n"));
    EXPECT_TRUE(hiveText().contains("[HKEY_CURRENT_USER\\Software\\Zentravik\\KL13]"));
    EXPECT_TRUE(hiveText().contains("\"Negative\"=dword:fffffffb"));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndEnumerateInRegistryOrder)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\Software\\Test", true));
    // Written out of order on purpose. The expected order compares names as text, so "10" and "11"
    // come before "2".
    for (const char* name : { "2", "10", "1", "11", "0" }) {
        reg.writeInteger(name, 1);
        ASSERT_TRUE(reg.openKey(QString("Sub%1").arg(name), true));
        // Opening the subkey made it the current key; without going back, the next value would
        // land inside it.
        ASSERT_TRUE(reg.openKey("\\Software\\Test", false));
    }
    reg.writeInteger("TypeMViewLog", 7);
    EXPECT_EQ(reg.value("TYPEMVIEWLOG")->number, 7u);
    // Finds the existing value despite the different case and replaces its number, while the name
    // keeps its first spelling, as the list below shows.
    reg.writeInteger("typemviewlog", 8);
    EXPECT_EQ(reg.getValueNames(), QStringList({ "0", "1", "10", "11", "2", "TypeMViewLog" }));
    EXPECT_EQ(reg.value("TypeMViewlog")->number, 8u);
    EXPECT_EQ(reg.getKeyNames(), QStringList({ "Sub0", "Sub1", "Sub10", "Sub11", "Sub2" }));
    EXPECT_TRUE(reg.keyExists("\\SOFTWARE\\test\\sub10"));
}

TEST_F(RegistryTest, OpenWithoutCreatingAndDeleteWithSubtree)
{
    Registry reg;
    EXPECT_FALSE(reg.openKey("\\Software\\Missing", false));
    // Shows that the failed open did not create the key on the way.
    EXPECT_FALSE(reg.keyExists("\\Software\\Missing"));
    ASSERT_TRUE(reg.openKey("\\Software\\KL\\GUI\\MAIN", true));
    reg.writeInteger("Left", 3);
    ASSERT_TRUE(reg.openKey("\\Software\\KL", false));
    ASSERT_TRUE(reg.openKey("GUI\\OBJECT", true)); // relative to the current key
    EXPECT_EQ(reg.currentPath(), "\\Software\\KL\\GUI\\OBJECT");
    reg.closeKey();
    EXPECT_TRUE(reg.deleteKey("\\Software\\KL\\GUI"));
    EXPECT_FALSE(reg.keyExists("\\Software\\KL\\GUI\\MAIN"));
    EXPECT_TRUE(reg.keyExists("\\Software\\KL"));
    // The deletion must have reached the file, not just the tree in memory.
    dropHives();
    EXPECT_FALSE(Registry().keyExists("\\Software\\KL\\GUI"));
}

TEST_F(RegistryTest, HiveFileIsPrivateAndReplacedWhole)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\Software\\A", true));
    reg.writeString("V", "1");
    reg.closeKey();
    const QFileInfo info(testsupport::testFolders().currentUserHive);
    // The keyword is required here because a function named stat exists as well and hides the
    // type.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(info.filePath()).constData(), &st), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives nobody else
    // access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Names with a leading dot are listed only with QDir::Hidden, so without that flag the count
    // would be zero whatever was left behind.
    EXPECT_EQ(QDir(info.absolutePath()).entryList({ ".*HKCU*" }, QDir::Files | QDir::Hidden).size(), 0)
        << "no temporary file is left behind";
}

// Both copies start from the same file and then change different parts of it. The second to save
// holds an outdated tree, so a save that wrote its whole tree would undo the first one's work;
// each must bring in only its own changes.
TEST_F(RegistryTest, TwoRunningCopiesKeepEachOthersChanges)
{
    const QString root = "\\Software\\Zentravik\\KL13";
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(root + "\\GUI\\MAIN", true));
        reg.writeInteger("Left", 10);
        ASSERT_TRUE(reg.openKey(root + "\\DATABASE\\DB000", true));
        reg.writeString("UserID", "SCOTT");
        ASSERT_TRUE(reg.openKey(root + "\\WORKSPACE\\0", true));
        reg.writeString("Title", "EMP (SCOTT)");
        reg.closeKey();
    }
    dropHives();

    // the other copy has read the file before this one saves its changes
    QProcess other;
    // The helper splits each change at its colons, so no key, name or text given here may contain
    // one.
    other.start(KL_HIVE_WRITER,
        { testsupport::testFolders().currentUserHive, "set:" + root + "\\DATABASE\\DB001:UserID:SALES",
            "delkey:" + root + "\\WORKSPACE", "delvalue:" + root + "\\GUI\\MAIN:Top" });
    // Waiting for "loaded" fixes the order: the helper has read the file before the changes below
    // are saved. Without it, the helper might load the newer file and the test would prove
    // nothing.
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), "loaded");
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(root + "\\GUI\\MAIN", false));
        // The helper's tree still says 10 here and has no "Top" at all. Its save must leave 30
        // alone, and its later deletion must still remove "Top" from the file.
        reg.writeInteger("Left", 30);
        reg.writeInteger("Top", 40);
        reg.closeKey();
        EXPECT_TRUE(reg.deleteKey(root + "\\DATABASE\\DB000"));
    }
    // Any line will do; it only ends the helper's wait. Its changes are saved after all those of
    // this copy.
    other.write("go\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
    // The helper returns 3 for a change it cannot parse or whose key it cannot open, so this also
    // catches mistakes in the arguments above.
    ASSERT_EQ(other.exitCode(), 0);

    dropHives();
    Registry reg;
    ASSERT_TRUE(reg.openKey(root + "\\GUI\\MAIN", false));
    EXPECT_EQ(reg.value("Left")->number, 30u) << "a value this copy changed stays";
    EXPECT_FALSE(reg.value("Top").has_value()) << "a value the other copy deleted later is gone";
    EXPECT_FALSE(reg.keyExists(root + "\\DATABASE\\DB000")) << "a key this copy deleted does not come back";
    EXPECT_TRUE(reg.keyExists(root + "\\DATABASE\\DB001"));
    EXPECT_FALSE(reg.keyExists(root + "\\WORKSPACE"));
}

// The refusals differ: writing a value throws, whereas creating or deleting a key just returns
// false.
TEST_F(RegistryTest, LocalMachineIsReadOnly)
{
    testsupport::setLocalMachineHive("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE]\r\n\"ORACLE_HOME\"=\"/opt/oracle\"\r\n");
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\ORACLE", false));
    EXPECT_EQ(reg.value("ORACLE_HOME")->text, "/opt/oracle");
    EXPECT_THROW(reg.writeString("X", "y"), RegistryError);
    EXPECT_FALSE(reg.openKey("\\SOFTWARE\\NEW", true));
    EXPECT_FALSE(reg.deleteKey("\\SOFTWARE\\ORACLE"));
}

struct BadHive
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    QByteArray bytes;
    // Whether the file counts as damaged, which means one copy set aside and one notice.
    bool keptAside;
};

class BadHiveTest : public RegistryTest, public ::testing::WithParamInterface<BadHive>
{
};

TEST_P(BadHiveTest, NeverFailsAReadAndKeepsTheFileAside)
{
    writeHiveFile(GetParam().bytes);
    Registry reg;
    // The first access, and so the one that loads the bad file. It must answer "no value" and not
    // throw.
    EXPECT_FALSE(reg.value("Anything").has_value());
    ASSERT_TRUE(reg.openKey("\\Software\\Zentravik\\KL13", true));
    // Matters for the truncated file, whose last line breaks off at "dword:000" in this very key.
    // The partial number must not show up as a value.
    EXPECT_FALSE(reg.value("Cut").has_value());
    EXPECT_EQ(asideFiles().size(), GetParam().keptAside ? 1 : 0);
    const QStringList notices = takeHiveNotices();
    EXPECT_EQ(notices.size(), GetParam().keptAside ? 1 : 0);
    // Taking the notices empties the queue, and the reads above must not have queued the same one
    // again.
    EXPECT_TRUE(takeHiveNotices().isEmpty()) << "the user is told once";
    // Saves a sound hive in place of the bad one. The load after the drop must then find nothing
    // to set aside, so the count stays as it was.
    reg.writeInteger("After", 1);
    reg.closeKey();
    dropHives();
    EXPECT_TRUE(Registry().keyExists("\\Software\\Zentravik\\KL13"));
    EXPECT_EQ(asideFiles().size(), GetParam().keptAside ? 1 : 0) << "the kept file is not overwritten";
}

// An empty file is a hive without keys, not a damaged one. The bytes ff and fe never occur in
// UTF-8. The last file is well formed but names the root of another hive, which is refused as
// well.
INSTANTIATE_TEST_SUITE_P(Files, BadHiveTest,
    ::testing::Values(BadHive { "empty", QByteArray(), false },
        BadHive { "truncated",
            "Windows Registry Editor Version "
            "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zentravik\\KL13]\r\n\"Cut\"=dword:000",
            true },
        BadHive { "no_header", "garbage\x01\x02 not a registry file", true },
        BadHive { "not_utf8",
            "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\X]\r\n\"V\"=\"\xff\xfe\xfd\"", true },
        BadHive { "other_hive", "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\X]\r\n", true }),
    [](const auto& info) { return std::string(info.param.label); });

// A file cut inside a key keeps the keys before the cut; the cut key holds no value, so that it takes its
// defaults as a whole rather than the part that was read (a list of names read as far as the cut).
TEST(HiveText, KeyCutOffHoldsNoValueAndTheKeysBeforeItStay)
{
    const QString whole
        = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                         "\"Whole\"=dword:00000010\r\n\"Bin\"=hex:01,02,\\\r\n  03\r\n\r\n"
                         "[HKEY_CURRENT_USER\\RESERVE]\r\n\"ABS\"=\"\"\r\n\"FROM\"=\"\"\r\n\"SELECT\"=\"\"\r\n\r\n");
    // The cuts are taken from here: 4 characters further leaves the broken line "SEL with its
    // opening quote, while cutting exactly here ends on a complete line and only the missing empty
    // line tells that the key is unfinished.
    const qsizetype select = whole.indexOf("\"SELECT");
    const struct
    {
        const char* label;
        QString text;
        bool malformed;
    } cases[] = {
        { "inside a line", whole.left(select + 4), true },
        { "after a line", whole.left(select), false },
        { "after the last line", whole.chopped(2), false },
        { "in a continued line", whole.left(whole.indexOf("  03")), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KeyNode read;
        // A cut between two lines is no syntax error, so ok stays true although the key's values
        // are dropped. Callers cannot learn of the cut from ok alone.
        EXPECT_EQ(regfile::parse(c.text, "HKEY_CURRENT_USER", read, regfile::Ending::EmptyLine).ok, !c.malformed);
        // Null in the last case, where the text ends inside key A and RESERVE is never reached.
        const KeyNode* reserve = read.child("RESERVE");
        EXPECT_TRUE(!reserve || reserve->values.empty());
        // the key before the cut keeps its values; cut itself, it holds none
        EXPECT_EQ(read.child("A")->values.size(), reserve ? 2u : 0u);
    }
    KeyNode read;
    // Without Ending::EmptyLine the end of the text also ends the key, so the very text that lost
    // its values above now yields all three.
    ASSERT_TRUE(regfile::parse(whole.chopped(2), "HKEY_CURRENT_USER", read).ok);
    EXPECT_EQ(read.child("RESERVE")->values.size(), 3u) << "a text made elsewhere may end without an empty line";
    ASSERT_TRUE(regfile::parse(whole, "HKEY_CURRENT_USER", read, regfile::Ending::EmptyLine).ok);
    EXPECT_EQ(read.child("RESERVE")->values.size(), 3u);
    EXPECT_TRUE(regfile::write("HKEY_CURRENT_USER", read).endsWith("\"SELECT\"=\"\"\r\n\r\n"))
        << "a written file ends with an empty line";
}

// Compares two key trees: names, values and subkeys.
void expectSameKeys(const KeyNode& expected, const KeyNode& actual, const QString& path)
{
    // Adds the key's path to each failure message; the recursion would otherwise hide which level
    // differs.
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_TRUE(actual.values == expected.values);
    // Has to stop here on a difference: the loop moves both iterators but checks only the expected
    // one for its end, so a shorter actual list would be read past its end.
    ASSERT_EQ(actual.subkeys.size(), expected.subkeys.size());
    for (auto e = expected.subkeys.begin(), a = actual.subkeys.begin(); e != expected.subkeys.end(); ++e, ++a)
        expectSameKeys(*e->second, *a->second, path + '\\' + e->first);
}

TEST(HiveText, WhatIsReadIsWrittenSoThatItReadsBackEqual)
{
    const QString header = QStringLiteral("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\K]\r\n");
    // The trees are compared and not the texts, because the writer may choose another notation
    // than the one it was given.
    for (const QString& body : {
             QStringLiteral("\"Text\"=\"a") + QChar(0) + QStringLiteral("b\"\r\n"), // a zero inside a text
             QStringLiteral("\"Lines\"=hex(1):61,00,0a,00,00,00,62,00,00,00\r\n"), // written as UTF-16 data
             QStringLiteral("\"Kind\"=hex(ffffffff):01\r\n\"Zero\"=hex(0):\r\n"), // the largest type number
             QStringLiteral("\"Quote\"=\"\\\"\\\\\"\r\n@=dword:ffffffff\r\n"),
         }) {
        SCOPED_TRACE(body.toStdString());
        KeyNode read;
        ASSERT_TRUE(regfile::parse(header + body, "HKEY_CURRENT_USER", read).ok);
        const QString written = regfile::write("HKEY_CURRENT_USER", read);
        KeyNode again;
        // The bodies are read without asking for a final empty line, but the writer's own text
        // must pass the stricter check that the hive uses to detect a cut.
        ASSERT_TRUE(regfile::parse(written, "HKEY_CURRENT_USER", again, regfile::Ending::EmptyLine).ok)
            << written.toStdString();
        expectSameKeys(read, again, "HKEY_CURRENT_USER");
    }
}

TEST(HiveText, KeysNestedTooDeepStopTheRead)
{
    // Exactly the greatest depth allowed. The first key uses it once and must be accepted; the
    // second repeats it 200 times and must stop the parser early.
    const QString path = QStringLiteral("\\k").repeated(regfile::kMaxKeyDepth);
    const QString text = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER" + path
        + "]\r\n\"V\"=dword:00000001\r\n" + "[HKEY_CURRENT_USER" + path.repeated(200) + "]\r\n";
    KeyNode read;
    const auto result = regfile::parse(text, "HKEY_CURRENT_USER", read);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith("4 行目")) << result.error.toStdString();
    const KeyNode* deepest = &read;
    // Stops at a missing level, so that the check below reports it instead of following a null
    // pointer.
    for (int level = 0; level < regfile::kMaxKeyDepth && deepest; ++level)
        deepest = deepest->child("k");
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->values.at("V").number, 1u);
}

TEST(DayNumber, MatchesTheDayCountOfTheStoredFormat)
{
    EXPECT_DOUBLE_EQ(toDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // The whole part counts days from 1899-12-30 and the fraction is the share of the day, so noon
    // adds 0.5.
    EXPECT_DOUBLE_EQ(toDayNumber(QDateTime(QDate(2000, 1, 1), QTime(12, 0))), 36526.5);
    EXPECT_EQ(fromDayNumber(36526.5), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    // Below zero the fraction still counts forward from midnight: -1 is December 29 and .25 adds 6
    // hours. Plain subtraction of 1.25 days would give 18:00 on the 28th.
    EXPECT_EQ(fromDayNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(bytesDouble(doubleBytes(36526.5)), 36526.5);
    // A double takes 8 bytes; 4 give no value instead of a number made from part of the data.
    EXPECT_FALSE(bytesDouble(QByteArray(4, '\0')).has_value());
}

} // namespace

namespace {

TEST_F(RegistryTest, WriteBatchWritesTheHiveOnceAtTheEnd)
{
    const QString file = testsupport::testFolders().currentUserHive;
    {
        WriteBatch batch;
        Registry reg;
        ASSERT_TRUE(reg.openKey("\\Software\\A", true));
        reg.writeInteger("One", 1);
        reg.closeKey();
        {
            WriteBatch inner;
            ASSERT_TRUE(reg.openKey("\\Software\\B", true));
            reg.writeInteger("Two", 2);
            reg.closeKey();
            // A commit inside another batch writes nothing yet. The outer batch still holds the
            // changes back, as the check after this block shows.
            inner.commit();
        }
        EXPECT_FALSE(QFile::exists(file)) << "nothing is written before the outermost batch ends";
        batch.commit();
        // Checked while the batch is still in scope, so it was the commit that wrote the file and
        // not the batch's destructor.
        EXPECT_TRUE(QFile::exists(file));
    }
    dropHives();
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\Software\\B", false));
    EXPECT_EQ(reg.value("Two")->number, 2u);
}

// Objects are destroyed in reverse order, so the Registry goes first, its key never closed by
// hand, and the batch after it. The change must still be saved: leaving out commit() does not roll
// back.
TEST_F(RegistryTest, UncommittedBatchStillWritesAtItsEnd)
{
    {
        WriteBatch batch;
        Registry reg;
        ASSERT_TRUE(reg.openKey("\\Software\\A", true));
        reg.writeInteger("One", 1);
    }
    EXPECT_TRUE(QFile::exists(testsupport::testFolders().currentUserHive));
}

} // namespace

namespace {

// Ways a settings file becomes unwritable while the program runs, and how each is lifted again.
struct WriteBlocker
{
    const char* label;
    // A plain function pointer, so the lambdas passed for it must not capture anything.
    QString (*blockedPath)(const QString& hiveFile); // made a folder holding a file
};

class UnwritableHiveTest : public RegistryTest, public ::testing::WithParamInterface<WriteBlocker>
{
};

// Goes through the life of a failing save: reads still work, the first failure gives one notice,
// later ones stay silent while the changes gather in memory, and once the obstacle is gone a
// single commit writes them all.
TEST_P(UnwritableHiveTest, ReadsNeedNoWriteAndAFailedWriteIsToldOnceAndKept)
{
    const QString root = QStringLiteral("\\Software\\Zentravik\\KL13");
    const QString hiveFile = testsupport::testFolders().currentUserHive;
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(root, true));
        reg.writeInteger("Before", 1);
        reg.closeKey();
    }
    const QString blocked = GetParam().blockedPath(hiveFile);
    // A folder cannot be made where a file stands. In the "file" case this deletes the saved hive
    // itself, so "Before" below can come only from memory.
    QFile::remove(blocked);
    // The inner folder keeps the blocked one from being empty, so it can be neither removed by a
    // simple rmdir nor replaced by a rename.
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));

    Registry reg;
    ASSERT_TRUE(reg.openKey(root, false));
    EXPECT_EQ(reg.value("Before")->number, 1u);
    reg.closeKey();
    // Creates the key but writes no value. That alone must not cause a save, or merely reading
    // settings would bring up the notice.
    ASSERT_TRUE(reg.openKey(root + "\\GUI\\LOGON", true)) << "a read that creates its key";
    reg.closeKey();
    EXPECT_TRUE(takeHiveNotices().isEmpty()) << "reading never writes the file";

    ASSERT_TRUE(reg.openKey(root, false));
    reg.writeInteger("First", 1);
    // The failure must not surface as an exception, since callers close keys in the middle of
    // ordinary work.
    EXPECT_NO_THROW(reg.closeKey());
    const QStringList notices = takeHiveNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith("設定を保存できませんでした")) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(hiveFile)) << "names the file";

    ASSERT_TRUE(reg.openKey(root, false));
    reg.writeInteger("Second", 2);
    EXPECT_NO_THROW(reg.closeKey());
    EXPECT_NO_THROW(reg.deleteKey(root + "\\GUI"));
    EXPECT_TRUE(takeHiveNotices().isEmpty()) << "the user is told once";
    // The batch itself holds no changes; its commit still tries to save what earlier failures left
    // over. The return value tells of the failure even when no new notice is given.
    EXPECT_FALSE(WriteBatch().commit()) << "a commit tries again and says it failed";
    ASSERT_TRUE(reg.openKey(root, false));
    EXPECT_EQ(reg.value("Second")->number, 2u) << "the change is kept in memory";
    reg.closeKey();

    ASSERT_TRUE(QDir(blocked).removeRecursively());
    // This one commit must write both values and the deletion of GUI, none of which reached the
    // file before.
    EXPECT_TRUE(WriteBatch().commit());
    // From here on only the file can answer, which proves that the save took place and not just
    // that memory was intact.
    dropHives();
    ASSERT_TRUE(reg.openKey(root, false));
    EXPECT_EQ(reg.value("First")->number, 1u);
    EXPECT_EQ(reg.value("Second")->number, 2u);
    EXPECT_FALSE(reg.keyExists(root + "\\GUI"));
}

// With "lock" the hive stays intact but the path beside it is taken, which must be enough to make
// the save fail. With "file" the hive's own path is taken by a folder.
INSTANTIATE_TEST_SUITE_P(Blockers, UnwritableHiveTest,
    ::testing::Values(WriteBlocker { "lock", [](const QString& hive) { return hive + ".lock"; } },
        WriteBlocker { "file", [](const QString& hive) { return hive; } }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
