/*
 * Checks how the embedded database engine loads Java classes, sources and resources as schema
 * objects, resolves them, lists them and refuses bad input. Class files are built in memory and
 * written to a host folder that the SQL directory JAVA_DIR points to, so most statements reach
 * them through BFILE. Results are then read back from dictionary views or taken as ORA error
 * numbers; one test calls the class file reader directly, without SQL. Inside a test the
 * statements build on each other, so their order matters: later counts rely on what earlier
 * statements created, dropped or failed to create.
 */
#include "embeddedfixture.h"

#include "platform/db/embedded/java/javaclassfile.h"
#include "platform/db/embedded/storage/directoryfile.h"
#include "support/classfilebuilder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

class JavaTest : public EmbeddedTest
{
protected:
    // The base SetUp has to run first, since the path and the sessions used here come from that
    // fixture. The folder is made before any test writes to it. READ goes to SCOTT and not to
    // SALES, and the refusal test counts on SALES lacking it.
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        m_classes = m_dir->path() + "/classes";
        QDir().mkpath(m_classes);
        admin = logon("KLADMIN", "kladmin");
        scott = logon("SCOTT", "tiger");
        exec(*admin, "CREATE DIRECTORY JAVA_DIR AS '" + m_classes + "'");
        exec(*admin, "GRANT READ ON DIRECTORY JAVA_DIR TO SCOTT");
    }

    // The file is flushed and closed when the local QFile goes out of scope, so a statement that
    // follows sees all the bytes. ASSERT_TRUE returns from this helper only; the calling test
    // carries on after a failed open.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_classes + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    testsupport::ClassFileBuilder classes;
    // Host path behind JAVA_DIR. Tests also use it directly to place things writeFile cannot make,
    // such as a pipe or a link.
    QString m_classes;
    std::unique_ptr<Connection> admin;
    std::unique_ptr<Connection> scott;
};

} // namespace

TEST_F(JavaTest, ClassIsNamedByItsFileAndResolvesOnceWhatItNamesIsLoaded)
{
    writeFile("Hello.class", classes.build("com/example/Hello", { "com/example/Helper", "java/util/List" }));
    // 0x0431 is 0x0001 public, 0x0010 final, 0x0020 the super flag and 0x0400 abstract. The
    // IS_ABSTRACT and IS_FINAL check further down depends on these bits.
    writeFile("Helper.class", classes.build("com/example/Helper", {}, 0x0431)); // public final abstract

    exec(*scott, "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Hello.class')");
    EXPECT_EQ(rows(*scott, "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%'"),
        Rows({ { "com/example/Hello", "JAVA CLASS", "INVALID" } }))
        << "a loaded class stands unresolved";
    // Major 52 with minor 0 is the class file version of Java 8. These values come from the file's
    // bytes, as the class is still unresolved here.
    EXPECT_EQ(rows(*scott,
                  "SELECT MAJOR, MINOR, KIND, ACCESSIBILITY, IS_INNER, IS_ABSTRACT, IS_FINAL, SOURCE, SUPER FROM "
                  "USER_JAVA_CLASSES"),
        Rows({ { "52", "0", "CLASS", "PUBLIC", "NO", "NO", "NO", "Hello.java", "java/lang/Object" } }));

    // Resolving finds the runtime's classes but not the missing helper.
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER JAVA CLASS \"com/example/Hello\" RESOLVE"); }), 24344);
    EXPECT_EQ(rows(*scott, "SELECT TEXT FROM USER_ERRORS WHERE NAME = 'com/example/Hello'"),
        Rows({ { "ORA-29521: referenced name com/example/Helper could not be found" } }));
    // With NOFORCE the missing helper is the statement's own error, 29521, instead of the 24344
    // that reports an object left with errors. Hello still exists afterwards: the COMPILE below
    // works on it without another CREATE.
    EXPECT_EQ(oraCode([&] {
        exec(*scott, "CREATE OR REPLACE AND RESOLVE NOFORCE JAVA CLASS USING BFILE (JAVA_DIR, 'Hello.class')");
    }),
        29521);

    // Helper names no further classes, so it resolves at once. Naming one's own schema is allowed;
    // the next test shows another user's schema being refused.
    exec(*scott, "CREATE AND RESOLVE JAVA CLASS SCHEMA SCOTT USING BFILE (JAVA_DIR, 'Helper.class')");
    exec(*scott, "ALTER JAVA CLASS \"com/example/Hello\" COMPILE");
    EXPECT_EQ(rows(*scott, "SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'JAVA CLASS' ORDER BY 1"),
        Rows({ { "com/example/Hello", "VALID" }, { "com/example/Helper", "VALID" } }));
    // A successful compile also clears the error row that the failed resolve left behind.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_ERRORS"), "0");
    EXPECT_EQ(
        value(*scott, "SELECT IS_ABSTRACT || IS_FINAL FROM USER_JAVA_CLASSES WHERE NAME LIKE '%Helper'"), "YESYES");

    // Others see it once it is granted, and the owner drops it.
    auto sales = logon("SALES", "sales");
    // The zero before the grant gives the next check its meaning: SALES sees Hello because of
    // EXECUTE, and Helper, which was not granted, stays out of the list.
    EXPECT_EQ(value(*sales, "SELECT COUNT(*) FROM ALL_JAVA_CLASSES WHERE OWNER = 'SCOTT'"), "0");
    exec(*scott, "GRANT EXECUTE ON \"com/example/Hello\" TO SALES");
    EXPECT_EQ(rows(*sales, "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_TYPE = 'JAVA CLASS'"),
        Rows({ { "com/example/Hello" } }));
    EXPECT_EQ(rows(*scott, "SELECT GRANTEE, PRIVILEGE FROM USER_TAB_PRIVS WHERE TABLE_NAME = 'com/example/Hello'"),
        Rows({ { "SALES", "EXECUTE" } }));
    exec(*scott, "DROP JAVA CLASS \"com/example/Hello\"");
    // The one class left is Helper; dropping a class does not take along those it refers to.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_JAVA_CLASSES"), "1");
    EXPECT_EQ(oraCode([&] { exec(*scott, "DROP JAVA CLASS \"com/example/Hello\""); }), 4043);
}

TEST_F(JavaTest, ClassFilesThatCannotBeReadAreRefused)
{
    const QByteArray good = classes.build("Good");
    writeFile("Good.class", good);
    writeFile("NotAClass.class", "PK\x03\x04 this is a zip");
    // Three bytes are missing at the end, so the file starts like a proper class and the reader
    // must notice the loss later on.
    writeFile("Short.class", good.left(good.size() - 3));
    // This load must succeed first: the 955 case needs an existing object of that name, and the
    // final count of 1 is this class alone.
    exec(*scott, "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Good.class')");
    // Code 22288 stands for a file that cannot be opened, 22285 for a directory that is unknown or
    // a file name that is not plain. The '../classes/Good.class' case leads back to a file that
    // exists, so it is the form of the name that is refused. A query yielding NULL gives 29506.
    const struct
    {
        const char* statement;
        int code;
    } cases[] = {
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'NotAClass.class')", 29509 },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Short.class')", 29509 },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Missing.class')", 22288 },
        { "CREATE JAVA CLASS USING BFILE (NO_SUCH_DIR, 'Good.class')", 22285 },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, '../classes/Good.class')", 22285 },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Good.class')", 955 },
        { "CREATE JAVA CLASS SCHEMA SALES USING BFILE (JAVA_DIR, 'Good.class')", 1031 },
        { "CREATE JAVA RESOURCE NAMED \"r\" USING BLOB (SELECT NULL FROM DUAL)", 29506 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*scott, c.statement); }), c.code) << c.statement;
    // Without READ on the directory its files cannot be read.
    auto sales = logon("SALES", "sales");
    // SALES gets the same code as for a directory that does not exist.
    EXPECT_EQ(oraCode([&] { exec(*sales, "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Good.class')"); }), 22285);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%'"), "1");
}

TEST_F(JavaTest, ClassFileReaderRefusesEveryCutShortFile)
{
    const QByteArray good = classes.build("a/B", { "c/D" });
    const auto read = platform::db::embedded::readJavaClassFile(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "a/B");
    // The superclass comes first, then the named class; the class's own name is not among its
    // references.
    EXPECT_EQ(read->references, QStringList({ "java/lang/Object", "c/D" }));
    // Tries each proper prefix, from the empty array up to one byte short. The full length is left
    // out because that is the valid file.
    for (qsizetype size = 0; size < good.size(); ++size)
        EXPECT_FALSE(platform::db::embedded::readJavaClassFile(good.left(size))) << size;
    QByteArray badIndex = good;
    // The offset depends on the three-letter name a/B: 10 header bytes, 6 for its text entry, the
    // Class tag at 16 and the index in 17 and 18. Setting the low byte gives index 127. A longer
    // name would shift the position.
    badIndex[18] = char(0x7F); // the first Class constant names an entry past the pool
    EXPECT_FALSE(platform::db::embedded::readJavaClassFile(badIndex));
}

TEST_F(JavaTest, ResourcesAndSourcesKeepTheirContents)
{
    exec(*scott, "CREATE TABLE JAVA_FILES (NAME VARCHAR2(30), BODY BLOB)");
    exec(*scott, "INSERT INTO JAVA_FILES VALUES ('app', :B)", { QByteArray("greeting=hello\n") });
    exec(*scott,
        "CREATE JAVA RESOURCE NAMED \"app.properties\" USING BLOB (SELECT BODY FROM JAVA_FILES WHERE NAME = 'app')");
    writeFile("other.properties", "x=1");
    // The owner prefix names the same object as before, so this replaces it, now from a file
    // instead of a query. The listing below shows a single app.properties.
    exec(*scott,
        "CREATE OR REPLACE JAVA RESOURCE NAMED SCOTT.\"app.properties\" USING BFILE (JAVA_DIR, "
        "'other.properties')");

    // The name must come from the package and the real declaration, giving com/example/Greeter;
    // the word class inside the comment must not be picked up.
    const QString source
        = "package com.example;\n// class Wrong\npublic class Greeter {\n  String hi() { return \"hi\"; }\n}";
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE JAVA SOURCE AS " + source); }), 24344);
    EXPECT_EQ(
        rows(*scott,
            "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%' ORDER BY 1"),
        Rows({ { "app.properties", "JAVA RESOURCE", "VALID" }, { "com/example/Greeter", "JAVA SOURCE", "INVALID" } }));
    // LISTAGG has no separator here, so the text matches only if each stored line keeps its own
    // line break and the last one, which has none, gains none.
    EXPECT_EQ(value(*scott,
                  "SELECT LISTAGG(TEXT) WITHIN GROUP (ORDER BY LINE) FROM USER_SOURCE WHERE TYPE = "
                  "'JAVA SOURCE'"),
        source);
    EXPECT_TRUE(value(*scott, "SELECT TEXT FROM USER_ERRORS WHERE TYPE = 'JAVA SOURCE'").contains("no Java compiler"));
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER JAVA SOURCE \"com/example/Greeter\" COMPILE"); }), 24344);
    // NOFORCE turns the lack of a compiler into a plain refusal, and no object X is left, as the
    // zero count at the end confirms.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE AND COMPILE NOFORCE JAVA SOURCE NAMED \"X\" AS class X {}"); }), 3001);
    // A comment alone declares nothing a name could be taken from.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE JAVA SOURCE AS // nothing declared"); }), 29536);

    exec(*scott, "DROP JAVA SOURCE \"com/example/Greeter\"");
    exec(*scott, "DROP JAVA RESOURCE \"app.properties\"");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%'"), "0");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_SOURCE WHERE TYPE = 'JAVA SOURCE'"), "0");
}

// Names that would read as a path are refused, and only regular files of a directory are read: a pipe or a device
// is refused at once instead of blocking or filling the memory, and so is a file above the stated size.
TEST_F(JavaTest, NamesAndFilesThatAreNotPlainAreRefused)
{
    // The file names are plain; it is the class name inside the bytes that reads as a path or
    // holds a NUL.
    writeFile("Up.class", classes.build("../../etc/Up"));
    writeFile("Rooted.class", classes.build("/tmp/Rooted"));
    writeFile("Nul.class", classes.build(QString("a") + QChar(0) + "b"));
    // Names that show as something else: a line break, a terminal's escape, a reversed run, a Windows path, bytes
    // that are not UTF-8.
    const QString shown[]
        = { "a/Line\nBreak", "a/Esc\x1b[31mRed", QString("a/") + QChar(0x202E) + "gnp.exe", "a\\b\\Back" };
    for (int i = 0; i < 4; ++i)
        writeFile(QString("Shown%1.class").arg(i), classes.build(shown[i]));
    // Both strings are three bytes long, so the length stored before the name stays right and only
    // the encoding is broken; 0xFF never occurs in UTF-8.
    writeFile("Bytes.class", classes.build("a/Q~Q").replace("Q~Q", "Q\xFFQ"));
    ASSERT_EQ(mkfifo(QFile::encodeName(m_classes + "/pipe.class").constData(), 0600), 0);
    // The link is refused for being a link. The device itself is reached through the DEVICES
    // directory, so both checks are exercised.
    ASSERT_TRUE(QFile::link("/dev/zero", m_classes + "/zero.class"));
    QFile large(m_classes + "/large.class");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // One byte past the limit, the smallest size that must be refused. The limit, 67108864 bytes
    // or 64 MiB, is spelled out in the expected message.
    ASSERT_TRUE(large.resize(platform::db::embedded::kLargestDirectoryFile + 1)); // sparse: no disk space taken
    large.close();
    exec(*admin, "CREATE DIRECTORY DEVICES AS '/dev'");
    exec(*admin, "GRANT READ ON DIRECTORY DEVICES TO SCOTT");
    // An empty reason matches any message, so those cases check the code alone. In the escape
    // sequence case the literal is split before b, because \x07b would be read as one hex escape.
    const struct
    {
        const char* statement;
        int code;
        const char* reason;
    } cases[] = {
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Up.class')", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Rooted.class')", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Nul.class')", 29501, "" },
        { "CREATE JAVA RESOURCE NAMED \"../up.properties\" USING BLOB (SELECT 'x' FROM DUAL)", 29501, "" },
        { "CREATE JAVA RESOURCE NAMED \"/etc/passwd\" USING BLOB (SELECT 'x' FROM DUAL)", 29501, "" },
        { "CREATE JAVA SOURCE AS package a..b; class C {}", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Shown0.class')", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Shown1.class')", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Shown2.class')", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Shown3.class')", 29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'Bytes.class')", 29501, "" },
        { "CREATE JAVA RESOURCE NAMED \"a\u202Egnp.exe\" USING BLOB (SELECT 'x' FROM DUAL)", 29501, "" },
        { "CREATE JAVA RESOURCE NAMED \"c:\\conf\\x.txt\" USING BLOB (SELECT 'x' FROM DUAL)", 29501, "" },
        { "CREATE JAVA RESOURCE NAMED \"a\x1b]0;x\x07"
          "b\" USING BLOB (SELECT 'x' FROM DUAL)",
            29501, "" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'pipe.class')", 22288, "not a regular file" },
        { "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'zero.class')", 22288, "soft link in path" },
        { "CREATE JAVA CLASS USING BFILE (DEVICES, 'zero')", 22288, "not a regular file" },
        { "CREATE JAVA RESOURCE NAMED \"big\" USING BFILE (JAVA_DIR, 'large.class')", 22288, "larger than 67108864" },
    };
    for (const auto& c : cases) {
        const QString message = errorText([&] { exec(*scott, c.statement); });
        // The number is padded to five digits as in ORA messages, so a code such as 955 would
        // become ORA-00955. The colon rules out a match on a longer number.
        EXPECT_TRUE(message.startsWith(QString("ORA-%1:").arg(c.code, 5, 10, QChar('0'))))
            << c.statement << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << c.statement << ": " << message.toStdString();
    }
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%'"), "0");
}

TEST_F(JavaTest, ResourcesComeFromAFileOrAQueryWithTheEditorsSemicolon)
{
    writeFile("app.properties", "greeting=hello\n");
    exec(*scott, "CREATE JAVA RESOURCE NAMED \"app.properties\" USING BFILE (JAVA_DIR, 'app.properties');");
    // A slash inside a resource name is fine as long as the path stays relative and has no parent
    // steps. The number is joined as text, giving x=1.
    exec(*scott, "CREATE JAVA RESOURCE NAMED \"conf/x.txt\" USING CLOB (SELECT 'x=' || 1 FROM DUAL);");
    exec(*scott, "CREATE OR REPLACE JAVA RESOURCE NAMED \"conf/x.txt\" USING CLOB (SELECT 'x=2' FROM DUAL)");
    EXPECT_EQ(
        rows(*scott,
            "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%' ORDER BY 1"),
        Rows({ { "app.properties", "JAVA RESOURCE", "VALID" }, { "conf/x.txt", "JAVA RESOURCE", "VALID" } }));
    // A query without rows is refused with the same code as one that returns NULL.
    EXPECT_EQ(oraCode([&] {
        exec(*scott, "CREATE JAVA RESOURCE NAMED \"y\" USING CLOB (SELECT 'x' FROM DUAL WHERE 1 = 0);");
    }),
        29506);
    // One closing semicolon is accepted, a second is not. No file named a was written, yet the
    // code is 911 and not 22288, so the statement text is rejected before the file matters.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE JAVA RESOURCE NAMED \"y\" USING BFILE (JAVA_DIR, 'a');;"); }), 911);
}
