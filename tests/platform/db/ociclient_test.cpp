/*
 * Runs the OCI back end against small libraries placed in temporary folders, so that loading,
 * logon and queries are tested with no server. A ClientFolder holds the library, setClientSetup
 * points the back end to it, and a Connection or Query then calls into the fake client, which
 * notes what it was handed. fakeRecord and fakeCount read those notes from the loaded copy
 * afterwards. The client setup is shared by the whole process, so a test that sets it clears it
 * again at its end.
 */
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/oci/ocibackend.h"
#include "platform/db/oci/ocilibrary.h"
#include "platform/db/query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

using namespace platform::db;
using namespace platform::db::oci;

namespace {

// A client folder of its own for each test, holding the given library as libclntsh.so.
class ClientFolder
{
public:
    // With no library given, the lib folder is made but stays empty. Tests use that for a missing
    // client, or put a text file or a link at path() themselves.
    explicit ClientFolder(const QString& library = {})
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("lib"));
        if (!library.isEmpty())
            QFile::copy(library, path());
    }
    QString folder() const { return m_dir.path() + QStringLiteral("/lib"); }
    QString path() const { return folder() + QStringLiteral("/libclntsh.so"); }

private:
    // Deletes the folder with its content on destruction. On Linux a library that is already
    // loaded stays usable after its file is gone.
    QTemporaryDir m_dir;
};

// Gives the reason a load was refused. If the load succeeds, ADD_FAILURE has already failed the
// test, and NotFound is returned only because the function needs a result, so even a caller that
// expects NotFound can't pass by it.
LoadFailure failureOf(const QString& path)
{
    try {
        OciLibrary::load(path);
    } catch (const ClientLoadError& error) {
        return error.failure();
    }
    ADD_FAILURE() << "loaded " << path.toStdString();
    return LoadFailure::NotFound;
}

// Gives an empty text when the load succeeds, so a caller that looks for a name in the message
// fails in that case too.
QString loadMessage(const QString& path)
{
    try {
        OciLibrary::load(path);
    } catch (const ClientLoadError& error) {
        return error.message();
    }
    return {};
}

// What the fake client library was handed, read from the loaded copy.
std::string fakeRecord(const QString& library, const char* what)
{
    // RTLD_NOLOAD gives a handle only to a library that is already in the process. The notes thus
    // come from the copy the back end called, and a library that was never loaded gives null
    // instead of a fresh copy without notes. The path has its links resolved first.
    void* handle
        = dlopen(QFile::encodeName(QFileInfo(library).canonicalFilePath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (!handle)
        return {};
    auto record = reinterpret_cast<const char* (*)(const char*)>(dlsym(handle, "klFakeRecord"));
    // The text is copied into a string before dlclose gives back the reference that dlopen took,
    // so the result doesn't depend on the library's memory.
    std::string text = record ? record(what) : std::string();
    dlclose(handle);
    return text;
}

// std::stoi throws on text that is no number, such as the empty result of fakeRecord for a library
// that isn't loaded, so a missing count can't pass for 0.
int fakeCount(const QString& library, const char* what)
{
    return std::stoi(fakeRecord(library, what));
}

// A client set up with the stand-in library for the length of a test.
class FakeClient
{
public:
    FakeClient()
        : m_folder(QStringLiteral(KL_FAKE_OCI_LIBRARY))
    {
        OciBackend::setClientSetup({ m_folder.path(), {} });
    }
    // Clears the setup before the folder goes, since members are destroyed after this body has
    // run. The setup is static, so two of these objects must not overlap: the first to go would
    // take the client from the other.
    ~FakeClient() { OciBackend::setClientSetup({}); }
    std::string record(const char* what) const { return fakeRecord(m_folder.path(), what); }
    int count(const char* what) const { return fakeCount(m_folder.path(), what); }

private:
    ClientFolder m_folder;
};

// The error a logon raises; fails the test when it succeeds.
DatabaseError logonError(const QStringList& params)
{
    Connection connection(params);
    try {
        connection.open();
    } catch (const DatabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "logged on with " << params.join(' ').toStdString();
    // Reached only after the failure has been reported; the error without text merely lets the
    // caller go on.
    return DatabaseError(QString());
}

// Changes the current folder for the length of a scope. It belongs to the whole process, so it has
// to be put back before other tests run or the temporary folder is deleted.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& folder)
        : m_saved(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

} // namespace

// The message has to carry the full path that was tried. A path with no text at all counts as not
// found as well, not as a failure of its own.
TEST(OciLibraryLoad, MissingLibraryIsNotFound)
{
    ClientFolder client;
    EXPECT_EQ(failureOf(client.path()), LoadFailure::NotFound);
    EXPECT_TRUE(loadMessage(client.path()).contains(client.path()));
    EXPECT_EQ(failureOf(QString()), LoadFailure::NotFound);
}

TEST(OciLibraryLoad, FileThatIsNoLibraryIsRefusedByTheLoader)
{
    ClientFolder client;
    QFile file(client.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is a text file, not a shared library\n");
    // Closing writes the buffered text to disk, so the loader meets a file with content and not an
    // empty one.
    file.close();
    EXPECT_EQ(failureOf(client.path()), LoadFailure::NotALibrary);
}

// The library is a real one that the loader accepts, so the refusal comes from looking up the
// functions. Two missing names are expected in one message, which shows that the lookup doesn't
// stop at the first.
TEST(OciLibraryLoad, LibraryWithoutTheClientFunctionsNamesThem)
{
    ClientFolder client(QStringLiteral(KL_NO_SYMBOLS_LIBRARY));
    EXPECT_EQ(failureOf(client.path()), LoadFailure::MissingFunctions);
    const QString message = loadMessage(client.path());
    EXPECT_TRUE(message.contains("OCIEnvNlsCreate"));
    EXPECT_TRUE(message.contains("OCIClientVersion"));
}

TEST(OciLibraryLoad, ClientLibraryLoadsOnceAndReportsItsVersion)
{
    ClientFolder client(QStringLiteral(KL_FAKE_OCI_LIBRARY));
    const OciLibrary& library = OciLibrary::load(client.path());
    EXPECT_EQ(library.version().text(), "19.3.0.0.0");
    // The addresses are compared: a second load of the same path must give the same object, so
    // references handed out earlier keep pointing to the library in use.
    EXPECT_EQ(&OciLibrary::load(client.path()), &library);
}

// A location is judged by four things: whether the path is absolute, whether its folder is the
// current one, who may write to the folder or the file, and where a link leads. Each block breaks
// one of these rules with a library that would otherwise load.
TEST(OciLibraryLoad, UnsafeLocationsAreRefusedBeforeLoading)
{
    ClientFolder relative(QStringLiteral(KL_FAKE_OCI_LIBRARY));
    {
        CurrentFolder inside(relative.folder());
        EXPECT_EQ(failureOf(QStringLiteral("libclntsh.so")), LoadFailure::UnsafeLocation);
        EXPECT_EQ(failureOf(QStringLiteral("./libclntsh.so")), LoadFailure::UnsafeLocation);
        // This path is absolute, yet it is refused while its folder is the current one, so the
        // check compares folders and not only the form of the path.
        EXPECT_EQ(failureOf(relative.path()), LoadFailure::UnsafeLocation) << "the current folder";
    }

    ClientFolder openFolder(QStringLiteral(KL_FAKE_OCI_LIBRARY));
    // In Qt's flags this grants reading, writing and executing to the owner, the user, the group
    // and everyone else. The file keeps its own permissions, so the folder alone causes the
    // refusal.
    QFile::setPermissions(openFolder.folder(), QFileDevice::Permissions(0x7777));
    EXPECT_EQ(failureOf(openFolder.path()), LoadFailure::UnsafeLocation);
    EXPECT_TRUE(loadMessage(openFolder.path()).contains(openFolder.folder()));

    // Here the folder stays as it was created and only the file becomes writable for others.
    ClientFolder openFile(QStringLiteral(KL_FAKE_OCI_LIBRARY));
    QFile::setPermissions(openFile.path(), QFile::permissions(openFile.path()) | QFileDevice::WriteOther);
    EXPECT_EQ(failureOf(openFile.path()), LoadFailure::UnsafeLocation);

    // The link lies in a folder with default permissions and points into the open folder above. A
    // check that looked only at the link's own folder would let it through.
    ClientFolder linked;
    ASSERT_TRUE(QFile::link(openFolder.path(), linked.path()));
    EXPECT_EQ(failureOf(linked.path()), LoadFailure::UnsafeLocation) << "a link is judged by its target";
}

TEST(OciLibraryLoad, LibraryOfAnotherOwnerIsRefused)
{
    // The copy belongs to root when the test runs as root, so giving it to another user and group
    // makes the owner differ from the running process. Without root chown would fail, hence the
    // skip.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ClientFolder client(QStringLiteral(KL_FAKE_OCI_LIBRARY));
    ASSERT_EQ(chown(QFile::encodeName(client.path()).constData(), 65534, 65534), 0);
    EXPECT_EQ(failureOf(client.path()), LoadFailure::UnsafeLocation);
}

TEST(OciBackendLogon, WithoutClientTheLogonSaysAClientIsNeeded)
{
    // Setting an empty setup makes the result independent of any test that ran before. Code 0
    // marks an error that didn't come from the server, and the message names the database that was
    // asked for.
    OciBackend::setClientSetup({});
    Connection connection({ "User_Name=scott", "Password=tiger", "Database=PROD" });
    try {
        connection.open();
        FAIL() << "opened without a client";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains("PROD"));
        EXPECT_EQ(error.code(), 0);
    }
}

TEST(OciBackendLogon, LogonHandsOverDescriptorModeAndCredentialsAndReportsTheServerError)
{
    ClientFolder client(QStringLiteral(KL_FAKE_OCI_LIBRARY));
    OciBackend::setClientSetup({ client.path(), { { "PROD", "(DESCRIPTION=(CONNECT_DATA=(SID=P)))" } } });
    // PROD is in the setup's list, so "prod" is found whatever its case and replaced by its
    // descriptor, while OTHER is not and goes as written. Modes 2 and 4 are OCI_SYSDBA and
    // OCI_SYSOPER; credentials 1 are a name and password, 2 are external. The last case hands over
    // no user name, so the fake client still holds "op" from the case before: the order of the
    // cases matters.
    const struct
    {
        QStringList params;
        std::string link, user, mode, credentials;
    } cases[] = {
        { { "User_Name=scott", "Password=tiger", "Database=prod" }, "(DESCRIPTION=(CONNECT_DATA=(SID=P)))", "scott",
            "0", "1" },
        { { "User_Name=sys", "Password=x", "Database=OTHER", "AuthMode=SysDBA" }, "OTHER", "sys", "2", "1" },
        { { "User_Name=op", "Password=x", "Database=OTHER", "AuthMode=SysOper" }, "OTHER", "op", "4", "1" },
        { { "User_Name=", "Password=", "Database=<LOCAL>", "OSAuthent=Yes" }, "", "op", "0", "2" },
    };
    for (const auto& c : cases) {
        Connection connection(c.params);
        try {
            connection.open();
            ADD_FAILURE() << "the fake client refuses every logon";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.code(), 1017);
            EXPECT_EQ(error.message(), "ORA-01017: invalid username/password; logon denied");
        }
        const std::string what = c.params.join(' ').toStdString();
        EXPECT_EQ(fakeRecord(client.path(), "link"), c.link) << what;
        EXPECT_EQ(fakeRecord(client.path(), "user"), c.user) << what;
        EXPECT_EQ(fakeRecord(client.path(), "mode"), c.mode) << what;
        EXPECT_EQ(fakeRecord(client.path(), "credentials"), c.credentials) << what;
        EXPECT_EQ(fakeRecord(client.path(), "charset"), "873") << "text goes as UTF-8";
    }
    // This test sets the client up without FakeClient, so it has to clear the setup itself.
    OciBackend::setClientSetup({});
}

TEST(OciBackendLogon, CharacterSetChoosesTheClientsCharacterSetAndTheTextsSentInIt)
{
    FakeClient client;
    // The id is the number Oracle gives the character set: AL32UTF8 is 873 and UTF8 is 871. Case
    // and surrounding spaces don't count, as " utf8 " shows. The accented letter tells the
    // encodings apart: it is the two bytes C3 A9 in UTF-8 and the single byte E9 in WE8ISO8859P1.
    const struct
    {
        QString charset;
        std::string id, user;
    } cases[] = {
        { "", "873", "jos\xc3\xa9" },
        { "AL32UTF8", "873", "jos\xc3\xa9" },
        { "JA16SJIS", "832", "jos\xe9" },
        { " utf8 ", "871", "jos\xe9" },
        { "WE8ISO8859P1", "31", "jos\xe9" },
    };
    for (const auto& c : cases) {
        const DatabaseError error = logonError(
            { QStringLiteral("User_Name=josé"), "Password=x", "Database=PROD", "CharacterSet=" + c.charset });
        EXPECT_EQ(error.code(), 1017) << c.charset.toStdString();
        EXPECT_EQ(client.record("charset"), c.id) << c.charset.toStdString();
        EXPECT_EQ(client.record("user"), c.user) << c.charset.toStdString();
    }
}

TEST(OciBackendLogon, UnknownCharacterSetIsRefusedBeforeTheServerIsAsked)
{
    FakeClient client;
    // This refused logon loads the library and leaves "first" as the last user it saw. If the
    // second logon reached the client, the note would change to "scott".
    logonError({ "User_Name=first", "Password=x", "Database=PROD" });
    const DatabaseError error
        = logonError({ "User_Name=scott", "Password=x", "Database=PROD", "CharacterSet=SHIFT-JIS" });
    EXPECT_EQ(error.code(), 0);
    EXPECT_TRUE(error.message().contains("SHIFT-JIS"));
    EXPECT_EQ(client.record("user"), "first") << "no logon was tried";
}

TEST(OciBackendQuery, StatementTextGoesInTheClientCharacterSet)
{
    FakeClient client;
    // The fake client lets the user "reader" log on, while the other names tried in these tests
    // get ORA-01017.
    Connection connection({ "User_Name=reader", "Password=x", "Database=PROD", "CharacterSet=WE8ISO8859P1" });
    connection.open();
    Query query(&connection);
    query.setSql(QStringLiteral("SELECT DOC, PIC FROM \"Café\""));
    query.open();
    EXPECT_EQ(client.record("sql"), "SELECT DOC, PIC FROM \"Caf\xe9\"");
    EXPECT_EQ(query.field(0).name(), "DOC");
    EXPECT_EQ(query.field(0).asString(), "document of row 0");
}

TEST(OciBackendQuery, WithoutLobFetchingEachRecordKeepsItsLobAndReadsItWhenAsked)
{
    FakeClient client;
    Connection connection({ "User_Name=reader", "Password=x", "Database=PROD" });
    connection.open();
    // Counted after the logon and before the query exists, so the comparison at the end covers
    // exactly the locators of this query.
    const int locatorsBefore = client.count("locators");
    Query query(&connection);
    query.setLobFetching(false);
    query.setSql(QStringLiteral("SELECT DOC, PIC FROM DOCS"));
    query.open();
    // Taken after the open, so the checks below measure the reads that follow it.
    const int readsBefore = client.count("lobreads");
    ASSERT_EQ(query.recordCount(), 3);
    EXPECT_EQ(client.count("lobreads"), readsBefore) << "nothing read with the rows";

    ASSERT_TRUE(query.first());
    EXPECT_FALSE(query.field(0).isNull());
    EXPECT_EQ(client.count("lobreads"), readsBefore) << "asking for null reads nothing";
    EXPECT_EQ(query.field(0).asString(), "document of row 0") << "the first row's own LOB, not the last fetched";
    // The literal is split because "\xff0" would be read as one longer hex escape. The length 3 is
    // given because the first byte is zero, where a plain C string would end.
    EXPECT_EQ(query.field(1).asBytes(),
        QByteArray("\x00\xff"
                   "0",
            3));
    // Asks for DOC a second time. With PIC that makes three requests but only two reads, so the
    // first answer must have been kept in the record.
    EXPECT_EQ(query.field(0).value().toString(), "document of row 0");
    EXPECT_EQ(client.count("lobreads"), readsBefore + 2) << "each value is read once";
    query.next();
    query.next();
    EXPECT_TRUE(query.field(0).isNull());
    EXPECT_EQ(query.field(1).asBytes(),
        QByteArray("\x00\xff"
                   "2",
            3));

    // Closing drops the records, and with them the locators they kept; the count must fall back to
    // its level before the query.
    query.close();
    EXPECT_EQ(client.count("locators"), locatorsBefore) << "every kept locator is freed with its record";
}

TEST(OciBackendQuery, LobsAreReadWithTheRowsWhenFetchingIsOnAndNotAfterLogOff)
{
    FakeClient client;
    Connection connection({ "User_Name=reader", "Password=x", "Database=PROD" });
    connection.open();
    Query fetched(&connection);
    fetched.setSql(QStringLiteral("SELECT DOC, PIC FROM DOCS"));
    fetched.open();
    // Fetching LOBs with the rows is the default, so the reads are over once the query is open,
    // and asking for the value adds none.
    const int reads = client.count("lobreads");
    EXPECT_EQ(fetched.field(0).asString(), "document of row 0");
    EXPECT_EQ(client.count("lobreads"), reads);

    Query deferred(&connection);
    deferred.setLobFetching(false);
    deferred.setSql(QStringLiteral("SELECT DOC, PIC FROM DOCS"));
    deferred.open();
    // The record still holds only a locator, and reading through it needs the session. The request
    // has to fail with the not-connected message.
    connection.close();
    try {
        deferred.field(0).value();
        ADD_FAILURE() << "read a LOB after log-off";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), "データベースに接続されていません");
    }
}

TEST(OciBackendQuery, BlockHandsBackOutputBindsLobsAndRefCursors)
{
    FakeClient client;
    Connection connection({ "User_Name=reader", "Password=x", "Database=PROD" });
    connection.open();
    const int locatorsBefore = client.count("locators");
    {
        Query query(&connection);
        query.setSql(QStringLiteral("BEGIN kl_block(:text, :n, :when, :doc, :pic, :kept, :rows); END;"));
        query.paramByName("text").setAsString(QStringLiteral("ab"));
        // An output parameter has no value to take a type from, so its type is set by hand. "text"
        // gets no direction, yet its value goes in as "ab" and comes back as "abab".
        query.paramByName("n").setDataType(FieldType::LargeInt);
        query.paramByName("n").setDirection(ParamDirection::Output);
        query.paramByName("when").setDataType(FieldType::DateTime);
        query.paramByName("when").setDirection(ParamDirection::Output);
        query.paramByName("doc").setDataType(FieldType::Clob);
        query.paramByName("doc").setDirection(ParamDirection::Output);
        query.paramByName("pic").setDataType(FieldType::Blob);
        query.paramByName("pic").setDirection(ParamDirection::Output);
        query.paramByName("kept").setAsInteger(7);
        query.paramByName("kept").setDirection(ParamDirection::Input);
        query.paramByName("rows").setAsCursor();
        query.execSql();
        // The names go in upper case in the order of the block, each with its OCI type code: 1
        // text, 3 integer, 12 date, 112 CLOB, 113 BLOB and 116 a result set.
        EXPECT_EQ(client.record("binds"), ":TEXT/1 :N/3 :WHEN/12 :DOC/112 :PIC/113 :KEPT/3 :ROWS/116 ");

        EXPECT_EQ(query.paramByName("text").value().toString(), "abab");
        EXPECT_EQ(query.paramByName("n").value().toLongLong(), 42);
        EXPECT_EQ(query.paramByName("when").value().toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        EXPECT_EQ(query.paramByName("doc").value().toString(), "document of row 1");
        EXPECT_EQ(query.paramByName("pic").value().toByteArray(),
            QByteArray("\x00\xff"
                       "1",
                3));
        EXPECT_EQ(query.paramByName("kept").value().toLongLong(), 7) << "an IN bind is not read back";

        // The second query has no SQL text. It takes the cursor the block opened and reads its
        // columns and rows like those of any statement.
        Query rows(&connection);
        rows.setResultSet(query.paramByName("rows").resultSet());
        rows.open();
        EXPECT_EQ(rows.field(0).name(), "DOC");
        EXPECT_EQ(rows.field(0).asString(), "document of row 0");
        EXPECT_EQ(rows.recordCount(), 3);
        query.paramByName("rows").clear();
    }
    EXPECT_EQ(client.count("locators"), locatorsBefore) << "output locators are freed with their statement";
}

TEST(OciBackendLogon, ANewPasswordBeginsTheSessionWithThePasswordChange)
{
    FakeClient client;
    Connection connection({ "User_Name=reader", "Password=old", "Database=PROD", "NewPassword=new" });
    connection.open();
    // Mode 8 is OCI_AUTH, with which OCIPasswordChange sets up the session and changes the
    // password in one call, so no logon with the old password comes first.
    EXPECT_EQ(client.record("mode"), "8") << "the change begins the session";
    // After the change the parameters must fit the server again: the new password takes the place
    // of the old one and NewPassword goes, or the next open would try the change again with a
    // password that no longer holds.
    EXPECT_EQ(connection.params().password(), "new");
    EXPECT_FALSE(connection.params().contains("NewPassword"));
    // A refused change has to surface as a logon error, just as a refused plain logon does.
    const DatabaseError error = logonError({ "User_Name=other", "Password=x", "Database=PROD", "NewPassword=y" });
    EXPECT_EQ(error.code(), 1017);
    EXPECT_EQ(client.record("user"), "other");
}
