#include "connections/oracleclient.h"

#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/oci/ocibackend.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klappvalues.h"
#include "support/dialogscript.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

const char* const kEnvironment[] = { "ORACLE_HOME", "TNS_ADMIN", "PATH", "LD_LIBRARY_PATH" };

void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Discovery on a fake folder tree: the fixed system folders lie below root(), the environment holds only what a
// test sets, and the HKLM hive is empty unless a test writes one.
class OracleClientDiscovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kEnvironment) {
            m_saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        qputenv("PATH", "/usr/bin:/bin");
        testsupport::resetRegistry();
        useRoot(m_dir.path());
    }

    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
        SetClientSearchRoot({});
        platform::db::oci::OciBackend::setClientSetup({});
        ClearAppValues();
    }

    void useRoot(const QString& root)
    {
        m_root = root;
        QDir().mkpath(root);
        SetClientSearchRoot(root);
        ClearAppValues();
    }

    QString root() const { return m_root; }

    // A client library (a stand-in reporting 19.3.0.0.0) at root() + path.
    QString installLibrary(const QString& path) const
    {
        const QString file = root() + path;
        QDir().mkpath(QFileInfo(file).absolutePath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(KL_FAKE_OCI_LIBRARY), file));
        return file;
    }

    QTemporaryDir m_dir;
    QString m_root;
    std::map<const char*, QByteArray> m_saved;
};

} // namespace

TEST(OracleClientVersion, VersionTextsBecomeTwoDigitsPerPart)
{
    const QList<QPair<QString, qint64>> cases = {
        { "12.1.0.2.0", 1201000200 },
        { "19.3", 1903000000 },
        { "11.2.0.4.0 Production", 1102000400 },
        { "10.2", 1002000000 },
        { " 9 . 2 ", 902000000 },
        { "x.1", 1000000 },
        { "", 0 },
        { "23.4.0.24.5", 2304002405LL },
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VersionToNumber(text), number) << text.toStdString();
}

TEST_F(OracleClientDiscovery, HomeFromTheOptionWinsAndItsLibraryIsInLib)
{
    const QString library = installLibrary("/u01/client/lib/libclntsh.so");
    installLibrary("/env/home/lib/libclntsh.so");
    qputenv("ORACLE_HOME", (root() + "/env/home").toUtf8());
    OracleClientHome = root() + "/u01/client";

    InitOracleClient();
    EXPECT_EQ(OracleClientHome, root() + "/u01/client");
    EXPECT_EQ(OciDllPath, library);
    EXPECT_EQ(OciVersion, 1903000000);
    EXPECT_EQ(OracleHomeKey, QString());
    EXPECT_EQ(TnsNamesPath, root() + "/u01/client/network/admin/tnsnames.ora");
    EXPECT_EQ(OracleClientProblem(), QString());
}

TEST_F(OracleClientDiscovery, HomeFromTheEnvironmentWithTheLibraryInItsOwnFolder)
{
    const QString library = installLibrary("/ic/libclntsh.so");
    qputenv("ORACLE_HOME", (root() + "/ic/").toUtf8());
    qputenv("TNS_ADMIN", (root() + "/tns/").toUtf8());

    InitOracleClient();
    EXPECT_EQ(OracleClientHome, root() + "/ic");
    EXPECT_EQ(OciDllPath, library);
    EXPECT_EQ(TnsNamesPath, root() + "/tns/tnsnames.ora");
}

TEST_F(OracleClientDiscovery, RegisteredHomeEarliestInThePathIsChosen)
{
    const QString home = root() + "/b";
    const QString library = installLibrary("/b/lib/libclntsh.so");
    const QByteArray hives[] = {
        // Homes as subkeys of the Oracle key, in registry order a, b, c.
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_A]\r\n\"ORACLE_HOME\"=\"ROOT/a\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_B]\r\n\"ORACLE_HOME\"=\"ROOT/b/\"\r\n"
        "\"ORAOCI\"=\"ROOT/b/lib/libclntsh.so\"\r\n\"PO8\"=\"yes\"\r\n\"TNS_ADMIN\"=\"ROOT/b/tns/\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_C]\r\n\"ORACLE_HOME\"=\"ROOT/c\"\r\n",
        // Homes counted by All_Homes; the second one's library named in ORAOCI is missing.
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\ALL_HOMES]\r\n\"HOME_COUNTER\"=\"2\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\HOME0]\r\n\"ORACLE_HOME\"=\"ROOT/a\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\HOME1]\r\n\"ORACLE_HOME\"=\"ROOT/b\"\r\n"
        "\"ORAOCI\"=\"ROOT/b/bin/missing.so\"\r\n\"PO8\"=\"YES\"\r\n\"TNS_ADMIN\"=\"ROOT/b/tns\"\r\n",
    };
    const QString keys[] = { "\\Software\\Oracle\\KEY_B", "\\Software\\Oracle\\Home1" };
    writeText(home + "/tns/tnsnames.ora", "B_DB = (DESCRIPTION = (CONNECT_DATA = (SID = b)))\n");
    qputenv("PATH", ("/usr/bin:" + root() + "/b/bin/:" + root() + "/a/bin").toUtf8());
    for (int i = 0; i < 2; ++i) {
        ClearAppValues();
        testsupport::setLocalMachineHive(QString::fromUtf8(hives[i]).replace("ROOT", root()));
        QStringList names;
        ASSERT_TRUE(GetNetServiceNames(names));
        EXPECT_EQ(OracleHomeKey.toLower(), keys[i].toLower());
        EXPECT_EQ(OracleClientHome, home);
        EXPECT_EQ(OciDllPath, library);
        EXPECT_TRUE(HasLocalDatabase);
        EXPECT_EQ(TnsNamesPath, home + "/tns/tnsnames.ora");
        EXPECT_EQ(names.mid(0, 2), QStringList({ "<LOCAL>", "B_DB" }));
    }
}

TEST_F(OracleClientDiscovery, RegisteredHomeOutsideThePathIsNotChosen)
{
    installLibrary("/c/lib/libclntsh.so");
    testsupport::setLocalMachineHive("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE]\r\n\"ORACLE_HOME\"=\""
        + root() + "/c\"\r\n");
    InitOracleClient();
    EXPECT_EQ(OracleClientHome, QString());
    EXPECT_EQ(OracleHomeKey, QString());
}

TEST_F(OracleClientDiscovery, InstantClientAndLibraryPathFoldersAreSearched)
{
    const struct
    {
        const char* what;
        QStringList libraries;
        QString ldLibraryPath;
        QString ldConf;
        QString home;
        QString library;
    } cases[] = {
        { "unpacked Instant Clients, newest first",
            { "/opt/oracle/instantclient_19_3/libclntsh.so", "/opt/oracle/instantclient_21_12/libclntsh.so",
                "/opt/oracle/instantclient_21_9/libclntsh.so" },
            {}, {}, "/opt/oracle/instantclient_21_12", "/opt/oracle/instantclient_21_12/libclntsh.so" },
        { "packaged Instant Client with a versioned library only",
            { "/usr/lib/oracle/19.6/client64/lib/libclntsh.so.19.1" }, {}, {}, "/usr/lib/oracle/19.6/client64",
            "/usr/lib/oracle/19.6/client64/lib/libclntsh.so.19.1" },
        { "a folder of LD_LIBRARY_PATH", { "/custom/lib/libclntsh.so" }, "ROOT/custom/lib", {}, "/custom",
            "/custom/lib/libclntsh.so" },
        { "a folder of ld.so.conf's includes", { "/srv/ic/libclntsh.so" }, {}, "/srv/ic", "/srv/ic",
            "/srv/ic/libclntsh.so" },
    };
    int n = 0;
    for (const auto& c : cases) {
        useRoot(m_dir.path() + QStringLiteral("/case%1").arg(n++));
        for (const QString& library : c.libraries)
            installLibrary(library);
        qputenv("LD_LIBRARY_PATH", QString(c.ldLibraryPath).replace("ROOT", root()).toUtf8());
        if (!c.ldConf.isEmpty()) {
            writeText(root() + "/etc/ld.so.conf", "# libraries\ninclude /etc/ld.so.conf.d/*.conf\n");
            writeText(root() + "/etc/ld.so.conf.d/oracle.conf", c.ldConf.toUtf8() + "\n");
        }
        InitOracleClient();
        EXPECT_EQ(OracleClientHome.toStdString(), (root() + c.home).toStdString()) << c.what;
        EXPECT_EQ(OciDllPath.toStdString(), (root() + c.library).toStdString()) << c.what;
        EXPECT_EQ(OciVersion, 1903000000) << c.what;
    }
}

TEST_F(OracleClientDiscovery, SecondSearchKeepsTheHomeFoundFirst)
{
    installLibrary("/first/lib/libclntsh.so");
    qputenv("ORACLE_HOME", (root() + "/first").toUtf8());
    InitOracleClient();
    installLibrary("/second/lib/libclntsh.so");
    qputenv("ORACLE_HOME", (root() + "/second").toUtf8());
    InitOracleClient();
    EXPECT_EQ(OracleClientHome, root() + "/first");
}

TEST_F(OracleClientDiscovery, WithoutAClientOnlyOracleLogonsAreStoppedWithTheMessage)
{
    QStringList names { "stale" };
    {
        testsupport::DialogScript script;
        ASSERT_TRUE(GetNetServiceNames(names)) << "listing the names needs no client";
        EXPECT_TRUE(script.asked().isEmpty());
    }
    EXPECT_EQ(names, QStringList({ "KLDEMO" }));
    EXPECT_EQ(OracleClientHome, QString());
    EXPECT_EQ(OciDllPath, QString());
    EXPECT_EQ(TnsNamesPath, QString());
    EXPECT_EQ(OciVersion, EmbeddedClientVersion);
    EXPECT_FALSE(OracleClientProblem().isEmpty());

    testsupport::DialogScript script;
    EXPECT_TRUE(CheckOracleClientFor("kldemo"));
    script.message("libclntsh.so のバージョンが無効であるか、読込みに失敗しました。", IDOK);
    EXPECT_FALSE(CheckOracleClientFor("dbhost:1521/PROD"));
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked()[0].text.endsWith("KLのbit数が一致しているかご確認ください。"));
    EXPECT_EQ(script.asked()[0].flags & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(OracleClientDiscovery, UnusableLibraryIsAProblemNotAVersion)
{
    writeText(root() + "/broken/lib/libclntsh.so", "not a library");
    OracleClientHome = root() + "/broken";
    InitOracleClient();
    EXPECT_EQ(OciDllPath, root() + "/broken/lib/libclntsh.so");
    EXPECT_EQ(OciVersion, EmbeddedClientVersion);
    EXPECT_TRUE(OracleClientProblem().contains(OciDllPath));
}

TEST_F(OracleClientDiscovery, NetServiceNamesAndDescriptorsComeFromTnsNames)
{
    installLibrary("/ic/libclntsh.so");
    qputenv("ORACLE_HOME", (root() + "/ic").toUtf8());
    writeText(root() + "/ic/network/admin/tnsnames.ora",
        "# site file\nPROD, prod_alias = (DESCRIPTION = (CONNECT_DATA = (SID = p)))\nIFILE = more.ora\n"
        "kldemo = (DESCRIPTION = (CONNECT_DATA = (SID = k)))\n");
    writeText(root() + "/ic/network/admin/more.ora", "TEST = (DESCRIPTION = (CONNECT_DATA = (SID = t)))\n");
    writeText(root() + "/embedded/tnsnames.ora", "LOCALDB = (DESCRIPTION = (FILE = local.db))\n");
    platform::db::embedded::ServiceDirectory::setFolder(root() + "/embedded");
    QStringList names;
    ASSERT_TRUE(GetNetServiceNames(names));
    platform::db::embedded::ServiceDirectory::setFolder({});
    EXPECT_EQ(names, QStringList({ "PROD", "prod_alias", "TEST", "KLDEMO", "LOCALDB" }));
    EXPECT_EQ(platform::db::oci::OciBackend::connectString("PROD_ALIAS"), "(DESCRIPTION = (CONNECT_DATA = (SID = p)))");
    EXPECT_EQ(platform::db::oci::OciBackend::clientSetup().libraryPath, root() + "/ic/libclntsh.so");
    EXPECT_TRUE(CheckOracleClientFor("PROD"));
}

TEST_F(OracleClientDiscovery, UnbalancedTnsNamesStopsTheListWithTheInternalError)
{
    qputenv("TNS_ADMIN", root().toUtf8());
    writeText(root() + "/tnsnames.ora", "A = (DESCRIPTION = (SID = a)))\nB = (X)\n");
    testsupport::DialogScript script;
    script.message("内部エラー($156)", IDOK);
    QStringList names;
    EXPECT_FALSE(GetNetServiceNames(names));
}
